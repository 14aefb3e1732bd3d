/*
 * Tests the dashboard's data side at three depths. The repository runs against a sandbox server,
 * whose captured requests show the exact query strings and whose scripted replies force paging and
 * failures. The JSON readers are then fed literal text, and the mapping functions plain values,
 * with no server at all. Request tests share a fixture that signs in before it builds the
 * repository, and they clear the server's captures or scripts where an earlier read would spoil a
 * count.
 */
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/dashboard/domain/dashboard_mapper.h"
#include "sandbox/dashboard_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

class DashboardRequestTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        repository = std::make_unique<DashboardRepositoryImpl>(layer().apiType(), layer().api());
    }
    // The repository was built on the request layer's own objects, so it goes before the base
    // class takes the layer down.
    void TearDown() override {
        repository.reset();
        RequestLayerFixture::TearDown();
    }
    QString lastQuery(const char* path) {
        const QList<sandbox::SandboxRequest> sent = server().captured(QString::fromLatin1(path));
        return sent.isEmpty() ? QStringLiteral("<none>") : sent.last().query.toString(QUrl::FullyEncoded);
    }
    std::unique_ptr<DashboardRepositoryImpl> repository;
};

TEST_F(DashboardRequestTest, QueriesCarryTheirKeysInOrder) {
    const QString ids = QStringLiteral("3,7");
    ASSERT_TRUE(runTask(repository->getSymbolReport(ids, 42, 10))->isOk());
    EXPECT_EQ(lastQuery("/api/v1/reports/positions/summary"),
              QStringLiteral("groupBy=symbol&exchange_ids=3%2C7&top=10&sort_by=total&profile_id=42&"
                             "include_pending_carry=true"));
    // Absent values drop their keys altogether instead of sending them empty; the fixed sort and
    // carry keys stay.
    ASSERT_TRUE(runTask(repository->getSymbolReport(std::nullopt, std::nullopt, 5))->isOk());
    EXPECT_EQ(lastQuery("/api/v1/reports/positions/summary"),
              QStringLiteral("groupBy=symbol&top=5&sort_by=total&include_pending_carry=true"));
    ASSERT_TRUE(
        runTask(repository->getOrderStatusSummary(QStringLiteral(" 1,2 "), QStringLiteral("week"), std::nullopt))
            ->isOk());
    EXPECT_EQ(lastQuery("/api/v1/reports/orders/status-summary"), QStringLiteral("period=week&exchange_ids=1%2C2"));
    ASSERT_TRUE(runTask(repository->getWeeklyProgress(std::nullopt, QStringLiteral("2026-12-14"), 5,
                                                      QStringLiteral("2026-12-16")))
                    ->isOk());
    EXPECT_EQ(lastQuery("/api/v1/reports/weekly-progress"),
              QStringLiteral("metric=trades&from=2026-12-14&to=2026-12-16&profile_id=5"));
}

TEST_F(DashboardRequestTest, ExchangesAreSortedAndPagedOnTheRawCount) {
    const auto four = runTask(repository->getExchanges());
    ASSERT_TRUE(four && four->isOk());
    ASSERT_EQ(four->value().size(), 4);
    EXPECT_EQ(four->value().first().name, QStringLiteral("NSE"));

    // An inactive record on a full first page: the second page is still read.
    sandbox::setCataloguePagingFill(server(), true);
    // The read above already hit this path, so its capture is dropped before requests are counted.
    server().clearCaptured();
    const auto many = runTask(repository->getExchanges());
    ASSERT_TRUE(many && many->isOk());
    EXPECT_EQ(many->value().size(), 102);
    // Two requests prove the point: once the inactive EXCH050 is filtered out, page one yields
    // fewer than a full page, and a stop based on that count would have missed EXCH103.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/exchanges")).size(), 2);
    EXPECT_EQ(many->value().last().name, QStringLiteral("EXCH103"));
    for (const DashboardExchange& e : many->value())
        EXPECT_NE(e.name, QStringLiteral("EXCH050"));
}

TEST_F(DashboardRequestTest, EndlessExchangePagesStopAtTheCapAndAFailedPageFailsAll) {
    QJsonArray records;
    for (int i = 1; i <= 100; ++i)
        records.append(QJsonObject{{"id", i}, {"name", QStringLiteral("X%1").arg(i)}, {"is_active", true}});
    // With no count given, this reply serves every request until the scripts are cleared. It
    // repeats the same 100 records and claims a next page each time, so the cap is what ends the
    // reading, and the repeated records must collapse to 100.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", true}}));
    const auto capped = runTask(repository->getExchanges());
    ASSERT_TRUE(capped && capped->isOk());
    EXPECT_EQ(capped->value().size(), 100);
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/exchanges")).size(),
              DashboardRepositoryImpl::kExchangePageCap);

    server().clearScripts();
    server().clearCaptured();
    sandbox::setCataloguePagingFill(server(), true);
    // The final 1 limits each script to one request: page one succeeds, page two fails, and the
    // 100 records already read are given up for the failure.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", true}}), 1);
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}}), 1);
    const auto failed = runTask(repository->getExchanges());
    ASSERT_TRUE(failed && failed->isFailure());
    EXPECT_EQ(failed->failure().message(), QStringLiteral("Failed to fetch exchanges."));
}

