#pragma once

#include "features/market_watch/domain/market_watch_repository.h"

#include <QList>

#include <chrono>
#include <memory>

namespace brakenvale {

class Api;
class ApiType;

// The market rows source: pages come from the server's administrator symbol list; rows added
// and deleted live in a list in memory for the application's life (each change waits a short
// moment first, as the store it stands in for does).
class MarketWatchLocalDataSourceImpl final : public MarketWatchRepository {
public:
    MarketWatchLocalDataSourceImpl(ApiType& api, const Api& endpoints,
                                   std::chrono::milliseconds storeDelay = std::chrono::milliseconds(200));

    QCoro::Task<Result<MarketRowsPage>> getMarketItems(std::optional<QString> exchangeId, int page, int pageSize,
                                                       QString search, std::optional<bool> showInWatchlist) override;
    QCoro::Task<Result<MarketItem>> addMarketItem(MarketItem item) override;
    QCoro::Task<Result<bool>> deleteMarketItem(QString id) override;

    int storedCount() const { return int(m_items->size()); }

private:
    ApiType& m_api;
    const Api& m_endpoints;
    std::chrono::milliseconds m_storeDelay;
    // Shared with the changes in flight, so one that ends after the source is gone touches nothing.
    std::shared_ptr<QList<MarketItem>> m_items = std::make_shared<QList<MarketItem>>();
};

} // namespace brakenvale
