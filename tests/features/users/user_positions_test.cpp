/*
 * Checks how a user's open positions are read, filtered, imported and kept live, from record
 * mapping up to the state a tab shows. The data source tests run it over canned page replies or
 * over the sandbox server. The later tests drive the tab's bloc over a fake repository, so no
 * request is made there. Release gates hold a reply back until a test lets it go, which fixes the
 * order in which overlapping loads, imports and live messages meet. Most expectations rest on the
 * helpers' fixed figures, so a changed helper value also changes the sums asserted further down.
 */
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/session/session_hub.h"
#include "features/orders/orders_module.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/position_reads.h"
#include "features/positions/positions_module.h"
#include "features/user_activity/data/user_position_data_source.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/users/users_module.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/release_gate.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

using PositionsGate = test::ReleaseGate;

// Quantities and margins are text here, as the mapper has to parse them. The margin of 25 is
// relied on twice below: as the mapped row's margin, and as the used margin when one row is all
// there is to add up.
PositionRecord positionRecord(qint64 id, const char* profile, const char* status = "OPEN") {
    PositionRecord r;
    r.id = id;
    r.symbol = QStringLiteral("NIFTY");
    r.exchangeName = QStringLiteral("NSE");
    r.side = QStringLiteral("BUY");
    r.quantity = QStringLiteral("10");
    r.marginUsed = QStringLiteral("25");
    r.profileId = QString::fromLatin1(profile);
    r.status = QString::fromLatin1(status);
    return r;
}

// Pages, summaries and net summaries as the test sets them; every call is counted.
struct FakePositionReads : PositionReads {
    QList<Result<PositionsPage>> pages; // by page number, the last one repeats
    // Failing by default, so a test that sets no summary runs the path where the read has to do
    // without those figures.
    Result<PositionSummary> summary = ServerFailure(QStringLiteral("no summary"));
    Result<PositionsNetSummary> net = PositionsNetSummary{};
    QList<GetPositionsParams> pageQueries;
    QList<std::optional<qint64>> summaryQueries;
    QList<qint64> netQueries;

    QCoro::Task<Result<PositionsPage>> fetchPositions(GetPositionsParams params) override {
        pageQueries.append(params);
        // Page numbers start at 1 and the list at 0. With three pages set, page 2 gives index 1
        // and page 9 is capped at index 2. The list must hold at least one page before a read gets
        // here, since an empty one gives index -1.
        const int index = std::min<int>(params.page - 1, pages.size() - 1);
        co_return pages.at(index);
    }
    QCoro::Task<Result<PositionSummary>> fetchPositionSummary(std::optional<qint64> profileId, QString) override {
        summaryQueries.append(profileId);
        co_return summary;
    }
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummaryUnder(qint64 parentProfileId) override {
        netQueries.append(parentProfileId);
        co_return net;
    }
};

// The total is given apart from the records, so a page can claim more rows than are ever
// delivered. That is how the tests below tell a read that ends by its counts from one that ends on
// an empty page or on the bound.
PositionsPage page(int number, int total, QList<PositionRecord> records) {
    PositionsPage p;
    p.pageNumber = number;
    p.pageSize = 100;
    p.totalRecordCount = total;
    p.records = std::move(records);
    return p;
}

// A filter source whose answers the test releases, counting its calls.
struct FilterSourceProbe {
    PositionsGate gate;
    int allowedCalls = 0;
    int symbolCalls = 0;
    QStringList allowed;
    QStringList visible = {QStringLiteral("NSE"), QStringLiteral("MCX")};

    // The lambdas keep a pointer to this probe, so it has to outlive the data source they are
    // given to. The test declares the probe first, and locals are destroyed in reverse order.
    UserPositionFilterSources sources() {
        UserPositionFilterSources s;
        s.allowedExchanges = [this](QString) -> QCoro::Task<Result<QStringList>> {
            // Counted before the gate, so a call that is still waiting already shows in the total.
            ++allowedCalls;
            auto passing = gate.pass();
            co_await passing;
            co_return QStringList(allowed);
        };
        s.visibleExchanges = [this]() -> QCoro::Task<Result<QStringList>> { co_return QStringList(visible); };
        s.symbolLabels = [this](QString exchange) -> QCoro::Task<Result<QStringList>> {
            ++symbolCalls;
            // The label repeats the exchange exactly as it was passed in, which later reveals
            // which spelling a cached answer was fetched with.
            co_return QStringList{exchange + QStringLiteral(":A")};
        };
        return s;
    }
};

class UserPositionsTest : public test::RequestLayerFixture {
protected:
    // The source works on the fixture's own fake, so a test can change the pages or summary
    // between two reads of one source and the next read sees them.
    std::unique_ptr<UserPositionDataSourceImpl> source(UserPositionFilterSources sources = {}) {
        return std::make_unique<UserPositionDataSourceImpl>(reads, layer().apiType(), layer().api(),
                                                            std::move(sources));
    }
    // A task that does not finish in time yields no result. Turning that into a failure gives the
    // tests one type to check, and the message tells a timeout from a refusal by the source.
    Result<UserPositionsResult> read(UserPositionDataSourceImpl& s, GetUserPositionsParams params) {
        auto result = runTask(s.getUserPositions(std::move(params)));
        return result ? *result : Result<UserPositionsResult>(ServerFailure(QStringLiteral("timed out")));
    }
    Result<TradeImportResult> upload(UserPositionDataSourceImpl& s, ImportUserPositionsParams params) {
        auto result = runTask(s.importUserPositions(std::move(params)));
        return result ? *result : Result<TradeImportResult>(ServerFailure(QStringLiteral("timed out")));
    }
    FakePositionReads reads;
};