TEST_F(DashboardRequestTest, ReportsAreScopedToTheCaller) {
    // The symbol report sums the open period's positions: the demo client holds one.
    sandbox::EngineOrderRequest held;
    held.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    held.symbol = QStringLiteral("NIFTY");
    held.lots = 1;
    ASSERT_TRUE(sandbox::TradingEngine::of(server())->place(held).ok());
    const auto admin = runTask(repository->getSymbolReport(std::nullopt, std::nullopt, 15));
    ASSERT_TRUE(admin && admin->isOk());
    EXPECT_FALSE(admin->value().isEmpty());
    // A profile outside the caller's hierarchy is refused.
    signIn(QStringLiteral("client"));
    const auto other = runTask(repository->getSymbolReport(std::nullopt, 6, 15));
    ASSERT_TRUE(other && other->isFailure());
    const auto own = runTask(repository->getOrderStatusSummary(std::nullopt, QStringLiteral("month"), std::nullopt));
    ASSERT_TRUE(own && own->isOk());
    EXPECT_EQ(own->value().buckets.size(), 6);

    // An order placed meanwhile is counted by the next request.
    qint64 before = 0;
    // Successes are summed over all buckets, so the test need not know which part of the month the
    // new order falls into.
    for (const OrderStatusBucket& b : own->value().buckets)
        before += b.success;
    sandbox::EngineOrderRequest order;
    order.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(sandbox::TradingEngine::of(server())->place(order).ok());
    const auto after = runTask(repository->getOrderStatusSummary(std::nullopt, QStringLiteral("month"), std::nullopt));
    qint64 now = 0;
    for (const OrderStatusBucket& b : after->value().buckets)
        now += b.success;
    EXPECT_EQ(now, before + 1);
}

TEST(DashboardReaders, LenientItemsAndStrictSuccess) {
    // Success must be the JSON boolean true. The text "true" is a failure, and with no message in
    // the reply the reader's own wording is used.
    const auto textTrue = dashboard_readers::orderStatusSummary(jsonObject(R"({"success":"true","data":{}})"));
    ASSERT_TRUE(textTrue.isFailure());
    EXPECT_EQ(textTrue.failure().message(), QStringLiteral("Failed to fetch trade reports."));
    const auto message = dashboard_readers::symbolReport(jsonObject(R"({"success":false,"message":" Denied "})"));
    EXPECT_EQ(message.failure().message(), QStringLiteral("Denied"));
    EXPECT_EQ(dashboard_readers::weeklyProgress(jsonObject(R"({"success":false})")).failure().message(),
              QStringLiteral("Failed to fetch weekly progress."));

    // Data of the wrong shape, here an array, reads as no records and not as a failure.
    EXPECT_TRUE(dashboard_readers::symbolReport(jsonObject(R"({"success":true,"data":[1,2]})")).value().isEmpty());

    // A null count falls back to the value, so "12.5" gives 12.5, while a count of 0 is a real
    // count and beats the 9. The bare 7 is no object and is skipped, leaving two buckets; the
    // numeric label 3 turns to text.
    const auto weekly = dashboard_readers::weeklyProgress(jsonObject(
        R"({"success":true,"data":{"buckets":[{"trades_count":null,"value":"12.5","week_label":3},
        {"trades_count":0,"value":9},7]}})"));
    ASSERT_EQ(weekly.value().buckets.size(), 2);
    EXPECT_EQ(weekly.value().buckets[0], (WeeklyProgressBucket{QStringLiteral("3"), 12.5}));
    EXPECT_EQ(weekly.value().buckets[1].value, 0);

    // The number 2.9 is cut to 2, the text "2.9" is not a whole number and gives 0, and the text
    // "4" gives 4.
    const auto orders = dashboard_readers::orderStatusSummary(jsonObject(
        R"({"success":true,"data":{"buckets":[{"bucket_label":"Mon","success":2.9,"cancelled":"2.9","deleted":"4"}]}})"));
    EXPECT_EQ(orders.value().buckets[0], (OrderStatusBucket{QStringLiteral("Mon"), 2, 0, 4}));
    // Counts beyond any whole number of ours read as 0, never as a cast's undefined value.
    const auto hostile = dashboard_readers::orderStatusSummary(jsonObject(
        R"({"success":true,"data":{"buckets":[{"bucket_label":"Tue","success":1e21,"cancelled":-3.07e20,"deleted":1.7e308}]}})"));
    EXPECT_EQ(hostile.value().buckets[0], (OrderStatusBucket{QStringLiteral("Tue"), 0, 0, 0}));

    // A title of spaces counts as missing, so the display name comes from the trimmed symbol.
    const auto symbols = dashboard_readers::symbolReport(
        jsonObject(R"({"success":true,"data":{"records":[{"symbol":" ABC ","symbol_title":"   ","total":"-5"}]}})"));
    EXPECT_EQ(symbols.value()[0].displayName(), QStringLiteral("ABC"));
    EXPECT_EQ(symbols.value()[0].total, -5);
}

