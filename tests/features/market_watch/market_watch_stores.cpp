/*
 * Builds the market watch's stores over one temporary folder and takes them down again. The box
 * and the database share a path and a secure storage, and each later object is given references to
 * earlier ones, which is why close goes backwards.
 */
#include "tests/features/market_watch/market_watch_stores.h"

#include "core/network/request_layer.h"
#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"
#include "tests/support/run_task.h"

namespace brakenvale::market_watch_test {

bool MarketWatchStores::open(RequestLayer& layer, std::function<QString()> userId,
                             std::function<const MarketWatchData*()> loadedState) {
    auto path = std::make_shared<HivePath>(dir.path());
    auto secure = std::make_shared<MemorySecureStorage>();
    box = std::make_unique<HiveStorage>(path, secure);
    const auto boxOpened = test::runTask(box->init(true, false));
    // No result and a failed result both end the set-up. What was made so far stays in its members
    // until close or destruction.
    if (!boxOpened || !boxOpened->isOk())
        return false;
    database = std::make_unique<DatabaseHelper>(path, secure, false);
    const auto databaseOpened = test::runTask(database->open());
    if (!databaseOpened || !databaseOpened->isOk())
        return false;
    test::runTask(database->ensureMwKvLoaded());
    remote = std::make_unique<WatchlistRemoteDataSourceImpl>(layer.apiType(), layer.api());
    local = std::make_unique<WatchlistItemsLocalDataSourceImpl>(*database, box.get());
    repository = std::make_unique<WatchlistRepositoryImpl>(*remote, *local);
    MarketWatchPersistence::Session session;
    session.userId = std::move(userId);
    session.loggedIn = [] { return true; };
    // Copied here because the sync's hooks need the same function; the last use below may move it.
    session.loadedState = loadedState;
    persistence = std::make_unique<MarketWatchPersistence>(*database, box.get(), *repository, session);
    PersonalWatchlistSync::Hooks hooks;
    hooks.loadedState = std::move(loadedState);
    sync = std::make_unique<PersonalWatchlistSync>(*repository, *persistence, hooks);
    return true;
}

void MarketWatchStores::close() {
    // Resetting an empty pointer does nothing, so this also works after an open that stopped
    // halfway.
    sync.reset();
    persistence.reset();
    repository.reset();
    local.reset();
    remote.reset();
    database.reset();
    box.reset();
}

} // namespace brakenvale::market_watch_test