TEST(UserPositionRecords, RecordsBecomeRowsWithTheirOwnQuantitiesAndNetIdsFallBack) {
    PositionRecord record = positionRecord(7, "5");
    // Bought 15 with a blank sold quantity would give a net of 15 by subtraction. The expected 12
    // therefore shows that the net comes from its own field, and the record's plain quantity of 10
    // appears in none of the three.
    record.totalBuyQty = QStringLiteral("15");
    record.totalSellQty = QString();
    record.netQuantity = QStringLiteral("12");
    record.realizedPnl = QStringLiteral("40.5");
    const UserPosition row = PositionToUserPositionMapper::fromPositionRecord(record);
    EXPECT_EQ(row.id, 7);
    EXPECT_EQ(row.net.buyQty, 15);
    EXPECT_EQ(row.net.sellQty, 0); // a blank one of the three reads as 0
    EXPECT_EQ(row.net.netQty, 12);
    EXPECT_EQ(row.marginUsed, 25);
    EXPECT_EQ(row.net.realizedPnl, 40.5);
    EXPECT_FALSE(row.net.profileId.has_value());

    // A net position's id is text and may not be a number. A numeric one wins after trimming, so "
    // 42 " gives 42 although a symbol id is present. "5|9" is no number and falls to symbol id 9,
    // a blank id without a symbol falls to profile id 3, and with nothing left the id is 0.
    struct Case {
        const char* id;
        std::optional<qint64> symbolId, profileId;
        qint64 expected;
    } cases[] = {{" 42 ", 9, 3, 42}, {"5|9", 9, 3, 9}, {"", std::nullopt, 3, 3}, {"x", std::nullopt, std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        NetPosition net;
        net.id = QString::fromLatin1(c.id);
        net.symbolId = c.symbolId;
        net.profileId = c.profileId;
        EXPECT_EQ(PositionToUserPositionMapper::fromNetPosition(net).id, c.expected);
    }
}

TEST(UserPositionRecords, ALiveRowKeepsItsLegsUnlessTheNewOnesCarryASpread) {
    UserPosition held;
    held.id = 1;
    ProfitAndLossOpenPosition leg;
    leg.positionId = 11;
    leg.spreadPct = 0.5;
    held.net.openPositions = {leg};
    UserPosition other;
    other.id = 2;
    const QList<UserPosition> rows = {held, other};

    // An update that carries a new price but no legs must not wipe the legs already held: the
    // merged row takes the price of 101 and keeps leg 11.
    UserPosition bare = held;
    bare.net.openPositions.clear();
    bare.net.cmp = 101;
    QList<UserPosition> merged = mergeUserPositionWsUpdate(rows, bare, false);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].net.cmp, 101);
    EXPECT_EQ(merged[0].net.openPositions, held.net.openPositions);

    UserPosition spread = bare;
    ProfitAndLossOpenPosition newLeg;
    newLeg.positionId = 12;
    newLeg.spreadPct = 0.25;
    spread.net.openPositions = {newLeg};
    EXPECT_EQ(mergeUserPositionWsUpdate(rows, spread, false)[0].net.openPositions, spread.net.openPositions);

    // The last argument asks for removal. An unknown id is put in front when it is an update, and
    // changes nothing when it is a removal, so a close message for a row not held is harmless to
    // the list.
    UserPosition fresh;
    fresh.id = 3;
    EXPECT_EQ(mergeUserPositionWsUpdate(rows, fresh, false).first().id, 3);
    EXPECT_EQ(mergeUserPositionWsUpdate(rows, held, true), QList<UserPosition>{other});
    EXPECT_EQ(mergeUserPositionWsUpdate(rows, fresh, true), rows);
}

// A null status leaves the key out altogether, which differs from an empty one. The skipped row
// below uses this to show that the list a row came in can supply its status.
QJsonObject importRow(int number, const char* status, const char* error = "") {
    QJsonObject row{{"row_number", number}, {"symbol", "NIFTY"}, {"error", error}};
    if (status)
        row.insert(QStringLiteral("status"), QString::fromLatin1(status));
    return row;
}

// Six entries become four rows: the number 7 is no object and is dropped, and row 4 appears twice
// but is kept once. The zero counts in the summary do not win over the rows themselves. Failures
// come first by row number (2, then 4), then the skipped row 1, then the imported row 3. A status
// of ERROR counts as failed just as FAILED does.
TEST(UserPositionRecords, AnImportReportCountsSortsAndDeduplicatesItsRows) {
    const QJsonObject zeros{{"imported", 0}, {"failed", 0}, {"skipped", 0}};
    QJsonObject root{{"message", ""},
                     {"data", QJsonObject{{"summary", zeros},
                                          {"results", QJsonArray{importRow(3, "IMPORTED"), importRow(2, "ERROR"),
                                                                 importRow(4, "FAILED")}},
                                          {"errors", QJsonArray{importRow(4, "FAILED", "bad price"), 7}},
                                          {"skipped", QJsonArray{importRow(1, nullptr)}}}}};
    const TradeImportResult result = TradeImportResult::fromReply(root);
    EXPECT_EQ(result.importedCount, 1);
    EXPECT_EQ(result.failedCount, 2);
    EXPECT_EQ(result.skippedCount, 1);
    EXPECT_EQ(result.totalCount, 4);
    ASSERT_EQ(result.rows.size(), 4);
    EXPECT_EQ(result.rows[0].rowNumber, 2);
    EXPECT_EQ(result.rows[1].error, QStringLiteral("bad price")); // the row with the error stays
    EXPECT_EQ(result.rows[2].status, QStringLiteral("SKIPPED"));
    EXPECT_EQ(result.rows[3].status, QStringLiteral("IMPORTED"));
    EXPECT_TRUE(result.hasFailures());
    EXPECT_EQ(result.message, QStringLiteral("Trade import processed."));
    EXPECT_EQ(result.summaryLine(), QStringLiteral("Imported: 1 | Failed: 2 | Skipped: 1 | Total: 4"));

    // A reply without data still gives a usable report. Its line leaves out the Total part, while
    // the report with four rows above shows it.
    const TradeImportResult bare = TradeImportResult::fromReply(QJsonObject{{"message", "Done"}});
    EXPECT_EQ(bare.message, QStringLiteral("Done"));
    EXPECT_EQ(bare.summaryLine(), QStringLiteral("Imported: 0 | Failed: 0 | Skipped: 0"));
    EXPECT_FALSE(bare.hasFailures());
}

