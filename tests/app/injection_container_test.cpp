/*
 * Runs InjectionContainer::init on throwaway engines and checks what their registries then hold.
 * StartedEngine puts in what init builds on, and the tests resolve services by type to compare
 * instances within an engine, between two engines and with ones registered beforehand. The later
 * tests follow the clean-up of a session: init hooks stores up to a SessionCacheCleaner and steps
 * to a SessionHub, and the tests clear them, register them twice or drop the engine beneath them.
 * Each coroutine goes through runTask, so its result is there before the next check.
 */
#include "injection_container.h"

#include "core/di/engine.h"
#include "core/network/api_cache_manager.h"
#include "core/network/api_client.h"
#include "core/network/api_environment_state.h"
#include "core/network/token_refresh_service.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/chart_session_stamp.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/market_data_repository.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/utils/wall_clock.h"

#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// An engine whose storage start-up has run: an opened box store and an unopened database.
struct StartedEngine {
    // The store has to be opened and the three instances registered before
    // InjectionContainer::init is run, which needs the box store and fails without it. The
    // database helper shares the folder and the secure storage with the store.
    explicit StartedEngine(const QString& folder) {
        auto path = std::make_shared<HivePath>(folder);
        auto secure = std::make_shared<MemorySecureStorage>();
        hive = std::make_shared<HiveStorage>(path, secure);
        brakenvale::test::runTask(hive->init(true, false));
        engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
        engine.registry().registerInstance<HiveStorage>(hive);
        engine.registry().registerInstance<DatabaseHelper>(std::make_shared<DatabaseHelper>(path, secure, true));
    }
    Engine engine;
    std::shared_ptr<HiveStorage> hive;
};

} // namespace

TEST(InjectionContainer, KindsSharedInstancesAndEngineIsolation) {
    // Declared before the engines, so the folders are removed after the engines that use them are
    // destroyed. Two folders keep the two stores apart.
    QTemporaryDir dirA, dirB;
    StartedEngine a(dirA.path()), b(dirB.path());
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(a.engine, nullptr)));
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(b.engine, nullptr)));
    ServiceRegistry& sa = a.engine.registry();
    ServiceRegistry& sb = b.engine.registry();

    // get hands out shared pointers, so equality here means the same object and not equal
    // contents.
    EXPECT_EQ(sa.get<ApiClient>(), sa.get<ApiClient>());
    EXPECT_EQ(sa.get<SocketBootstrap>(), sa.get<SocketBootstrap>());
    EXPECT_EQ(sa.get<MarketDataRepository>(), sa.get<MarketDataRepository>());
    EXPECT_EQ(sa.get<SessionTriggerSettingsStore>(), sa.get<SessionTriggerSettingsStore>());
    EXPECT_NE(sa.get<SocketManager>(), sb.get<SocketManager>());
    EXPECT_NE(sa.get<TokenRefreshService>(), sb.get<TokenRefreshService>());
    // The socket manager keys of the live session.
    SocketManager& manager = *sa.get<SocketManager>();
    for (const char* key : {"price_feed", "orders", "surveillance"})
        EXPECT_NE(manager.connection(QString::fromLatin1(key)), nullptr) << key;
}

TEST(InjectionContainer, WithoutTheBoxStoreOnlyTheFirstRegistrationIsMade) {
    Engine engine;
    engine.registry().registerInstance<ApiEnvironmentState>(std::make_shared<ApiEnvironmentState>());
    // The missing HiveStorage ends init with an error, which comes out through runTask.
    EXPECT_THROW(brakenvale::test::runTask(InjectionContainer::init(engine, nullptr)), RegistryError);
    EXPECT_TRUE(engine.registry().isRegistered<ApiClient>());
    EXPECT_FALSE(engine.registry().isRegistered<SocketBootstrap>());
    // The environment state registered above and ApiClient make 2, so nothing else was added
    // before init failed.
    EXPECT_EQ(engine.registry().size(), 2u);
}

