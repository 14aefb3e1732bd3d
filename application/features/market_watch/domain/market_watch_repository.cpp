/*
 * Adapts parameter structs to the repository's methods, so that each operation can serve as a use
 * case taking a single argument.
 */
#include "features/market_watch/domain/market_watch_repository.h"

namespace brakenvale::market_rows_calls {

QCoro::Task<Result<MarketRowsPage>> getItems(MarketWatchRepository& repository, GetMarketItemsParams params) {
    // The page size is fixed, whatever the caller asked for.
    return repository.getMarketItems(params.exchangeId, params.pageNumber, 100, QString(), params.showInWatchlist);
}

QCoro::Task<Result<MarketItem>> addItem(MarketWatchRepository& repository, AddMarketItemParams params) {
    // The item is moved into the repository's by-value parameter, so the returned task does not
    // depend on params, which ends with this call.
    return repository.addMarketItem(std::move(params.item));
}

QCoro::Task<Result<bool>> deleteItem(MarketWatchRepository& repository, DeleteMarketItemParams params) {
    return repository.deleteMarketItem(std::move(params.id));
}

} // namespace brakenvale::market_rows_calls
