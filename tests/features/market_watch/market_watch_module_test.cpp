#include "features/market_watch/market_watch_module.h"

#include "core/di/engine.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/ws_service/ws_frame_reader.h"
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/market_watch_panels_module.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_events.h"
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
    // `before` registers what another module would have registered first.
    explicit ModuleFixture(const std::function<void(ServiceRegistry&)>& before = {}) {
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()),
                                                std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(true, false));
        ServiceRegistry& sl = engine.registry();
        sl.registerLazySingleton<HiveStorage>([this] { return storage; });
        sl.registerLazySingleton<MarketPriceConnection>([this] { return connection; });
        sl.registerLazySingleton<MarketDataRepository>([this] { return marketData; });
        if (before)
            before(sl);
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

// The depth session and the order ticket's view of it are registered once, by the market watch's
// services, whichever module registers first: the panels register neither, so no depth session is
// made before the market watch it prices its frames through (Gold's row at 0.25 % in whole rupees:
// a feed of 71,000.76 / 71,014.96 shows 71,001 / 71,192).
TEST(MarketWatchModule, TheDepthSessionIsRegisteredOnceAndPricedThroughTheMarketWatch) {
    bool panelsRegisteredDepth = true;
    ModuleFixture f([&](ServiceRegistry& sl) {
        market_watch_panels_module::registerServices(sl);
        panelsRegisteredDepth = sl.isRegistered<MarketDepthBloc>() || sl.isRegistered<OrderDepthSession>();
    });
    EXPECT_FALSE(panelsRegisteredDepth);
    ServiceRegistry& sl = f.engine.registry();
    ASSERT_TRUE(sl.isRegistered<MarketDepthBloc>());
    ASSERT_TRUE(sl.isRegistered<OrderDepthSession>());
    f.signIn();
    MarketItem gold;
    gold.id = QStringLiteral("MCX_GOLD");
    gold.exchange = QStringLiteral("MCX");
    gold.symbol = QStringLiteral("GOLD");
    gold.spreadIsActive = true;
    gold.spreadPct = 0.25;
    gold.useFloorCeiling = true;
    MarketWatchData rows;
    rows.items = {gold};
    rows.filteredItems = rows.items;
    sl.get<MarketWatchBloc>()->add(RestoreMarketWatchStateEvent{loadedMarketWatch(rows)});

    std::shared_ptr<OrderDepthSession> ticketView = sl.get<OrderDepthSession>();
    ticketView->open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    std::shared_ptr<MarketDepthBloc> depth = sl.get<MarketDepthBloc>();
    ASSERT_TRUE(test::waitUntil([&] { return depth->state().isOpen; })) << "the ticket's view is the one session";
    static WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    f.connection->deliver(reader.read(QStringLiteral(
        R"({"symbol":"GOLD","bid":71000.76,"ask":71014.96,"ltp":71000.76,"depth":{"buy":[{"price":71000.76,"quantity":4}],"sell":[{"price":71014.96,"quantity":6}]}})")));
    ASSERT_TRUE(test::waitUntil([&] { return ticketView->data() && !ticketView->data()->askRows.isEmpty(); }));
    EXPECT_DOUBLE_EQ(quoteFromDepth(*ticketView->data(), true), 71'001);
    EXPECT_DOUBLE_EQ(quoteFromDepth(*ticketView->data(), false), 71'192);
}

} // namespace
} // namespace brakenvale
