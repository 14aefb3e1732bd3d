/*
 * Checks two reads that walk a paged list to its end: the census of known symbols, used to prune
 * watchlist rows, and the load of trade exchanges. Both take a page function and an owner object,
 * and both report success only when the whole list is known to have been read. The fakes count
 * their reads, so each test can also prove where the walk stopped. The two differ on failure: the
 * census keeps what it collected but is marked as no success, while the exchange load gives back
 * nothing.
 */
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/trade_exchanges.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using test::runTask;

// Row id and symbol id are the same number, so a row can be found in a census by its position in
// the catalogue.
MarketItem pagingRow(qint64 id, const QString& symbol) {
    MarketItem row;
    row.id = QString::number(id);
    row.symbol = symbol;
    row.symbolId = id;
    return row;
}

// A catalogue of `fullPages` pages of 100 rows and then `lastPageRows`; page `failingPage` fails.
struct FakeCatalogue {
    int fullPages = 0;
    int lastPageRows = 0;
    // Pages count from 1, so the default 0 means that no page fails.
    int failingPage = 0;
    int reads = 0;
};

// The shared pointer is taken by value, so the coroutine frame keeps the catalogue alive even when
// the test has let go of it.
QCoro::Task<Result<MarketRowsPage>> pagingRead(std::shared_ptr<FakeCatalogue> catalogue, int page) {
    ++catalogue->reads;
    if (page == catalogue->failingPage)
        co_return Result<MarketRowsPage>(
            Failure(FailureKind::server, QStringLiteral("Failed to get market items (500).")));
    // With 2 full pages and 40 last rows, pages 1 and 2 give 100 rows, page 3 gives 40 and page 4
    // onwards none.
    const int rows = page <= catalogue->fullPages       ? 100
                     : page == catalogue->fullPages + 1 ? catalogue->lastPageRows
                                                        : 0;
    QList<MarketItem> out;
    for (int i = 0; i < rows; ++i) {
        // Ids run on across pages without gaps: page 3 begins at (3 - 1) * 100 + 1 = 201.
        const qint64 id = qint64(page - 1) * 100 + i + 1;
        out.append(pagingRow(id, QStringLiteral("S%1").arg(id)));
    }
    co_return Result<MarketRowsPage>(MarketRowsPage{out});
}

MarketRowsPageSource pagingSource(std::shared_ptr<FakeCatalogue> catalogue) {
    return [catalogue](int page, std::optional<bool>, QString) { return pagingRead(catalogue, page); };
}

SymbolCensus runCensus(std::shared_ptr<FakeCatalogue> catalogue) {
    // The owner has to outlive the whole run, because the census gives up its success once the
    // owner is gone. Without a value the expectation fails and an empty census lets the test go
    // on.
    QObject owner;
    auto census = runTask(fetchAllKnownSymbolKeys(pagingSource(catalogue), &owner));
    EXPECT_TRUE(census.has_value());
    return census.value_or(SymbolCensus{});
}

QCoro::Task<Result<MarketRowsPage>> slowPagingRead(std::shared_ptr<FakeCatalogue> catalogue, int page) {
    // The wait forces a real suspension. pagingRead alone never suspends, so the census would be
    // finished before the test could remove the owner.
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return co_await pagingRead(catalogue, page);
}

// The owner of a census or an exchange load may go while a page is on its way (a holder closed
// during the wait): the read ends without a success, so nothing is pruned, and nothing is freed
// twice. Raced at both waits.
TEST(SymbolCensusRead, AnOwnerGoneDuringAWaitEndsTheReadWithoutSuccessInALoop) {
    for (int round = 0; round < 40; ++round) {
        // Left alone, this catalogue of 310 rows ends at a short fourth page and would be a
        // success, so the failure expected below comes from the lost owner alone.
        auto catalogue = std::make_shared<FakeCatalogue>(FakeCatalogue{3, 10});
        MarketRowsPageSource slow = [catalogue](int page, std::optional<bool>, QString) {
            return slowPagingRead(catalogue, page);
        };
        auto owner = std::make_unique<QObject>();
        auto census = fetchAllKnownSymbolKeys(slow, owner.get());
        // Even rounds remove the owner while the first page is on its way. Odd rounds first let
        // two pages be read, so the owner goes during a later wait.
        if (round % 2 == 1)
            test::waitUntil([&] { return catalogue->reads >= 2; }, std::chrono::seconds(5));
        owner.reset();
        const auto result = runTask(std::move(census));
        // The task still has to finish and give a census; a read that simply stopped when its
        // owner went would leave its caller waiting.
        ASSERT_TRUE(result.has_value()) << round;
        EXPECT_FALSE(result->succeeded) << round;
    }
}

