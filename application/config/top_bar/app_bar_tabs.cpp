/*
 * Turns a role text and the answers of `ShellGates` into the bar's tabs and menus, as plain data.
 * `build` sorts the role into a kind, decides which tabs exist and fills their menus through the
 * item functions, which make their entries with the helpers `page`, `tool` and `inPlace`. The
 * index functions hold the positions `build` produces as fixed numbers, so adding or moving a tab
 * means changing both. No result is kept between calls: a new role or gate answer shows once the
 * caller builds again, and `gateKey` gives it a text to compare.
 */
#include "config/top_bar/app_bar_tabs.h"

#include "config/top_bar/shell_gates.h"
#include "core/utils/user_roles.h"

#include <QRegularExpression>

namespace brakenvale {

namespace {

using Tool = MarketWatchToolsDialog;

// Labels and routes are read as UTF-8. The three helpers differ only in the action the entry
// carries: a route, a tools dialog kind or an in-place dialog.
MenuItemData page(const char* label, const char* route) {
    return {QString::fromUtf8(label), MenuAction::page(QString::fromUtf8(route))};
}

MenuItemData tool(const char* label, Tool kind) { return {QString::fromUtf8(label), MenuAction::tools(kind)}; }

MenuItemData inPlace(const char* label, InPlaceDialog dialog) {
    return {QString::fromUtf8(label), MenuAction::inPlace(dialog)};
}

// Upper-cases the role and takes out spaces, underscores and hyphens, so "Super Admin",
// "super_admin" and "SUPER-ADMIN" all become "SUPERADMIN". The hyphen stands last in the brackets,
// where it is a plain character and not a range.
QString cleanedRole(const QString& role) {
    static const QRegularExpression separators(QStringLiteral("[\\s_-]+"));
    return role.trimmed().toUpper().remove(separators);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// The switch has no default label, so a compiler can warn when a new kind has no case; until it
// gets one, such a kind is answered "other" after the switch.
QString AppBarTabs::normalizedRoleKey(const QString& role) {
    switch (UserRoles::kindOf(role)) {
    case UserRoleKind::none:
        return {};
    case UserRoleKind::client:
        return QStringLiteral("client");
    case UserRoleKind::master:
        return QStringLiteral("master");
    case UserRoleKind::admin:
        return QStringLiteral("admin");
    case UserRoleKind::superAdmin:
        return QStringLiteral("superadmin");
    case UserRoleKind::broker:
        return QStringLiteral("broker");
    case UserRoleKind::other:
        break;
    }
    return QStringLiteral("other");
}

// Brokers share the master's menus. Whatever is neither client, master nor broker gets "Admin", an
// empty or unknown role included, so a caller has to sort those out first, as `build` does by
// returning before it asks for a menu.
QString AppBarTabs::roleLabelForDropdowns(const QString& role) {
    const UserRoleKind kind = UserRoles::kindOf(role);
    if (kind == UserRoleKind::client)
        return QStringLiteral("Client");
    if (kind == UserRoleKind::master || kind == UserRoleKind::broker)
        return QStringLiteral("Master");
    return QStringLiteral("Admin");
}

QList<MenuItemData> AppBarTabs::viewItems(const QString& role, const ShellGates& gates) {
    const QString variant = roleLabelForDropdowns(role);
    // Entries that more than one variant uses are made once here; each variant then picks and
    // orders them. A client gets neither Login History nor Script Master.
    const auto trades = page("Trades", "/trades");
    const auto deals = page("Deals", "/deals");
    const auto pending = page("Pending Orders", "/pending_order-orders");
    const auto net = page("Net Position", "/net-position");
    const auto rejection = page("Rejection Log", "/rejection-log");
    const auto login = page("Login History", "/login-history");
    const auto intraday = page("Intraday History", "/intraday-history");
    const auto quantity = page("Script Quantity", "/script-quantity");
    const auto master = tool("Script Master", Tool::scriptMaster);
    const auto margin = page("Trade Margin", "/trade-margin");
    const auto brokerage = page("Brokerage", "/brokerage");
    if (variant == QLatin1String("Client"))
        return {trades, deals, pending, net, rejection, intraday, quantity, margin, brokerage};
    if (variant == QLatin1String("Master"))
        return {trades, deals, pending, net, rejection, login, intraday, quantity, margin, brokerage, master,
                page("Broker List", "/broker-list")};
    // The admin list grows in steps so that the gated entries land in the middle: with both trade
    // gates open, Deleted Trade and Rejected Trade stand between Script Quantity and Trade Margin;
    // with both closed, Trade Margin follows Script Quantity directly.
    QList<MenuItemData> items{trades, deals, pending, net, rejection, login, intraday, master, quantity};
    if (gates.showDeleteTradeActions(role))
        items << page("Deleted Trade", "/deleted-trade");
    if (gates.showRejectTradeActions(role))
        items << page("Rejected Trade", "/rejected-trade");
    items << margin << brokerage;
    if (gates.showManualTradeMenuItem(role))
        items << tool("Manual Trade", Tool::manualTrade);
    return items;
}

QList<MenuItemData> AppBarTabs::userItems(const QString& role, const ShellGates& gates) {
    QList<MenuItemData> items;
    // The trigger gate alone lets every role but an administrator through; only those who may
    // create users get the entry.
    if (UserRoles::mayCreateUsersSessionRole(role) && gates.showCreateUserMenuItem(role))
        items << page("Create User", "/create-user");
    // Goes by the kind and not by the menu variant, so a broker, who has the Master variant in
    // View and Report, gets no In-Active User entry.
    const UserRoleKind kind = UserRoles::kindOf(role);
    if (UserRoles::isAdminOrSuperAdminKind(kind) || kind == UserRoleKind::master)
        items << page("In-Active User", "/inactive-user");
    // Added without a condition, so the menu has an entry even when both tests above fail.
    items << inPlace("Search User", InPlaceDialog::userSearch);
    return items;
}

QList<MenuItemData> AppBarTabs::reportItems(const QString& role, const ShellGates& gates) {
    const QString variant = roleLabelForDropdowns(role);
    const auto credit = tool("Credit History", Tool::creditHistory);
    const auto bill = page("Bill Generate", "/bill-generate");
    const auto symbolPl = page("Symbol Wise P&L", "/symbol-wise-pl");
    const auto exchangePl = page("Exchange Wise P&L", "/exchange-wise-report");
    const auto expiry = page("Expiry Report", "/expiry-report");
    const auto ban = page("Ban Script", "/ban-script");
    if (variant == QLatin1String("Client"))
        return {credit, bill, symbolPl, exchangePl, expiry, ban};
    const auto logs = page("Trade Logs", "/trade-logs");
    const auto settlement = page("Settlement", "/settlement");
    const auto pl = page("Profit & Loss", "/profit-loss");
    const auto userPl = page("User Wise Profit & Loss", "/user-wise-pl");
    const auto symbolPosition = page("Symbol Wise Position Report", "/symbol-wise-position");
    const auto tracking = page("User Script Position Tracking", "/user-script-position");
    const auto activity = page("Activity Report", "/activity-report");
    const auto spread = page("Spread Report", "/spraed-report");
    // Profit & Loss is listed here without asking a gate; in the admin variant below it depends on
    // `showProfitLossReportMenuItem`.
    if (variant == QLatin1String("Master"))
        return {logs, credit, bill, settlement, pl, userPl, symbolPosition, symbolPl, exchangePl, tracking,
                activity, expiry, spread, ban};
    QList<MenuItemData> items{logs, credit, bill, settlement, page("Settlement With % Sharing", "/settlement-with-sharing")};
    if (gates.showProfitLossReportMenuItem(role))
        items << pl;
    items << userPl << page("Weekly Profit Loss Report", "/weekly-profit-loss") << symbolPosition << symbolPl
          << exchangePl << tracking << activity << tool("User's Bill Summary", Tool::usersBillSummary)
          << page("Back Office Activity Report", "/back-office-activity-report") << expiry << spread << ban;
    return items;
}

QList<MenuItemData> AppBarTabs::toolsItems(const QString& role) {
    QList<MenuItemData> items{tool("About", Tool::about),
                              tool("Change Password", Tool::changePassword),
                              page("Market Timing", "/tools/market-timing"),
                              tool("Message", Tool::messages),
                              tool("Announcement", Tool::announcement),
                              page("Rules & Regulations", "/tools/rules-regulations"),
                              tool("Notification Settings", Tool::notificationSettings)};
    // Added before the last two entries, so that it stands between Notification Settings and
    // ShortCuts; for other roles those two are neighbours.
    if (UserRoles::isAdminOrSuperAdminSessionRole(role))
        items << tool("Authenticator MFA", Tool::mfaTotp);
    items << tool("ShortCuts", Tool::shortcuts) << tool("Total Volume", Tool::totalVolume);
    return items;
}

// Nine entries come first without a condition. The two gated ones are added while the list grows,
// because their place is inside it and not at its end.
QList<MenuItemData> AppBarTabs::operationsItems(const QString& role, const ShellGates& gates) {
    QList<MenuItemData> items{page("Exchange Settings", "/exchange-settings"), page("Symbol Settings", "/symbol-settings"),
                              page("Trade Settings", "/trade-settings"),       page("Script Settings", "/script-settings"),
                              page("Group", "/group"),                         page("Date Settings", "/date-settings"),
                              page("External Setting", "/external-setting"),   page("Server", "/server"),
                              page("Message", "/operations-message")};
    if (gates.showSettlementProgressMenuItem(role))
        items << page("Settlement Progress", "/settlement-progress");
    items << page("Bhav Copy", "/bhav-copy") << page("Settlement Master % Sharing", "/settlement-master-sharing")
          << page("Bill Comparision", "/bill-comparison") << page("Accounting", "/operations-accounting")
          << inPlace("Inactivity Management", InPlaceDialog::inactivityManagement);
    if (gates.showIndianTokenUpdateMenuItem(role))
        items << inPlace("Indian Token Update", InPlaceDialog::indianTokenUpdate);
    return items;
}

// Takes neither role nor gates: `build` asks `showSurveillanceTab` before it calls this, so there
// the twelve entries come together or not at all.
QList<MenuItemData> AppBarTabs::surveillanceItems() {
    return {page("Surveillance Setting", "/surveillance/setting"),
            page("Notification", "/surveillance/notification"),
            page("Same IP Address", "/surveillance/same-ip-address"),
            page("Same Device", "/surveillance/same-device"),
            page("Group Trading", "/surveillance/same-time-trading"),
            page("Bulk Trade", "/surveillance/group-trading-detection"),
            page("Opposite Trades", "/surveillance/opposite-trades"),
            page("Profit % Notification", "/surveillance/profit-percent-notification"),
            page("High Frequency Trading", "/surveillance/high-frequency-trading"),
            page("P&L Surveillance", "/surveillance/pnl-surveillance"),
            page("Margin Surveillance", "/surveillance/margin-surveillance"),
            page("Time-Based Surveillance", "/surveillance/time-based-surveillance")};
}

// A client has Market Watch at 0, Dashboard at 1, View at 2, Report at 3 and Tools at 4. For the
// other known roles the User tab takes 3 and moves Report to 4 and Tools to 5.
QList<AppBarTab> AppBarTabs::build(const QString& role, const ShellGates& gates) {
    const UserRoleKind kind = UserRoles::kindOf(role);
    const AppBarTab market{QStringLiteral("Market Watch")};
    const AppBarTab dashboard{QStringLiteral("Dashboard")};
    // A missing or unknown role ends here with two tabs that have no menus, before the menu
    // functions could treat it as "Admin".
    if (kind == UserRoleKind::other || kind == UserRoleKind::none)
        return {market, dashboard};
    const AppBarTab view{QStringLiteral("View"), viewItems(role, gates)};
    const AppBarTab report{QStringLiteral("Report"), reportItems(role, gates)};
    const AppBarTab tools{QStringLiteral("Tools"), toolsItems(role)};
    if (kind == UserRoleKind::client)
        return {market, dashboard, view, report, tools};
    QList<AppBarTab> tabs{market, dashboard, view, {QStringLiteral("User"), userItems(role, gates)}, report, tools};
    if (UserRoles::isAdminOrSuperAdminKind(kind)) {
        // The gates are asked separately, so Surveillance stands at 7 behind Operations, or at 6
        // when Operations is left out.
        if (gates.showOperationsTab(role))
            tabs.append({QStringLiteral("Operations"), operationsItems(role, gates)});
        if (gates.showSurveillanceTab(role))
            tabs.append({QStringLiteral("Surveillance"), surveillanceItems()});
    }
    return tabs;
}

// The User tab, which a client lacks, stands before Report and shifts it by one.
int AppBarTabs::reportTabIndexForRole(const QString& role) {
    return UserRoles::kindOf(role) == UserRoleKind::client ? 3 : 4;
}

int AppBarTabs::toolsTabIndexForRole(const QString& role) {
    return UserRoles::kindOf(role) == UserRoleKind::client ? 4 : 5;
}

// Goes by the role alone: 6 is the place behind Tools that the tab takes when `build` adds it, and
// -1 stands for the roles that never get it.
int AppBarTabs::operationsTabIndexForRole(const QString& role) {
    return UserRoles::isAdminOrSuperAdminKind(UserRoles::kindOf(role)) ? 6 : -1;
}

int AppBarTabs::surveillanceTabIndexForRole(const QString& role, const ShellGates& gates) {
    // The -1 of the Operations index serves as the test for "not an administrator".
    // `showSurveillanceTab` is not asked, so the number is a place, not a promise that the tab is
    // there.
    if (operationsTabIndexForRole(role) < 0)
        return -1;
    return gates.showOperationsTab(role) ? 7 : 6;
}

// Masters and super administrators get the entry outright, an administrator only with the
// `show_p_l` trigger on. The remaining kinds are left to the session role tests at the end.
bool AppBarTabs::showBinaryProfitLossMenuItem(const QString& role, const ShellGates& gates) {
    const UserRoleKind kind = UserRoles::kindOf(role);
    if (kind == UserRoleKind::master || kind == UserRoleKind::superAdmin)
        return true;
    if (kind == UserRoleKind::admin)
        return gates.enabled(QStringLiteral("show_p_l"));
    return UserRoles::isMasterSessionRole(role) || UserRoles::isSuperAdminSessionRole(role);
}

// Joins the revision, the demo flag and the gate answers under short tags, for example
// "r:4|demo:false|s:true|o:false" and so on, so that one text comparison covers them all. A new
// revision gives a new key even when the answers stay as they were. The `sp` part is constant and
// makes no difference between keys.
QString AppBarTabs::gateKey(const QString& role, bool demo, const ShellGates& gates) {
    return QStringLiteral("r:") + QString::number(gates.revision()) + QStringLiteral("|demo:") + boolText(demo)
           + QStringLiteral("|s:") + boolText(gates.showSurveillanceTab(role)) + QStringLiteral("|o:")
           + boolText(gates.showOperationsTab(role)) + QStringLiteral("|sp:false|cu:")
           + boolText(gates.showCreateUserMenuItem(role)) + QStringLiteral("|mt:")
           + boolText(gates.showManualTradeMenuItem(role)) + QStringLiteral("|st:")
           + boolText(gates.showSettlementProgressMenuItem(role)) + QStringLiteral("|tu:")
           + boolText(gates.showIndianTokenUpdateMenuItem(role)) + QStringLiteral("|pl:")
           + boolText(gates.showProfitLossReportMenuItem(role)) + QStringLiteral("|bpl:")
           + boolText(showBinaryProfitLossMenuItem(role, gates)) + QStringLiteral("|dt:")
           + boolText(gates.showDeleteTradeActions(role)) + QStringLiteral("|rt:")
           + boolText(gates.showRejectTradeActions(role));
}

// Searches the built list, so unlike the index functions that go by role it takes account of what
// the gates left out. The comparison is exact, case included.
int AppBarTabs::tabIndex(const QList<AppBarTab>& tabs, const QString& label) {
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).label == label)
            return i;
    }
    return -1;
}

