#include "features/market_watch/domain/market_watch_repository.h"

namespace brakenvale {

QCoro::Task<Result<MarketRowsPage>> GetMarketItems::operator()(GetMarketItemsParams params) const {
    // The page size is fixed, whatever the caller asked for.
    return m_repository.getMarketItems(params.exchangeId, params.pageNumber, 100, QString(), params.showInWatchlist);
}

QCoro::Task<Result<MarketItem>> AddMarketItem::operator()(AddMarketItemParams params) const {
    return m_repository.addMarketItem(std::move(params.item));
}

QCoro::Task<Result<bool>> DeleteMarketItem::operator()(DeleteMarketItemParams params) const {
    return m_repository.deleteMarketItem(std::move(params.id));
}

} // namespace brakenvale