TEST(SymbolCensusRead, EndsAtAShortPage) {
    auto catalogue = std::make_shared<FakeCatalogue>(FakeCatalogue{2, 40});
    const SymbolCensus census = runCensus(catalogue);
    EXPECT_TRUE(census.succeeded);
    EXPECT_FALSE(census.truncated);
    // Two full pages and the 40 rows of the third make 240. The short page proves the end, so no
    // fourth page is read. Symbols are collected in small letters, hence s240 for S240.
    EXPECT_EQ(census.ids.size(), 240);
    EXPECT_TRUE(census.symbols.contains(QStringLiteral("s240")));
    EXPECT_EQ(catalogue->reads, 3);
}

TEST(SymbolCensusRead, AFailedPageKeepsWhatWasCollected) {
    // Page 7 fails after six full pages: the 600 ids stay available, but the missing success keeps
    // them from being used for pruning.
    auto catalogue = std::make_shared<FakeCatalogue>(FakeCatalogue{10, 0, 7});
    const SymbolCensus census = runCensus(catalogue);
    EXPECT_FALSE(census.succeeded);
    EXPECT_EQ(census.ids.size(), 600);
}

// Reaching the 2,000-row ceiling with a full last page is not a success, and pruning by such a
// census keeps every row (a large catalogue must not delete the user's rows).
TEST(SymbolCensusRead, TheCeilingWithAFullLastPageIsNotASuccess) {
    auto catalogue = std::make_shared<FakeCatalogue>(FakeCatalogue{25, 0});
    const SymbolCensus census = runCensus(catalogue);
    EXPECT_EQ(catalogue->reads, 20);
    EXPECT_EQ(census.ids.size(), 2000);
    EXPECT_TRUE(census.truncated);
    EXPECT_FALSE(census.succeeded);
    // Row 2300 lies on page 23 of the catalogue, past the 20 pages read. It exists on the server
    // but not in the census, so pruning by this census would delete a valid row.
    const QList<MarketItem> rows = {pagingRow(5, QStringLiteral("S5")), pagingRow(2300, QStringLiteral("S2300"))};
    EXPECT_EQ(pruneRowsByCensus(rows, census), rows);

    auto exact = std::make_shared<FakeCatalogue>(FakeCatalogue{19, 100}); // 20 full pages, then nothing
    const SymbolCensus exactCensus = runCensus(exact);
    EXPECT_FALSE(exactCensus.succeeded) << "a full 20th page may hide a 21st";
}

TEST(SymbolCensusPruning, Rules) {
    SymbolCensus census;
    census.succeeded = true;
    census.ids = {1, 2};
    census.symbols = {QStringLiteral("reliance")};
    MarketItem byName;
    // This row has no symbol id, so it is matched by name. Its capitals and the ".s" ending must
    // not prevent the match with "reliance".
    byName.symbol = QStringLiteral("RELIANCE.s");
    MarketItem unknownName;
    unknownName.symbol = QStringLiteral("TCS");
    // A symbol id decides on its own: row 1 stays although "A" is not among the census symbols,
    // and row 9 goes. The rows without an id go by name, so RELIANCE.s stays and TCS goes.
    const QList<MarketItem> rows = {pagingRow(1, QStringLiteral("A")), pagingRow(9, QStringLiteral("B")), byName,
                                    unknownName};
    const QList<MarketItem> kept = pruneRowsByCensus(rows, census);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].symbolId, 1);
    EXPECT_EQ(kept[1].symbol, QStringLiteral("RELIANCE.s"));

    SymbolCensus idsOnly;
    idsOnly.succeeded = true;
    idsOnly.ids = {1};
    EXPECT_EQ(pruneRowsByCensus({byName}, idsOnly).size(), 0); // no census symbols: rows without id go
    // Even a successful census prunes nothing when it is empty, so an empty list from the server
    // cannot clear a whole watchlist.
    SymbolCensus empty;
    empty.succeeded = true;
    EXPECT_EQ(pruneRowsByCensus(rows, empty), rows);
}

