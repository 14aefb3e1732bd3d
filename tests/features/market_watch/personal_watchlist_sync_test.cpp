/*
 * Checks how local market watch rows are kept in step with the server's personal watchlist, the
 * one named "All". The sync object first has to learn that watchlist's id by a lookup, or by
 * creating it, and calls made before then wait for the shared result. The fake repository records
 * each request, and a test either answers it by hand to control the timing or presets an answer.
 * Local state, cached symbols and deleted keys reach the sync through callbacks, and pending
 * additions go through the persistence store.
 */
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace brakenvale {
namespace {

using test::GatedWatchlistRepository;
using test::runTask;

// The symbol id is optional because a row may not know its server id; the tests use both nullopt
// and 0 for that case.
MarketItem pwRow(const char* exchange, const char* symbol, std::optional<qint64> symbolId) {
    MarketItem row;
    row.exchange = QString::fromLatin1(exchange);
    row.symbol = QString::fromLatin1(symbol);
    row.id = row.symbol + QStringLiteral("_1");
    row.symbolId = symbolId;
    row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
    return row;
}

// The hooks capture the fixture and read its members when they are called, so a test can assign
// state, cached or deleted after SetUp and the sync sees the new values.
class PersonalWatchlistSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        PersonalWatchlistSync::Hooks hooks;
        hooks.cachedExchangeSymbols = [this] { return cached; };
        hooks.deletedRowKeys = [this] { return deleted; };
        stores = std::make_unique<test::MarketWatchLocalRows>(
            repo, [this] { return &state; }, hooks);
        ASSERT_TRUE(stores->opened);
    }
    // A failed wait ends only this helper, and the test body then goes on to its own expectations.
    static void settle(const std::function<bool()>& condition) { ASSERT_TRUE(test::waitUntil(condition)); }
    // Gives the additions sent to one watchlist as pairs of symbol id and sequence. Sorting puts
    // the symbol id first, so the expected lists are written in id order, not in row order.
    QList<std::pair<qint64, int>> adds(const QString& id) const {
        QList<std::pair<qint64, int>> out;
        for (const auto& call : repo.symbolAdds)
            if (call.first == id)
                out.append({call.symbolId, call.sequence});
        std::sort(out.begin(), out.end()); // the requests are independent: any order
        return out;
    }

    GatedWatchlistRepository repo;
    std::unique_ptr<test::MarketWatchLocalRows> stores;
    MarketWatchData state;
    QList<SymbolSetting> cached;
    QSet<QString> deleted;
};

TEST_F(PersonalWatchlistSyncTest, OverlappingFirstCallsShareOneLookupAndCreateOneAllInALoop) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Forgets the id learned in the previous round; otherwise the calls below would go out
        // without any lookup.
        stores->sync->resetSession();
        repo.lists.clear();
        repo.creates.clear();
        repo.symbolAdds.clear();
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        // Four callers start before the lookup is answered: two additions, a resequence and a
        // fetch.
        stores->sync->apiAddAllTabSymbol(pwRow("NSE", "TCS", 6), 1);
        stores->sync->apiAddAllTabSymbol(pwRow("NSE", "ACC", 7), 2);
        stores->sync->apiResequenceAllTab({pwRow("NSE", "ACC", 7), pwRow("NSE", "TCS", 6)});
        auto fetching = stores->sync->fetchPersonalWatchlistSymbols();
        ASSERT_EQ(repo.lists.size(), 1) << "one lookup for every caller";
        // Even rounds take the creating path and odd rounds the finding path. The found name " all
        // " shows that case and surrounding spaces are ignored, while an "All" with the id
        // temp_1_0 does not count as found.
        const bool found = round % 2 == 1;
        if (found) {
            repo.lists[0].answer(QList<Watchlist>{Watchlist{"3", "Swing", false}, Watchlist{"9", " all ", false}});
        } else {
            repo.lists[0].answer(QList<Watchlist>{Watchlist{"3", "Swing", false}, Watchlist{"temp_1_0", "All", false}});
            ASSERT_EQ(repo.creates.size(), 1);
            EXPECT_EQ(repo.creates[0].first, QStringLiteral("All"));
            repo.creates[0].answer(Watchlist{"9", "All", false});
        }
        const auto fetched = runTask(std::move(fetching));
        ASSERT_TRUE(fetched && *fetched);
        EXPECT_EQ(repo.creates.size(), found ? 0 : 1);
        EXPECT_EQ(stores->sync->personalWatchlistId(), QStringLiteral("9"));
        EXPECT_EQ(adds("9"), (QList<std::pair<qint64, int>>{{6, 1}, {7, 2}}));
        // The recorded sequences are not cleared between rounds, so two rows per round add up: 2
        // after round 0 and 400 after round 199.
        EXPECT_EQ(repo.sequences.size(), qsizetype(2 * (round + 1)));
        // Known now: later calls ask no more.
        stores->sync->apiAddAllTabSymbol(pwRow("MCX", "GOLD", 1), 3);
        EXPECT_EQ(repo.lists.size(), 1);
        EXPECT_EQ(adds("9").size(), 3);
    }
}