TEST_F(UserPositionsTest, AClientSeesHisOwnOpenRowsAndTheReadEndsByItsCounts) {
    PositionsPage first = page(1, 250, {});
    // Of these 100 rows the first belongs to profile 6 and the third is closed, which leaves 98.
    // The second, " open ", stays because the status is compared without spaces or case, and the
    // rest have a blank status, which counts as open.
    for (int i = 0; i < 100; ++i)
        first.records.append(positionRecord(i + 1, i == 0 ? "6" : "5", i == 1 ? " open " : i == 2 ? "CLOSED" : ""));
    first.totalMarginUsed = 0;
    // Pages 2 and 3 repeat a single id throughout, so the expected 248 rows also show that the
    // read does not merge rows by id. A total of 250 at 100 a page needs exactly three requests.
    reads.pages = {first, page(2, 250, QList<PositionRecord>(100, positionRecord(200, "5"))),
                   page(3, 250, QList<PositionRecord>(50, positionRecord(300, "5")))};
    PositionSummary summary;
    summary.totalMarginUsed = QStringLiteral("900");
    summary.creditBalance = QStringLiteral("5000");
    summary.totalRealisedPnl = QStringLiteral("12.5");
    // The 248 kept rows carry 25 of margin each, 6200 together, so the 900 expected below can only
    // come from this summary and not from adding up the rows.
    reads.summary = summary;
    auto s = source();
    // The last value picks the path: true pages through the user's own positions, false asks for
    // the net summary of the users under him.
    const Result<UserPositionsResult> result = read(*s, {QStringLiteral("5"), QStringLiteral("ann"), {}, true});
    ASSERT_TRUE(result.isOk()) << result.failure().message().toStdString();
    EXPECT_EQ(reads.pageQueries.size(), 3);
    EXPECT_EQ(result.value().positions.size(), 98 + 100 + 50); // another profile's and a closed row go
    // No margin figure on the first page: the summary's are taken; realised always comes from it.
    EXPECT_EQ(result.value().usedMargin, 900);
    EXPECT_EQ(result.value().credit, 5000);
    EXPECT_EQ(result.value().realisedPnl, 12.5);

    // An id that is no number reads without a summary and keeps rows by name; empty pages end.
    reads.pageQueries.clear();
    reads.summaryQueries.clear();
    // Both records have a blank profile id, so only the username can tell them apart, and "ANN"
    // has to match "ann" regardless of case. The first page holds two rows of a claimed 5000.
    // Being short does not end the read; the empty second page does, hence two requests.
    PositionRecord named = positionRecord(1, "");
    named.username = QStringLiteral("ANN");
    PositionRecord stranger = positionRecord(2, "");
    stranger.username = QStringLiteral("bob");
    reads.pages = {page(1, 5000, {named, stranger}), page(2, 5000, {})};
    const Result<UserPositionsResult> byName = read(*s, {QStringLiteral("x"), QStringLiteral("ann"), {}, true});
    ASSERT_TRUE(byName.isOk());
    EXPECT_TRUE(reads.summaryQueries.isEmpty());
    EXPECT_EQ(reads.pageQueries.size(), 2);
    ASSERT_EQ(byName.value().positions.size(), 1);
    EXPECT_EQ(byName.value().usedMargin, 25); // no figures and no summary: the rows' margins

    // Full pages that never reach the count: the bound ends the read, and says so.
    reads.pageQueries.clear();
    // One full page is served for each number asked, so the rows never reach a million and no page
    // is ever empty. Only the page limit can stop this read, and it then fails outright instead of
    // returning a partial list as if it were complete.
    reads.pages = {page(1, 1'000'000, QList<PositionRecord>(100, positionRecord(1, "5")))};
    const Result<UserPositionsResult> endless = read(*s, {QStringLiteral("5"), QStringLiteral("ann"), {}, true});
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(),
              QStringLiteral("The list holds more than 20000 positions; only those could be read."));
    EXPECT_EQ(reads.pageQueries.size(), UserPositionDataSourceImpl::kMaxPages);
}