TEST(InjectionContainer, KeepsAStoreRegisteredBeforeIt) {
    QTemporaryDir dir;
    StartedEngine started(dir.path());
    auto earlier = std::make_shared<SessionTriggerSettingsStore>(started.hive, TriggerSettingsSource{});
    started.engine.registry().registerInstance<SessionTriggerSettingsStore>(earlier);
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(started.engine, nullptr)));
    // Compares addresses: had init made its own store, this would be a different object even with
    // the same settings.
    EXPECT_EQ(started.engine.registry().get<SessionTriggerSettingsStore>(), earlier);
}

// The engine's one clock, which every feature reads: the machine's unless a clock was given to
// the engine before its services, which then stays.
TEST(InjectionContainer, GivesTheEngineOneClockAndKeepsOneGivenBeforeIt) {
    QTemporaryDir dirA, dirB;
    StartedEngine machine(dirA.path());
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(machine.engine, nullptr)));
    ServiceRegistry& sl = machine.engine.registry();
    ASSERT_TRUE(sl.isRegistered<WallClock>());
    EXPECT_EQ(sl.get<WallClock>(), sl.get<WallClock>());

    StartedEngine fixed(dirB.path());
    const QDateTime instant(QDate(2025, 1, 8), QTime(9, 30), Qt::UTC);
    auto given = std::make_shared<WallClock>(WallClock::fixedAt(instant));
    fixed.engine.registry().registerInstance<WallClock>(given);
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(fixed.engine, nullptr)));
    EXPECT_EQ(fixed.engine.registry().get<WallClock>(), given);
    // Exact equality holds because a clock from fixedAt does not advance between its creation and
    // this call.
    EXPECT_EQ(fixed.engine.registry().get<WallClock>()->now(), instant);
}

TEST(SessionClearHooks, InstalledOnceResolvedWhenRunAndIsolated) {
    QTemporaryDir dir;
    StartedEngine started(dir.path());
    ServiceRegistry& sl = started.engine.registry();
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(started.engine, nullptr)));
    auto cleaner = sl.get<SessionCacheCleaner>();
    // init has already registered the hook, so the explicit call below is the second one; the
    // count stays at 1 instead of going to 2.
    EXPECT_EQ(cleaner->registeredClearCount(), 1);
    InjectionContainer::registerSessionCacheClears(sl, *cleaner);
    EXPECT_EQ(cleaner->registeredClearCount(), 1);

    // The hook reaches the store when it runs: its keys go and its listeners are told once.
    ASSERT_TRUE(brakenvale::test::runTask(started.hive->save(QLatin1String(SessionTriggerSettingsStore::kSettingsKey),
                                                             QCborValue(QStringLiteral("{}")))));
    ASSERT_TRUE(brakenvale::test::runTask(started.hive->save(QLatin1String(SessionTriggerSettingsStore::kRoleKey),
                                                             QCborValue(QStringLiteral("ADMIN")))));
    int told = 0;
    // told is captured by reference and the connection has no context object, so it lasts as long
    // as the store; the signal must not be emitted once told is out of scope.
    QObject::connect(sl.get<SessionTriggerSettingsStore>().get(), &SessionTriggerSettingsStore::changed, [&] { ++told; });
    ASSERT_TRUE(brakenvale::test::runTask(cleaner->clearAll()));
    EXPECT_FALSE(started.hive->contains(QLatin1String(SessionTriggerSettingsStore::kSettingsKey)));
    EXPECT_FALSE(started.hive->contains(QLatin1String(SessionTriggerSettingsStore::kRoleKey)));
    // Two keys were removed but the listeners hear of it once, so changed is sent for the clear as
    // a whole and not for each key.
    EXPECT_EQ(told, 1);

    // A hook whose type is gone fails on its own; the clear still completes.
    sl.unregister<SessionTriggerSettingsStore>();
    EXPECT_TRUE(brakenvale::test::runTask(cleaner->clearAll()));
}

