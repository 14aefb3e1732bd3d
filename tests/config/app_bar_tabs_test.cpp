/*
 * Tests the static rules that turn a role name and the loaded settings into the app bar's tabs,
 * their menus and the texts around them. Tables of roles give the expected labels in order, and
 * the index look-ups are checked against the tab list built for the same role and gates, since
 * callers may use either. Tests that depend on settings make their own fake gates, so no settings
 * carry over from one test to another.
 */
#include "config/top_bar/app_bar_tabs.h"
#include "tests/config/fake_shell_gates.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::FakeShellGates;

// Keeps the order of the tabs, so a comparison with an expected list checks positions as well as
// names.
QStringList labels(const QList<AppBarTab>& tabs) {
    QStringList out;
    for (const auto& tab : tabs)
        out << tab.label;
    return out;
}

QStringList labels(const QList<MenuItemData>& items) {
    QStringList out;
    for (const auto& item : items)
        out << item.label;
    return out;
}

// The tabs shared by super admin, admin, master and broker. Their order fixes the indexes: Report
// is 4, Tools is 5, and whatever a role gets on top starts at 6. A client has no User tab, so
// there Report is 3 and Tools is 4.
const QStringList kSix{"Market Watch", "Dashboard", "View", "User", "Report", "Tools"};

TEST(AppBarTabs, RoleKeys) {
    // Case and the separators in the super admin spellings do not matter. The overlapping names
    // are the ones to watch: "Master's Client" is a client and not a master, "Super Admin" is not
    // an admin, and "Sub Master" falls to "other" instead of "master".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"   ", ""},           {"client", "client"},         {"Master's Client", "client"},
        {"MASTER", "master"}, {"Admin", "admin"}, {"ROLE_ADMIN", "admin"},     {"Super Admin", "superadmin"},
        {"super_admin", "superadmin"}, {"SUPER-ADMIN", "superadmin"}, {"sadmin", "superadmin"},
        {"BROKER", "broker"}, {"Sub Master", "other"},
    };
    for (const auto& [role, key] : cases)
        EXPECT_EQ(AppBarTabs::normalizedRoleKey(QString::fromUtf8(role)), QString::fromLatin1(key)) << role;
}

TEST(AppBarTabs, TabsPerRoleAndTriggerSettings) {
    struct Case {
        const char* role;
        QSet<QString> settings;
        QStringList tabs;
    };
    // Settings matter to an admin alone in this table: a super admin gets both extra tabs with
    // none loaded, and a master gets neither with the full set. An admin holding just
    // "surveillance" gets that tab without Operations.
    const Case cases[] = {
        {"Super Admin", {}, kSix + QStringList{"Operations", "Surveillance"}},
        {"Admin", test::allAdminSettings(), kSix + QStringList{"Operations", "Surveillance"}},
        {"Admin", {"surveillance"}, kSix + QStringList{"Surveillance"}},
        {"Admin", {}, kSix},
        {"Master", test::allAdminSettings(), kSix},
        {"BROKER", {}, kSix},
        {"client", {}, {"Market Watch", "Dashboard", "View", "Report", "Tools"}},
        {"Sub Master", {}, {"Market Watch", "Dashboard"}},
        {"", {}, {"Market Watch", "Dashboard"}},
    };
    for (const auto& c : cases) {
        // Admin appears three times, so the number of settings is added to tell its rows apart in
        // a failure.
        SCOPED_TRACE(std::string(c.role) + " " + std::to_string(c.settings.size()));
        const FakeShellGates gates(c.settings);
        const QString role = QString::fromUtf8(c.role);
        const auto tabs = AppBarTabs::build(role, gates);
        EXPECT_EQ(labels(tabs), c.tabs);
        // A negative index means that the role has no such tab. For "Sub Master" the look-ups by
        // role are therefore not checked at all.
        const int report = AppBarTabs::tabIndex(tabs, "Report");
        if (report >= 0) {
            EXPECT_EQ(AppBarTabs::reportTabIndexForRole(role), report);
            EXPECT_EQ(AppBarTabs::toolsTabIndexForRole(role), AppBarTabs::tabIndex(tabs, "Tools"));
        }
        // This look-up needs the gates because the place moves: 7 behind Operations, but 6 for the
        // admin who has "surveillance" alone.
        if (const int surveillance = AppBarTabs::tabIndex(tabs, "Surveillance"); surveillance >= 0) {
            EXPECT_EQ(AppBarTabs::surveillanceTabIndexForRole(role, gates), surveillance);
        }
        // Operations directly follows the six shared tabs, so its index needs no gates.
        if (AppBarTabs::tabIndex(tabs, "Operations") >= 0) {
            EXPECT_EQ(AppBarTabs::operationsTabIndexForRole(role), 6);
        }
    }
}

