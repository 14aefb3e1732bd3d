/*
 * Checks the address strings that the client's endpoint builders give, without sending a request.
 * The fixture sets up one environment with a known host, and each test calls builders of the
 * shared Api and of the feature endpoint classes made over it. Three tests are tables: a builder's
 * whole URL is compared as text with the expected one, so item order, encoding, and empty or
 * dropped items all count. The last test works differently: it feeds awkward ids to builders that
 * put text in a path, parses the result with QUrl, and checks that the id still fills exactly one
 * segment. A changed default, such as a page size, shows up here as a changed string.
 */
#include "core/network/api.h"
#include "core/network/market_setup_endpoints.h"
#include "core/network/server_endpoints.h"
#include "core/network/user_tree_endpoints.h"
#include "features/app_version/data/app_version_endpoints.h"
#include "features/audit_reports/data/audit_reports_endpoints.h"
#include "features/auth/data/auth_endpoints.h"
#include "features/binary_trading/data/binary_trading_endpoints.h"
#include "features/dashboard/data/dashboard_endpoints.h"
#include "features/deals/data/deals_endpoints.h"
#include "features/exchange_settings/data/exchange_settings_endpoints.h"
#include "features/histories/data/histories_endpoints.h"
#include "features/market_watch/data/market_watch_endpoints.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/order_entry/data/order_entry_endpoints.h"
#include "features/orders/data/orders_endpoints.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"
#include "features/positions/data/positions_endpoints.h"
#include "features/settings_views/data/settings_views_endpoints.h"
#include "features/settlement/data/settlement_endpoints.h"
#include "features/settlement_reports/data/settlement_reports_endpoints.h"
#include "features/support_chat/data/support_chat_endpoints.h"
#include "features/surveillance/data/surveillance_endpoints.h"
#include "features/symbol_settings/data/symbol_settings_endpoints.h"
#include "features/tools/data/tools_endpoints.h"
#include "features/trade_settings/data/trade_settings_endpoints.h"
#include "features/trading_chart/data/trading_chart_endpoints.h"
#include "features/user_details/data/user_details_endpoints.h"
#include "features/users/data/users_endpoints.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// The fixture's environment file gives the host alone, so the "/api/v1" part here has to come from
// the builders. The table rows state what follows this root; the last test compares parsed paths
// without a host and therefore writes "/api/v1/..." out again. A change of API prefix touches both
// places.
const QString kRoot = QStringLiteral("https://h.example/api/v1");

// One builder call with the text it must give. The builder runs while the braces of the table are
// being filled in, so every `url` of a table exists before expectRows starts to compare: a builder
// that throws ends the test before any row of that table is checked, and with no row name in the
// report.
struct Row {
    // Names the row in a failure report. It carries the case as well as the builder ("loginHistory
    // profile 0 drops"), because several rows call the same builder with different arguments and
    // the two URLs alone would not say which rule broke.
    const char* name;
    // Held as a plain QString, so the row keeps its own text after the temporary endpoint object
    // that built it has gone.
    QString url;
    // Written in encoded form, exactly as the builder must give it. In a query a space is "+", a
    // slash "%2F", an ampersand "%26", and a comma inside a value "%2C"; in a path a space is
    // "%20". Items stand in the order the builder writes them, so swapping two items fails the row
    // even though a server may read both forms alike.
    QString expectedPath; // after the root
};

// GoogleTest makes a new fixture object for each test, so no environment state passes from one
// test to the next. Rows may call builders in any order within a table, as each one compares just
// the string its own call gave.
class ApiTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so `api` already exists when the
    // environment file is set. The rows thus also hold that the address is looked up when a
    // builder is called: an Api that copied the address in its constructor would miss this host
    // and fail the rows. No environment is picked here, so the tables rest on the `Live_URL` entry
    // being the one used by default.
    ApiTest() { m_state.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=https://h.example\n"))); }

    // Takes the rows as an initializer list, so a table is written in place in the test. The
    // comparison is of whole strings, with no parsing: "/orders/" and "/orders" differ, and so do
    // "search=" and a missing search item.
    void expectRows(std::initializer_list<Row> rows) {
        // By reference, as a Row holds two QStrings and nothing here needs a copy; the list lives
        // until the call to expectRows ends.
        for (const Row& row : rows) {
            // Lasts for one turn of the loop, so a failure below is reported with its own row's
            // name. Without it each failure would point at the same comparison line.
            SCOPED_TRACE(row.name);
            // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; a
            // change to a shared rule then shows all the endpoints it touches in a single run.
            EXPECT_EQ(row.url, kRoot + row.expectedPath);
        }
    }

    // Declared ahead of `api`, whose initialiser takes it. Members are built in declaration order
    // and destroyed in reverse, so the state is there before the Api is made and outlives it;
    // swapping the two lines would hand the Api an object not yet constructed.
    ApiEnvironmentState m_state;
    // The tables use it in two ways: shared endpoints are called on it directly (`api.refresh()`),
    // and feature endpoints through a short-lived object made over it (`UsersEndpoints(api)`).
    // Both should give addresses under the same root, and the rows check them against the one
    // kRoot.
    Api api{m_state};
};