bool AppBarTabs::canSelfLock(const QString& role) {
    if (role.trimmed().isEmpty())
        return false;
    // Client and broker must match as a whole once cleaned, while a role that merely contains
    // MASTER passes: "super_master" becomes "SUPERMASTER" and may lock, "sub-broker" becomes
    // "SUBBROKER" and may not.
    const QString text = cleanedRole(role);
    return text == QLatin1String("CLIENT") || text == QLatin1String("MASTER") || text == QLatin1String("BROKER")
           || text.contains(QLatin1String("MASTER"));
}

QString AppBarTabs::avatarText(const QString& role) {
    if (role == QLatin1String("Super Admin"))
        return QStringLiteral("SA");
    if (role.isEmpty())
        return QStringLiteral("U");
    return role.left(1).toUpper();
}

QString AppBarTabs::tabIcon(const QString& title) {
    // The order decides, because the first keyword found in the title wins: "User Report" would
    // get the icon of `user`, which stands ahead of `report`. Keywords may be parts of words, as
    // "surveil" in "Surveillance", and must be lower case, since the title is lowered before the
    // search.
    static const std::pair<const char*, const char*> icons[] = {
        {"market", "show_chart"}, {"dashboard", "dashboard"}, {"trade", "sync_alt"},     {"user", "groups"},
        {"report", "bar_chart"},  {"tool", "handyman"},       {"operation", "tune"},     {"surveil", "radar"},
        {"binary", "candlestick_chart"}, {"view", "visibility"},
    };
    const QString lower = title.toLower();
    for (const auto& [keyword, icon] : icons) {
        if (lower.contains(QLatin1String(keyword)))
            return QString::fromLatin1(icon);
    }
    return {};
}

} // namespace brakenvale
