/*
 * Declares the main window's routes once and turns them into builders the navigator can run.
 * getRoutes() walks the static table and adds one closure per entry; when the navigator later
 * opens a name, that closure resets the shared user filter where needed, asks the registry for the
 * page and falls back to a placeholder. No page is built while the table is being filled, so the
 * registry is consulted only on opening. symbolFromRouteArgs() stands apart from this path and
 * only reads a symbol out of a route argument.
 */
#include "core/router/desktop_routes.h"

#include "core/router/page_registry.h"
#include "core/router/route_placeholder_page.h"

#include <QVariantMap>

namespace brakenvale {

namespace {

DesktopRouteEntry entry(const char* name, const char* title) {
    return {QString::fromUtf8(name), QString::fromUtf8(title)};
}

} // namespace

const QList<DesktopRouteEntry>& DesktopRoutes::entries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Names must be unique, because RouteTable::add asserts on a repeat and lets the later
    // builder win. Titles may repeat: "/surveillance/group-trade" and
    // "/surveillance/group-trading-detection" both show "Bulk Trade".
    static const QList<DesktopRouteEntry> table{
        entry("/", "Sign In"),
        entry("/home", "Home"),
        entry("/market-watch", "Market Watch"),
        entry("/dashboard", "Dashboard"),
        entry("/pending_order-orders", "Pending Orders"),
        entry("/trades", "Trades"),
        entry("/deals", "Deals"),
        entry("/net-position", "Net Position"),
        entry("/rejection-log", "Rejection Log"),
        entry("/login-history", "Login History"),
        entry("/intraday-history", "Intraday History"),
        entry("/script-master", "Script Master"),
        entry("/script-quantity", "Script Quantity"),
        entry("/bulk-trade", "Bulk Trade"),
        entry("/total-volume", "Total Volume"),
        entry("/deleted-trade", "Deleted Trade"),
        entry("/manual-trade", "Manual Trade"),
        entry("/broker-list", "Broker List"),
        entry("/brokerage", "Brokerage"),
        entry("/create-user", "Create User"),
        entry("/inactive-user", "In-Active User"),
        entry("/trade-logs", "Trade Logs"),
        entry("/trade-margin", "Trade Margin"),
        entry("/settlement", "Settlement"),
        entry("/settlement-with-sharing", "Settlement With % Sharing"),
        entry("/credit-history", "Credit History"),
        entry("/bill-generate", "Bill Generate"),
        entry("/activity-report", "Activity Report"),
        entry("/back-office-activity-report", "Back Office Activity Report"),
        entry("/profit-loss", "Profit & Loss"),
        entry("/user-wise-pl", "User Wise Profit & Loss"),
        entry("/weekly-profit-loss", "Weekly Profit Loss Report"),
        entry("/user-script-position", "User Script Position Tracking"),
        entry("/symbol-wise-position", "Symbol Wise Position Report"),
        entry("/symbol-wise-pl", "Symbol Wise P&L"),
        entry("/exchange-wise-report", "Exchange Wise P&L"),
        entry("/rejected-trade", "Rejected Trade"),
        entry("/exchange-settings", "Exchange Settings"),
        entry("/group", "Group"),
        entry("/trade-settings", "Trade Settings"),
        entry("/date-settings", "Date Settings"),
        entry("/script-settings", "Script Settings"),
        entry("/external-setting", "External Setting"),
        entry("/surveillance", "External Setting"),
        entry("/surveillance/setting", "Surveillance Setting"),
        entry("/surveillance/notification", "Notification"),
        entry("/surveillance/same-ip-address", "Same IP Address"),
        entry("/surveillance/same-device", "Same Device"),
        entry("/surveillance/same-time-trading", "Group Trading"),
        entry("/surveillance/same-symbol-trading", "Same Symbol Trading"),
        entry("/surveillance/group-trading-detection", "Bulk Trade"),
        entry("/surveillance/opposite-trades", "Opposite Trades"),
        entry("/surveillance/profit-percent-notification", "Profit % Notification"),
        entry("/surveillance/high-frequency-trading", "High Frequency Trading"),
        entry("/surveillance/pnl-surveillance", "P&L Surveillance"),
        entry("/surveillance/margin-surveillance", "Margin Surveillance"),
        entry("/surveillance/time-based-surveillance", "Time-Based Surveillance"),
        entry("/surveillance/group-trade", "Bulk Trade"),
        entry("/surveillance/bulk-order-tracker", "Surveillance Setting"),
        entry("/surveillance/trade-compression", "Surveillance Setting"),
        entry("/surveillance/profit-cross", "Profit % Notification"),
        entry("/surveillance/jobber-tracker", "High Frequency Trading"),
        entry("/surveillance/btst-stbt", "Time-Based Surveillance"),
        entry("/surveillance/same-ip-tracker", "Same IP Address"),
        entry("/surveillance/same-device-tracker", "Same Device"),
        entry("/settlement-progress", "Settlement Progress"),
        entry("/bhav-copy", "Bhav Copy"),
        entry("/server", "Server"),
        entry("/bill-comparison", "Bill Comparision"),
        entry("/operations-accounting", "Accounting"),
        entry("/settlement-master-sharing", "Settlement Master % Sharing"),
        entry("/operations-message", "Message"),
        entry("/operations/rules-regulations", "Rules & Regulations"),
        entry("/tools", "About"),
        entry("/tools/about", "About"),
        entry("/tools/change-password", "Change Password"),
        entry("/tools/market-timing", "Market Timing"),
        entry("/tools/message", "Message"),
        entry("/tools/announcement", "Announcement"),
        entry("/tools/rules-regulations", "Rules & Regulations"),
        entry("/tools/shortcuts", "ShortCuts"),
        entry("/tools/total-volume", "Total Volume"),
        entry("/tools/support", "Support"),
        entry("/expiry-report", "Expiry Report"),
        entry("/spraed-report", "Spread Report"),
        entry("/ban-script", "Ban Script"),
        entry("/symbol-settings", "Symbol Settings"),
        entry("/calyxo-chart", "Chart"),
        // The one page of a chart window's engine.
        entry("/chart-window", "Chart"),
    };
    return table;
}

