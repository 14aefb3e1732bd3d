#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {

// A named server watchlist of the signed-in user, shown as a tab beside the fixed All tab.
struct Watchlist {
    QString id{};
    QString name{};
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
    // The changes of a watchlist's symbols. The server's refusal fails as a ServerFailure in its
    // words; no answer, an outcome not known, and an answer that the watchlist already is so (a
    // symbol added that it holds, one removed or resequenced that it does not) fail with another
    // kind.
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
    QString name{};
    bool operator==(const AddWatchlistParams&) const = default;
};
struct UpdateWatchlistParams {
    QString watchlistId{};
    QString name{};
    bool operator==(const UpdateWatchlistParams&) const = default;
};
struct DeleteWatchlistParams {
    QString watchlistId{};
    bool operator==(const DeleteWatchlistParams&) const = default;
};
struct ListWatchlistSymbolsParams {
    QString watchlistId{};
    int page = 1;
    int pageSize = 100;
    bool operator==(const ListWatchlistSymbolsParams&) const = default;
};
struct AddWatchlistSymbolParams {
    QString watchlistId{};
    qint64 symbolId = 0;
    int sequence = 0;
    bool operator==(const AddWatchlistSymbolParams&) const = default;
};
struct RemoveWatchlistSymbolParams {
    QString watchlistId{};
    qint64 symbolId = 0;
    bool operator==(const RemoveWatchlistSymbolParams&) const = default;
};
struct UpdateWatchlistSymbolSequenceParams {
    QString watchlistId{};
    qint64 symbolId = 0;
    int sequence = 0;
    bool operator==(const UpdateWatchlistSymbolSequenceParams&) const = default;
};
struct GetWatchlistItemsParams {
    QString storageKey{};
    bool operator==(const GetWatchlistItemsParams&) const = default;
};
struct SaveWatchlistItemsParams {
    QString storageKey{};
    QList<MarketItem> rows{};
    bool operator==(const SaveWatchlistItemsParams&) const = default;
};

namespace watchlist_calls {
inline QCoro::Task<Result<QList<Watchlist>>> get(WatchlistRepository& repository, GetWatchlistsParams) {
    return repository.getWatchlists();
}
inline QCoro::Task<Result<Watchlist>> add(WatchlistRepository& repository, AddWatchlistParams params) {
    return repository.createWatchlist(std::move(params.name));
}
inline QCoro::Task<Result<Watchlist>> update(WatchlistRepository& repository, UpdateWatchlistParams params) {
    return repository.updateWatchlist(std::move(params.watchlistId), std::move(params.name));
}
inline QCoro::Task<Result<bool>> remove(WatchlistRepository& repository, DeleteWatchlistParams params) {
    return repository.deleteWatchlist(std::move(params.watchlistId));
}
inline QCoro::Task<Result<QList<MarketItem>>> listSymbols(WatchlistRepository& repository,
                                                          ListWatchlistSymbolsParams params) {
    return repository.listWatchlistSymbols(std::move(params.watchlistId));
}
inline QCoro::Task<Result<bool>> addSymbol(WatchlistRepository& repository, AddWatchlistSymbolParams params) {
    return repository.addWatchlistSymbol(std::move(params.watchlistId), params.symbolId, params.sequence);
}
inline QCoro::Task<Result<bool>> removeSymbol(WatchlistRepository& repository, RemoveWatchlistSymbolParams params) {
    return repository.removeWatchlistSymbol(std::move(params.watchlistId), params.symbolId);
}
inline QCoro::Task<Result<bool>> resequenceSymbol(WatchlistRepository& repository,
                                                  UpdateWatchlistSymbolSequenceParams params) {
    return repository.updateWatchlistSymbolSequence(std::move(params.watchlistId), params.symbolId, params.sequence);
}
inline Result<QList<MarketItem>> readItems(WatchlistRepository& repository, GetWatchlistItemsParams params) {
    return repository.getWatchlistItems(params.storageKey);
}
inline QCoro::Task<Result<bool>> saveItems(WatchlistRepository& repository, SaveWatchlistItemsParams params) {
    return repository.saveWatchlistItems(std::move(params.storageKey), std::move(params.rows));
}
} // namespace watchlist_calls

using GetWatchlists = BorrowedRepositoryCall<WatchlistRepository, GetWatchlistsParams, &watchlist_calls::get>;
using AddWatchlist = BorrowedRepositoryCall<WatchlistRepository, AddWatchlistParams, &watchlist_calls::add>;
using UpdateWatchlist = BorrowedRepositoryCall<WatchlistRepository, UpdateWatchlistParams, &watchlist_calls::update>;
using DeleteWatchlist = BorrowedRepositoryCall<WatchlistRepository, DeleteWatchlistParams, &watchlist_calls::remove>;
using ListWatchlistSymbols =
    BorrowedRepositoryCall<WatchlistRepository, ListWatchlistSymbolsParams, &watchlist_calls::listSymbols>;
using AddWatchlistSymbol =
    BorrowedRepositoryCall<WatchlistRepository, AddWatchlistSymbolParams, &watchlist_calls::addSymbol>;
using RemoveWatchlistSymbol =
    BorrowedRepositoryCall<WatchlistRepository, RemoveWatchlistSymbolParams, &watchlist_calls::removeSymbol>;
using UpdateWatchlistSymbolSequence = BorrowedRepositoryCall<WatchlistRepository, UpdateWatchlistSymbolSequenceParams,
                                                             &watchlist_calls::resequenceSymbol>;
using GetWatchlistItems =
    BorrowedRepositoryCall<WatchlistRepository, GetWatchlistItemsParams, &watchlist_calls::readItems>;
using SaveWatchlistItems =
    BorrowedRepositoryCall<WatchlistRepository, SaveWatchlistItemsParams, &watchlist_calls::saveItems>;

} // namespace brakenvale
