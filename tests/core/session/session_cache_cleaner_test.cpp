/*
 * Checks which stored keys survive each way of clearing a session, over a real HiveStorage in a
 * temporary directory. A test fills the storage with named keys, asks a freshly built cleaner to
 * clear, then reads the storage back. The fixture owns the storage, the database helper and the
 * count of memory clears, and the cleaners it hands out share them, so one test can run several
 * cleaners over one state. The later tests cover registered hooks that fail and the chart window
 * setting, under which some clearing calls leave the storage alone.
 */
#include "core/session/session_cache_cleaner.h"

#include "core/security/memory_secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"

#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace brakenvale {
namespace {

class SessionCacheCleanerTest : public ::testing::Test {
protected:
    SessionCacheCleanerTest() {
        // Storage and database share one path object, so both work inside the temporary directory.
        auto path = std::make_shared<HivePath>(m_dir.path());
        m_storage = std::make_shared<HiveStorage>(path, m_secure);
        test::runTask(m_storage->init(true, false));
        m_database = std::make_shared<DatabaseHelper>(path, m_secure, true);
    }
    SessionCacheCleaner cleaner(bool chart = false) {
        SessionCacheCleanerDependencies deps;
        deps.storage = m_storage;
        deps.database = m_database;
        deps.isChartWindowEngine = chart;
        // The count lives in the fixture, not in the cleaner, so it adds up over all cleaners one
        // test builds.
        deps.memoryStoreClears = {[this] { ++m_memoryClears; }};
        return SessionCacheCleaner(deps);
    }
    void fill(const QStringList& keys) {
        for (const QString& key : keys)
            test::runTask(m_storage->save(key, QStringLiteral("v")));
    }

