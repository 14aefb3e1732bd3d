#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace brakenvale {

// A panel shown in the window's overlay just below a field, measured once at opening, with a
// fade in and out. A press outside the panel closes it: either a transparent full-window layer
// swallows the press (`absorbOutsideClicks`), or the press also reaches the page beneath.
// `closed` fires once the closing fade has finished and the entries are gone; deleting the
// popup removes its entries at once, without the fade.
class AnchoredPopup : public QObject {
    Q_OBJECT

public:
    struct Options {
        bool absorbOutsideClicks = true;
        int gap = 3;
        int fadeMs = 200;
        // Transparent margin around the panel's box (room for its shadow).
        int inset = 0;
    };

    AnchoredPopup(QWidget* field, QWidget* panel, Options options);
    ~AnchoredPopup() override;

    QWidget* panel() const { return m_panel; }
    bool isClosing() const { return m_closing; }
    void close();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeEntries();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_catcher;
    QGraphicsOpacityEffect* m_effect = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    bool m_closing = false;
};

} // namespace brakenvale
