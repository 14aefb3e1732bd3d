// Loading the market watch's rows against the sandbox: the first load, a reload that keeps the
// rows shown, the second pass that prunes with the census, a superseded or reset pass dropped,
// a user switch and the account-switch reload.
#include "core/network/request_layer.h"
#include "core/security/memory_secure_storage.h"
#include "core/state/shared_outcome.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/data/market_watch_endpoints.h"
#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_repository_impl.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/market_watch_stores.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using namespace market_watch_test;
using test::runTask;
using test::waitUntil;

using CensusGate = SharedOutcome<bool>;

// Runs the market watch bloc against the sandbox server, with opened stores and fakes for the
// price connection and market data. A test adds an event, waits on loadGeneration() or the loaded
// state, then checks the state, the stored rows or the requests made. The census, read without a
// show flag, can be held at a gate from censusGates, so a test decides when and in what order
// second passes end. The stores ask for userId through a callback, so assigning it changes the
// user for the next load.
class MarketWatchLoadingTest : public test::RequestLayerFixture {
protected:
    // The stores are opened before the bloc exists because the bloc's row sources need them. Their
    // state callback therefore gives nullptr while bloc is null, which is also the case after a
    // test has reset it.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        ASSERT_TRUE(stores.open(
            layer(), [this] { return userId; }, [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; }));
        persistence = stores.persistence.get();
        sync = stores.sync.get();
        MarketWatchBloc::Options options;
        options.hasActiveAuthSession = [] { return true; };
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, options);
        MarketWatchBloc::RowSources sources;
        // Held as a pointer so that the source lambdas can copy it; they run long after SetUp has
        // returned.
        RequestLayer* requests = &layer();
        // Census reads (no show flag) wait for the gate of the load they belong to, when one is set.
        sources.pages = [this, requests](int page, std::optional<bool> flag,
                                         QString exchangeId) -> QCoro::Task<Result<MarketRowsPage>> {
            // Gates are taken in the order they were queued and leave the list before the wait, so
            // two passes waiting at once hold different gates. One gate holds one census request:
            // once the list is empty, further requests read straight on.
            if (!flag && !censusGates.isEmpty()) {
                std::shared_ptr<CensusGate> gate = censusGates.takeFirst();
                auto waiting = CensusGate::wait(gate);
                const bool pass = co_await waiting;
                // A gate settled with false plays a census the server failed to give, without
                // asking the sandbox; one settled with true lets the real read go ahead.
                if (!pass)
                    co_return Result<MarketRowsPage>(Failure(FailureKind::server, QStringLiteral("down")));
            }
            auto reading = fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, exchangeId);
            co_return co_await reading;
        };
        sources.exchanges = [requests](int page) {
            return fetchTradeExchangePage(requests->apiType(), requests->api(), page);
        };
        sources.persistence = persistence;
        sources.sync = sync;
        bloc->attachRowSources(sources);
    }
    // The bloc goes first: it was given raw pointers to the persistence and the sync that the
    // stores own, so closing the stores under a living bloc would leave it with dangling pointers.
    void TearDown() override {
        bloc.reset();
        stores.close();
        RequestLayerFixture::TearDown();
    }

    // Null while the state has no loaded data, so waits test it before they look inside. It
    // dereferences bloc and must not be called after a test has reset the holder. Tests ask again
    // after an event instead of keeping the pointer.
    const MarketWatchData* loaded() const { return loadedStateOf(bloc->state()); }
    static QStringList symbolsOf(const QList<MarketItem>& rows) {
        QStringList out;
        for (const MarketItem& row : rows)
            out.append(row.symbol);
        return out;
    }
    // The rows a user without any others should see, worked out from the catalogue itself so that
    // the tests follow changes to it. The result is sorted, so a caller has to sort its own list
    // before comparing.
    static QStringList shownDefaultSymbols() {
        QStringList out;
        for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols())
            if (s.showInWatchlist && !isBinaryExchange(s.exchange))
                out.append(s.symbol);
        out.sort();
        return out;
    }
    // Builds a row as if stored on an earlier run. The fixed time keeps rows alike from round to
    // round, and the id follows from the symbol: GONEAWAY gives GONEAWAY_1.
    static MarketItem localRow(const QString& exchange, const QString& symbol) {
        MarketItem row;
        row.id = symbol + QStringLiteral("_1");
        row.exchange = exchange;
        row.symbol = symbol;
        row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
        return row;
    }

    // Also ends up in the key of the stored rows, as in desktop_7.
    QString userId = QStringLiteral("7");
    MarketWatchStores stores;
    MarketWatchPersistence* persistence = nullptr;
    PersonalWatchlistSync* sync = nullptr;
    FakePriceConnection connection;
    FakeMarketData marketData;
    std::unique_ptr<MarketWatchBloc> bloc;
    // Filled in the order the loads will reach their census. Empty means that no census read
    // waits.
    QList<std::shared_ptr<CensusGate>> censusGates;
};

