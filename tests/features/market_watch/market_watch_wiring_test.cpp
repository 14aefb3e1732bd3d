// The market watch module in an engine with the request layer and the database, against the
// sandbox: signing in loads the tabs and the rows; a restarted engine shows the same tabs and
// the All tab's rows kept for the user.
#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/market_watch_module.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_watch_test;

// One application run: an engine over the shared folder and the sandbox's request layer.
struct WiringRun {
    // The box and the database are opened before they are registered, so whatever the registry
    // builds later finds them ready. The secure storage lives in memory and is new for each run;
    // only the folder and the server carry anything from one run to the next.
    WiringRun(const QString& folder, RequestLayer& layer) {
        auto path = std::make_shared<HivePath>(folder);
        auto secure = std::make_shared<MemorySecureStorage>();
        storage = std::make_shared<HiveStorage>(path, secure);
        test::runTask(storage->init(true, false));
        database = std::make_shared<DatabaseHelper>(path, secure, false);
        test::runTask(database->open());
        test::runTask(database->ensureMwKvLoaded());
        ServiceRegistry& sl = engine.registry();
        RequestLayer* requests = &layer;
        SessionHub* sessions = &hub;
        sl.registerLazySingleton<HiveStorage>([this] { return storage; });
        sl.registerLazySingleton<DatabaseHelper>([this] { return database; });
        // The layer belongs to the fixture and the hub to this struct, so both are handed out with
        // a deleter that does nothing. An ordinary shared pointer would delete them when its last
        // copy went.
        sl.registerLazySingleton<RequestLayer>(
            [requests] { return std::shared_ptr<RequestLayer>(requests, [](RequestLayer*) {}); });
        sl.registerLazySingleton<SessionHub>(
            [sessions] { return std::shared_ptr<SessionHub>(sessions, [](SessionHub*) {}); });
        sl.registerLazySingleton<MarketPriceConnection>([this] { return connection; });
        sl.registerLazySingleton<MarketDataRepository>([this] { return marketData; });
        // The module comes after the registrations its services draw on, and it listens to the hub
        // before signIn publishes a session, so it does not miss the sign-in.
        module = makeMarketWatchModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
        module->registerServices(sl);
        module->subscribeSession(hub);
    }
    // The module goes while the engine, the hub and the stores it works with are still there.
    ~WiringRun() { module.reset(); }
    // The login flag and the user id are saved before the session is published, so anything
    // started by the publishing already finds them in the box.
    void signIn() {
        test::runTask(storage->save(QStringLiteral("brakenvale_is_logged_in"), QCborValue(true)));
        test::runTask(storage->save(QStringLiteral("brakenvale_user_id"), QCborValue(QStringLiteral("7"))));
        SignedInSession session;
        session.userId = QStringLiteral("7");
        hub.publish(session);
    }

    Engine engine;
    SessionHub hub;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<FakePriceConnection> connection = std::make_shared<FakePriceConnection>();
    std::shared_ptr<FakeMarketData> marketData = std::make_shared<FakeMarketData>();
    std::unique_ptr<FeatureModule> module;
};

class MarketWatchWiringTest : public test::RequestLayerFixture {
protected:
    // The base set-up runs first. This signIn is the fixture's own and separate from the one in
    // WiringRun, which signs in a single run.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
    }
    // Both runs open this folder, which is how the second one comes to find what the first one
    // kept.
    QTemporaryDir dir;
};

TEST_F(MarketWatchWiringTest, SigningInLoadsTabsAndRowsAndARestartKeepsThem) {
    // Declared outside the block because the first run and its blocs are gone when these are
    // compared.
    QStringList tabsBefore;
    int rowsBefore = 0;
    {
        // The block ends this run before the next one opens the same box and database files.
        WiringRun run(dir.path(), layer());
        run.signIn();
        std::shared_ptr<MarketWatchBloc> bloc = run.engine.registry().get<MarketWatchBloc>();
        std::shared_ptr<WatchlistBloc> tabs = run.engine.registry().get<WatchlistBloc>();
        EXPECT_TRUE(bloc->hasRowSources());
        // Rows, trade exchanges and the price connection are awaited together, so their order does
        // not matter. The state is checked for null first, as there is no loaded data at the
        // beginning.
        ASSERT_TRUE(test::waitUntil([&] {
            const MarketWatchData* loaded = loadedStateOf(bloc->state());
            return loaded && !loaded->items.isEmpty() && !loaded->tradeExchanges.isEmpty() &&
                   run.connection->connects > 0;
        }));
        ASSERT_TRUE(test::waitUntil([&] { return tabs->state().tabsLoaded(); }));
        tabs->add(AddWatchlistEvent{});
        // An added tab can carry an id that starts with "temp". Waiting until the last id is
        // filled and no longer temporary keeps the names from being noted too early.
        ASSERT_TRUE(test::waitUntil([&] {
            const WatchlistState& shown = tabs->state();
            return shown.tabsLoaded() && !shown.watchlists.isEmpty() && !shown.watchlistIds.last().isEmpty() &&
                   !shown.watchlistIds.last().startsWith(QStringLiteral("temp"));
        }));
        ASSERT_TRUE(tabs->state().tabsLoaded());
        tabsBefore = tabs->state().watchlists;
        rowsBefore = int(loadedStateOf(bloc->state())->items.size());
        ASSERT_TRUE(test::waitUntil([&] { return bloc->loadGeneration() >= 1; }));
        // Signs out within the first run and waits for the bloc to be back at its initial state
        // before the block closes.
        test::runTask(run.hub.runSigningOut(kFirstAfterSignedOutState, kFirstSessionCache));
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::initial; }));
    }
    WiringRun again(dir.path(), layer());
    again.signIn();
    std::shared_ptr<MarketWatchBloc> bloc = again.engine.registry().get<MarketWatchBloc>();
    std::shared_ptr<WatchlistBloc> tabs = again.engine.registry().get<WatchlistBloc>();
    // No tab is added in this run, so the lists can only match, names and order alike, if the
    // added tab came back. For the rows below, the number is compared.
    ASSERT_TRUE(test::waitUntil([&] { return tabs->state().tabsLoaded() && tabs->state().watchlists == tabsBefore; }));
    ASSERT_TRUE(test::waitUntil([&] {
        const MarketWatchData* loaded = loadedStateOf(bloc->state());
        return loaded && int(loaded->items.size()) == rowsBefore;
    }));
}

} // namespace
} // namespace brakenvale
