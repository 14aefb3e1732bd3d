#pragma once

#include "features/market_watch/domain/watchlist_repository.h"

namespace brakenvale {

class WatchlistItemsLocalDataSource;
class WatchlistRemoteDataSource;

// The watchlist repository over the REST client and the local rows: every failure comes back
// as a CacheFailure with the message to show, except the server's refusal of a change of a
// watchlist's symbols, which stays a ServerFailure in the server's words.
class WatchlistRepositoryImpl final : public WatchlistRepository {
public:
    WatchlistRepositoryImpl(WatchlistRemoteDataSource& remote, WatchlistItemsLocalDataSource& local)
        : m_remote(remote), m_local(local) {}

    QCoro::Task<Result<QList<Watchlist>>> getWatchlists() override;
    QCoro::Task<Result<Watchlist>> createWatchlist(QString name) override;
    QCoro::Task<Result<Watchlist>> updateWatchlist(QString watchlistId, QString name) override;
    QCoro::Task<Result<bool>> deleteWatchlist(QString watchlistId) override;
    QCoro::Task<Result<QList<MarketItem>>> listWatchlistSymbols(QString watchlistId) override;
    QCoro::Task<Result<bool>> addWatchlistSymbol(QString watchlistId, qint64 symbolId, int sequence) override;
    QCoro::Task<Result<bool>> removeWatchlistSymbol(QString watchlistId, qint64 symbolId) override;
    QCoro::Task<Result<bool>> updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                            int sequence) override;
    Result<QList<MarketItem>> getWatchlistItems(const QString& storageKey) override;
    QCoro::Task<Result<bool>> saveWatchlistItems(QString storageKey, QList<MarketItem> rows) override;

private:
    WatchlistRemoteDataSource& m_remote;
    WatchlistItemsLocalDataSource& m_local;
};

} // namespace brakenvale
