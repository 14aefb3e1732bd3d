/*
 * Keeps the openers of tools and in-place dialogs in two separate hashes and runs the one a menu
 * entry asks for, or shows a toast when none is registered. Menu entries come in through
 * runMenuAction, which either opens over the given context or sends the navigator to a host route
 * that is to open the tool.
 */
#include "core/router/tool_registry.h"

#include "core/router/navigator.h"
#include "core/utils/soft_assert.h"
#include "core/widgets/desktop/common/app_toast.h"

#include <QWidget>

namespace brakenvale {

namespace {

void sayToolNotAvailable(QWidget* context) {
    AppToast::show(context, ToastOptions{.message = QStringLiteral("This tool is not available yet.")});
}

} // namespace

void ToolRegistry::registerTool(MarketWatchToolsDialog kind, ToolOpener opener) {
    BV_SOFT_ASSERT(!m_tools.contains(int(kind)), "tool registered twice");
    m_tools.insert(int(kind), std::move(opener));
}

void ToolRegistry::registerInPlaceDialog(InPlaceDialog which, ToolOpener opener) {
    BV_SOFT_ASSERT(!m_dialogs.contains(int(which)), "in-place dialog registered twice");
    m_dialogs.insert(int(which), std::move(opener));
}

void ToolRegistry::setToolHostRoutes(QStringList routes) {
    m_hostRoutes = std::move(routes);
}

void ToolRegistry::open(MarketWatchToolsDialog kind, QWidget* context) const {
    if (!context)
        return;
    if (const auto it = m_tools.constFind(int(kind)); it != m_tools.cend())
        (*it)(context);
    else
        sayToolNotAvailable(context);
}

void ToolRegistry::open(InPlaceDialog which, QWidget* context) const {
    if (!context)
        return;
    if (const auto it = m_dialogs.constFind(int(which)); it != m_dialogs.cend())
        (*it)(context);
    else
        sayToolNotAvailable(context);
}

void ToolRegistry::runMenuAction(Navigator* navigator, QWidget* context, const MenuItemData& entry) const {
    switch (entry.action.kind) {
    case MenuAction::Kind::page:
        return; // the page frame navigates itself
    case MenuAction::Kind::dialogInPlace:
        open(entry.action.dialog, context);
        return;
    case MenuAction::Kind::toolsDialog:
        break;
    }
    // Without a navigator or with an empty stack the current name is empty.
    const std::optional<RouteInfo> top = navigator ? navigator->topRoute() : std::nullopt;
    const QString current = top ? top->name : QString();
    // With host routes {a, b}, a tool chosen on b opens right there, while one chosen on c
    // replaces c with a. With no navigator or no host routes there is nowhere to go, so the tool
    // opens over the context.
    if (!navigator || m_hostRoutes.isEmpty() || m_hostRoutes.contains(current)) {
        open(entry.action.tool, context);
        return;
    }
    // The opener is not run here, since the replacement discards the page on top. The variant
    // keeps the enum's own type, so the receiving page must read it back as that type.
    navigator->pushReplacementNamed(m_hostRoutes.first(), QVariant::fromValue(entry.action.tool));
}

} // namespace brakenvale
