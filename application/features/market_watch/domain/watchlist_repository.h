#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {

// A named server watchlist of the signed-in user, shown as a tab beside the fixed All tab.
struct Watchlist {
    QString id;
    QString name;
    bool deleted = false;

    bool operator==(const Watchlist&) const = default;
};

// The signed-in user's server watchlists, the symbols of each, and the rows each tab keeps on
// this machine. Every operation returns the value or a failure whose message is ready to show.
class WatchlistRepository {
public:
    virtual ~WatchlistRepository() = default;

    // The first page (100) of watchlists, in the server's order, without deleted ones.
    virtual QCoro::Task<Result<QList<Watchlist>>> getWatchlists() = 0;
    virtual QCoro::Task<Result<Watchlist>> createWatchlist(QString name) = 0;
    virtual QCoro::Task<Result<Watchlist>> updateWatchlist(QString watchlistId, QString name) = 0;
    // After the server confirmed, the watchlist's stored rows go too.
    virtual QCoro::Task<Result<bool>> deleteWatchlist(QString watchlistId) = 0;
    // Every symbol of the watchlist as rows, all pages (at most 20 of 100).
    virtual QCoro::Task<Result<QList<MarketItem>>> listWatchlistSymbols(QString watchlistId) = 0;
    virtual QCoro::Task<Result<bool>> addWatchlistSymbol(QString watchlistId, qint64 symbolId, int sequence) = 0;
    virtual QCoro::Task<Result<bool>> removeWatchlistSymbol(QString watchlistId, qint64 symbolId) = 0;
    virtual QCoro::Task<Result<bool>> updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                                    int sequence) = 0;

    // The rows a tab keeps on this machine, under its tab storage key.
    virtual Result<QList<MarketItem>> getWatchlistItems(const QString& storageKey) = 0;
    virtual QCoro::Task<Result<bool>> saveWatchlistItems(QString storageKey, QList<MarketItem> rows) = 0;
};

// The use cases: one per operation, each returning the repository's result unchanged.
struct GetWatchlistsParams {
    int page = 1;
    int pageSize = 100;
    bool operator==(const GetWatchlistsParams&) const = default;
};
struct AddWatchlistParams {
    QString name;
    bool operator==(const AddWatchlistParams&) const = default;
};
struct UpdateWatchlistParams {
    QString watchlistId;
    QString name;
    bool operator==(const UpdateWatchlistParams&) const = default;
};
struct DeleteWatchlistParams {
    QString watchlistId;
    bool operator==(const DeleteWatchlistParams&) const = default;
};
struct ListWatchlistSymbolsParams {
    QString watchlistId;
    int page = 1;
    int pageSize = 100;
    bool operator==(const ListWatchlistSymbolsParams&) const = default;
};
struct AddWatchlistSymbolParams {
    QString watchlistId;
    qint64 symbolId = 0;
    int sequence = 0;
    bool operator==(const AddWatchlistSymbolParams&) const = default;
};
struct RemoveWatchlistSymbolParams {
    QString watchlistId;
    qint64 symbolId = 0;
    bool operator==(const RemoveWatchlistSymbolParams&) const = default;
};
struct UpdateWatchlistSymbolSequenceParams {
    QString watchlistId;
    qint64 symbolId = 0;
    int sequence = 0;
    bool operator==(const UpdateWatchlistSymbolSequenceParams&) const = default;
};
struct GetWatchlistItemsParams {
    QString storageKey;
    bool operator==(const GetWatchlistItemsParams&) const = default;
};
struct SaveWatchlistItemsParams {
    QString storageKey;
    QList<MarketItem> rows;
    bool operator==(const SaveWatchlistItemsParams&) const = default;
};

class GetWatchlists {
public:
    explicit GetWatchlists(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<QList<Watchlist>>> operator()(GetWatchlistsParams = {}) const {
        return m_repository.getWatchlists();
    }

private:
    WatchlistRepository& m_repository;
};

class AddWatchlist {
public:
    explicit AddWatchlist(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<Watchlist>> operator()(AddWatchlistParams params) const {
        return m_repository.createWatchlist(std::move(params.name));
    }

private:
    WatchlistRepository& m_repository;
};

class UpdateWatchlist {
public:
    explicit UpdateWatchlist(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<Watchlist>> operator()(UpdateWatchlistParams params) const {
        return m_repository.updateWatchlist(std::move(params.watchlistId), std::move(params.name));
    }

private:
    WatchlistRepository& m_repository;
};

class DeleteWatchlist {
public:
    explicit DeleteWatchlist(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<bool>> operator()(DeleteWatchlistParams params) const {
        return m_repository.deleteWatchlist(std::move(params.watchlistId));
    }

private:
    WatchlistRepository& m_repository;
};

class ListWatchlistSymbols {
public:
    explicit ListWatchlistSymbols(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<QList<MarketItem>>> operator()(ListWatchlistSymbolsParams params) const {
        return m_repository.listWatchlistSymbols(std::move(params.watchlistId));
    }

private:
    WatchlistRepository& m_repository;
};

class AddWatchlistSymbol {
public:
    explicit AddWatchlistSymbol(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<bool>> operator()(AddWatchlistSymbolParams params) const {
        return m_repository.addWatchlistSymbol(std::move(params.watchlistId), params.symbolId, params.sequence);
    }

private:
    WatchlistRepository& m_repository;
};

class RemoveWatchlistSymbol {
public:
    explicit RemoveWatchlistSymbol(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<bool>> operator()(RemoveWatchlistSymbolParams params) const {
        return m_repository.removeWatchlistSymbol(std::move(params.watchlistId), params.symbolId);
    }

private:
    WatchlistRepository& m_repository;
};

class UpdateWatchlistSymbolSequence {
public:
    explicit UpdateWatchlistSymbolSequence(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<bool>> operator()(UpdateWatchlistSymbolSequenceParams params) const {
        return m_repository.updateWatchlistSymbolSequence(std::move(params.watchlistId), params.symbolId,
                                                          params.sequence);
    }

private:
    WatchlistRepository& m_repository;
};

class GetWatchlistItems {
public:
    explicit GetWatchlistItems(WatchlistRepository& repository) : m_repository(repository) {}
    Result<QList<MarketItem>> operator()(const GetWatchlistItemsParams& params) const {
        return m_repository.getWatchlistItems(params.storageKey);
    }

private:
    WatchlistRepository& m_repository;
};

class SaveWatchlistItems {
public:
    explicit SaveWatchlistItems(WatchlistRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<bool>> operator()(SaveWatchlistItemsParams params) const {
        return m_repository.saveWatchlistItems(std::move(params.storageKey), std::move(params.rows));
    }

private:
    WatchlistRepository& m_repository;
};

} // namespace brakenvale