QJsonObject exchangeRecord(qint64 id, const QString& name, bool active, int sequence) {
    return QJsonObject{
        {"id", id}, {"name", name}, {"is_active", active}, {"is_deleted", false}, {"sequence", sequence}};
}

QCoro::Task<Result<ExchangePage>> exchangeRead(std::shared_ptr<QList<QJsonObject>> pages, std::shared_ptr<int> reads,
                                               int page) {
    ++*reads;
    // A page past the end is answered with an empty list of records, as a valid reply and not a
    // failure.
    if (page > pages->size())
        co_return Result<ExchangePage>(
            exchangePageFromJson(QJsonObject{{"data", QJsonObject{{"records", QJsonArray()}}}}));
    const QJsonObject body = pages->at(page - 1);
    // An empty object in the list of bodies stands for a page that fails, which is how a test
    // places a failure at a chosen page.
    if (body.isEmpty())
        co_return Result<ExchangePage>(
            Failure(FailureKind::server, QStringLiteral("Failed to fetch exchanges (500).")));
    co_return Result<ExchangePage>(exchangePageFromJson(body));
}

TradeExchangeLoad runExchanges(QList<QJsonObject> bodies, int* readsOut = nullptr) {
    // Bodies and counter are shared with the page function and its coroutines, so they do not
    // depend on this function's locals while a read is suspended.
    auto pages = std::make_shared<QList<QJsonObject>>(std::move(bodies));
    auto reads = std::make_shared<int>(0);
    QObject owner;
    auto load = runTask(
        loadAllTradeExchangesUnique([pages, reads](int page) { return exchangeRead(pages, reads, page); }, &owner));
    if (readsOut)
        *readsOut = *reads;
    return load.value_or(TradeExchangeLoad{});
}

// The next page is decided on the records the server sent, so active exchanges on a later page
// are kept when the first page had inactive ones among its 100.
TEST(TradeExchangesLoad, NextPageByRawCountOrTheServersFlag) {
    QJsonArray first;
    // Exchanges 1 and 2 are inactive, so 98 of the 100 records are usable. The padded numbers make
    // the order by name agree with the order by number.
    for (int i = 1; i <= 100; ++i)
        first.append(exchangeRecord(i, QStringLiteral("EX%1").arg(i, 3, 10, QLatin1Char('0')), i > 2, i));
    QJsonArray second;
    second.append(exchangeRecord(101, QStringLiteral("LATE"), true, 101));
    int reads = 0;
    const TradeExchangeLoad load = runExchanges({QJsonObject{{"data", QJsonObject{{"records", first}}}},
                                                 QJsonObject{{"data", QJsonObject{{"records", second}}}}},
                                                &reads);
    EXPECT_TRUE(load.succeeded);
    // 98 active ones of the first page and LATE make 99. Had the count of active ones decided, 98
    // would have looked like a short page and LATE would be missing.
    EXPECT_EQ(load.exchanges.size(), 99);
    EXPECT_EQ(load.exchanges.last().exchangeName, QStringLiteral("LATE"));
    EXPECT_EQ(reads, 2);

    // The server's "hasNextPage" wins over the count.
    const TradeExchangeLoad flagged =
        runExchanges({QJsonObject{{"data", QJsonObject{{"records", first}, {"hasNextPage", false}}}},
                      QJsonObject{{"data", QJsonObject{{"records", second}}}}},
                     &reads);
    // The first page is full, yet its flag says that nothing follows, so the second page is never
    // read.
    EXPECT_EQ(flagged.exchanges.size(), 98);
    EXPECT_EQ(reads, 1);
}