// Addresses whose set of items does not change with the arguments tried here. Empty items that
// belong to an endpoint are still written, as in "search=&cursor=&limit=100". Trimming is a choice
// of each endpoint: adminBhavcopyPrices turns " NSE FO " into "NSE+FO", while adminBinaryTrades
// keeps the leading space of " 2024-01-01" and sends "+2024-01-01". A shared trimming helper put
// under both would break one of the rows.
TEST_F(ApiTest, FixedPathsAndQueries) {
    // Argument order often differs from item order, and neighbouring arguments may share a type,
    // so the rows use different numbers to show a swap. reportsSettlementBill("pdf", 9, 4, "net
    // bill") must give settlement_period_id=4 and profile_id=9; marketChartHistory(100, "1D",
    // "NIFTY 50", 200) must give from=100 and to=200. Some values go out twice under two names:
    // the group symbols page size is both limit=500 and pageSize=500, and the user list's type is
    // both userType and user_type. An empty id is not refused: it leaves "/users//details".
    expectRows({
        {"refresh", api.refresh(), QStringLiteral("/auth/refresh")},
        {"mfaTotpEnroll", AuthEndpoints(api).mfaTotpEnroll(), QStringLiteral("/auth/mfa/totp/enroll")},
        {"userWatchlistsList", MarketWatchEndpoints(api).userWatchlistsList(),
         QStringLiteral("/users/me/watchlists?pageNumber=1&pageSize=100")},
        {"userWatchlistDeleteById", MarketWatchEndpoints(api).userWatchlistDeleteById(7),
         QStringLiteral("/users/me/watchlists/7")},
        {"userWatchlistSymbolsList", MarketWatchEndpoints(api).userWatchlistSymbolsList(QStringLiteral("w1"), 3),
         QStringLiteral("/users/me/watchlists/w1/symbols?pageNumber=3&pageSize=100")},
        {"notificationsList", MarketWatchEndpoints(api).notificationsList(2),
         QStringLiteral("/notifications?pageNumber=2&pageSize=15")},
        {"userList", UsersEndpoints(api).userList(),
         QStringLiteral("/user/list?pageNumber=1&pageSize=500&userType=Master&user_type=Master")},
        {"userCreateDraftSpreadSettingsImportCsv",
         UsersEndpoints(api).userCreateDraftSpreadSettingsImportCsv(QStringLiteral("d9")),
         QStringLiteral("/user-create-drafts/d9/sections/spread_settings/import-csv")},
        {"rootIntroducersList", SettlementEndpoints(api).rootIntroducersList(),
         QStringLiteral("/root-introducers?pageNumber=1&pageSize=100")},
        {"exchangeSettingsList default", MarketSetupEndpoints(api).exchangeSettingsList(),
         QStringLiteral("/admin/exchanges?pageNumber=1&pageSize=100&search=")},
        {"exchangeSettingsOpenOnly", ToolsEndpoints(api).exchangeSettingsOpenOnly(2),
         QStringLiteral("/admin/exchanges?open_only=true&pageNumber=2&pageSize=100")},
        {"exchangeSessionSlotById", ExchangeSettingsEndpoints(api).exchangeSessionSlotById(4),
         QStringLiteral("/admin/exchanges/session-slots/4")},
        {"adminIndianMarketSessionStatus", SymbolSettingsEndpoints(api).adminIndianMarketSessionStatus(),
         QStringLiteral("/admin/indian-market/session/status?page=1&limit=3")},
        {"groupsOverview", TradeSettingsEndpoints(api).groupsOverview(),
         QStringLiteral("/admin/groups/overview?search=&cursor=&limit=100")},
        {"groupsForExchange", TradeSettingsEndpoints(api).groupsForExchange(3, 50),
         QStringLiteral("/admin/groups/3/groups?search=&cursor=&limit=50")},
        {"groupsSymbolsForGroup", TradeSettingsEndpoints(api).groupsSymbolsForGroup(3, 8, 2),
         QStringLiteral("/admin/groups/3/groups/8/symbols?search=&limit=500&pageNumber=2&pageSize=500")},
        {"groupsSymbolsImportCsv", TradeSettingsEndpoints(api).groupsSymbolsImportCsv(3, 8),
         QStringLiteral("/admin/groups/3/groups/8/symbols/import-csv")},
        {"tradeSettingsExchangeSymbols",
         TradeSettingsEndpoints(api).tradeSettingsExchangeSymbols(5, 1, QStringLiteral("gold mini")),
         QStringLiteral("/admin/trade-settings/exchanges/5/symbols?pageNumber=1&pageSize=100&search=gold+mini")},
        {"orders keeps its slash", OrderEntryEndpoints(api).orders(), QStringLiteral("/orders/")},
        {"orderReject", OrdersEndpoints(api).orderReject(11), QStringLiteral("/orders/11/reject")},
        {"binaryPlSharesOur", PnlReportsEndpoints(api).binaryPlSharesOur(), QStringLiteral("/binary/pl-shares/our")},
        {"adminBinaryTrades untrimmed",
         BinaryTradingEndpoints(api).adminBinaryTrades(QStringLiteral(" 2024-01-01"), 1, QString()),
         QStringLiteral("/admin/binary/trades?status=completed&from=+2024-01-01&to=&pageNumber=1&pageSize=20")},
        {"marketChartHistory",
         TradingChartEndpoints(api).marketChartHistory(100, QStringLiteral("1D"), QStringLiteral("NIFTY 50"), 200),
         QStringLiteral("/market/chart/history?symbol=NIFTY+50&resolution=1D&from=100&to=200")},
        {"adminSettlementPeriods", SettlementEndpoints(api).adminSettlementPeriods(),
         QStringLiteral("/admin/settlement/periods?page=1&page_size=20")},
        {"adminSettlementBhavcopyReadiness",
         SettlementEndpoints(api).adminSettlementBhavcopyReadiness(2, QStringLiteral("01/02/2024")),
         QStringLiteral("/admin/settlement/bhavcopy/readiness?exchange_id=2&date=01%2F02%2F2024")},
        {"adminBhavcopyPrices trims",
         SettlementEndpoints(api).adminBhavcopyPrices(QStringLiteral(" 2024-01-02 "), QStringLiteral(" NSE FO "), 3),
         QStringLiteral("/admin/bhavcopy/prices?exchange=NSE+FO&date=2024-01-02&page=3&size=20")},
        {"reportsWeeklyPerformanceSummary",
         PnlReportsEndpoints(api).reportsWeeklyPerformanceSummary(QStringLiteral("user"), 2),
         QStringLiteral(
             "/reports/performance/weekly-summary?pageNumber=2&pageSize=20&weeks=15&group_by=user&format=json")},
        {"reportsSettlementBill",
         SettlementReportsEndpoints(api).reportsSettlementBill(QStringLiteral("pdf"), 9, 4, QStringLiteral("net bill")),
         QStringLiteral("/reports/settlement/bill?settlement_period_id=4&profile_id=9&format=pdf&type=net+bill")},
        {"accountingSettlementSummaryRoots", SettlementEndpoints(api).accountingSettlementSummaryRoots(1, 25, 0),
         QStringLiteral("/accounting/settlement-summary/roots?search=&pageNumber=1&pageSize=25")},
        {"adminProfileActivityCategories", AuditReportsEndpoints(api).adminProfileActivityCategories(6),
         QStringLiteral("/admin/profile-activity/categories?profile_id=6")},
        {"adminProfileActivity",
         AuditReportsEndpoints(api).adminProfileActivity(QStringLiteral(" Exchange Settings "), 1, 6),
         QStringLiteral("/admin/profile-activity?profile_id=6&category=Exchange+Settings&pageNumber=1&pageSize=100")},
        {"serversList two words", ServerEndpoints(api).serversList({.search = QStringLiteral("main box")}),
         QStringLiteral("/servers?pageNumber=1&pageSize=100&search=main+box&status=")},
        {"supportConversationMessages", SupportChatEndpoints(api).supportConversationMessages(QStringLiteral("c1")),
         QStringLiteral("/support/conversations/c1/messages?pageNumber=1&pageSize=50")},
        {"surveillanceSettingsSampleCsv",
         SurveillanceEndpoints(api).surveillanceSettingsSampleCsv(QStringLiteral(" wash trade ")),
         QStringLiteral("/surveillance/settings/type/WASH%20TRADE/sample.csv")},
        {"empty id leaves an empty segment", UsersEndpoints(api).userDetails(QString()),
         QStringLiteral("/users//details")},
    });
}