TEST_F(UserPositionsTest, AMasterSeesTheNetSummaryUnderHimAndNeedsANumericId) {
    auto s = source();
    // The id is checked before anything is asked: the refusal comes back with no net query
    // recorded.
    const Result<UserPositionsResult> refused = read(*s, {QStringLiteral("x"), QStringLiteral("m"), {}, false});
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), QStringLiteral("Exception: Invalid profile id."));
    EXPECT_TRUE(reads.netQueries.isEmpty());

    PositionsNetSummary net;
    NetPosition open;
    open.id = QStringLiteral("4");
    // The open record sets no status at all and is still kept, as with the blank status in the
    // client's list. Only the copy marked closed is left out, whatever its case.
    NetPosition closed = open;
    closed.id = QStringLiteral("5");
    closed.status = QStringLiteral("closed");
    net.records = {open, closed};
    reads.net = net;
    // This page has no rows because the master's read wants only its totals. The request therefore
    // asks for a page size of 1, while the rows come from the net summary.
    PositionsPage header = page(1, 1, {});
    header.totalBrokerage = 33;
    header.totalRealisedPnl = 70;
    reads.pages = {header};
    const Result<UserPositionsResult> result = read(*s, {QStringLiteral("9"), QStringLiteral("m"), {}, false});
    ASSERT_TRUE(result.isOk());
    EXPECT_EQ(reads.netQueries, QList<qint64>{9});
    EXPECT_EQ(reads.pageQueries.first().pageSize, 1);
    ASSERT_EQ(result.value().positions.size(), 1);
    EXPECT_EQ(result.value().totalBrokerage, 33);
    EXPECT_EQ(result.value().realisedPnl, 70); // a failed summary leaves the page's realised

    // A failed net summary fails the whole read with its own message, unlike the failed position
    // summary above, because without it there are no rows to show.
    reads.net = ServerFailure(QStringLiteral("Failed to fetch net position summary."));
    EXPECT_EQ(read(*s, {QStringLiteral("9"), {}, {}, false}).failure().message(),
              QStringLiteral("Failed to fetch net position summary."));
}

TEST_F(UserPositionsTest, FilterOptionsAreReadOncePerKeyAndSharedWhileInFlight) {
    FilterSourceProbe probe;
    // Held so that the first request is still waiting when the second arrives. Without this the
    // second would find a finished answer and test the cache instead of the sharing.
    probe.gate.held = true;
    auto s = source(probe.sources());
    // A task starts running when it is created, so both requests are under way before either is
    // awaited. " 5 " and "5" trim to the same key, and the second joins the first one's call.
    auto first = s->getFilterExchanges(QStringLiteral(" 5 "));
    auto second = s->getFilterExchanges(QStringLiteral("5"));
    EXPECT_EQ(probe.allowedCalls, 1);
    // The gate is opened for later calls first and the waiting one is let go after that, so the
    // fetch made once the cache is cleared does not block.
    probe.gate.held = false;
    probe.gate.release();
    auto a = runTask(std::move(first));
    auto b = runTask(std::move(second));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->isOk()) << a->failure().message().toStdString();
    ASSERT_TRUE(b->isOk()) << b->failure().message().toStdString();
    // No allowed list of his own: every visible exchange.
    EXPECT_EQ(a->value(), probe.visible);
    EXPECT_EQ(b->value(), probe.visible);
    EXPECT_TRUE(runTask(s->getFilterExchanges(QStringLiteral("5")))->isOk());
    EXPECT_EQ(probe.allowedCalls, 1);
    EXPECT_TRUE(runTask(s->getFilterExchanges(QStringLiteral("  ")))->value().isEmpty());

    // The cached labels keep the spelling of the first request: asking for "NSE" after " nse "
    // returns "nse:A", which proves that no second fetch was made. The key ignores spaces and
    // case, but the source is given the trimmed text with its case unchanged.
    EXPECT_EQ(runTask(s->getFilterSymbols(QStringLiteral(" nse ")))->value(), QStringList{QStringLiteral("nse:A")});
    EXPECT_EQ(runTask(s->getFilterSymbols(QStringLiteral("NSE")))->value(), QStringList{QStringLiteral("nse:A")});
    EXPECT_EQ(probe.symbolCalls, 1);
    // Clearing for one profile also drops the symbol lists, though these are keyed by exchange, so
    // both counters rise to 2. The blank id asked for above added no call, or the allowed count
    // would be 3.
    s->clearFilterCache(QStringLiteral("5"));
    runTask(s->getFilterExchanges(QStringLiteral("5")));
    runTask(s->getFilterSymbols(QStringLiteral("NSE")));
    EXPECT_EQ(probe.allowedCalls, 2);
    EXPECT_EQ(probe.symbolCalls, 2);
}

