#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/domain/watchlist_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace brakenvale {

class Api;
class ApiType;

// The REST client of the signed-in user's watchlists ("/users/me/watchlists") and the symbols
// of each. Failures come back as values carrying the reply's message, else a fixed text per
// operation. Calls that address one watchlist are sent only for a server id, path-encoded.
class WatchlistRemoteDataSource {
public:
    virtual ~WatchlistRemoteDataSource() = default;
    virtual QCoro::Task<Result<QList<Watchlist>>> getWatchlists() = 0;
    virtual QCoro::Task<Result<Watchlist>> createWatchlist(QString name) = 0;
    virtual QCoro::Task<Result<Watchlist>> updateWatchlist(QString watchlistId, QString name) = 0;
    virtual QCoro::Task<Result<bool>> deleteWatchlist(QString watchlistId) = 0;
    virtual QCoro::Task<Result<QList<MarketItem>>> listWatchlistSymbols(QString watchlistId) = 0;
    virtual QCoro::Task<Result<bool>> addWatchlistSymbol(QString watchlistId, qint64 symbolId, int sequence) = 0;
    virtual QCoro::Task<Result<bool>> removeWatchlistSymbol(QString watchlistId, qint64 symbolId) = 0;
    virtual QCoro::Task<Result<bool>> updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                                    int sequence) = 0;
};

class WatchlistRemoteDataSourceImpl final : public WatchlistRemoteDataSource {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kSymbolPageCeiling = 20;

    WatchlistRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<Watchlist>>> getWatchlists() override;
    QCoro::Task<Result<Watchlist>> createWatchlist(QString name) override;
    QCoro::Task<Result<Watchlist>> updateWatchlist(QString watchlistId, QString name) override;
    QCoro::Task<Result<bool>> deleteWatchlist(QString watchlistId) override;
    QCoro::Task<Result<QList<MarketItem>>> listWatchlistSymbols(QString watchlistId) override;
    QCoro::Task<Result<bool>> addWatchlistSymbol(QString watchlistId, qint64 symbolId, int sequence) override;
    QCoro::Task<Result<bool>> removeWatchlistSymbol(QString watchlistId, qint64 symbolId) override;
    QCoro::Task<Result<bool>> updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                            int sequence) override;

    // A watchlist record as the server sends it ("id", "name", "is_deleted").
    static Watchlist watchlistFromJson(const QJsonObject& json);
    // One symbol record of a watchlist as a market row; `fallbackSequence` stands in for a
    // missing sequence.
    static MarketItem watchlistSymbolFromJson(const QJsonObject& json, qint64 fallbackSequence);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
