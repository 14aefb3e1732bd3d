#pragma once
// The part of the program a wizard's offline record lives in, as the tests of a restart build it.
#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/user_wizard/data/create_user_draft_offline_store.h"
#include "tests/support/run_task.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale::test {

// One engine's box store, session cleaner and offline record over a data folder.
struct OfflineDraftEngine {
    OfflineDraftEngine(const QString& folder, std::function<QDateTime()> now) {
        storage =
            std::make_shared<HiveStorage>(std::make_shared<HivePath>(folder), std::make_shared<MemorySecureStorage>());
        runTask(storage->init(true, false));
        SessionCacheCleanerDependencies deps;
        deps.storage = storage;
        cleaner = std::make_unique<SessionCacheCleaner>(deps);
        store = std::make_unique<CreateUserDraftOfflineStore>(storage, std::move(now));
    }
    void launchAndSignIn() {
        runTask(cleaner->discardPersistedAuthOnLaunch());
        runTask(cleaner->clearAll(SessionCacheCleaner::authenticationKeys()));
    }
    std::shared_ptr<HiveStorage> storage;
    std::unique_ptr<SessionCacheCleaner> cleaner;
    std::unique_ptr<CreateUserDraftOfflineStore> store;
};

} // namespace brakenvale::test
