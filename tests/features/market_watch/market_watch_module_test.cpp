#include "features/market_watch/market_watch_module.h"

#include "core/di/engine.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_watch_test;

// The module in an engine with a fake price connection and a real key-value box.
struct ModuleFixture {
    ModuleFixture() {
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()),
                                                std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(true, false));
        ServiceRegistry& sl = engine.registry();
        sl.registerLazySingleton<HiveStorage>([this] { return storage; });
        sl.registerLazySingleton<MarketPriceConnection>([this] { return connection; });
        sl.registerLazySingleton<MarketDataRepository>([this] { return marketData; });
        module = makeMarketWatchModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
        module->registerServices(sl);
        module->subscribeSession(hub);
    }
    void signIn() {
        test::runTask(storage->save(QStringLiteral("brakenvale_is_logged_in"), QCborValue(true)));
        SignedInSession session;
        session.userId = QStringLiteral("7");
        hub.publish(session);
    }

    QTemporaryDir dir;
    Engine engine;
    SessionHub hub;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<FakePriceConnection> connection = std::make_shared<FakePriceConnection>();
    std::shared_ptr<FakeMarketData> marketData = std::make_shared<FakeMarketData>();
    std::unique_ptr<FeatureModule> module;
};

TEST(MarketWatchModule, SignInStartsThePriceConnectionAndSignOutResetsTheSession) {
    ModuleFixture f;
    // Nothing is made before a session needs it.
    test::runTask(f.hub.runSigningOut(SignOutStep::chartSession));
    EXPECT_EQ(f.connection->connects, 0);

    f.signIn();
    std::shared_ptr<MarketWatchBloc> bloc = f.engine.registry().get<MarketWatchBloc>();
    ASSERT_TRUE(test::waitUntil([&] { return f.connection->connects == 1; }));
    EXPECT_TRUE(bloc->healthMonitorRunning());
    bloc->add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->activeTickers().isEmpty(); }));

    // The sign-out's streams step ends the session's subscriptions and timers.
    test::runTask(f.hub.runSigningOut(kFirstAfterSignedOutState, kFirstSessionCache));
    ASSERT_TRUE(test::waitUntil([&] { return bloc->activeTickers().isEmpty(); }));
    EXPECT_FALSE(bloc->healthMonitorRunning());
    EXPECT_EQ(f.connection->disconnects, 1);
    EXPECT_TRUE(f.engine.registry().isRegistered<ConnectivityRepository>());
    EXPECT_TRUE(f.engine.registry().isRegistered<SpotIndexTickerBloc>());
    // One holder per engine.
    EXPECT_EQ(f.engine.registry().get<MarketWatchBloc>(), bloc);
}

} // namespace
} // namespace brakenvale