// One row per optional-item rule: always, if not blank, if not empty, if > 0, if given.
TEST_F(ApiTest, OptionalItemRules) {
    // Zero, blank and absent are different things, and each endpoint has its own rule.
    // activeSessions drops both 0 and nullopt; reportsChildrenPnl drops nullopt but writes
    // profile_id=0. A status of three spaces is dropped by usersList, yet an exchange of two
    // spaces goes out from adminSymbols as "exchangeId=++", and only the empty text is dropped
    // there. marketCandles shows both sides in one call: the empty `from` and the absent page
    // vanish, while limit 0 and a `to` of one space stay. Before moving an endpoint to another
    // rule, compare its rows for zero, blank and absent.
    expectRows({
        {"loginHistory profile 0 drops", HistoriesEndpoints(api).loginHistory(2, 20, 0),
         QStringLiteral("/auth/login-history?pageNumber=2&pageSize=20")},
        {"loginHistory profile > 0", HistoriesEndpoints(api).loginHistory(2, 20, 5),
         QStringLiteral("/auth/login-history?pageNumber=2&pageSize=20&profile_id=5")},
        {"activeSessions none", HistoriesEndpoints(api).activeSessions(std::nullopt),
         QStringLiteral("/auth/active-sessions")},
        {"activeSessions 0", HistoriesEndpoints(api).activeSessions(0), QStringLiteral("/auth/active-sessions")},
        {"activeSessions 3", HistoriesEndpoints(api).activeSessions(3),
         QStringLiteral("/auth/active-sessions?user_id=3")},
        {"margin query profile only", SettingsViewsEndpoints(api).usersMeMarginSettingsQuery(0, 4),
         QStringLiteral("/users/me/margin-settings?profile_id=4")},
        {"margin query bare", SettingsViewsEndpoints(api).usersMeMarginSettingsQuery(std::nullopt, std::nullopt),
         QStringLiteral("/users/me/margin-settings")},
        {"quantity for profile always", UserDetailsEndpoints(api).usersMeScriptQuantitySettingsForProfile(3, QString()),
         QStringLiteral("/users/me/script-quantity-settings?exchange_id=3&profile_id=")},
        {"latestVersion encodes", AppVersionEndpoints(api).latestVersion(QStringLiteral("windows desktop")),
         QStringLiteral("/latest-version?platform=windows+desktop")},
        {"usersList defaults", UsersEndpoints(api).usersList(1, 0, {.status = QStringLiteral("   ")}),
         QStringLiteral("/users?pageNumber=1&pageSize=20")},
        {"usersList all items",
         UsersEndpoints(api).usersList(2, 8,
                                       {.filterByRole = QStringLiteral(" MASTER "),
                                        .filterType = QStringLiteral("direct"),
                                        .pageSize = 50,
                                        .profileId = 3,
                                        .role = QStringLiteral("CLIENT"),
                                        .status = QStringLiteral("active")}),
         QStringLiteral("/users?pageNumber=2&pageSize=50&status=active&role=CLIENT&filterType=direct&filterByRole="
                        "MASTER&profile_id=3&server_id=8")},
        {"adminUsers", UsersEndpoints(api).adminUsers(1, 10, 0, QStringLiteral("ADMIN"), QString()),
         QStringLiteral("/admin/users?pageNumber=1&pageSize=10&role=ADMIN")},
        {"brokerClients period 0", SettingsViewsEndpoints(api).brokerClients(4, 1, 0),
         QStringLiteral("/brokers/4/clients?pageNumber=1&pageSize=50")},
        {"exchangeHolidays month and year", MarketSetupEndpoints(api).exchangeHolidays(2, {.month = 3, .year = 2024}),
         QStringLiteral("/admin/exchanges/2/holidays?month=3&year=2024")},
        {"exchangeHolidays year 0 is given", MarketSetupEndpoints(api).exchangeHolidays(2, {.year = 0}),
         QStringLiteral("/admin/exchanges/2/holidays?year=0")},
        {"exchangeHolidays bare", MarketSetupEndpoints(api).exchangeHolidays(2),
         QStringLiteral("/admin/exchanges/2/holidays")},
        {"adminSymbols blank exchange is not empty", MarketSetupEndpoints(api).adminSymbols(QStringLiteral("  "), 1),
         QStringLiteral("/admin/symbol?pageNumber=1&pageSize=100&exchangeId=++")},
        {"adminSymbols all",
         MarketSetupEndpoints(api).adminSymbols(QStringLiteral("2"), 3,
                                                {.expireMonth = QStringLiteral("JAN"),
                                                 .includeBanned = true,
                                                 .pageSize = 10,
                                                 .search = QStringLiteral("gold")}),
         QStringLiteral(
             "/admin/symbol?pageNumber=3&pageSize=10&exchangeId=2&expire_month=JAN&search=gold&includeBanned=true")},
        {"adminSymbols empty exchange drops", MarketSetupEndpoints(api).adminSymbols(QString(), 1),
         QStringLiteral("/admin/symbol?pageNumber=1&pageSize=100")},
        {"scriptSettingsBans ban kind upper",
         AuditReportsEndpoints(api).scriptSettingsBans(QStringLiteral(" symbol "), QString(), 1, QString()),
         QStringLiteral("/admin/script-settings/bans?pageNumber=1&pageSize=50&search=&banBy=SYMBOL")},
        {"walletTransactions",
         api.walletTransactions(1, 20, 6, {.search = QStringLiteral(" x "), .userType = QStringLiteral("")}),
         QStringLiteral("/wallet/transactions?pageNumber=1&pageSize=20&type=CREDIT&search=x&profile_id=6")},
        {"marketCandles given zero",
         api.marketCandles({.from = QString(),
                            .interval = QStringLiteral("1m"),
                            .limit = 0,
                            .page = std::nullopt,
                            .sizePerPage = 0,
                            .symbol = QStringLiteral("A&B"),
                            .to = QStringLiteral(" "),
                            .before = 1700000000000}),
         QStringLiteral("/market/candles?symbol=A%26B&interval=1m&to=+&sizePerPage=0&limit=0&before=1700000000000")},
        {"reportsWeeklyProgress profile 0 given",
         DashboardEndpoints(api).reportsWeeklyProgress(QString(), QString(), 0, QString()),
         QStringLiteral("/reports/weekly-progress?metric=trades&profile_id=0")},
        {"reportsOrderStatusSummary",
         DashboardEndpoints(api).reportsOrderStatusSummary(QStringLiteral("1,2"), QStringLiteral(" week"), 0),
         QStringLiteral("/reports/orders/status-summary?period=+week&exchange_ids=1%2C2&profile_id=0")},
        {"reportsUsersPnl profile 0 drops", PnlReportsEndpoints(api).reportsUsersPnl(QString(), 1, 0, QString()),
         QStringLiteral("/reports/users/pnl?pageNumber=1&pageSize=100")},
        {"reportsSettlementStatement profile 0", SettlementReportsEndpoints(api).reportsSettlementStatement(0, 12),
         QStringLiteral("/reports/settlement/statement?settlement_period_id=12")},
        {"reportsChildrenPnl 0", PnlReportsEndpoints(api).reportsChildrenPnl(0),
         QStringLiteral("/reports/children/pnl?profile_id=0")},
        {"reportsChildrenPnl none", PnlReportsEndpoints(api).reportsChildrenPnl(std::nullopt),
         QStringLiteral("/reports/children/pnl")},
        {"reportsBrokerFees period 0", SettingsViewsEndpoints(api).reportsBrokerFees(7, 9, 0),
         QStringLiteral("/reports/broker-fees?client_profile_id=9&broker_profile_id=7")},
        {"adminMessageSettingsList audience",
         OperationsEndpoints(api).adminMessageSettingsList(QStringLiteral("all users"), QStringLiteral("banner"), 2),
         QStringLiteral(
             "/admin/message-settings?message_type=banner&search=&pageNumber=2&pageSize=100&audience_type=all+users")},
        {"adminMessageSettingsList spaces audience",
         OperationsEndpoints(api).adminMessageSettingsList(QStringLiteral("  "), QStringLiteral("banner"), 1),
         QStringLiteral(
             "/admin/message-settings?message_type=banner&search=&pageNumber=1&pageSize=100&audience_type=++")},
        {"adminMessageSettingsList no audience",
         OperationsEndpoints(api).adminMessageSettingsList(QString(), QStringLiteral("banner"), 1),
         QStringLiteral("/admin/message-settings?message_type=banner&search=&pageNumber=1&pageSize=100")},
        {"rules language trimmed", OperationsEndpoints(api).adminRulesAndRegulationsList(QStringLiteral(" en "), 1),
         QStringLiteral("/admin/rules-and-regulations?pageNumber=1&pageSize=100&language=en")},
        {"surveillance type bare", SurveillanceEndpoints(api).surveillanceSettingsByType(QStringLiteral(" spoofing ")),
         QStringLiteral("/surveillance/settings/type/SPOOFING")},
        {"surveillance type scoped",
         SurveillanceEndpoints(api).surveillanceSettingsByType(QStringLiteral("spoofing"),
                                                               {.exchangeId = 2, .symbolId = 9}),
         QStringLiteral("/surveillance/settings/type/SPOOFING?exchangeId=2&symbolId=9")},
        {"surveillanceModuleAlerts bare",
         SurveillanceEndpoints(api).surveillanceModuleAlerts(0, QString(), QStringLiteral("pump"), 4, 0, QString()),
         QStringLiteral("/surveillance/modules/PUMP?pageNumber=4&pageSize=100")},
        {"surveillanceAlertsInbox empty dates",
         SurveillanceEndpoints(api).surveillanceAlertsInbox({.page = 1, .pageSize = 30}),
         QStringLiteral("/surveillance/alerts?pageNumber=1&pageSize=30&fromDate=&toDate=")},
        {"surveillanceAlertsInbox full",
         SurveillanceEndpoints(api).surveillanceAlertsInbox({.alertType = QStringLiteral(" WASH "),
                                                             .exchangeId = 1,
                                                             .fromDate = QStringLiteral(" 2024-01-01 "),
                                                             .page = 2,
                                                             .pageSize = 30,
                                                             .symbolId = 5,
                                                             .toDate = QStringLiteral("2024-01-31")}),
         QStringLiteral("/surveillance/"
                        "alerts?pageNumber=2&pageSize=30&fromDate=2024-01-01&toDate=2024-01-31&exchangeId=1&symbolId=5&"
                        "alertType=WASH")},
        {"supportContacts blank", SupportChatEndpoints(api).supportContacts(QStringLiteral("   ")),
         QStringLiteral("/support/contacts")},
        {"adminActivityLogs",
         AuditReportsEndpoints(api).adminActivityLogs(QStringLiteral("2024-01-01"), QString(), 1, 3),
         QStringLiteral("/admin/activity-logs?pageNumber=1&pageSize=20&date_from=2024-01-01&profile_id=3")},
        {"adminBackofficeActivity",
         AuditReportsEndpoints(api).adminBackofficeActivity(QStringLiteral(" Users "), QString(),
                                                            QStringLiteral("2024-02-01"), QStringLiteral("credit"), 1,
                                                            QStringLiteral("limits")),
         QStringLiteral("/admin/"
                        "backoffice-activity?category=Users&pageNumber=1&pageSize=100&subcategory=limits&field_name="
                        "credit&date_to=2024-02-01")},
        {"adminScriptPositionTracking",
         PnlReportsEndpoints(api).adminScriptPositionTracking(2, QString(), 1, 0, QStringLiteral("GOLD"),
                                                              QStringLiteral("x")),
         QStringLiteral("/admin/script-position-tracking?pageNumber=1&pageSize=90&to=x&exchange_id=2&symbol=GOLD")},
    });
}