TEST(TradeExchangesLoad, UniqueByIdOrderedBySequenceThenName) {
    // MCX comes first with sequence 1; BSE and NSE share sequence 2 and are ordered by name. The
    // record with id 0 and the one with an empty name are left out.
    QJsonArray records;
    records.append(exchangeRecord(1, QStringLiteral("nse"), true, 2));
    records.append(exchangeRecord(2, QStringLiteral("MCX"), true, 1));
    records.append(exchangeRecord(3, QStringLiteral("BSE"), true, 2));
    records.append(exchangeRecord(1, QStringLiteral("NSE"), true, 2)); // a later record of id 1 wins
    records.append(exchangeRecord(0, QStringLiteral("NOID"), true, 0));
    records.append(QJsonObject{{"id", 9}, {"name", ""}, {"is_active", true}});
    const TradeExchangeLoad load = runExchanges({QJsonObject{{"data", QJsonObject{{"records", records}}}}});
    ASSERT_TRUE(load.succeeded);
    QStringList names;
    for (const TradeSetting& exchange : load.exchanges)
        names.append(exchange.exchangeName);
    EXPECT_EQ(names, (QStringList{"MCX", "BSE", "NSE"}));
}

TEST(TradeExchangesLoad, AFailedPageGivesNothing) {
    QJsonArray first;
    for (int i = 1; i <= 100; ++i)
        first.append(exchangeRecord(i, QStringLiteral("EX%1").arg(i), true, i));
    // The second body fails, and the 100 exchanges already read are dropped with it, so a caller
    // never takes part of the list for the whole.
    const TradeExchangeLoad load =
        runExchanges({QJsonObject{{"data", QJsonObject{{"records", first}}}}, QJsonObject{}});
    EXPECT_FALSE(load.succeeded);
    EXPECT_TRUE(load.exchanges.isEmpty());
}

// At the bound of 50 pages: a last page that says no more is the whole list; one that says more
// follows fails the load saying how many were read, and page 51 is never asked for.
TEST(TradeExchangesLoad, AListStillGoingOnAtTheBoundSaysSo) {
    struct Case {
        const char* name;
        bool lastSaysMore;
    };
    for (const Case& c : {Case{"whole at the bound", false}, Case{"more past the bound", true}}) {
        SCOPED_TRACE(c.name);
        QList<QJsonObject> bodies;
        for (int page = 1; page <= kExchangePageCeiling; ++page) {
            QJsonArray records;
            for (int i = 1; i <= kExchangePageSize; ++i) {
                const int id = (page - 1) * kExchangePageSize + i;
                records.append(exchangeRecord(id, QStringLiteral("EX%1").arg(id), true, id));
            }
            // Pages 1 to 49 announce a successor in both cases; only the flag of page 50 differs.
            // It has to be given explicitly, since page 50 is full and its count alone would point
            // to another page.
            const bool more = page < kExchangePageCeiling || c.lastSaysMore;
            bodies.append(QJsonObject{{"data", QJsonObject{{"records", records}, {"hasNextPage", more}}}});
        }
        int reads = 0;
        const TradeExchangeLoad load = runExchanges(bodies, &reads);
        EXPECT_EQ(reads, kExchangePageCeiling);
        EXPECT_EQ(load.succeeded, !c.lastSaysMore);
        // 50 pages of 100 make 5000. With more to come the load fails, so even these are not
        // handed out and only the message tells how many were read.
        EXPECT_EQ(load.exchanges.size(), c.lastSaysMore ? 0 : 5000);
        EXPECT_EQ(load.failure,
                  c.lastSaysMore ? QStringLiteral("The list holds more than 5000 exchanges; only those could be read.")
                                 : QString());
    }
}

} // namespace
} // namespace brakenvale
