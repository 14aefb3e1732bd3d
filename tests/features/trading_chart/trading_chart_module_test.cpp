// The trading chart's module: the main engine's cache keeps its box, a window engine's lives in
// memory only, the sign-out empties both tiers, and the factory picks the candle source.
#include "features/trading_chart/trading_chart_module.h"

#include "core/di/engine.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/domain/trading_chart_services.h"
#include "tests/features/trading_chart/trading_chart_fakes.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Sets up an engine as the main one or as a chart window's, with a real HiveStorage in a temporary
// folder, and mounts the chart module on it. Storage is initialised and registered before the
// module registers its services, and the module then listens to the hub, so a test can run a
// sign-out step and look at the cache. Members are destroyed in reverse order, so the module goes
// first and the folder last.
struct ChartModuleFixture {
    explicit ChartModuleFixture(bool windowEngine) {
        engine.setChartWindowEngine(windowEngine);
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()),
                                                std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(true, windowEngine));
        ServiceRegistry& sl = engine.registry();
        sl.registerLazySingleton<HiveStorage>([this] { return storage; });
        module = makeTradingChartModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
        module->registerServices(sl);
        module->subscribeSession(hub);
    }
    QTemporaryDir dir;
    Engine engine;
    SessionHub hub;
    std::shared_ptr<HiveStorage> storage;
    std::unique_ptr<FeatureModule> module;
};

TEST(TradingChartModule, MainEngineKeepsTheBoxAndSignOutEmptiesIt) {
    ChartModuleFixture f(false);
    auto cache = f.engine.registry().get<ChartCandleCache>();
    EXPECT_TRUE(cache->diskEnabled());
    test::runTask(cache->put(QStringLiteral("GOLD"), test::kFakeMinute, test::fakeCandles(3)));
    EXPECT_TRUE(cache->hasBox());
    // Running the sign-out step through the hub reaches the cache by way of the fixture's
    // subscribeSession; without that call the candles would still be there.
    test::runTask(f.hub.runSigningOut(SignOutStep::chartSession));
    EXPECT_FALSE(cache->peekMemory(QStringLiteral("GOLD"), test::kFakeMinute));
    // The star unwraps the finished task; what must be empty is the optional inside it. As memory
    // was emptied as well, get cannot answer from there.
    EXPECT_FALSE(*test::runTask(cache->get(QStringLiteral("GOLD"), test::kFakeMinute))) << "the box is empty too";
}

TEST(TradingChartModule, WindowEngineCacheLivesInMemoryOnly) {
    ChartModuleFixture f(true);
    auto cache = f.engine.registry().get<ChartCandleCache>();
    EXPECT_FALSE(cache->diskEnabled());
    test::runTask(cache->put(QStringLiteral("GOLD"), test::kFakeMinute, test::fakeCandles(3)));
    // The put succeeded in memory, as the next check shows, but created no box.
    EXPECT_FALSE(cache->hasBox());
    EXPECT_TRUE(cache->peekMemory(QStringLiteral("GOLD"), test::kFakeMinute));
}

} // namespace
} // namespace brakenvale
