/*
 * Finds a window's shared state by object name among the window's direct children and creates it
 * there when the search fails, so the window owns it and no separate registry is kept. The other
 * methods guard parts of that state: the header filter flag signals only real changes, and the
 * dialog exports are pruned whenever they are read.
 */
#include "core/widgets/desktop/common/window_context.h"

#include "core/utils/soft_assert.h"
#include "core/widgets/desktop/common/overlay_host.h"

#include <QWidget>

namespace brakenvale {

namespace {
constexpr char kObjectName[] = "bv_window_context";
}

WindowContext::WindowContext(QWidget* window) : QObject(window), m_overlay(new OverlayHost(window)) {
    setObjectName(QLatin1String(kObjectName));
    toastTimer.setSingleShot(true);
}

WindowContext* WindowContext::of(const QWidget* widget) {
    BV_SOFT_ASSERT(widget, "a window context is found from a widget");
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    // Direct children only: a dialog parented to this window is a window itself, and a deeper
    // search could return its context instead.
    if (auto* found = window->findChild<WindowContext*>(QLatin1String(kObjectName),
                                                        Qt::FindDirectChildrenOnly))
        return found;
    return new WindowContext(window);
}

void WindowContext::setHeaderFiltersVisible(bool visible) {
    if (visible == m_headerFiltersVisible)
        return;
    m_headerFiltersVisible = visible;
    Q_EMIT headerFiltersVisibleChanged(visible);
}

std::optional<WindowContext::DialogExport> WindowContext::frontDialogExport() {
    dialogExports.removeIf([](const DialogExport& entry) { return !entry.owner || !entry.run; });
    // A dialog on its way out (hidden, its deletion queued) shows nothing any more.
    for (auto it = dialogExports.crbegin(); it != dialogExports.crend(); ++it) {
        const auto* widget = qobject_cast<const QWidget*>(it->owner.data());
        // An owner that is not a widget has no visibility to check, so being alive is enough.
        if (!widget || widget->isVisible())
            return *it;
    }
    return std::nullopt;
}

bool WindowContext::toggleHeaderFilters() {
    setHeaderFiltersVisible(!m_headerFiltersVisible);
    return m_headerFiltersVisible;
}

} // namespace brakenvale