// No row loads a setting, so the gap between Super Admin and Admin shows what an admin lacks until
// settings grant it.
TEST(AppBarTabs, MenuItemsPerVariant) {
    struct Case {
        const char* role;
        QSet<QString> settings;
        QStringList view;
        QStringList user;
        QStringList report;
    };
    const QStringList clientView{"Trades", "Deals", "Pending Orders", "Net Position", "Rejection Log",
                                 "Intraday History", "Script Quantity", "Trade Margin", "Brokerage"};
    // Script Master comes after Brokerage here, at index 10, while the admin lists have it at 7.
    // One role's menu is therefore not another's with entries added at the end.
    const QStringList masterView{"Trades", "Deals", "Pending Orders", "Net Position", "Rejection Log", "Login History",
                                 "Intraday History", "Script Quantity", "Trade Margin", "Brokerage", "Script Master",
                                 "Broker List"};
    const QStringList adminViewFull{"Trades", "Deals", "Pending Orders", "Net Position", "Rejection Log",
                                    "Login History", "Intraday History", "Script Master", "Script Quantity",
                                    "Deleted Trade", "Rejected Trade", "Trade Margin", "Brokerage", "Manual Trade"};
    // Eleven of the fourteen entries above: Deleted Trade, Rejected Trade and Manual Trade are
    // gone, and the rest keep their order.
    const QStringList adminViewBare{"Trades", "Deals", "Pending Orders", "Net Position", "Rejection Log",
                                    "Login History", "Intraday History", "Script Master", "Script Quantity",
                                    "Trade Margin", "Brokerage"};
    const QStringList clientReport{"Credit History", "Bill Generate", "Symbol Wise P&L", "Exchange Wise P&L",
                                   "Expiry Report", "Ban Script"};
    const QStringList masterReport{"Trade Logs", "Credit History", "Bill Generate", "Settlement", "Profit & Loss",
                                   "User Wise Profit & Loss", "Symbol Wise Position Report", "Symbol Wise P&L",
                                   "Exchange Wise P&L", "User Script Position Tracking", "Activity Report",
                                   "Expiry Report", "Spread Report", "Ban Script"};
    QStringList adminReport{"Trade Logs", "Credit History", "Bill Generate", "Settlement",
                            "Settlement With % Sharing", "Profit & Loss", "User Wise Profit & Loss",
                            "Weekly Profit Loss Report", "Symbol Wise Position Report", "Symbol Wise P&L",
                            "Exchange Wise P&L", "User Script Position Tracking", "Activity Report",
                            "User's Bill Summary", "Back Office Activity Report", "Expiry Report", "Spread Report",
                            "Ban Script"};
    // removeOne matches the whole text, so "User Wise Profit & Loss" stays and the eighteen
    // entries become seventeen.
    QStringList adminReportNoPl = adminReport;
    adminReportNoPl.removeOne("Profit & Loss");
    const QStringList allUser{"Create User", "In-Active User", "Search User"};
    // A broker shares the master's View and Report menus but, like a client, gets just the search
    // in the User menu. An admin without settings loses Create User.
    const Case cases[] = {
        {"Super Admin", {}, adminViewFull, allUser, adminReport},
        {"Admin", {}, adminViewBare, {"In-Active User", "Search User"}, adminReportNoPl},
        {"Master", {}, masterView, allUser, masterReport},
        {"Broker", {}, masterView, {"Search User"}, masterReport},
        {"Client", {}, clientView, {"Search User"}, clientReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        const FakeShellGates gates(c.settings);
        const QString role = QString::fromUtf8(c.role);
        EXPECT_EQ(labels(AppBarTabs::viewItems(role, gates)), c.view);
        EXPECT_EQ(labels(AppBarTabs::userItems(role, gates)), c.user);
        EXPECT_EQ(labels(AppBarTabs::reportItems(role, gates)), c.report);
    }
}

TEST(AppBarTabs, ToolsOperationsAndSurveillanceMenus) {
    const FakeShellGates gates;
    const auto superTools = AppBarTabs::toolsItems("Super Admin");
    EXPECT_EQ(labels(superTools), (QStringList{"About", "Change Password", "Market Timing", "Message", "Announcement",
                                               "Rules & Regulations", "Notification Settings", "Authenticator MFA",
                                               "ShortCuts", "Total Volume"}));
    EXPECT_FALSE(labels(AppBarTabs::toolsItems("Master")).contains("Authenticator MFA"));
    EXPECT_EQ(AppBarTabs::operationsItems("Super Admin", gates).size(), 16);
    // An admin has two operations fewer than a super admin; Accounting and Inactivity Management
    // close the admin's list at indexes 12 and 13.
    const auto adminOps = labels(AppBarTabs::operationsItems("Admin", gates));
    EXPECT_EQ(adminOps.size(), 14);
    EXPECT_EQ(adminOps.at(12), "Accounting");
    EXPECT_EQ(adminOps.last(), "Inactivity Management");
    EXPECT_EQ(AppBarTabs::surveillanceItems().size(), 12);

    // Actions: pages carry their route, tools their kind, in-place dialogs their dialog.
    const auto view = AppBarTabs::viewItems("Super Admin", gates);
    // Entries are picked by position, so one inserted earlier in a menu shifts these checks. Index
    // 2 is Pending Orders. Index 7 is Script Master, which opens a tools dialog although it sits
    // in the View menu.
    EXPECT_EQ(view.at(2).action, MenuAction::page("/pending_order-orders"));
    EXPECT_EQ(view.at(7).action, MenuAction::tools(MarketWatchToolsDialog::scriptMaster));
    EXPECT_EQ(AppBarTabs::surveillanceItems().at(5).action, MenuAction::page("/surveillance/group-trading-detection"));
    EXPECT_EQ(AppBarTabs::operationsItems("Super Admin", gates).last().action,
              MenuAction::inPlace(InPlaceDialog::indianTokenUpdate));
}

// The key has to differ whenever something it covers differs, so that comparing two keys tells
// whether the inputs changed. The demo flag counts as such an input even though it adds or removes
// no tab.
TEST(AppBarTabs, GateKeyChangesWithTheLoadedSettingsButTheDemoFlagShapesNoTab) {
    FakeShellGates gates;
    gates.rev = 0;
    const QString before = AppBarTabs::gateKey("Admin", false, gates);
    gates.rev = 1;
    gates.settings = {"operation_allowed"};
    EXPECT_NE(AppBarTabs::gateKey("Admin", false, gates), before);
    EXPECT_NE(AppBarTabs::gateKey("Admin", true, gates), AppBarTabs::gateKey("Admin", false, gates));
    // With rev 1, no demo and "operation_allowed" as the one setting, the key begins with r:1 and
    // demo:false, and o is the one setting flag that reads true. Just the beginning is compared,
    // so more may follow it.
    EXPECT_TRUE(AppBarTabs::gateKey("Admin", false, gates).startsWith("r:1|demo:false|s:false|o:true|sp:false|cu:false"));
}

// Self-locking does not follow the menus: "Sub Master" gets two plain tabs in the table above, yet
// a sub-master may lock the account, while a viewer and both kinds of admin may not.
TEST(AppBarTabs, SelfLockAvatarAndIcons) {
    for (const char* role : {"client", "MASTER", "broker", "Master's Client", "sub-master"})
        EXPECT_TRUE(AppBarTabs::canSelfLock(QString::fromUtf8(role))) << role;
    for (const char* role : {"", " ", "Admin", "Super Admin", "Viewer"})
        EXPECT_FALSE(AppBarTabs::canSelfLock(QString::fromUtf8(role))) << role;
    // A space separates words and gives two initials, but an underscore does not, so "SUPER_ADMIN"
    // counts as one word and gives S. Lower case is raised, as "client" gives C.
    EXPECT_EQ(AppBarTabs::avatarText("Super Admin"), "SA");
    EXPECT_EQ(AppBarTabs::avatarText("SUPER_ADMIN"), "S");
    EXPECT_EQ(AppBarTabs::avatarText("client"), "C");
    EXPECT_EQ(AppBarTabs::avatarText(""), "U");
    EXPECT_EQ(AppBarTabs::tabIcon("Market Watch"), "show_chart");
    EXPECT_EQ(AppBarTabs::tabIcon("Net Position"), "");
}

} // namespace
} // namespace brakenvale