    // Declared first and so destroyed last: the directory outlasts the storage and database that
    // use it.
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecureStorage> m_secure = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<HiveStorage> m_storage;
    std::shared_ptr<DatabaseHelper> m_database;
    int m_memoryClears = 0;
};

TEST_F(SessionCacheCleanerTest, KeepsWhatEachOccasionKeeps) {
    // The two desktop lists look alike but part ways: the one ending in "_5" is kept on both
    // occasions, the one ending in "_default" on neither.
    const QStringList keys = {"brakenvale_auth_token",         "brakenvale_is_logged_in",
                              "brakenvale_user_role",          "brakenvale_device_id",
                              "brakenvale_api_environment",    "brakenvale_notification_settings",
                              "brakenvale_wl_items_desktop_5", "brakenvale_wl_items_desktop_default",
                              "brakenvale_user_data",          "brakenvale_session_trigger_settings"};
    struct Case {
        const char* occasion;
        bool signIn;
        QStringList kept;
    };
    const Case cases[] = {
        {"sign-in",
         true,
         {"brakenvale_auth_token", "brakenvale_is_logged_in", "brakenvale_user_role", "brakenvale_device_id",
          "brakenvale_api_environment", "brakenvale_notification_settings", "brakenvale_wl_items_desktop_5"}},
        {"sign-out",
         false,
         {"brakenvale_device_id", "brakenvale_api_environment", "brakenvale_notification_settings",
          "brakenvale_wl_items_desktop_5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occasion);
        // Filled anew on each pass, because the pass before has removed part of the keys.
        fill(keys);
        auto clean = cleaner();
        // The argument names keys to spare on top of the fixed ones. Sign-in passes the
        // authentication keys and 7 of the 10 remain; sign-out passes an empty set and 4 remain.
        test::runTask(clean.clearAll(c.signIn ? SessionCacheCleaner::authenticationKeys() : QSet<QString>{}));
        QStringList left = m_storage->keys();
        // Both lists are sorted, so the order in which the storage returns its keys does not
        // matter.
        left.sort();
        QStringList expected = c.kept;
        expected.sort();
        EXPECT_EQ(left, expected);
    }
    // One memory clear for each of the two clearAll calls.
    EXPECT_EQ(m_memoryClears, 2);
    // Pins the size of the keep set, so adding or removing a kept key means changing this number
    // too.
    EXPECT_EQ(SessionCacheCleaner::keepSet().size(), 17);
}

TEST_F(SessionCacheCleanerTest, EveryClearingKeepsTheOfflineCreateUserDraft) {
    const QStringList draftKeys = {"brakenvale_create_user_draft_offline_v1", "create_user_allowed_exchanges_d-17"};
    // The last key ends in "d-17" just like a draft key but must go, so that ending alone may not
    // spare a key.
    const QStringList gone = {"brakenvale_session_trigger_settings", "brakenvale_user_data", "create_user_other_d-17"};
    // These run on an ordinary cleaner, not a chart window one, where the first three calls do
    // clear.
    const std::function<void(SessionCacheCleaner&)> occasions[] = {
        [](SessionCacheCleaner& c) { test::runTask(c.clearAll(SessionCacheCleaner::authenticationKeys())); },
        [](SessionCacheCleaner& c) { test::runTask(c.clearAll()); },
        [](SessionCacheCleaner& c) { test::runTask(c.discardPersistedAuthOnLaunch()); },
        [](SessionCacheCleaner& c) { test::runTask(c.clearChartEngineSession()); },
    };
    int index = 0;
    for (const auto& clear : occasions) {
        SCOPED_TRACE(index++);
        fill(draftKeys + gone);
        auto clean = cleaner();
        clear(clean);
        for (const QString& key : draftKeys)
            EXPECT_TRUE(m_storage->contains(key)) << key.toStdString();
        for (const QString& key : gone)
            EXPECT_FALSE(m_storage->contains(key)) << key.toStdString();
    }
}

TEST_F(SessionCacheCleanerTest, FailingHooksDoNotStopTheOthers) {
    auto clean = cleaner();
    QStringList ran;
    clean.addRegisteredClear([&]() -> QCoro::Task<Result<Unit>> {
        ran << "a";
        co_return Unit{};
    });
    clean.addRegisteredClear([&]() -> QCoro::Task<Result<Unit>> {
        ran << "b";
        co_return CacheFailure("boom");
    });
    // With no co_return or co_await this lambda is not a coroutine: it throws from the call
    // itself, before there is a task to await. The cleaner has to guard the call as well as the
    // wait.
    clean.addRegisteredClear([&]() -> QCoro::Task<Result<Unit>> { throw std::runtime_error("not registered"); });
    clean.addRegisteredClear([&]() -> QCoro::Task<Result<Unit>> {
        ran << "d";
        co_return Unit{};
    });
    // The whole clearing still reports success after one hook returned a failure and another
    // threw, and the hooks ran in the order they were added.
    ASSERT_TRUE(test::runTask(clean.clearAll()));
    EXPECT_EQ(ran, (QStringList{"a", "b", "d"}));
    clean.resetRegisteredClears();
    EXPECT_EQ(clean.registeredClearCount(), 0);
}

TEST_F(SessionCacheCleanerTest, ChartEnginesAndLaunchDiscard) {
    fill({"brakenvale_is_logged_in", "brakenvale_device_id"});
    auto chart = cleaner(true);
    bool hookRan = false;
    chart.addRegisteredClear([&]() -> QCoro::Task<Result<Unit>> {
        hookRan = true;
        co_return Unit{};
    });
    // Neither call may touch the storage from a chart window cleaner; only clearChartEngineSession
    // below removes the login key, and it does so without running the hook.
    test::runTask(chart.clearAll());
    test::runTask(chart.discardPersistedAuthOnLaunch());
    EXPECT_TRUE(m_storage->contains("brakenvale_is_logged_in")) << "a window engine never clears through clearAll";
    test::runTask(chart.clearChartEngineSession());
    EXPECT_FALSE(m_storage->contains("brakenvale_is_logged_in"));
    EXPECT_FALSE(hookRan);

    // Only the login key is put back. The device id is still the one saved at the start, so the
    // last check shows it outlived the chart clearing as well.
    fill({"brakenvale_is_logged_in"});
    auto main = cleaner();
    test::runTask(main.discardPersistedAuthOnLaunch());
    EXPECT_FALSE(m_storage->contains("brakenvale_is_logged_in"));
    EXPECT_TRUE(m_storage->contains("brakenvale_device_id"));
}

} // namespace
} // namespace brakenvale