TEST(DashboardMapper, PeriodsRangesSelectionsAndShares) {
    // Case and outer spaces do not matter, and an unknown word such as "year" means day.
    for (const auto& [in, out] : {std::pair{"Day", "day"}, {" WEEK ", "week"}, {"month", "month"}, {"year", "day"}})
        EXPECT_EQ(dashboardPeriodToApi(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    struct RangeCase {
        const char* period;
        QDate today;
        const char* from;
        const char* to;
    };
    const QDate wednesday(2026, 12, 16);
    // Weeks run Monday to Sunday. A current range stops at today, a previous one is whole: from
    // Wednesday the 16th, this week is 14 to 16 and the last one 7 to 13. The rest cover a leap
    // February, a Sunday that still belongs to the week of the 14th, and a Monday that is its own
    // range.
    for (const RangeCase& c : {RangeCase{"This Week", wednesday, "2026-12-14", "2026-12-16"},
                               RangeCase{"Previous Week", wednesday, "2026-12-07", "2026-12-13"},
                               RangeCase{"This Month", wednesday, "2026-12-01", "2026-12-16"},
                               RangeCase{"Previous Month", QDate(2028, 3, 1), "2028-02-01", "2028-02-29"},
                               RangeCase{"this week", QDate(2026, 12, 20), "2026-12-14", "2026-12-20"},
                               RangeCase{"This Week", QDate(2026, 12, 14), "2026-12-14", "2026-12-14"}}) {
        SCOPED_TRACE(c.period);
        const auto range = weeklyProgressDateRange(QString::fromLatin1(c.period), c.today);
        EXPECT_EQ(range.first, QString::fromLatin1(c.from));
        EXPECT_EQ(range.second, QString::fromLatin1(c.to));
    }

    const QList<DashboardExchange> exchanges{
        {2, QStringLiteral("NSE")}, {0, QStringLiteral("ZERO")}, {7, QStringLiteral("MCX")}};
    EXPECT_EQ(exchangeIdsFromSelection(exchanges, {QStringLiteral("nse "), QStringLiteral("XYZ")}),
              QStringLiteral("2"));
    // Ids follow the order of the selection, not of the exchange list.
    EXPECT_EQ(exchangeIdsFromSelection(exchanges, {QStringLiteral("MCX"), QStringLiteral("NSE")}),
              QStringLiteral("7,2"));
    // An unknown name and an id of 0 add nothing, and an empty outcome is no value instead of an
    // empty text.
    EXPECT_EQ(exchangeIdsFromSelection(exchanges, {QStringLiteral("XYZ"), QStringLiteral("ZERO")}), std::nullopt);
    EXPECT_EQ(exchangeIdsFromSelection(exchanges, {}), std::nullopt);

    // Exact is stored with a capital and still found, so the lookup cannot rely on lower case
    // alone; the padded DemoClient needs both trimming and lower case.
    const QHash<QString, qint64> profiles{{QStringLiteral("democlient"), 5}, {QStringLiteral("Exact"), 9}};
    EXPECT_EQ(profileIdFromClientSelection(QStringLiteral(" DemoClient "), profiles), 5);
    EXPECT_EQ(profileIdFromClientSelection(QStringLiteral("Exact"), profiles), 9);
    EXPECT_EQ(profileIdFromClientSelection(QStringLiteral("   "), profiles), std::nullopt);
    EXPECT_EQ(profileIdFromClientSelection(QStringLiteral("nobody"), profiles), std::nullopt);

    // Shares use sizes without signs: 30 and 10 make 40, hence 75 and 25 percent, while the amount
    // keeps its minus. The last field is the row's position.
    const auto shares = mapSymbolRecords({{QStringLiteral("A"), {}, 30}, {QStringLiteral("B"), {}, -10}});
    EXPECT_EQ(shares[0], (SymbolReportData{QStringLiteral("A"), 30, 75, 0}));
    EXPECT_EQ(shares[1], (SymbolReportData{QStringLiteral("B"), -10, 25, 1}));
    // A total of 0 gives 0 percent in place of a division by zero.
    EXPECT_EQ(mapSymbolRecords({{QStringLiteral("Z"), {}, 0}})[0].percentage, 0);

    // Ranked by size without sign, c comes first with 9. Then a and d tie at 5, and the earlier
    // one takes the last place.
    const auto top = topSymbolRecords({{QStringLiteral("a"), {}, 5},
                                       {QStringLiteral("b"), {}, 0},
                                       {QStringLiteral("c"), {}, -9},
                                       {QStringLiteral("d"), {}, 5}},
                                      2);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].symbol, QStringLiteral("c"));
    EXPECT_EQ(top[1].symbol, QStringLiteral("a"));
}

} // namespace
} // namespace brakenvale