TEST_F(PersonalWatchlistSyncTest, ASessionResetDropsTheLookupInFlightInALoop) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        repo.lists.clear();
        repo.creates.clear();
        repo.symbolAdds.clear();
        stores->sync->apiAddAllTabSymbol(pwRow("NSE", "TCS", 6), 1);
        ASSERT_EQ(repo.lists.size(), 1);
        stores->sync->resetSession();
        stores->sync->apiAddAllTabSymbol(pwRow("NSE", "ACC", 7), 1); // the next session's own lookup
        ASSERT_EQ(repo.lists.size(), 2);
        // The ended session's lookup is answered first, while the new one is still open. Were its
        // answer accepted, id 5 would become the personal watchlist and the old TCS row would be
        // sent to it.
        repo.lists[0].answer(QList<Watchlist>{Watchlist{"5", "All", false}});
        EXPECT_TRUE(repo.symbolAdds.isEmpty()) << "the ended session's addition is not sent";
        EXPECT_FALSE(stores->sync->personalWatchlistId());
        repo.lists[1].answer(QList<Watchlist>{Watchlist{"8", "All", false}});
        EXPECT_EQ(adds("8"), (QList<std::pair<qint64, int>>{{7, 1}}));
        EXPECT_TRUE(repo.creates.isEmpty());
        // Without this reset the next round would already know id 8 and its first addition would
        // start no lookup.
        stores->sync->resetSession();
    }
}

TEST_F(PersonalWatchlistSyncTest, LocalRowsAreUploadedOnceToAnEmptyPersonalWatchlist) {
    repo.listAnswer = Result<QList<Watchlist>>(QList<Watchlist>{Watchlist{"9", "All", false}});
    repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
    const auto fetched = runTask(stores->sync->fetchPersonalWatchlistSymbols());
    // The outer check is that the task delivered a result, the inner one that the result holds a
    // list. An empty list is a successful fetch, yet it leaves the personal watchlist inactive.
    ASSERT_TRUE(fetched && *fetched && (*fetched)->isEmpty());
    EXPECT_FALSE(stores->sync->personalWatchlistActive());
    const QList<MarketItem> local{pwRow("NSE", "TCS", 6), pwRow("NSE", "NOID", std::nullopt), pwRow("MCX", "GOLD", 1)};
    stores->sync->hydratePersonalWatchlistFromLocal(local);
    settle([&] { return repo.symbolAdds.size() == 2; });
    // The row without a symbol id is skipped but still uses up its place, so GOLD in third
    // position is sent with sequence 3, not 2.
    EXPECT_EQ(adds("9"), (QList<std::pair<qint64, int>>{{1, 3}, {6, 1}}));
    stores->sync->hydratePersonalWatchlistFromLocal(local);
    EXPECT_EQ(repo.symbolAdds.size(), 2) << "once per session";
}

