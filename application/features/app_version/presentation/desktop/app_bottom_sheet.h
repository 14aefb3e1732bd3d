#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {

// A modal sheet at the bottom of a window: a layer over the whole window that takes every
// press, with the body at the bottom centre, at most 480 pixels wide, or the full width when the
// window's shortest side is under 600. It is modal for the keyboard too: while it is shown the
// focus stays inside it (Tab cycles within it) and keys, shortcuts and focus changes aimed at
// the rest of its window are eaten by an application event filter, installed only while the
// sheet is shown. A dismissible sheet closes on a press outside the body and on Escape wherever
// the focus is in its window; the owner closes any sheet by deleting it.
class AppBottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxBodyWidth = 480;
    static constexpr int kCompactBelow = 600;

    // Null when `context` has no window or there is no body; the sheet takes over `body`.
    static AppBottomSheet* open(QWidget* context, QWidget* body, bool dismissible, const QString& routeName);

    bool isDismissible() const { return m_dismissible; }
    QWidget* body() const { return m_body; }
    void close();
    ~AppBottomSheet() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppBottomSheet(QWidget* window, QWidget* body, bool dismissible);
    void place();
    void setGuarding(bool on);
    // Whether `object` (or, for a shortcut or an action, its nearest widget) is in this sheet's
    // window but not in the sheet.
    bool isOutside(QObject* object) const;
    bool isInside(QObject* object) const;
    bool filterGuarded(QObject* watched, QEvent* event);
    QList<QWidget*> focusChain() const;
    void moveFocus(bool forward);
    void focusInside();

    QWidget* m_body;
    bool m_dismissible;
    bool m_guarding = false;
    bool m_closing = false;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_lastFocus;
};

} // namespace brakenvale
