#pragma once

#include "core/widgets/common/repeat_press_guard.h"

#include <QAbstractButton>
#include <QString>

class QEnterEvent;
class QKeyEvent;
class QTimerEvent;

namespace brakenvale {

// What an action button does while its operation runs.
struct ActionButtonBehaviour {
    // Drawn in place of the label while loading.
    QString loadingText{};
    // Presses are ignored while loading (no `clicked`).
    bool ignorePressesWhileLoading = true;
    // The button reports itself disabled and shows the plain arrow while loading.
    bool disableWhileLoading = false;
    // `spinnerAngle` turns by 30 degrees every 50 ms while loading.
    bool spinWhileLoading = false;
};

// The common part of the custom-drawn action buttons: a loading state set by the owner while
// the button's operation runs, the pointer-hover state, the text drawn now and the spinner's
// angle. Each button draws itself; the base only keeps the states and repaints on a change.
class ActionButtonBase : public QAbstractButton {
    Q_OBJECT

public:
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    bool isHovered() const { return m_hovered; }
    // The label drawn now: the loading text while loading, else the button's text.
    QString displayText() const;

protected:
    explicit ActionButtonBase(ActionButtonBehaviour behaviour, QWidget* parent = nullptr);

    int spinnerAngle() const { return m_spinnerAngle; }
    // Called after the loading state has changed, before the repaint.
    virtual void loadingChanged(bool /*loading*/) {}
    // False while the button takes no press for a reason of its own (a disabled look).
    virtual bool acceptsPress() const { return true; }

    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    ActionButtonBehaviour m_behaviour;
    bool m_loading = false;
    bool m_hovered = false;
    int m_spinTimer = 0;
    int m_spinnerAngle = 0;
    RepeatPressGuard m_presses;
};

} // namespace brakenvale
