/*
 * Sits between the callers and two sources: coroutines await the REST client, then either rewrite
 * a failure into a cache one or hand the result on as it came. The rewrite covers the calls on
 * whole watchlists and the symbol listing; the three symbol changes go through untouched. Local
 * rows are reached by storage key, and a confirmed delete also clears the rows stored under the
 * watchlist's id.
 */
#include "features/market_watch/data/watchlist_repository_impl.h"

#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"

#include <exception>

namespace brakenvale {

namespace {

// Success and an existing cache failure pass through as they are. For another kind only the
// message survives in the new CacheFailure, so code that needs the original kind must look at the
// result before this call.
template <class T>
Result<T> wlRepoAsCache(Result<T> result) {
    if (result.isOk() || result.failure().kind() == FailureKind::cache)
        return result;
    return CacheFailure(result.failure().message());
}

} // namespace

QCoro::Task<Result<QList<Watchlist>>> WatchlistRepositoryImpl::getWatchlists() {
    auto call = m_remote.getWatchlists();
    Result<QList<Watchlist>> result = co_await call;
    co_return wlRepoAsCache(std::move(result));
}

// The name is taken by value because the coroutine may suspend: its frame then owns the text,
// where a reference could outlive the caller's string.
QCoro::Task<Result<Watchlist>> WatchlistRepositoryImpl::createWatchlist(QString name) {
    auto call = m_remote.createWatchlist(std::move(name));
    Result<Watchlist> result = co_await call;
    co_return wlRepoAsCache(std::move(result));
}

QCoro::Task<Result<Watchlist>> WatchlistRepositoryImpl::updateWatchlist(QString watchlistId, QString name) {
    auto call = m_remote.updateWatchlist(std::move(watchlistId), std::move(name));
    Result<Watchlist> result = co_await call;
    co_return wlRepoAsCache(std::move(result));
}

QCoro::Task<Result<bool>> WatchlistRepositoryImpl::deleteWatchlist(QString watchlistId) {
    // The copy must come before the move in the next statement, which may leave watchlistId empty;
    // removeItems needs the id after the server has answered.
    const QString id = watchlistId;
    auto call = m_remote.deleteWatchlist(std::move(watchlistId));
    Result<bool> result = co_await call;
    if (result.isOk()) {
        // Only once the server confirmed: a refused delete keeps the tab's stored rows.
        auto removing = m_local.removeItems(id);
        co_await removing;
    }
    co_return wlRepoAsCache(std::move(result));
}

QCoro::Task<Result<QList<MarketItem>>> WatchlistRepositoryImpl::listWatchlistSymbols(QString watchlistId) {
    auto call = m_remote.listWatchlistSymbols(std::move(watchlistId));
    Result<QList<MarketItem>> result = co_await call;
    co_return wlRepoAsCache(std::move(result));
}

// Skips wlRepoAsCache, which would replace the failure's kind; the removal and the sequence update
// below do the same.
QCoro::Task<Result<bool>> WatchlistRepositoryImpl::addWatchlistSymbol(QString watchlistId, qint64 symbolId,
                                                                      int sequence) {
    auto call = m_remote.addWatchlistSymbol(std::move(watchlistId), symbolId, sequence);
    Result<bool> result = co_await call;
    co_return result; // a refusal stays one
}

QCoro::Task<Result<bool>> WatchlistRepositoryImpl::removeWatchlistSymbol(QString watchlistId, qint64 symbolId) {
    auto call = m_remote.removeWatchlistSymbol(std::move(watchlistId), symbolId);
    Result<bool> result = co_await call;
    co_return result; // a refusal stays one
}

QCoro::Task<Result<bool>> WatchlistRepositoryImpl::updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                                                 int sequence) {
    auto call = m_remote.updateWatchlistSymbolSequence(std::move(watchlistId), symbolId, sequence);
    Result<bool> result = co_await call;
    co_return result; // a refusal stays one
}

// Runs synchronously, unlike the other methods. Exceptions derived from std::exception turn into a
// CacheFailure carrying their text; a different thrown type would pass through.
Result<QList<MarketItem>> WatchlistRepositoryImpl::getWatchlistItems(const QString& storageKey) {
    try {
        return m_local.loadItems(storageKey);
    } catch (const std::exception& e) {
        return CacheFailure(QStringLiteral("Failed to load watchlist items: ") + QString::fromUtf8(e.what()));
    }
}

// Answers true after persistItems has finished, so a caller that awaits this can go on to work
// that depends on the save.
QCoro::Task<Result<bool>> WatchlistRepositoryImpl::saveWatchlistItems(QString storageKey, QList<MarketItem> rows) {
    auto saving = m_local.persistItems(std::move(storageKey), std::move(rows));
    co_await saving;
    co_return Result<bool>(true);
}

} // namespace brakenvale