// Rules that choose between items, join lists or depend on one another.
TEST_F(ApiTest, ChoiceAndListRules) {
    // Some inputs rule others out. Profile ids {3, 0, 5, 3} become "3,5", with the zero and the
    // repeat gone, and replace profile_id=9; {0} leaves no id, so profile_id=9 returns. In the
    // positions summary an exchange id above 0 beats the id list, which beats the name. An export
    // with one date sends neither. A tick limit replaces both page and sizePerPage. Commas joining
    // a list stay bare while one inside an element is encoded: {1, 2} gives "1,2" but the symbol
    // "A,B" gives "A%2CB". "ALL", "All" and "all" each mean no order type item.
    expectRows({
        {"hierarchy status lower-cased",
         UserTreeEndpoints(api).usersHierarchyTree({.status = QStringLiteral(" Active ")}),
         QStringLiteral("/users/hierarchy/tree?search=&status=active")},
        {"hierarchy other status dropped",
         UserTreeEndpoints(api).usersHierarchyTree({.search = QStringLiteral("a b"), .status = QStringLiteral("all")}),
         QStringLiteral("/users/hierarchy/tree?search=a+b")},
        {"brokersList master 0",
         UserTreeEndpoints(api).brokersList(1, QString(), {.masterUserId = QStringLiteral(" 0 ")}),
         QStringLiteral("/brokers?pageNumber=1&pageSize=50&search=")},
        {"brokersList master",
         UserTreeEndpoints(api).brokersList(1, QStringLiteral("x"), {.masterUserId = QStringLiteral("42")}),
         QStringLiteral("/brokers?pageNumber=1&pageSize=50&search=x&master_user_id=42")},
        {"ordersList empty symbol always",
         OrdersEndpoints(api).ordersList({.orderType = QStringLiteral("ALL"), .page = 1, .pageSize = 50}),
         QStringLiteral("/orders?pageNumber=1&pageSize=50&symbol=")},
        {"ordersList profile ids",
         OrdersEndpoints(api).ordersList({.dateFrom = QStringLiteral("2024-01-01"),
                                          .dateTo = QStringLiteral(" "),
                                          .exchangeId = 2,
                                          .orderType = QStringLiteral("LIMIT"),
                                          .page = 1,
                                          .pageSize = 50,
                                          .profileId = 9,
                                          .profileIds = {3, 0, 5, 3},
                                          .status = QStringLiteral("OPEN"),
                                          .symbol = QStringLiteral(" GOLD "),
                                          .username = QStringLiteral("u1")}),
         QStringLiteral("/orders?pageNumber=1&pageSize=50&status=OPEN&symbol=GOLD&username=u1&exchange_id=2&order_type="
                        "LIMIT&profile_ids=3,5&date_from=2024-01-01")},
        {"ordersList zeros fall back",
         OrdersEndpoints(api).ordersList(
             {.orderType = QStringLiteral("All"), .page = 1, .pageSize = 50, .profileId = 9, .profileIds = {0}}),
         QStringLiteral("/orders?pageNumber=1&pageSize=50&symbol=&profile_id=9")},
        {"orderRejectionsList", api.orderRejectionsList(QString(), QStringLiteral("2024-02-01"), 1, 20, 4),
         QStringLiteral("/orders/rejections?pageNumber=1&pageSize=20&profile_id=4&date_to=2024-02-01")},
        {"dealsList admin", DealsEndpoints(api).dealsList({.orderType = QStringLiteral("all"), .page = 3}),
         QStringLiteral("/admin/deals?pageNumber=3&pageSize=100")},
        {"dealsList own",
         DealsEndpoints(api).dealsList({.dateFrom = QStringLiteral("d1"),
                                        .exchangeId = 1,
                                        .ownDeals = true,
                                        .orderType = QStringLiteral("MARKET"),
                                        .page = 1,
                                        .profileId = 2,
                                        .symbol = QStringLiteral("S"),
                                        .username = QStringLiteral("u")}),
         QStringLiteral("/deals?pageNumber=1&pageSize=100&profile_id=2&username=u&symbol=S&exchange_id=1&order_type="
                        "MARKET&date_from=d1")},
        {"positionsList", PositionsEndpoints(api).positionsList(1, 2, 50, 3, 0, QStringLiteral("u")),
         QStringLiteral("/positions?pageNumber=2&pageSize=50&status=OPEN&exchange_id=1&username=u&profile_id=3&include_"
                        "pending_carry=true")},
        {"positionsSummary profile wins", PositionsEndpoints(api).positionsSummary(5, QStringLiteral("u")),
         QStringLiteral("/positions/summary?profile_id=5")},
        {"positionsSummary username", PositionsEndpoints(api).positionsSummary(0, QStringLiteral(" u ")),
         QStringLiteral("/positions/summary?username=u")},
        {"positionsSummary bare", PositionsEndpoints(api).positionsSummary(std::nullopt, QString()),
         QStringLiteral("/positions/summary")},
        {"net summary parent wins", api.positionsNetSummary(0, 0, {.parentProfileId = 7, .profileId = 8}),
         QStringLiteral("/positions/net-summary?status=open&parent_profile_id=7&include_pending_carry=true")},
        {"net summary profile",
         api.positionsNetSummary(1, 2, {.parentProfileId = 0, .profileId = 8, .username = QStringLiteral("u")}),
         QStringLiteral(
             "/positions/"
             "net-summary?status=open&exchange_id=1&symbol_id=2&username=u&profile_id=8&include_pending_carry=true")},
        {"marketTicks page", api.marketTicks(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("b")),
         QStringLiteral("/market/ticks?symbol=S&from=a&to=b&page=1&sizePerPage=500")},
        {"marketTicks limit",
         api.marketTicks(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("b"),
                         {.interval = QStringLiteral("1 m"), .intervalStart = QString(), .limit = 5000, .page = 3}),
         QStringLiteral("/market/ticks?symbol=S&from=a&to=b&limit=5000&interval=1+m&interval_start=")},
        {"trading export one date drops both",
         api.adminTradingExport({.exchangeNames = {QStringLiteral("NSE FO"), QStringLiteral("MCX")},
                                 .format = QStringLiteral(" xlsx "),
                                 .from = QStringLiteral("2024-01-01"),
                                 .type = QStringLiteral("orders")}),
         QStringLiteral("/admin/trading/export?type=orders&format=xlsx&exchange_names=NSE+FO,MCX")},
        {"trading export lists",
         api.adminTradingExport({.exchangeIds = {1, 2},
                                 .format = QStringLiteral("csv"),
                                 .from = QStringLiteral("a"),
                                 .orderTypes = {QStringLiteral("LIMIT"), QStringLiteral("STOP LOSS")},
                                 .profileId = 4,
                                 .symbolIds = {9},
                                 .symbols = {QStringLiteral("A,B")},
                                 .to = QStringLiteral("b"),
                                 .type = QStringLiteral("trades")}),
         QStringLiteral("/admin/trading/"
                        "export?type=trades&format=csv&from=a&to=b&profile_id=4&exchange_ids=1,2&symbol_ids=9&symbols="
                        "A%2CB&order_types=LIMIT,STOP+LOSS")},
        {"positions summary report ids",
         api.reportsPositionsSummary(
             QStringLiteral("symbol"),
             {.exchangeId = 0, .exchangeIds = QStringLiteral("1,2"), .exchangeName = QStringLiteral("NSE")}),
         QStringLiteral("/reports/positions/summary?groupBy=symbol&exchange_ids=1%2C2&include_pending_carry=true")},
        {"positions summary report id wins",
         api.reportsPositionsSummary(QStringLiteral("exchange"), {.exchangeId = 3,
                                                                  .exchangeIds = QStringLiteral("1,2"),
                                                                  .profileId = 0,
                                                                  .sortBy = QStringLiteral("pnl"),
                                                                  .symbol = QStringLiteral("S"),
                                                                  .top = 10}),
         QStringLiteral("/reports/positions/"
                        "summary?groupBy=exchange&exchange_id=3&symbol=S&top=10&sort_by=pnl&profile_id=0&include_"
                        "pending_carry=true")},
        {"positions summary report name",
         api.reportsPositionsSummary(QStringLiteral("x"), {.exchangeName = QStringLiteral("MCX")}),
         QStringLiteral("/reports/positions/summary?groupBy=x&exchange_name=MCX&include_pending_carry=true")},
        {"trade logs id wins",
         AuditReportsEndpoints(api).adminTradeLogs(QString(), QString(), QStringLiteral("NSE"), 2, 1, QString()),
         QStringLiteral("/admin/trade-logs?pageNumber=1&pageSize=20&exchange_id=2")},
        {"trade logs name",
         AuditReportsEndpoints(api).adminTradeLogs(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" NSE "), 0,
                                                   1, QStringLiteral("S")),
         QStringLiteral("/admin/trade-logs?pageNumber=1&pageSize=20&exchange=NSE&symbol=S&date_from=a&date_to=b")},
    });
}