TEST_F(PersonalWatchlistSyncTest, TheUnionAppendsLocalRowsTheServerLacksButNotDeletedOnes) {
    repo.listAnswer = Result<QList<Watchlist>>(QList<Watchlist>{Watchlist{"9", "All", false}});
    MarketItem server = pwRow("NSE", "TCS", 6);
    server.exchange.clear(); // gaps are filled from the local row of the same symbol id
    const QList<MarketItem> local{pwRow("NSE", "TCS", 6), pwRow("NSE", "ACC", 7), pwRow("NSE", "GONE", 8)};
    // Deleted rows are matched by a lower-case key of exchange and symbol joined by "::".
    deleted = {QStringLiteral("nse::gone")};
    const QList<MarketItem> united = stores->sync->unionPersonalWatchlistWithLocal({server}, local);
    ASSERT_EQ(united.size(), 2);
    EXPECT_EQ(united[0].exchange, QStringLiteral("NSE"));
    EXPECT_EQ(united[1].symbol, QStringLiteral("ACC"));
    settle([&] { return repo.symbolAdds.size() == 1; });
    // ACC is sent with sequence 2, its place in the united list after the server's one row. TCS is
    // already on the server and GONE was deleted, so neither is sent.
    EXPECT_EQ(adds("9"), (QList<std::pair<qint64, int>>{{7, 2}}));
    EXPECT_EQ(stores->persistence->pendingAdds(), QStringList{"nse::acc"});
    EXPECT_EQ(stores->persistence->readMwLayoutKv(stores->persistence->pendingAddsStorageKey()),
              QStringLiteral("[\"nse::acc\"]"));

    // The server's list now holds it: the pending addition is acknowledged and the key deleted.
    repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{server, pwRow("NSE", "ACC", 7)});
    runTask(stores->sync->fetchPersonalWatchlistSymbols());
    EXPECT_TRUE(stores->persistence->pendingAdds().isEmpty());
    // Once nothing is pending the key is absent, rather than holding an empty array.
    EXPECT_EQ(stores->persistence->readMwLayoutKv(stores->persistence->pendingAddsStorageKey()), std::nullopt);
    EXPECT_TRUE(stores->sync->personalWatchlistActive());
}

TEST_F(PersonalWatchlistSyncTest, SymbolIdsResequencingAndNonServerIds) {
    state.exchangeSymbols = {SymbolSetting{0, {}, QStringLiteral("NSE"), QStringLiteral("RELIANCE")},
                             SymbolSetting{31, {}, QStringLiteral("BSE"), QStringLiteral("RELIANCE")}};
    cached = {SymbolSetting{41, {}, QString(), QStringLiteral("reliance")},
              SymbolSetting{52, {}, QStringLiteral("NSE"), QStringLiteral("RELIANCE")}};
    // An id of 0 counts as unknown, both in the row and in a setting, so the first NSE entry is
    // passed over. Symbols are compared without case or outer spaces, and the setting with the
    // row's exchange (52) beats the one without an exchange (41).
    EXPECT_EQ(stores->sync->symbolIdOf(pwRow("nse", " Reliance ", 0)), 52);
    EXPECT_EQ(stores->sync->symbolIdOf(pwRow("MCX", "RELIANCE", 0)), 41)
        << "a setting without exchange when none of the row's";
    // The result 31 comes from state.exchangeSymbols, ahead of both cached settings, after the
    // entry with id 0 has been passed over.
    EXPECT_EQ(stores->sync->symbolIdOf(pwRow("", "RELIANCE", std::nullopt)), 31);
    state.items = {pwRow("NFO", "NIFTY", 77)};
    EXPECT_EQ(stores->sync->symbolIdOf(pwRow("NFO", "nifty", std::nullopt)), 77);
    // A row already in the watch lends its id only within the same exchange, so the NFO id 77 is
    // not used for NSE.
    EXPECT_EQ(stores->sync->symbolIdOf(pwRow("NSE", "NIFTY", std::nullopt)), std::nullopt);

    stores->sync->apiResequenceWatchlist(QStringLiteral("17"),
                                         {pwRow("NSE", "A", 1), pwRow("NSE", "B", std::nullopt), pwRow("NSE", "C", 3)});
    // The row without an id sends no request but keeps its number: A goes out as 1 and C as 3.
    ASSERT_EQ(repo.sequences.size(), 2);
    EXPECT_EQ(repo.sequences[0].sequence, 1);
    EXPECT_EQ(repo.sequences[1].symbolId, 3);
    EXPECT_EQ(repo.sequences[1].sequence, 3);
    // Counting the server calls before and after shows that the whole block below sends nothing,
    // whichever kind of request is tried.
    const int before = repo.serverCalls();
    for (const char* id : {"temp_5_1", "desktop_42", "0", ""}) {
        stores->sync->apiResequenceWatchlist(QString::fromLatin1(id), {pwRow("NSE", "A", 1)});
        stores->sync->apiAddWatchlistSymbol(1, 1, QString::fromLatin1(id));
        stores->sync->apiRemoveWatchlistSymbol(1, QString::fromLatin1(id));
    }
    // Watchlist 17 was accepted above, so here it is the missing value that stops the request.
    stores->sync->apiAddWatchlistSymbol(1, std::nullopt, QStringLiteral("17"));
    EXPECT_EQ(repo.serverCalls(), before);
}

} // namespace
} // namespace brakenvale