TEST_F(UserPositionsTest, ATradeFileIsCheckedBeforeSendingAndItsReplyRead) {
    auto s = source();
    const QString importPath = QStringLiteral("/api/v1/admin/trades/import");
    // Each entry breaks one rule. Only the last suffix counts, so trades.csv.txt is refused, while
    // T.CSV gets past the name check and fails on a later one. The largest entry is a single byte
    // over the limit.
    struct Refusal {
        ImportUserPositionsParams params;
        const char* message;
    } refusals[] = {
        {{QStringLiteral("trades.csv.txt"), {}, QByteArray("a"), QStringLiteral("5")}, "Only .csv files are accepted."},
        {{QStringLiteral(" "), {}, QByteArray("a"), QStringLiteral("5")}, "File name is required."},
        {{QStringLiteral("T.CSV"), {}, QByteArray("a"), QStringLiteral(" ")}, "Profile id is required."},
        {{QStringLiteral("T.CSV"), QStringLiteral("/nonexistent/t.csv"), {}, QStringLiteral("5")},
         "File is empty or unreadable."},
        {{QStringLiteral("T.CSV"), {}, QByteArray(kTradeImportMaxBytes + 1, 'a'), QStringLiteral("5")},
         "The file is larger than 10 MB."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        const Result<TradeImportResult> refused = upload(*s, r.params);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.failure().message(), QStringLiteral("Exception: ") + QLatin1String(r.message));
    }
    // Each refusal has to happen before sending, so the server must not have seen a request on the
    // import path.
    EXPECT_TRUE(server().captured(importPath).isEmpty());

    // The spaces around the file name and profile id are there to be trimmed: the form sent at the
    // end must hold T.CSV and 5 without them.
    const ImportUserPositionsParams file{
        QStringLiteral(" T.CSV "), {}, QByteArray("symbol,qty\n"), QStringLiteral(" 5 ")};
    // The four replies are scripted for one use each, so an upload consumes its own and the next
    // starts fresh. The server's message is preferred, then the status code when an error has no
    // body, then a plain failure text when a 200 reply says success is false.
    server().script(QStringLiteral("POST"), importPath,
                    sandbox::SandboxReply::error(500, QStringLiteral("Engine offline")), 1);
    EXPECT_EQ(upload(*s, file).failure().message(), QStringLiteral("Exception: Engine offline"));
    server().script(QStringLiteral("POST"), importPath, sandbox::SandboxReply{500, QByteArray(), "text/plain"}, 1);
    EXPECT_EQ(upload(*s, file).failure().message(), QStringLiteral("Exception: Import failed (500)."));
    server().script(QStringLiteral("POST"), importPath, sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
                    1);
    EXPECT_EQ(upload(*s, file).failure().message(), QStringLiteral("Exception: Import failed."));
    // An empty body with status 200 counts as success and gets a default message, since there is
    // no report to read.
    server().script(QStringLiteral("POST"), importPath, sandbox::SandboxReply{200, QByteArray(), "text/plain"}, 1);
    EXPECT_EQ(upload(*s, file).value().message, QStringLiteral("Trades imported successfully."));
    const sandbox::SandboxRequest sent = server().captured(importPath).last();
    EXPECT_TRUE(sent.body.contains("name=\"profile_id\"\r\n\r\n5\r\n"));
    EXPECT_TRUE(sent.body.contains("name=\"dry_run\"\r\n\r\nfalse"));
    EXPECT_TRUE(sent.body.contains("filename=\"T.CSV\""));
}

TEST_F(UserPositionsTest, TheSandboxFillsEachGoodRowOfAnAdministratorsFileAndReportsTheRest) {
    signIn();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    // Only GOLD has a price, which leaves the NOPE row of the file without a quote.
    engine->setPriceSource([](const QString& symbol) {
        return symbol == u"GOLD" ? std::optional<sandbox::EngineQuote>({71000, 71010}) : std::nullopt;
    });
    auto s = source();
    // The heading is row 1, so the GOLD purchase is row 2, NOPE is row 3 and the row with the
    // unknown side HOLD is row 4. Failures are listed first, which puts row 3 at the front and the
    // imported row last.
    const QByteArray csv = "Symbol,Side,Quantity\nGOLD,BUY,200\nNOPE,BUY,1\nGOLD,HOLD,100\n";
    const Result<TradeImportResult> result = upload(*s, {QStringLiteral("trades.csv"), {}, csv, QStringLiteral("5")});
    // Removed before the assertions, because a failing ASSERT leaves the test at once and would
    // skip a reset placed after them.
    engine->setPriceSource({});
    ASSERT_TRUE(result.isOk()) << result.failure().message().toStdString();
    EXPECT_EQ(result.value().summaryLine(), QStringLiteral("Imported: 1 | Failed: 2 | Skipped: 0 | Total: 3"));
    ASSERT_EQ(result.value().rows.size(), 3);
    EXPECT_EQ(result.value().rows[0].rowNumber, 3);
    EXPECT_EQ(result.value().rows[2].status, QStringLiteral("IMPORTED"));
    EXPECT_GT(result.value().rows[2].orderId, 0);
    EXPECT_TRUE(result.value().hasFailures());

    // The same file sent by a client is refused as a whole, so this failure is about who sends it
    // and not about its rows.
    signIn(QStringLiteral("client"));
    EXPECT_EQ(upload(*s, {QStringLiteral("trades.csv"), {}, csv, QStringLiteral("5")}).failure().message(),
              QStringLiteral("Exception: Only administrators may import trades."));
}

TEST_F(UserPositionsTest, AMastersTabShowsTheOpenPositionsOfTheUsersBelowHim) {
    signIn();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({71000, 71010}); });
    sandbox::EngineOrderRequest order;
    order.profileId = 5; // a client below master 3
    order.symbol = QStringLiteral("GOLD");
    order.type = sandbox::EngineOrderType::market;
    order.lots = 1;
    ASSERT_TRUE(engine->place(order).ok());
    // The real remote source stands here in place of the fake, so the read travels through the
    // request layer to the sandbox and the result depends on the engine's own profile tree.
    PositionsRemoteDataSourceImpl positions(layer().apiType(), layer().api());
    UserPositionDataSourceImpl source(positions, layer().apiType(), layer().api());
    // The false flag takes the master's path, and the id becomes the parent whose users are looked
    // up. The single position of profile 5 must show under 3 and not under 4.
    const auto below = [&](const char* master) {
        auto read = runTask(source.getUserPositions({QString::fromLatin1(master), {}, {}, false}));
        return read ? *read : Result<UserPositionsResult>(ServerFailure(QStringLiteral("timed out")));
    };
    const Result<UserPositionsResult> underThree = below("3");
    const Result<UserPositionsResult> underFour = below("4");
    engine->setPriceSource({});
    ASSERT_TRUE(underThree.isOk()) << underThree.failure().message().toStdString();
    ASSERT_EQ(underThree.value().positions.size(), 1);
    EXPECT_EQ(underThree.value().positions.first().net.profileId, 5);
    ASSERT_TRUE(underFour.isOk());
    EXPECT_TRUE(underFour.value().positions.isEmpty());
    EXPECT_EQ(server()
                  .captured(QStringLiteral("/api/v1/positions/net-summary"))
                  .last()
                  .query.queryItemValue(QStringLiteral("parent_profile_id")),
              QStringLiteral("4"));

    signIn(QStringLiteral("client"));
    EXPECT_EQ(below("3").failure().message(), QStringLiteral("This user is outside your tree."));
}