TEST_F(MarketWatchLoadingTest, FirstLoadShowsLoadingThenTheDefaultRowsAndAReloadKeepsThemShown) {
    QList<MarketWatchState> seen;
    // The bloc is also the context object, so the connection ends with it.
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] { seen.append(bloc->state()); });
    bloc->add(LoadMarketItemsEvent{});
    // The trade exchanges are waited for as well as the rows, so that the checks below do not run
    // on a half-filled state.
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->tradeExchanges.isEmpty(); }));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first().status, LoadStatus::loading);

    QStringList shown = symbolsOf(loaded()->items);
    shown.sort();
    EXPECT_EQ(shown, shownDefaultSymbols());
    EXPECT_EQ(loaded()->filteredItems.size(), loaded()->items.size());
    // -1 is the All tab; named watchlists count from 0.
    EXPECT_EQ(loaded()->selectedWatchlistIndex, -1);
    EXPECT_TRUE(loaded()->selectedItemId.has_value());
    ASSERT_FALSE(marketData.subscribes.isEmpty());
    // The last subscription has to cover as many symbols as there are rows, or some rows would get
    // no prices.
    EXPECT_EQ(marketData.subscribes.last().size(), loaded()->items.size());
    // The All tab's rows are kept for the user.
    const std::optional<QList<MarketItem>> stored = persistence->loadWatchlistItemsForKey(QStringLiteral("desktop_7"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), loaded()->items.size());

    // The first load must be counted before the reload begins. Otherwise its own step of the
    // counter could end the wait below and the reload would go unchecked.
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() >= 1; }));
    seen.clear();
    const int generation = bloc->loadGeneration();
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() > generation; }));
    // Rows already on screen must not give way to a loading state while they are read again.
    for (const MarketWatchState& state : seen)
        EXPECT_NE(state.status, LoadStatus::loading);
    EXPECT_TRUE(loaded() && !loaded()->items.isEmpty());
}

// A quote that another screen holds (a report's symbol) stays through a reload of the rows, from
// an empty market watch (which shows its loading state meanwhile) and from one with rows.
TEST_F(MarketWatchLoadingTest, AReloadKeepsTheLiveQuotesOtherScreensRead) {
    const QString gold = market_keys::liveQuoteKey(QStringLiteral("GOLD"));
    // Takes the state by value, puts the gold quote in and restores the result, so both rounds
    // start with a quote that belongs to none of the rows they load.
    const auto withQuote = [&](MarketWatchData state) {
        MarketQuoteTick quote;
        quote.bid = 71250;
        quote.ask = 71264;
        quote.last = 71250;
        state.liveQuotesBySymbol.insert(gold, quote);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(std::move(state))});
    };
    QList<MarketWatchState> seen;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] { seen.append(bloc->state()); });
    // The order matters: the empty round loads the rows that the second round then starts from.
    for (const bool withRows : {false, true}) {
        SCOPED_TRACE(withRows ? "with rows" : "empty");
        withQuote(withRows && loaded() ? *loaded() : MarketWatchData{});
        // Confirms the starting point at once, without a wait, so adding the restore event has to
        // take effect before add returns.
        ASSERT_EQ(!loaded()->items.isEmpty(), withRows);
        seen.clear();
        const int generation = bloc->loadGeneration();
        bloc->add(LoadMarketItemsEvent{});
        // The counter alone is not enough for the empty round, which must also have its rows
        // before the quote is checked.
        ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() > generation && !loaded()->items.isEmpty(); }));
        int loadedStates = 0;
        for (const MarketWatchState& state : seen)
            if (const MarketWatchData* shown = loadedStateOf(state)) {
                ++loadedStates;
                // value() gives a default tick for a missing key, so a quote dropped in any loaded
                // state along the way fails here, even if a later state had it back.
                EXPECT_DOUBLE_EQ(shown->liveQuotesBySymbol.value(gold).bid, 71250);
            }
        // Starting empty, at least one loaded state must have been seen, or the loop above would
        // have checked nothing. With rows already shown a reload may pass without announcing one.
        EXPECT_TRUE(withRows || loadedStates >= 1) << "the rows that end the loading state";
        EXPECT_DOUBLE_EQ(loaded()->liveQuotesBySymbol.value(gold).bid, 71250);
    }
}

