#pragma once

#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_repository_impl.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace brakenvale {

class RequestLayer;

namespace market_watch_test {

// The market watch's stores as the application builds them: a real box and SQLite file in a
// temporary folder, the watchlists of the server behind `layer`, the persistence and the
// personal watchlist sync, for a signed-in user.
struct MarketWatchStores {
    // False when the box or the database could not be opened.
    bool open(RequestLayer& layer, std::function<QString()> userId,
              std::function<const MarketWatchData*()> loadedState);
    // Everything goes, the sync first.
    void close();

    QTemporaryDir dir;
    std::unique_ptr<HiveStorage> box;
    std::unique_ptr<DatabaseHelper> database;
    std::unique_ptr<WatchlistRemoteDataSourceImpl> remote;
    std::unique_ptr<WatchlistItemsLocalDataSourceImpl> local;
    std::unique_ptr<WatchlistRepositoryImpl> repository;
    std::unique_ptr<MarketWatchPersistence> persistence;
    std::unique_ptr<PersonalWatchlistSync> sync;
};

} // namespace market_watch_test
} // namespace brakenvale