// A client's positions pages held until the test lets them go: 300 open positions of profile 5.
struct HeldPositionReads : FakePositionReads {
    PositionsGate gate;
    QCoro::Task<Result<PositionsPage>> fetchPositions(GetPositionsParams params) override {
        // Recorded before the wait, so the tests can tell from the count that a load has reached
        // the gate.
        pageQueries.append(params);
        const PositionsPage answer =
            page(params.page, 300, QList<PositionRecord>(100, positionRecord(params.page, "5")));
        auto passing = gate.pass();
        co_await passing;
        co_return answer;
    }
};

// A load whose tab was closed, or that a later load of the tab replaced, reads no page after the
// one it was waiting for: only the later load goes on through the pages.
TEST_F(UserPositionsTest, ALoadNoLongerWantedReadsNoFurtherPage) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "loaded again");
        HeldPositionReads held;
        held.gate.held = true;
        auto positions = std::make_shared<UserPositionDataSourceImpl>(held, layer().apiType(), layer().api());
        // The blocs share one data source, as two tabs over the same reads would, so stopping one
        // load must not disturb the other's.
        const auto makeBloc = [&] {
            return std::make_unique<UserPositionBloc>(std::make_shared<GetUserPositions>(positions),
                                                      std::make_shared<GetUserPositionFilterExchanges>(positions),
                                                      std::make_shared<GetUserPositionFilterSymbols>(positions),
                                                      std::make_shared<ImportUserPositions>(positions));
        };
        const LoadUserPositions load{{QStringLiteral("5"), QStringLiteral("ann"), {}, true}};
        auto first = makeBloc();
        first->add(load);
        ASSERT_TRUE(waitUntil([&] { return held.pageQueries.size() == 1; }));
        std::unique_ptr<UserPositionBloc> later;
        // Closing destroys the bloc while its read is still suspended at the gate, and a new bloc
        // then loads. In the other round the same bloc is given a second load, which replaces the
        // first.
        if (closed) {
            first.reset();
            later = makeBloc();
        }
        UserPositionBloc& reading = later ? *later : *first;
        reading.add(load);
        ASSERT_TRUE(waitUntil([&] { return held.pageQueries.size() == 2; }));
        // Both loads are waiting on their first page here and are let go together. The unwanted
        // one gets its page but must stop there. If it went on, six pages would be asked for and
        // not four.
        held.gate.held = false;
        held.gate.release();
        ASSERT_TRUE(waitUntil([&] { return reading.state().status != LoadStatus::loading; }));
        EXPECT_EQ(reading.state().allPositions.size(), 300);
        EXPECT_EQ(held.pageQueries.size(), 4); // the first load's first page and the three of the one that stayed
    }
}

TEST_F(UserPositionsTest, TheModulesGiveEveryActivityTabItsOwnStateHolderOverTheSharedReads) {
    signIn();
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the request layer, so the shared pointer gets a deleter that does nothing.
    // A normal one would destroy the layer a second time.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    const ModuleMount mount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr};
    for (auto* make : {&makeOrdersModule, &makePositionsModule, &makeUsersModule})
        (*make)(mount)->registerServices(sl);
    const std::shared_ptr<UserPositionBloc> positions = sl.get<UserPositionBloc>();
    // Asking twice must give two objects, otherwise two open tabs would overwrite each other's
    // rows and filters.
    EXPECT_NE(positions, sl.get<UserPositionBloc>());
    EXPECT_NE(sl.get<UserTradesBloc>(), sl.get<UserTradesBloc>());
    EXPECT_NE(sl.get<UserRejectionLogBloc>(), sl.get<UserRejectionLogBloc>());
    const std::shared_ptr<UserPendingOrderBloc> pending = sl.get<UserPendingOrderBloc>();
    EXPECT_NE(pending, sl.get<UserPendingOrderBloc>());
    positions->add(LoadUserPositions{{QStringLiteral("5"), QStringLiteral("client"), {}, true}});
    pending->add(LoadUserPendingOrders{{QStringLiteral("5")}});
    // Both blocs must finish a real load against the sandbox, which shows that what the modules
    // registered fits together and not merely that it can be created.
    ASSERT_TRUE(waitUntil([&] {
        return positions->state().status == LoadStatus::loaded && pending->state().status == LoadStatus::loaded;
    }));
}

// The positions tab's holder over a fake repository whose replies the test releases.
struct FakeUserPositionRepository : UserPositionRepository {
    PositionsGate gate;
    // Apart from the other gate so that a symbol list can be held back while a new load goes
    // through.
    PositionsGate symbolGate;
    QList<Result<UserPositionsResult>> results; // taken in turn; the last one repeats
    Result<TradeImportResult> importReply = TradeImportResult{};
    int reads = 0;
    int imports = 0;

    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        ++reads;
        // The reply is chosen before the wait, so changing the results afterwards does not affect
        // a load already under way. Given A and B, the first load gets A and later ones B. The
        // list must not be empty.
        const Result<UserPositionsResult> reply = results.size() > 1 ? results.takeFirst() : results.first();
        auto passing = gate.pass();
        co_await passing;
        co_return reply;
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override {
        co_return QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")};
    }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString exchange) override {
        auto passing = symbolGate.pass();
        co_await passing;
        co_return QStringList{exchange + QStringLiteral(" SYM")};
    }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams) override {
        ++imports;
        auto passing = gate.pass();
        co_await passing;
        // Read only after the gate, unlike the position replies, so an import answers with
        // whatever is set when it is released.
        co_return importReply;
    }
};