TEST_F(MarketWatchLoadingTest, TheSecondPassPrunesUnknownLocalRowsAndOnlyTheLaterPassCountsInALoop) {
    // On no server list, so only the stored rows can bring it in and only a census can tell that
    // it should go.
    const MarketItem ghost = localRow(QStringLiteral("NSE"), QStringLiteral("GONEAWAY"));
    // Repeated because the two passes overlap, and a wrong order of their answers might show up
    // only now and then.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        QList<MarketItem> stored{ghost};
        for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols())
            if (s.showInWatchlist && !isBinaryExchange(s.exchange))
                stored.append(localRow(s.exchange, s.symbol));
        persistence->persistAllTabWatchlist(stored);

        auto earlier = std::make_shared<CensusGate>();
        auto later = std::make_shared<CensusGate>();
        // The first load takes the first gate and the second load the other, which lets the test
        // answer them in reverse.
        censusGates = {earlier, later};
        const int generation = bloc->loadGeneration();
        bloc->add(LoadMarketItemsEvent{});
        // The counter rises when the first pass is done, while the census still waits at its gate.
        // Waiting for exactly one step keeps the two loads in a known order: from 5, the first
        // makes it 6 and the second 7.
        ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() == generation + 1; }));
        ASSERT_TRUE(symbolsOf(loaded()->items).contains(ghost.symbol)); // the first pass keeps it
        bloc->add(LoadMarketItemsEvent{});
        ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() == generation + 2; }));

        // The later pass reads the whole census and prunes the row the server does not know; the
        // earlier one, answered afterwards with a failed census, must not bring it back.
        later->settle(true);
        ASSERT_TRUE(waitUntil([&] { return !symbolsOf(loaded()->items).contains(ghost.symbol); }));
        earlier->settle(false);
        // The right outcome is that nothing happens, so there is no condition to wait for. The
        // event loop is turned a number of times instead, to give the late answer its chance to do
        // damage.
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents();
        EXPECT_FALSE(symbolsOf(loaded()->items).contains(ghost.symbol));
        // A gate left over would be taken by the next round's first census and never be settled.
        censusGates.clear();
    }
}

TEST_F(MarketWatchLoadingTest, ASessionResetDuringTheSecondPassDropsItsResult) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        persistence->persistAllTabWatchlist({localRow(QStringLiteral("NSE"), QStringLiteral("GONEAWAY"))});
        auto gate = std::make_shared<CensusGate>();
        censusGates = {gate};
        const int generation = bloc->loadGeneration();
        bloc->add(LoadMarketItemsEvent{});
        ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() == generation + 1; }));
        bloc->add(ResetMarketWatchSessionEvent{});
        // Checked without a wait: the reset must have worked by the time add returns, while the
        // census is still held.
        ASSERT_EQ(bloc->state().status, LoadStatus::initial);
        gate->settle(true);
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents();
        // A second pass that ignored the reset would put its rows back and move the status away
        // from initial.
        EXPECT_EQ(bloc->state().status, LoadStatus::initial);
        // The persistence and the sync are objects of their own, so their session is reset here
        // too before the next round stores its row and loads again.
        persistence->resetSession();
        sync->resetSession();
        censusGates.clear();
    }
}

TEST_F(MarketWatchLoadingTest, AHolderThatGoesDuringTheCensusIsNotTouchedByItsAnswer) {
    // The test keeps a share in the gate, so it can still be settled once the holder is gone.
    auto gate = std::make_shared<CensusGate>();
    censusGates = {gate};
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() == 1; }));
    bloc.reset();
    gate->settle(true);
    for (int spin = 0; spin < 50; ++spin)
        QCoreApplication::processEvents();
    // No state is left to look at, so reaching this point without a crash is the result.
    SUCCEED();
}

