/*
 * Sends one Escape press down a fixed chain in which the first taker ends the handling. An event
 * filter on the anchor rebinds the shortcut when the anchor is shown or reparented into another
 * window, and the shortcut's signal runs invoke(). There the blocking check comes first, then
 * overlay entries, dialogs, the draft hook, the route stack and finally the return to the market
 * watch.
 */
#include "core/router/global_escape_shortcut.h"

#include "core/router/navigator.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kEscapeMarketWatchRoute{"/market-watch"};
constexpr QLatin1StringView kEscapeSignInRoute{"/"};

} // namespace

GlobalEscapeShortcut::GlobalEscapeShortcut(QWidget* anchor, Navigator& navigator, GlobalEscapeHooks hooks)
    : QObject(anchor), m_anchor(anchor), m_navigator(&navigator), m_hooks(std::move(hooks)) {
    if (anchor)
        anchor->installEventFilter(this);
    // Covers an anchor that already sits in its window; the filter handles a later move.
    bind();
}

bool GlobalEscapeShortcut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_anchor && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        bind();
    return QObject::eventFilter(watched, event);
}

void GlobalEscapeShortcut::bind() {
    QWidget* window = m_anchor ? m_anchor->window() : nullptr;
    if (!window || window == m_window)
        return;
    // The old shortcut is a child of the previous window, so without this it would keep answering
    // Escape there.
    delete m_shortcut;
    m_window = window;
    m_shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    m_shortcut->setContext(Qt::WindowShortcut);
    m_shortcut->setAutoRepeat(true);
    // A modal dialog holds the window's input, yet Escape still closes it when it may be closed.
    m_shortcut->setProperty(CommonDialog::kReachesModalDialogs, true);
    connect(m_shortcut, &QShortcut::activated, this, &GlobalEscapeShortcut::invoke);
}

bool GlobalEscapeShortcut::blocked() const {
    if (m_hooks.blockingPromptShowing && m_hooks.blockingPromptShowing())
        return true;
    if (!m_window)
        return false;
    return WindowContext::of(m_window)->noInternetShowing;
}

void GlobalEscapeShortcut::invoke() {
    if (blocked())
        return;
    if (m_window) {
        // A pop-out menu stacked above everything else closes first.
        const QList<QWidget*> entries = WindowContext::of(m_window)->overlay()->entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            QWidget* entry = *it;
            if (!entry->isVisible())
                continue;
            if (entry->property(kClosesOnEscape).toBool()) {
                // The entry gets the key itself; this shortcut stays out of its way meanwhile.
                QPointer<QShortcut> shortcut = m_shortcut;
                if (shortcut)
                    shortcut->setEnabled(false);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(entry, &press);
                // Handling the key may have destroyed the shortcut along with its window, so the
                // guarded pointer is tested again.
                if (shortcut)
                    shortcut->setEnabled(true);
                return;
            }
            // A visible dialog ends the walk: entries beneath it are left alone and the dialog
            // itself is handled below.
            if (qobject_cast<CommonDialog*>(entry))
                break;
        }
        const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(m_window);
        if (!dialogs.isEmpty()) {
            // A dialog that cannot be closed by the person keeps Escape from closing it.
            if (!dialogs.last()->allowsClose())
                return;
            if (CommonDialog::closeRecent(m_window))
                return;
        }
    }
    if (m_hooks.handleCreateUserDraft && m_hooks.handleCreateUserDraft())
        return;
    if (!m_navigator)
        return;
    if (m_navigator->depth() > 1) {
        m_navigator->pop();
        // The stack has already changed, so the hook finds the uncovered route on top.
        if (m_hooks.afterPop)
            m_hooks.afterPop();
        return;
    }
    if (m_hooks.keepsOwnPage)
        return;
    const std::optional<RouteInfo> top = m_navigator->topRoute();
    // Without the name tests, Escape on the market watch would build that page anew, and on "/" it
    // would leave the sign-in page.
    if (!top || top->name == kEscapeMarketWatchRoute || top->name == kEscapeSignInRoute)
        return;
    m_navigator->pushNamedAndRemoveAll(kEscapeMarketWatchRoute);
}

} // namespace brakenvale