// Realised profit is ten times the brokerage, so both totals can be worked out from one number:
// brokerage 4 means 40 realised.
UserPosition tabRow(qint64 id, const char* exchange, const char* symbol, double brokerage) {
    UserPosition row;
    row.id = id;
    row.net.id = QString::number(id);
    row.net.exchange = QString::fromLatin1(exchange);
    row.net.symbol = QString::fromLatin1(symbol);
    row.net.brokerage = brokerage;
    row.net.realizedPnl = brokerage * 10;
    return row;
}

class UserPositionBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserPositionsResult result;
        result.positions = {tabRow(1, "NSE", "NIFTY", 1), tabRow(2, "MCX", "GOLD", 2), tabRow(3, "nse", "Bank", 4)};
        // The server's totals of 100 and 500 differ from the rows' sums of 7 and 70, so a test can
        // tell which of the two is being shown.
        result.totalBrokerage = 100;
        result.realisedPnl = 500;
        repository->results = {result};
        bloc = std::make_unique<UserPositionBloc>(std::make_shared<GetUserPositions>(repository),
                                                  std::make_shared<GetUserPositionFilterExchanges>(repository),
                                                  std::make_shared<GetUserPositionFilterSymbols>(repository),
                                                  std::make_shared<ImportUserPositions>(repository));
    }
    // Points at the bloc's present state and is null unless a load has succeeded. The tests call
    // it afresh for each check and use it without a null check only once the view is loaded.
    const UserPositionState* loaded() const {
        return bloc->state().status == LoadStatus::loaded ? &bloc->state() : nullptr;
    }
    bool load() {
        bloc->add(LoadUserPositions{params});
        return waitUntil([&] { return loaded() != nullptr; });
    }
    // The kind is an update even for a closed row, so it is the status that makes the bloc take
    // the row out.
    static PositionStreamMessage live(const char* id, const char* status = "OPEN") {
        PositionStreamMessage m;
        m.kind = PositionStreamEventKind::updated;
        m.netPosition.id = QString::fromLatin1(id);
        m.netPosition.exchange = QStringLiteral("NSE");
        m.netPosition.symbol = QStringLiteral("NEW");
        m.netPosition.status = QString::fromLatin1(status);
        return m;
    }

    GetUserPositionsParams params{QStringLiteral("5"), QStringLiteral("ann"), {}, true};
    std::shared_ptr<FakeUserPositionRepository> repository = std::make_shared<FakeUserPositionRepository>();
    std::unique_ptr<UserPositionBloc> bloc;
};