// Text from server records placed in a path stays inside its segment; the same plain ids go
// out unchanged.
TEST_F(ApiTest, PathParametersCannotLeaveTheirSegment) {
    // A hyphen needs no escaping in a path, so an ordinary id must come out letter for letter.
    // This guards against an encoder that escapes more than it has to and so changes addresses
    // that were already right.
    EXPECT_EQ(UsersEndpoints(api).userDetails(QStringLiteral("u-42")), kRoot + QStringLiteral("/users/u-42/details"));
    // A space in a path must be "%20". The "+" of the query rows above would not do here, since in
    // a path a plus sign stands for itself and the server would see the id "a+b".
    EXPECT_EQ(UsersEndpoints(api).userLock(QStringLiteral("a b")), kRoot + QStringLiteral("/users/a%20b/lock"));
    // The slash is escaped as "%2F", so "m/1" remains one segment. Written bare, it would make the
    // address "/support/messages/m/1", with one segment more than the route has.
    EXPECT_EQ(SupportChatEndpoints(api).supportMessageById(QStringLiteral("m/1")),
              kRoot + QStringLiteral("/support/messages/m%2F1"));

    using Builder = std::function<QString(const QString&)>;
    // Builders that place their text argument in the middle of a path, each with the fixed text
    // expected on either side of it. Knowing both sides lets the loop cut out what became of the
    // id without knowing how the builder escapes it. A new builder that takes text for a path can
    // be added as one more entry; it should add no query of its own, as the loop expects none.
    const struct {
        // Joined with the id in the failure trace, as the same checks run for each pair of builder
        // and id.
        const char* name;
        // Takes just the id under test. The lambdas bind any other argument to a fixed value and
        // state QString as their return type, so builders of different classes fit one signature.
        Builder build;
        // The path up to the id, with the closing slash and without scheme or host, because it is
        // compared with the path of the parsed URL.
        QString before;
        // The path from the slash that ends the id's segment. It must not be empty for the loop to
        // tell that the id did not swallow or cut off what follows it.
        QString after;
    } builders[] = {
        {"userDetails", [this](const QString& id) -> QString { return UsersEndpoints(api).userDetails(id); },
         QStringLiteral("/api/v1/users/"), QStringLiteral("/details")},
        {"userSection",
         [this](const QString& id) -> QString {
             // The section name is a fixed plain word, so whatever goes wrong in this entry comes
             // from the id.
             return UsersEndpoints(api).userSection(id, QStringLiteral("trade_settings"));
         },
         QStringLiteral("/api/v1/users/"), QStringLiteral("/sections/trade_settings")},
        {"userWatchlistSymbols",
         [this](const QString& id) -> QString { return MarketWatchEndpoints(api).userWatchlistSymbols(id); },
         QStringLiteral("/api/v1/users/me/watchlists/"), QStringLiteral("/symbols")},
        {"userCreateDraftSubmit",
         [this](const QString& id) -> QString { return UsersEndpoints(api).userCreateDraftSubmit(id); },
         QStringLiteral("/api/v1/user-create-drafts/"), QStringLiteral("/submit")},
        {"adminSymbol",
         [this](const QString& id) -> QString {
             // adminSymbol ends with the id, so a tail is added to give this entry an `after` like
             // the others. With it, an id that opened a query or fragment would carry "/x" out of
             // the path, and the check on the path's end would notice.
             return MarketSetupEndpoints(api).adminSymbol(id) + QStringLiteral("/x");
         },
         QStringLiteral("/api/v1/admin/symbol/"), QStringLiteral("/x")},
    };
    // Each id tries a character that has a meaning in a URL: dot segments climb, "?" opens a
    // query, "#" opens a fragment and "/" starts a new segment. Placed bare in userDetails,
    // "../../auth/logout" would give "/api/v1/users/../../auth/logout/details", which normalises
    // to "/api/auth/logout/details", outside the users route. The lone ".." and "." are separate
    // cases because ordinary percent-encoding leaves dots as they are, so escaping the slash alone
    // does not cover them.
    const QString hostile[] = {QStringLiteral("../../auth/logout"), QStringLiteral(".."),     QStringLiteral("."),
                               QStringLiteral("1?admin=true"),      QStringLiteral("1#frag"), QStringLiteral("a/b")};
    // Tries each builder with each id, 5 by 6, so 30 pairs. Each builder is tested in its own
    // right because nothing in the table shows that they share their escaping.
    for (const auto& b : builders) {
        for (const QString& id : hostile) {
            // Names the builder and the id together, since either alone would leave several pairs
            // to choose from in a report.
            SCOPED_TRACE(std::string(b.name) + " " + id.toStdString());
            // What the HTTP client sends: the path after its own dot-segment normalisation.
            const QUrl url(b.build(id), QUrl::StrictMode);
            // Strict parsing makes a malformed address invalid where the tolerant mode would try
            // to repair it, so a builder's encoding mistake is not hidden. This comes before the
            // other checks because an invalid QUrl gives empty parts, which would pass the query
            // and fragment checks for the wrong reason. An ASSERT leaves the whole test, so the
            // pairs after a failing one are not tried in that run.
            ASSERT_TRUE(url.isValid());
            // The id sits after the host in the address, and must not change which server is
            // called.
            EXPECT_EQ(url.host(), QStringLiteral("h.example"));
            // None of these builders adds a query, so one found here was opened by the id: a bare
            // "1?admin=true" would turn the rest of the address, "/details" included, into query
            // text.
            EXPECT_FALSE(url.hasQuery());
            // A fragment is not sent to the server, so a bare "1#frag" would silently shorten the
            // request to "/api/v1/users/1".
            EXPECT_FALSE(url.hasFragment());
            // Normalising resolves the dot segments first, so the checks see where the request
            // would really go. The path is then taken fully encoded: a decoded one would show an
            // escaped "a%2Fb" as "a/b", and an id that had kept to its segment would look as if it
            // had split.
            const QString sent = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
            // Catches an id that climbed out: a bare ".." in userDetails normalises to
            // "/api/v1/details", which no longer starts with "/api/v1/users/". The cut below
            // counts characters from this prefix, so it has to hold before going on, hence ASSERT.
            ASSERT_TRUE(sent.startsWith(b.before)) << sent.toStdString();
            // The fixed tail must still end the path. It would be missing if the id had moved it
            // into a query or fragment, and the cut below relies on its length as well.
            ASSERT_TRUE(sent.endsWith(b.after)) << sent.toStdString();
            // What lies between the two fixed texts is the id as sent. With "a/b" escaped in
            // userDetails, the path "/api/v1/users/a%2Fb/details" has 27 characters, the prefix 14
            // and the tail 8, so 5 characters are taken from position 14: "a%2Fb".
            const QString segment = sent.mid(b.before.size(), sent.size() - b.before.size() - b.after.size());
            // An escaped slash reads "%2F" here and passes; a bare one means the id spread over
            // two segments, as "a/b" would, although the path's start and end both still match.
            EXPECT_FALSE(segment.contains(u'/')) << sent.toStdString();
            // The exact form a dot id takes is left open: this test asks that it not reach the
            // server as a dot segment, and does not fix which replacement the builder picks.
            EXPECT_NE(segment, QStringLiteral(".."));
            EXPECT_NE(segment, QStringLiteral("."));
        }
    }
}

} // namespace
} // namespace brakenvale
