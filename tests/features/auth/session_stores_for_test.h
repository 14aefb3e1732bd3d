#pragma once

#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/request/hive_session_value_store.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <memory>

namespace brakenvale::test {

// A session's stores over a private folder, as the program opens them: the box storage and the
// database on one keychain, the session values, the cache cleaner, and the request layer on
// `environment`.
struct SessionStoresForTest {
    void openStores() {
        secure = std::make_shared<MemorySecureStorage>();
        auto path = std::make_shared<HivePath>(dir.path());
        storage = std::make_shared<HiveStorage>(path, secure);
        runTask(storage->init(true, false));
        database = std::make_shared<DatabaseHelper>(path, secure, true);
        store = std::make_unique<HiveSessionValueStore>(storage);
        SessionCacheCleanerDependencies cleanerDeps;
        cleanerDeps.storage = storage;
        cleanerDeps.database = database;
        cleaner = std::make_unique<SessionCacheCleaner>(cleanerDeps);
        layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{*store, environment, handover});
    }

    QTemporaryDir dir;
    ApiEnvironmentState environment;
    SessionEndHandover handover;
    std::shared_ptr<MemorySecureStorage> secure;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<DatabaseHelper> database;
    std::unique_ptr<HiveSessionValueStore> store;
    std::unique_ptr<SessionCacheCleaner> cleaner;
    std::unique_ptr<RequestLayer> layer;
};

} // namespace brakenvale::test