// The account switch starts the prices once its reload is done; a holder gone by then is left alone.
TEST_F(MarketWatchLoadingTest, AHolderThatGoesDuringAnAccountSwitchIsNotTouchedWhenItsReloadEnds) {
    auto gate = std::make_shared<CensusGate>();
    censusGates = {gate};
    bloc->add(ReloadMarketWatchForAccountSwitchEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() == 1; }));
    // Destroyed between the first pass and the census answer, which is before the switch would
    // have started the prices.
    bloc.reset();
    gate->settle(true);
    for (int spin = 0; spin < 50; ++spin)
        QCoreApplication::processEvents();
    // The fake connection belongs to the fixture and outlives the bloc, so it can still tell
    // whether a start was attempted.
    EXPECT_EQ(connection.connects, 0);
}

TEST_F(MarketWatchLoadingTest, AUserSwitchStartsOnTheAllTabWithoutThePreviousTabs) {
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() >= 1; }));
    // A copy, since the state is edited and then restored as if the user had opened a named
    // watchlist.
    MarketWatchData named = *loaded();
    named.selectedWatchlistIndex = 0;
    named.selectedWatchlistId = QStringLiteral("wl-1");
    named.watchlistData.insert(0, {localRow(QStringLiteral("NSE"), QStringLiteral("INFY"))});
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(named)});
    ASSERT_EQ(loaded()->selectedWatchlistIndex, 0);

    // Nothing tells the bloc about the new user; the next load has to notice that the id differs
    // and drop the tab, its id and its rows.
    userId = QStringLiteral("8");
    const int generation = bloc->loadGeneration();
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() > generation; }));
    EXPECT_EQ(loaded()->selectedWatchlistIndex, -1);
    EXPECT_FALSE(loaded()->selectedWatchlistId.has_value());
    EXPECT_TRUE(loaded()->watchlistData.isEmpty());
    EXPECT_EQ(persistence->scopedUserId(), QStringLiteral("8"));
}

TEST_F(MarketWatchLoadingTest, TheAccountSwitchReloadResetsLoadsAndStartsThePrices) {
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() >= 1; }));
    QList<MarketWatchState> seen;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] { seen.append(bloc->state()); });
    userId = QStringLiteral("9");
    bloc->add(ReloadMarketWatchForAccountSwitchEvent{});
    // The prices start last, so a connect shows that the whole switch ran and not just its reload.
    ASSERT_TRUE(waitUntil([&] { return connection.connects > 0 && loaded() && !loaded()->items.isEmpty(); }));
    // Guards the indexes below: the reset, the loading state and at least one more must have been
    // announced.
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen[0].status, LoadStatus::initial);
    EXPECT_EQ(seen[1].status, LoadStatus::loading);
    EXPECT_EQ(persistence->scopedUserId(), QStringLiteral("9"));
}

TEST_F(MarketWatchLoadingTest, EnsureLoadedLoadsOnceAndLeavesAnErrorAlone) {
    // An error stays until the user asks again; if Ensure loaded here, the status would leave
    // failure.
    bloc->add(RestoreMarketWatchStateEvent{failedMarketWatch(QStringLiteral("x"), MarketWatchData{})});
    bloc->add(EnsureMarketWatchLoadedEvent{});
    for (int spin = 0; spin < 20; ++spin)
        QCoreApplication::processEvents();
    EXPECT_EQ(bloc->state().status, LoadStatus::failure);

    // A default state is the initial one, from which Ensure does have to load.
    bloc->add(RestoreMarketWatchStateEvent{MarketWatchState{}});
    bloc->add(EnsureMarketWatchLoadedEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() >= 1 && loaded(); }));
    const int generation = bloc->loadGeneration();
    QSignalSpy states(bloc.get(), &StateHolder::stateChanged);
    bloc->add(EnsureMarketWatchLoadedEvent{});
    for (int spin = 0; spin < 20; ++spin)
        QCoreApplication::processEvents();
    // Neither a counted load nor a state change may follow once the rows are there.
    EXPECT_EQ(bloc->loadGeneration(), generation);
    EXPECT_EQ(states.count(), 0);
}

