#include "desktop_tools.h"

#include "core/router/navigator.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/auth/desktop/change_password_dialog.h"
#include "features/auth/desktop/mfa_totp_dialog.h"

#include <QWidget>

namespace brakenvale {

namespace {

const QString kMarketWatchRoute = QStringLiteral("/market-watch");
const QString kHomeRoute = QStringLiteral("/home");

void sayNotAvailable(QWidget* context) {
    AppToast::show(context, ToastOptions{.message = QStringLiteral("This tool is not available yet.")});
}

} // namespace

void openMarketWatchTool(QWidget* context, MarketWatchToolsDialog kind, const DesktopToolServices& services) {
    if (!context)
        return;
    switch (kind) {
    case MarketWatchToolsDialog::mfaTotp:
        MfaTotpDialog::show(context, services.makeMfaTotpBloc);
        return;
    case MarketWatchToolsDialog::changePassword: {
        ChangePasswordDialogOptions options;
        options.clientSession = services.clientSession && services.clientSession();
        options.makeBloc = services.makeChangePasswordBloc;
        options.signOut = services.signOut;
        ChangePasswordDialog::show(context, services.userName ? services.userName() : QString(), std::move(options));
        return;
    }
    default:
        sayNotAvailable(context);
        return;
    }
}

void runDesktopMenuAction(Navigator* navigator, QWidget* context, const MenuItemData& entry,
                          const DesktopToolServices& services) {
    switch (entry.action.kind) {
    case MenuAction::Kind::page:
        return; // the page frame navigates itself
    case MenuAction::Kind::dialogInPlace:
        sayNotAvailable(context);
        return;
    case MenuAction::Kind::toolsDialog:
        break;
    }
    const std::optional<RouteInfo> top = navigator ? navigator->topRoute() : std::nullopt;
    const QString current = top ? top->name : QString();
    if (!navigator || current == kMarketWatchRoute || current == kHomeRoute) {
        openMarketWatchTool(context, entry.action.tool, services);
        return;
    }
    navigator->pushReplacementNamed(kMarketWatchRoute, QVariant::fromValue(entry.action.tool));
}

} // namespace brakenvale