// An engine's own sign-out steps end with the engine: a hub that outlives it (held by a sign-out
// still on its way) runs none of them over the registry that is gone, and a second
// registration replaces the first set instead of adding to it.
TEST(SessionClearHooks, TheEnginesStepsEndWithItsRegistry) {
    QTemporaryDir dir;
    // Held by pointer so that the engine can be destroyed halfway through. sl refers to its
    // registry and must not be used after the reset, while hub stays valid through its own share.
    auto started = std::make_unique<StartedEngine>(dir.path());
    ServiceRegistry& sl = started->engine.registry();
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(started->engine, nullptr)));
    std::shared_ptr<SessionHub> hub = sl.get<SessionHub>();
    const int subscribed = hub->subscribedSteps();
    // Without at least one step here, the later check for 0 would pass even if nothing had been
    // removed.
    ASSERT_GT(subscribed, 0);
    InjectionContainer::registerSessionCacheClears(sl, *sl.get<SessionCacheCleaner>());
    EXPECT_EQ(hub->subscribedSteps(), subscribed) << "one set of steps however often they are registered";

    started.reset();
    EXPECT_EQ(hub->subscribedSteps(), 0) << "steps outlived their engine";
    brakenvale::test::runTask(hub->runSigningOut(SignOutStep::chartSession)); // nothing left to run
}

TEST(InjectionContainer, TheSessionCacheCleanerClearsEveryPerSessionStoreItIsGiven) {
    QTemporaryDir dir;
    StartedEngine started(dir.path());
    ASSERT_TRUE(brakenvale::test::runTask(InjectionContainer::init(started.engine, nullptr)));
    ServiceRegistry& sl = started.engine.registry();
    std::shared_ptr<ApiCacheManager> replies = sl.get<ApiCacheManager>();
    std::shared_ptr<ChartSessionStamp> stamp = sl.get<ChartSessionStamp>();
    std::shared_ptr<SessionCacheCleaner> cleaner = sl.get<SessionCacheCleaner>();

    // Both kinds of clear have to empty the three places filled below; they differ in the set
    // passed to clearAll, authenticationKeys() for a sign-in and an empty one for a sign-out. Each
    // round fills them afresh, since the round before left them empty.
    for (const bool signIn : {true, false}) {
        SCOPED_TRACE(signIn ? "a sign-in" : "a sign-out");
        replies->store(QStringLiteral("/api/v1/users/me"), QJsonValue(QStringLiteral("previous user")));
        stamp->bind(QStringLiteral(" login-1 "));
        ASSERT_EQ(stamp->current(), QStringLiteral("login-1"));
        brakenvale::test::runTask(
            started.hive->save(QStringLiteral("brakenvale_server_name"), QCborValue(QStringLiteral("Previous"))));
        const auto cleared = brakenvale::test::runTask(
            cleaner->clearAll(signIn ? SessionCacheCleaner::authenticationKeys() : QSet<QString>{}));
        ASSERT_TRUE(cleared);
        EXPECT_TRUE(replies->isEmpty());
        EXPECT_FALSE(replies->cached(QStringLiteral("/api/v1/users/me")));
        EXPECT_FALSE(stamp->current());
        EXPECT_FALSE(started.hive->read<QString>(QStringLiteral("brakenvale_server_name")));
    }

    // A new start forgets the stamp with the persisted login, and nothing else.
    replies->store(QStringLiteral("/api/v1/settings"), QJsonValue(1));
    stamp->bind(QStringLiteral("login-2"));
    ASSERT_TRUE(brakenvale::test::runTask(cleaner->discardPersistedAuthOnLaunch()));
    EXPECT_FALSE(stamp->current());
    // The reply cache outlives this call, whereas clearAll emptied it in both rounds above.
    EXPECT_FALSE(replies->isEmpty());
}

TEST(ChartSessionStampTest, BindsTrimmedStampsAndNewOnesDiffer) {
    ChartSessionStamp stamp;
    // Three spaces trim to nothing, and an empty stamp counts as none, so current() has no value.
    stamp.bind(QStringLiteral("   "));
    EXPECT_FALSE(stamp.current());
    stamp.bind(QStringLiteral(" a "));
    EXPECT_EQ(stamp.current(), QStringLiteral("a"));
    stamp.forget();
    EXPECT_FALSE(stamp.current());
    const QString first = ChartSessionStamp::create();
    const QString second = ChartSessionStamp::create();
    // Two stamps made one right after the other must still differ, so a coarse clock reading alone
    // would not be enough.
    EXPECT_NE(first, second);
    // Three parts mean exactly two dashes, so no part may hold a dash of its own; a stamp such as
    // x-y-z splits into 3.
    EXPECT_EQ(first.split(QLatin1Char('-')).size(), 3) << first.toStdString();
}
