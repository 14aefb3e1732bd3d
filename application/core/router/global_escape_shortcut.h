#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

namespace brakenvale {

class Navigator;

// What screens outside the shell add to the Escape key; every hook may be left empty.
struct GlobalEscapeHooks {
    // True while a blocking prompt (a mandatory update) is showing: Escape then does nothing.
    std::function<bool()> blockingPromptShowing{};
    // The open create-user wizard takes Escape when it returns true.
    std::function<bool()> handleCreateUserDraft{};
    // Runs after Escape popped a route (the order ticket closes its state there).
    std::function<void()> afterPop{};
    // A window of one page of its own (a chart or binary-trading window) keeps that page:
    // Escape there never replaces it by the market watch. False in the main window.
    bool keepsOwnPage = false;
};

// The application-wide Escape key of a window (plain Escape, repeats included): closes the
// pop-out menu on top, else the most recent closable dialog, else lets the create-user wizard
// handle it, else pops a route, else returns to "/market-watch" (nothing on "/", on the
// market watch itself, or in a window that keeps its own page). Nothing happens while a blocking prompt is showing; a
// dialog that the person may not close (a mandatory password change) keeps Escape, modal or not. It binds to the window
// that holds `anchor` once the anchor is shown in it.
class GlobalEscapeShortcut : public QObject {
    Q_OBJECT

public:
    // An overlay entry with this property set to true is closed by Escape before any dialog;
    // it receives the Escape key press itself.
    static constexpr const char* kClosesOnEscape = "bvClosesOnEscape";

    GlobalEscapeShortcut(QWidget* anchor, Navigator& navigator, GlobalEscapeHooks hooks = {});

    // The Escape behaviour, as the key runs it.
    void invoke();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind();
    bool blocked() const;

    QPointer<QWidget> m_anchor;
    QPointer<Navigator> m_navigator;
    GlobalEscapeHooks m_hooks;
    QPointer<QShortcut> m_shortcut;
    QPointer<QWidget> m_window;
};

} // namespace brakenvale