std::optional<QString> DesktopRoutes::symbolFromRouteArgs(const QVariant& argument) {
    // The stored type must match exactly, because QVariant would also turn a number or a bool into
    // text: a bare 42 gives no symbol, while 42 under "symbol" in a map gives "42".
    if (argument.metaType() == QMetaType::fromType<QString>()) {
        const QString text = argument.toString().trimmed();
        if (!text.isEmpty())
            return text;
        // A text of spaces only ends here as none, so callers never receive an empty symbol.
        return std::nullopt;
    }
    if (argument.metaType() == QMetaType::fromType<QVariantMap>()) {
        // Any value in its text form (a number's digits).
        const QVariant symbol = argument.toMap().value(QStringLiteral("symbol"));
        // A missing key yields an invalid variant, and a nested map has no text form; both end as
        // none.
        if (symbol.isValid() && symbol.canConvert<QString>()) {
            // For example, a map holding " GOLD " under "symbol" gives "GOLD".
            const QString text = symbol.toString().trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

RouteTable DesktopRoutes::getRoutes(const PageRegistry& pages, std::function<void()> resetViewUserFilterForNewScreen) {
    RouteTable table;
    for (const auto& route : entries()) {
        // Settled once per route while the table is filled: "/" gets false, while "/home" and the
        // others get true.
        const bool freshUserFilter = route.name != QLatin1String("/");
        // The closure outlives this call, so it copies the entry, the flag and the callback; only
        // the registry is held by reference.
        table.add(route.name, [&pages, route, freshUserFilter, reset = resetViewUserFilterForNewScreen](
                                  const RouteInfo& info, Navigator& navigator, QWidget* parent) -> QWidget* {
            // Runs before the page exists, so code that runs while the page is being built already
            // finds the filter reset. It also runs when only the placeholder gets built, and an
            // empty callback is skipped.
            if (freshUserFilter && reset)
                reset();
            // Name and title come from the table, but the argument comes from this particular
            // opening, so opening one route twice with different symbols makes two different
            // requests.
            PageRequest request;
            request.navigator = &navigator;
            request.routeName = route.name;
            request.title = route.title;
            request.argument = info.argument;
            request.parent = parent;
            if (QWidget* page = pages.build(request))
                return page;
            // Without this fallback a route with no page from the registry would return null, and
            // the navigator would log a warning and refuse to open it. The parent is the
            // navigator's view, which owns the placeholder as it would any child widget.
            return new RoutePlaceholderPage(route.name, route.title, parent);
        });
    }
    return table;
}

} // namespace brakenvale