// What a load could not read whole it says over the rows it shows: default rows still going
// on at their bound of twenty pages, a watchlist that could not be read.
TEST_F(MarketWatchLoadingTest, DefaultRowsStillGoingOnAtTheirBoundAreShownWithANoticeThatSaysSo) {
    // A notice is a failure state that still carries rows. The pointer leads into the bloc's
    // current state, so it is fetched anew for each check.
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };

    // A symbol list that always says more follow.
    server().addRoute("GET", "/api/v1/admin/symbol", [](const sandbox::SandboxRequest& request) {
        const int page = request.query.queryItemValue("pageNumber").toInt();
        QJsonArray records;
        // Ids run on from page to page so that no row repeats. Twenty pages make the 2000 of the
        // message, so a page holds 100 rows: page 1 gives R1 to R100 and page 3 starts at 2 * 100
        // + 1, R201.
        for (int i = 1; i <= kMarketRowsPageSize; ++i) {
            const int id = (page - 1) * kMarketRowsPageSize + i;
            records.append(QJsonObject{
                {"id", id}, {"symbol_id", id}, {"symbol", QStringLiteral("R%1").arg(id)}, {"exchange_name", "NSE"}});
        }
        // hasNextPage never turns false, so only the loader's own bound can end the reading.
        return sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", true}});
    });
    bloc->add(LoadMarketItemsEvent{});
    // Longer than the usual wait, as the load has many pages to read before it gives up.
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(notice()->errorMessage,
              QStringLiteral("The list holds more than 2000 default symbols; only those could be read."));
    // Without kept rows the data read next would say nothing about what is on screen.
    ASSERT_TRUE(notice()->rowsKept);
    EXPECT_TRUE(symbolsOf(notice()->data.items).contains(QStringLiteral("R1"))) << "the rows shown stay";
}

TEST_F(MarketWatchLoadingTest, AWatchlistThatCannotBeReadLeavesTheDefaultRowsShownAndSaysSo) {
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
    // Only the symbols of a watchlist fail; looking up the lists themselves still works, unlike in
    // the test after this one.
    server().addRoute("GET", "/api/v1/users/me/watchlists/{id}/symbols", [](const sandbox::SandboxRequest&) {
        return sandbox::SandboxReply::error(503, QStringLiteral("The watchlist store is down."));
    });
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(20)));
    // The server's own words follow the fixed sentence, so the user learns the cause as well as
    // the effect.
    EXPECT_EQ(notice()->errorMessage, QStringLiteral("Your watchlist could not be read, so the default symbols are "
                                                     "shown. The watchlist store is down."));
    ASSERT_TRUE(notice()->rowsKept);
    QStringList shown = symbolsOf(notice()->data.items);
    shown.sort();
    EXPECT_EQ(shown, shownDefaultSymbols());
}

// A lookup of the watchlists that fails is not "the user has none": the load says its notice and
// makes nothing; the next load that can look finds none and makes one "All", however often pressed.
TEST_F(MarketWatchLoadingTest, AFailedWatchlistLookupMakesNoWatchlistAndTheNextLoadMakesOneAll) {
    const QString lists = QStringLiteral("/api/v1/users/me/watchlists");
    // Counts the attempts to create a watchlist. The lookups go to the same path with GET, so the
    // method has to be checked.
    const auto made = [&] {
        int posts = 0;
        for (const sandbox::SandboxRequest& request : server().captured(lists))
            posts += request.method == u"POST" ? 1 : 0;
        return posts;
    };
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
    // Only GET is scripted to fail. A POST would still reach the server and be captured, so the
    // count of 0 below shows that none was tried.
    server().script("GET", lists, sandbox::SandboxReply::error(503, QStringLiteral("The watchlist store is down.")));
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(notice()->errorMessage, QStringLiteral("Your watchlist could not be read, so the default symbols are "
                                                     "shown. The watchlist store is down."));
    EXPECT_EQ(made(), 0);
    EXPECT_FALSE(sync->personalWatchlistId());

    server().clearScripts();
    // Two loads in a row, the second added before the first can have finished, so both could find
    // no watchlist and each make one.
    bloc->add(LoadMarketItemsEvent{});
    bloc->add(LoadMarketItemsEvent{});
    // The failed load counts too: one from before and these two make 3.
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() >= 3 && sync->personalWatchlistId(); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(made(), 1);
    // Asks the server itself, because one POST from the bloc does not prove that one list named
    // All is held.
    const std::optional<ApiResponse> held =
        runTask(layer().apiType().getApi(MarketWatchEndpoints(layer().api()).userWatchlistsList()));
    ASSERT_TRUE(held);
    int named = 0;
    for (const QJsonValue& record : held->data.toObject().value("data").toObject().value("records").toArray())
        named += record.toObject().value("name").toString() == u"All" ? 1 : 0;
    EXPECT_EQ(named, 1);
}

} // namespace
} // namespace brakenvale
