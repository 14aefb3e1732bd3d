#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace brakenvale {

class PressedByKeysRing;

// Makes a custom-drawn control that acts on a click (a tile, a chip, a toggle drawn by hand) a
// stop of the window's Tab ring that Space or Enter presses as a click does, once per press
// (a held key presses once). A click still leaves the keyboard where it was. While Tab has
// brought the keyboard to it the control wears the theme's focus ring along its edge, drawn
// over the control and its children so that nothing it holds covers it. Owned by the control.
class PressedByKeys final : public QObject {
    Q_OBJECT
public:
    // `radius` is the corner radius of the control's own outline, which the ring follows.
    static PressedByKeys* install(QWidget* control, std::function<void()> press, double radius = 8);

    void setPress(std::function<void()> press) { m_press = std::move(press); }
    // The ring in the colours of one theme whatever the window's: for a control filled with the
    // same colour in both themes.
    void setRingTheme(bool dark);

    // Marks a control that acts when pressed by keys (this class's, or one with keys of its own:
    // chips, a stepper's nodes), so that the rules choosing where the keyboard starts pass over
    // it as over a button.
    static void markActsOnPress(QWidget* control);
    static bool actsOnPress(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PressedByKeys(QWidget* control, std::function<void()> press, double radius);

    QWidget* m_control;
    std::function<void()> m_press;
    PressedByKeysRing* m_ring;
};

} // namespace brakenvale