TEST_F(UserPositionBlocTest, FiltersMatchIgnoringCaseAndMakeTheTotalsTheShownRowsSums) {
    ASSERT_TRUE(load());
    EXPECT_EQ(loaded()->exchanges, (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")}));
    EXPECT_EQ(loaded()->shownBrokerage(), 100);

    bloc->add(UpdateUserPositionFilters{QStringLiteral("All"), {}, false});
    ASSERT_TRUE(waitUntil([&] { return loaded()->selectedExchange == QStringLiteral("All"); }));
    EXPECT_EQ(loaded()->filteredPositions.size(), 3);
    EXPECT_EQ(loaded()->shownBrokerage(), 7); // a stored "All" counts as a filter
    EXPECT_TRUE(loaded()->symbols.isEmpty());

    // Matches the rows spelled "NSE" and "nse". The symbol list comes back as "nse SYM", so the
    // exchange was trimmed before it was asked for. "All" above asked for no symbols.
    bloc->add(UpdateUserPositionFilters{QStringLiteral(" nse "), {}, false});
    ASSERT_TRUE(waitUntil([&] { return !loaded()->symbols.isEmpty(); }));
    EXPECT_EQ(loaded()->filteredPositions.size(), 2);
    EXPECT_EQ(loaded()->symbols, QStringList{QStringLiteral("nse SYM")});
    bloc->add(UpdateUserPositionFilters{{}, QStringLiteral("bank"), false});
    ASSERT_TRUE(waitUntil([&] { return loaded()->filteredPositions.size() == 1; }));
    EXPECT_EQ(loaded()->shownRealisedPnl(), 40);
    // The same exchange again keeps the symbol unless asked to clear it.
    bloc->add(UpdateUserPositionFilters{QStringLiteral("nse"), {}, false});
    EXPECT_EQ(loaded()->selectedSymbol, QStringLiteral("bank"));
    bloc->add(UpdateUserPositionFilters{QStringLiteral("nse"), {}, true});
    EXPECT_FALSE(loaded()->selectedSymbol.has_value());

    // A symbol list that lands after a new load is dropped.
    repository->symbolGate.held = true;
    bloc->add(UpdateUserPositionFilters{QStringLiteral("MCX"), {}, false});
    repository->symbolGate.held = false;
    ASSERT_TRUE(load());
    repository->symbolGate.release();
    // Gives the released reply a chance to reach the bloc. Without it the list could be empty
    // merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(loaded()->symbols.isEmpty());
    EXPECT_FALSE(loaded()->selectedExchange.has_value());
}

TEST_F(UserPositionBlocTest, AnImportReportsItsResultAndReloadsQuietlyOnce) {
    ASSERT_TRUE(load());
    bloc->add(UpdateUserPositionFilters{QStringLiteral("MCX"), {}, false});
    TradeImportResult report;
    report.message = QStringLiteral(" Uploaded ");
    // The report leaves its total unset, so the text below ends at Skipped. The one failed row is
    // enough to turn the success message into a warning.
    report.importedCount = 2;
    report.failedCount = 1;
    repository->importReply = report;
    UserPositionsResult after;
    after.positions = {tabRow(9, "MCX", "SILVER", 1)};
    repository->results = {after};
    repository->gate.held = true;
    const ImportUserPositionsEvent upload{{QStringLiteral("t.csv"), {}, QByteArray("x"), QStringLiteral("5")}, params};
    bloc->add(upload);
    bloc->add(upload); // a second press while the first runs is dropped
    ASSERT_TRUE(loaded()->isImporting);
    repository->gate.held = false;
    repository->gate.release();
    // Two reads are the first load and one reload after the import; a second upload let through
    // would have raised the import count to 2.
    ASSERT_TRUE(waitUntil([&] { return repository->reads == 2 && loaded()->allPositions.size() == 1; }));
    EXPECT_EQ(repository->imports, 1);
    EXPECT_FALSE(loaded()->isImporting);
    EXPECT_EQ(loaded()->actionSuccess, QStringLiteral("Uploaded\nImported: 2 | Failed: 1 | Skipped: 0"));
    EXPECT_TRUE(loaded()->actionSuccessIsWarning);
    EXPECT_EQ(loaded()->selectedExchange, QStringLiteral("MCX")); // the reload keeps the filter
    EXPECT_EQ(loaded()->filteredPositions.size(), 1);

    repository->importReply = ServerFailure(QStringLiteral("Exception: Only .csv files are accepted."));
    bloc->add(upload);
    ASSERT_TRUE(waitUntil([&] { return loaded()->actionError.has_value(); }));
    // A failed import removes the earlier success text, so the tab does not show both, and leaves
    // the rows as they were.
    EXPECT_FALSE(loaded()->actionSuccess.has_value());
    EXPECT_EQ(loaded()->allPositions.size(), 1);
}

TEST_F(UserPositionBlocTest, LiveRowsAndWalletFiguresApplyOnceEvenWhenDeliveredTwice) {
    repository->gate.held = true;
    bloc->add(LoadUserPositions{params});
    bloc->add(HandleUserPositionStreamMessageEvent{live("40"), QStringLiteral("5")});
    ASSERT_NE(loaded(), nullptr); // a live row before the first page starts the view
    EXPECT_EQ(loaded()->allPositions.size(), 1);
    repository->gate.held = false;
    repository->gate.release();
    // The first page replaces what was there: the live row 40 is gone and the count is 3, not 4.
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->allPositions.size() == 3; }));

    // The repeated message finds row 40 already held, so the list grows from 3 to 4 once and the
    // new row stays in front. Closing row 1 twice likewise removes a single row.
    for (int i = 0; i < 2; ++i)
        bloc->add(HandleUserPositionStreamMessageEvent{live("40"), QStringLiteral("5")});
    EXPECT_EQ(loaded()->allPositions.size(), 4);
    EXPECT_EQ(loaded()->allPositions.first().id, 40);
    for (int i = 0; i < 2; ++i)
        bloc->add(HandleUserPositionStreamMessageEvent{live("1", "CLOSED"), QStringLiteral("5")});
    EXPECT_EQ(loaded()->allPositions.size(), 3);

    WalletUpdatedStreamMessage wallet;
    wallet.profileId = 5;
    wallet.creditBalance = QStringLiteral("750");
    wallet.usedMargin = QStringLiteral("20");
    wallet.realizedPnlPeriod = QStringLiteral("9");
    // With a filter set, the wallet message still updates credit and used margin, but the realised
    // figure stays at 500 until the filter is reset and the message comes again.
    bloc->add(UpdateUserPositionFilters{QStringLiteral("MCX"), {}, false});
    for (int i = 0; i < 2; ++i)
        bloc->add(HandleUserWalletUpdatedStreamMessageEvent{wallet});
    EXPECT_EQ(loaded()->credit, 750);
    EXPECT_EQ(loaded()->usedMargin, 20);
    EXPECT_EQ(loaded()->realisedPnl, 500); // a filter keeps the server's totals
    bloc->add(ResetUserPositionFilters{});
    bloc->add(HandleUserWalletUpdatedStreamMessageEvent{wallet});
    EXPECT_EQ(loaded()->realisedPnl, wallet.headerRealisedPnlAmount());

    // The summary is text: the credit of 750 is written with one decimal, and the position count
    // is the 3 rows left after one was added and one closed.
    const PositionSummary shown = loaded()->displaySummary();
    EXPECT_EQ(shown.creditBalance, QStringLiteral("750.0"));
    EXPECT_EQ(shown.openPositionsCount, QStringLiteral("3"));
}

TEST_F(UserPositionBlocTest, AFailedLoadShowsItsMessage) {
    repository->results = {ServerFailure(QStringLiteral("Failed to fetch positions."))};
    bloc->add(LoadUserPositions{params});
    // The bloc's state is read directly here, because the helper gives null for anything but a
    // loaded view.
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("Failed to fetch positions."));
}

} // namespace
} // namespace brakenvale
