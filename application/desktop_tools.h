#pragma once

#include "core/navigation/app_bar_tab.h"
#include "core/router/market_watch_tools_dialog.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace brakenvale {

class ChangePasswordBloc;
class MfaTotpBloc;
class Navigator;

// What the tools of the top bar's menus need of the session and the registry.
struct DesktopToolServices {
    std::function<MfaTotpBloc*()> makeMfaTotpBloc{};
    std::function<ChangePasswordBloc*()> makeChangePasswordBloc{};
    // The signed-in user's name (empty when none) and whether the session is a client session.
    std::function<QString()> userName{};
    std::function<bool()> clientSession{};
    std::function<void()> signOut{};
};

// Opens a tool over the market watch page that `context` belongs to. Tools whose screens this
// build does not have yet say so in a toast.
void openMarketWatchTool(QWidget* context, MarketWatchToolsDialog kind, const DesktopToolServices& services);

// Runs a menu entry that is not a page: a tool opens at once over the market watch or the home
// page; from any other page the market watch is brought back first and opens it (the tool
// travels as the route's argument).
void runDesktopMenuAction(Navigator* navigator, QWidget* context, const MenuItemData& entry,
                          const DesktopToolServices& services);

} // namespace brakenvale
