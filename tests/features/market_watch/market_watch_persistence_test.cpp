/*
 * Drives MarketWatchPersistence against a real table (DatabaseHelper) and box (HiveStorage) in a
 * temporary folder, with the server side answered by failures. An MwRun stands for one run of the
 * program; destroying it and starting another over the same folder and secure storage shows what
 * survives a restart. The fixture's user id, flags and state reach the persistence through
 * callbacks, so a test changes who is signed in simply by assigning a member. Persist calls return
 * before their writes are known to be stored, so tests that look into the stores after them call
 * drain() first.
 */
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_repository_impl.h"
#include "features/market_watch/domain/market_item_json.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/market_watch_session_steps.h"
#include "tests/features/market_watch/market_rows_for_test.h"
#include "tests/support/run_task.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using market_watch_test::rowSymbols;

using test::runTask;

// The rows' store is the real one; no test here reaches the server.
class NoServerWatchlists final : public WatchlistRemoteDataSource {
public:
    QCoro::Task<Result<QList<Watchlist>>> getWatchlists() override {
        // A failure rather than an empty list, since an empty success would say that the server
        // answered and has no watchlists. The other overrides follow the same pattern.
        co_return Result<QList<Watchlist>>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<Watchlist>> createWatchlist(QString) override {
        co_return Result<Watchlist>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<Watchlist>> updateWatchlist(QString, QString) override {
        co_return Result<Watchlist>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<bool>> deleteWatchlist(QString) override {
        co_return Result<bool>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<QList<MarketItem>>> listWatchlistSymbols(QString) override {
        co_return Result<QList<MarketItem>>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<bool>> addWatchlistSymbol(QString, qint64, int) override {
        co_return Result<bool>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<bool>> removeWatchlistSymbol(QString, qint64) override {
        co_return Result<bool>(CacheFailure(QStringLiteral("offline")));
    }
    QCoro::Task<Result<bool>> updateWatchlistSymbolSequence(QString, qint64, int) override {
        co_return Result<bool>(CacheFailure(QStringLiteral("offline")));
    }
};

// Without an explicit id the row gets its symbol plus "_1", so "RELIANCE" becomes "RELIANCE_1".
// The spacer tests use such ids as map keys, and pass an id only to get two rows with the same
// exchange and symbol. The fixed time keeps rows built by separate calls alike.
MarketItem mwRow(const char* exchange, const char* symbol, const char* id = nullptr) {
    MarketItem row;
    row.exchange = QString::fromLatin1(exchange);
    row.symbol = QString::fromLatin1(symbol);
    row.id = id ? QString::fromLatin1(id) : row.symbol + QStringLiteral("_1");
    row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
    return row;
}

// One run of the program over a data folder that outlives it.
struct MwRun {
    // Opens both stores and loads the key-value table before the persistence is built on them. The
    // checks are EXPECT because gtest's ASSERT macros return from the function and cannot be used
    // in a constructor; a failed open is therefore recorded and the run goes on.
    MwRun(const QString& folder, std::shared_ptr<MemorySecureStorage> secure, MarketWatchPersistence::Session session)
        : path(std::make_shared<HivePath>(folder)), box(path, secure), database(path, secure, false),
          local(database, &box), repository(remote, local) {
        EXPECT_TRUE(runTask(box.init(true, false))->isOk());
        EXPECT_TRUE(runTask(database.open())->isOk());
        runTask(database.ensureMwKvLoaded());
        persistence = std::make_unique<MarketWatchPersistence>(database, &box, repository, std::move(session));
    }
    // Waits for the writes started so far (the table and the box answer in order).
    void drain() {
        // One marker write per store: waiting for the table says nothing about writes still queued
        // for the box, and the other way round.
        runTask(database.setMwKv(QStringLiteral("zz_drain"), QStringLiteral("1")));
        runTask(box.save(QStringLiteral("zz_drain"), QCborValue(1)));
    }

    // The declaration order matters. Members are built from top to bottom, and the stores need the
    // path, the local source needs both stores, and the repository needs the two sources.
    // Destruction runs backwards, so the persistence goes before the objects it was given.
    std::shared_ptr<HivePath> path;
    HiveStorage box;
    DatabaseHelper database;
    NoServerWatchlists remote;
    WatchlistItemsLocalDataSourceImpl local;
    WatchlistRepositoryImpl repository;
    std::unique_ptr<MarketWatchPersistence> persistence;
};

// Holds what outlasts a single run: the folder, the secure storage and the session values. Tests
// get a "restart" by letting one MwRun go out of scope and calling start() again.
class MarketWatchPersistenceTest : public ::testing::Test {
protected:
    MarketWatchPersistence::Session session() {
        MarketWatchPersistence::Session s;
        // The callbacks capture the fixture and read its members when called, so a later
        // assignment to userId or loggedIn takes effect without building a new persistence.
        s.userId = [this] { return userId; };
        s.loggedIn = [this] { return loggedIn; };
        s.sessionEnding = [this] { return sessionEnding; };
        // Hands out the address of the fixture's state, not a copy. Assigning a fresh
        // MarketWatchData to state keeps that address valid.
        s.loadedState = [this] { return &state; };
        return s;
    }
    std::unique_ptr<MwRun> start() { return std::make_unique<MwRun>(dir.path(), secure, session()); }

    // Declared first and so destroyed last among the members; the folder is removed only after the
    // test body, with its local runs, has finished.
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    QString userId = QStringLiteral("42");
    bool loggedIn = true;
    bool sessionEnding = false;
    MarketWatchData state;
};

// The first run writes one value of each key family, then clears both stores as a sign-out does;
// the second run reads back what is left. Rows, order and pending adds are stored under the user's
// scope, desktop_42, while sort and spacers are keyed by tab alone.
TEST_F(MarketWatchPersistenceTest, KeyFamiliesSurviveARestartAndASignOutExceptTheSort) {
    const QList<MarketItem> rows{mwRow("NSE", "RELIANCE"), mwRow("NSE", "TCS"), mwRow("MCX", "GOLD")};
    {
        auto run = start();
        MarketWatchPersistence& p = *run->persistence;
        EXPECT_EQ(p.allTabWatchlistKey(), QStringLiteral("desktop_42"));
        p.persistAllTabWatchlist(rows);
        // Remembered as row keys, the lower-cased exchange and symbol joined by "::", so this
        // order reads back as mcx::gold, nse::reliance, nse::tcs.
        p.rememberAllTabOrder({rows[2], rows[0], rows[1]});
        p.persistSort(QStringLiteral("all"), QStringLiteral("ltp"), false);
        p.loadSpacers(QStringLiteral("all")); // the one-time reset runs on a fresh machine
        p.persistSpacers(QStringLiteral("all"), {{QStringLiteral("RELIANCE_1"), 2}, {QStringLiteral("__top__"), 1}},
                         rows);
        p.markPendingPersonalWatchlistAdd(rows[1]);
        run->drain();
        for (const char* key :
             {"brakenvale_wl_items_desktop_42", "brakenvale_wl_order_desktop_42", "brakenvale_wl_sort_all",
              "brakenvale_wl_spacers_all", "brakenvale_wl_pending_adds_desktop_42"})
            EXPECT_TRUE(run->database.getMwKvSync(QString::fromLatin1(key))) << key;
        EXPECT_EQ(run->box.read<QString>(QStringLiteral("brakenvale_wl_items_desktop_42")), std::nullopt)
            << "rows: the table only";
        // Spacers come in by row id and are stored by row key: RELIANCE_1 with 2 becomes
        // nse::reliance with 2. "__top__" names no row and is stored unchanged. Unlike the rows,
        // this text is in the box as well as in the table.
        EXPECT_EQ(run->box.read<QString>(QStringLiteral("brakenvale_wl_spacers_all")),
                  QStringLiteral("{\"__top__\":1,\"nse::reliance\":2}"));

        // Signing out clears both stores but for the user's own keys.
        runTask(run->database.clearMwKv());
        runTask(run->box.deleteAllExcept({}));
    }
    auto run = start();
    MarketWatchPersistence& p = *run->persistence;
    EXPECT_EQ(p.readAllTabWatchlistCache(), rows);
    // The order keys are held in memory, so a new run has to load them before allTabOrderKeys()
    // can return them.
    p.loadAllTabOrderKeysIntoMemory();
    EXPECT_EQ(p.allTabOrderKeys(), (QStringList{"mcx::gold", "nse::reliance", "nse::tcs"}));
    QList<MarketItem> fresh = rows;
    // Gives the row another id than the one its spacer was saved with. The count must still find
    // it through nse::reliance and come back under wls_99.
    fresh[0].id = QStringLiteral("wls_99");
    // This load also shows that the one-time reset does not run again after the restart and the
    // clearing; otherwise the map would be empty.
    EXPECT_EQ(MarketWatchPersistence::hydrateSpacers(p.loadSpacers(QStringLiteral("all")), fresh),
              (QMap<QString, int>{{"wls_99", 2}, {"__top__", 1}}));
    // No stored sort reads as no column with ascending order.
    EXPECT_EQ(p.loadSort(QStringLiteral("all")), (std::pair<std::optional<QString>, bool>{std::nullopt, true}));
    p.loadPendingPersonalWatchlistAdds();
    EXPECT_EQ(p.pendingAdds(), QStringList{"nse::tcs"});
}

// With an empty user id, values go under the scope desktop_default. The next run has user 42, who
// has nothing stored yet and takes those values over.
TEST_F(MarketWatchPersistenceTest, LegacyRowsAndOrderMoveToTheFirstUser) {
    const QList<MarketItem> rows{mwRow("NSE", "TCS"), mwRow("NSE", "ACC")};
    {
        userId.clear();
        auto run = start();
        run->persistence->persistAllTabWatchlist(rows);
        run->persistence->rememberAllTabOrder({rows[1], rows[0]});
        run->drain();
        EXPECT_TRUE(run->database.getMwKvSync(QStringLiteral("brakenvale_wl_order_desktop_default")));
    }
    userId = QStringLiteral("42");
    auto run = start();
    MarketWatchPersistence& p = *run->persistence;
    // User 42 gets the rows stored under desktop_default. The drain that follows lets the move's
    // own writes land before the table is inspected.
    EXPECT_EQ(p.readAllTabWatchlistCache(), rows);
    run->drain();
    EXPECT_EQ(
        market_item_json::rowsFromText(*run->database.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_42"))),
        rows);
    // The two families leave different traces behind: the old rows entry stays as an empty list,
    // while the old order entry is gone from both stores.
    EXPECT_EQ(run->database.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_default")), QStringLiteral("[]"));
    EXPECT_EQ(run->database.getMwKvSync(QStringLiteral("brakenvale_wl_order_desktop_42")),
              QStringLiteral("[\"nse::acc\",\"nse::tcs\"]"));
    EXPECT_EQ(p.readMwLayoutKv(QStringLiteral("brakenvale_wl_order_desktop_default")), std::nullopt);
    EXPECT_EQ(run->box.read<QString>(QStringLiteral("brakenvale_wl_order_desktop_default")), std::nullopt);
}

TEST_F(MarketWatchPersistenceTest, AnotherUserInTheSameRunReadsOnlyTheirOwnValues) {
    auto run = start();
    MarketWatchPersistence& p = *run->persistence;
    p.persistAllTabWatchlist({mwRow("NSE", "TCS")});
    p.rememberAllTabOrder({mwRow("NSE", "TCS")});
    p.markPendingPersonalWatchlistAdd(mwRow("NSE", "TCS"));
    // Changing the id alone does not clear the order and pending adds held in memory for user 42;
    // applyUserSessionScope() does that below.
    userId = QStringLiteral("7");
    p.persistWatchlistItems(QStringLiteral("desktop_7"), {mwRow("MCX", "GOLD")});
    // Returns true when the user differs from the one in scope and drops the values in memory. The
    // second call, at the end of the test, finds the same user and returns false.
    EXPECT_TRUE(p.applyUserSessionScope());
    EXPECT_TRUE(p.allTabOrderKeys().isEmpty());
    EXPECT_TRUE(p.pendingAdds().isEmpty());
    EXPECT_EQ(rowSymbols(p.readAllTabWatchlistCache().value_or(QList<MarketItem>())), QStringList{"GOLD"});
    p.loadAllTabOrderKeysIntoMemory();
    EXPECT_TRUE(p.allTabOrderKeys().isEmpty()) << "user 42's order is not user 7's";
    EXPECT_FALSE(p.applyUserSessionScope());
}

TEST_F(MarketWatchPersistenceTest, NoRowsAreStoredWhileSignedOutOrEndingButTheFlushWrites) {
    auto run = start();
    MarketWatchPersistence& p = *run->persistence;
    const QList<MarketItem> rows{mwRow("NSE", "TCS"), mwRow("NSE", "ACC")};
    p.persistAllTabWatchlist(rows);
    loggedIn = false;
    // An emptied list while signed out must be ignored; if written, it would replace the two
    // stored rows. The same call is tried again below while the session is ending.
    p.persistAllTabWatchlist({});
    loggedIn = true;
    sessionEnding = true;
    p.persistWatchlistItems(QStringLiteral("17"), rows);
    p.persistAllTabWatchlist({});
    run->drain();
    EXPECT_EQ(
        market_item_json::rowsFromText(*run->database.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_42"))),
        rows);
    EXPECT_EQ(run->database.getMwKvSync(QStringLiteral("brakenvale_wl_items_17")), std::nullopt);

    // The flush writes the All tab's rows whatever tab is shown, and waits for the file.
    loggedIn = false;
    // Tab 17 is selected, yet GOLD must land under desktop_42. Both guards are closed here, signed
    // out and session ending, and the flush writes all the same.
    state.items = {mwRow("MCX", "GOLD")};
    state.selectedWatchlistIndex = 0;
    state.selectedWatchlistId = QStringLiteral("17");
    ASSERT_TRUE(runTask(p.flushAllTabWatchlistForSessionEnd()));
    // A second helper on the same path reads what is in the file. Asking run->database could be
    // answered from its loaded values and would not prove that the flush waited for the write.
    DatabaseHelper reopened(run->path, secure, false);
    ASSERT_TRUE(runTask(reopened.open())->isOk());
    runTask(reopened.ensureMwKvLoaded());
    EXPECT_EQ(rowSymbols(market_item_json::rowsFromText(
                  *reopened.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_42")))),
              QStringList{"GOLD"});
}

TEST_F(MarketWatchPersistenceTest, TheSignOutStepFlushesBeforeTheResetAndEmptiedListsNeverLandInALoop) {
    auto run = start();
    MarketWatchPersistence& p = *run->persistence;
    SessionHub hub;
    QObject owner;
    int resets = 0;
    bool flushedBeforeReset = false;
    QStringList expected;
    // The callback is the reset step. It looks at the table at that very moment, so it records
    // whether the flush had already stored the expected rows, not merely whether they are there in
    // the end.
    subscribeMarketWatchSessionEnd(hub, &owner, p, nullptr, [&] {
        ++resets;
        const auto stored = run->database.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_42"));
        flushedBeforeReset = stored && rowSymbols(market_item_json::rowsFromText(*stored)) == expected;
    });
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        loggedIn = true;
        sessionEnding = false;
        state = MarketWatchData{};
        // The second symbol alternates between INFY and ACC, so rows left over from the previous
        // round can never pass for this round's.
        state.items = {mwRow("NSE", "TCS"), mwRow("NSE", round % 2 ? "ACC" : "INFY")};
        expected = rowSymbols(state.items);
        // Puts a different row in the table first. If the flush were skipped, OLD would remain and
        // the comparison would fail.
        p.persistAllTabWatchlist({mwRow("NSE", "OLD")});
        // The sign-out: the flag goes first, the screens empty their rows meanwhile.
        sessionEnding = true;
        loggedIn = false;
        // The task is kept and awaited only after the next two lines, so the rows are emptied
        // between the start of the sign-out and its end. What is stored must be the rows held when
        // it began.
        auto signingOut = hub.runSigningOut(SignOutStep::streams, kFirstSessionCache);
        p.persistAllTabWatchlist({});
        state.items.clear();
        ASSERT_TRUE(runTask(std::move(signingOut)));
        // One reset per round: the single subscription made before the loop serves all rounds and
        // does not fire twice.
        EXPECT_EQ(resets, round + 1);
        EXPECT_TRUE(flushedBeforeReset);
        // After the sign-out the persistence has no user in scope and holds no rows, so the next
        // round starts clean on the same object.
        EXPECT_FALSE(p.scopedUserId());
        EXPECT_FALSE(p.holdsAllTabRows());
        const auto stored = run->database.getMwKvSync(QStringLiteral("brakenvale_wl_items_desktop_42"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(rowSymbols(market_item_json::rowsFromText(*stored)), expected);
    }
}

TEST_F(MarketWatchPersistenceTest, OrderMergeSortAndSpacerRules) {
    auto run = start();
    MarketWatchPersistence& p = *run->persistence;
    const MarketItem a = mwRow("NSE", "A"), b = mwRow("NSE", "B"), c = mwRow("NSE", "C"), blank = mwRow("NSE", " ");
    // Rows named in the order come first, B then A; C is not named and follows. The second A and
    // the row with a blank symbol are dropped.
    EXPECT_EQ(rowSymbols(p.applyAllTabOrderKeys({a, b, c, a, blank}, QStringList{"nse::b", "nse::a"})),
              (QStringList{"B", "A", "C"}));
    EXPECT_EQ(rowSymbols(p.applyAllTabOrderKeys({a, b}, QStringList{})), (QStringList{"A", "B"}));
    EXPECT_EQ(rowSymbols(p.applyAllTabOrderKeys({mwRow("", "A"), a}, QStringList{"a"})), QStringList{"A"})
        << "a row without exchange that duplicates one with an exchange goes";

    MarketItem priced = a;
    priced.ltp = 10;
    MarketItem withImage = b;
    withImage.imageUrl = QStringLiteral("https://img.example/b.png");
    // Three rules in one call: the repeated A gives one row that has the price 10, B from memory
    // takes the image address from its stored twin, and C, known only to the store, is added at
    // the end.
    const QList<MarketItem> merged =
        MarketWatchPersistence::mergeAllTabMemoryAndHive({a, b, priced}, QList<MarketItem>{withImage, c});
    EXPECT_EQ(rowSymbols(merged), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(merged[0].ltp, 10);
    EXPECT_EQ(merged[1].imageUrl, withImage.imageUrl);
    EXPECT_TRUE(MarketWatchPersistence::sameAllTabItemKeys({a, b}, {b, a}));
    EXPECT_FALSE(MarketWatchPersistence::sameAllTabItemOrder({a, b}, {b, a}));

    // Sort: a missing direction is ascending; values of other kinds read as no sort.
    p.writeMwLayoutKv(QStringLiteral("brakenvale_wl_sort_17"), QStringLiteral("{\"columnId\":\"ltp\"}"));
    EXPECT_EQ(p.loadSort(QStringLiteral("17")), (std::pair<std::optional<QString>, bool>{QStringLiteral("ltp"), true}));
    // The number 3 is not a column name, so no column is read although the direction beside it is
    // valid.
    p.writeMwLayoutKv(QStringLiteral("brakenvale_wl_sort_17"), QStringLiteral("{\"columnId\":3,\"ascending\":false}"));
    EXPECT_EQ(p.loadSort(QStringLiteral("17")).first, std::nullopt);

    // A deleted key reads as absent at once, though the box delete may still be on its way.
    p.persistSort(QStringLiteral("17"), std::nullopt, true);
    EXPECT_EQ(p.readMwLayoutKv(QStringLiteral("brakenvale_wl_sort_17")), std::nullopt);

    // Spacers: the one-time reset clears the All tab once; named tabs keep theirs.
    p.writeMwLayoutKv(QStringLiteral("brakenvale_wl_spacers_all"), QStringLiteral("{\"nse::a\":1}"));
    p.writeMwLayoutKv(QStringLiteral("brakenvale_wl_spacers_17"), QStringLiteral("{\"nse::b\":2}"));
    // The first load of the All tab uses up the reset and returns nothing despite the entry just
    // written. The entry written after it is kept, and its count 1.9 is cut down to 1, not rounded
    // to 2.
    EXPECT_TRUE(p.loadSpacers(QStringLiteral("all")).isEmpty());
    EXPECT_EQ(p.loadSpacers(QStringLiteral("17")), (QMap<QString, int>{{"nse::b", 2}}));
    p.writeMwLayoutKv(QStringLiteral("brakenvale_wl_spacers_all"), QStringLiteral("{\"nse::a\":1.9}"));
    EXPECT_EQ(p.loadSpacers(QStringLiteral("all")), (QMap<QString, int>{{"nse::a", 1}}));
    p.writeMwLayoutKv(QStringLiteral("brakenvale_wl_spacers_17"), QStringLiteral("{\"nse::b\":\"2\",\"nse::c\":1}"));
    EXPECT_TRUE(p.loadSpacers(QStringLiteral("17")).isEmpty()) << "one count written as text spoils the map";

    MarketItem b2 = mwRow("NSE", "B", "B_2"); // a second id of row key nse::b
    // B_1 and B_2 share the row key nse::b, so their counts add up: 1 + 2 = 3. The id zz matches
    // no row and is kept as it is; the zero count of A_1 is dropped.
    EXPECT_EQ(
        MarketWatchPersistence::spacersToPersistentKeys({{"B_1", 1}, {"B_2", 2}, {"zz", 1}, {"A_1", 0}}, {a, b, b2}),
        (QMap<QString, int>{{"nse::b", 3}, {"zz", 1}}));
    // The way back: nse::c turns into C_1, and A_1 is already a row's id and stays. "gone" matches
    // neither an id nor a row key and is dropped, as is the zero count at the top.
    EXPECT_EQ(MarketWatchPersistence::hydrateSpacers({{"nse::c", 1}, {"A_1", 2}, {"gone", 4}, {"__top__", 0}}, {a, c}),
              (QMap<QString, int>{{"C_1", 1}, {"A_1", 2}}));
    // Deleting a row passes its spacers to the row above: A had 1, B had 2, so A ends with 3. In
    // the next case the deleted row is the first one, and its 2 go to "__top__".
    EXPECT_EQ(MarketWatchPersistence::spacersAfterDeletingItem("B_1", {a, b, c}, {a, c}, {{"B_1", 2}, {"A_1", 1}}),
              (QMap<QString, int>{{"A_1", 3}}));
    EXPECT_EQ(MarketWatchPersistence::spacersAfterDeletingItem("A_1", {a, b}, {b}, {{"A_1", 2}}),
              (QMap<QString, int>{{"__top__", 2}}));
    EXPECT_TRUE(MarketWatchPersistence::spacerMapsEqual({{"x", 1}}, {{"x", 1}}));
    EXPECT_FALSE(MarketWatchPersistence::spacerMapsEqual({{"x", 1}}, {{"x", 2}}));
}

} // namespace
} // namespace brakenvale
