#pragma once

#include "features/order_entry/data/order_entry_replies.h"
#include "features/order_entry/domain/order_entry_repositories.h"

namespace brakenvale {

class Api;
class ApiType;

// GET "/admin/symbol/{id}", "/wallet/margin-summary" and "/wallet/balance", each turned into its
// entity or a failure with the resource's message. A symbol id below 1 fails before any request.
class TradeWalletRepositoryImpl : public TradeWalletRepository {
public:
    TradeWalletRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<SymbolTradeContext>>
    getSymbolTradeContext(qint64 symbolId, std::optional<qint64> profileId = std::nullopt) override;
    QCoro::Task<Result<MarginSummary>> getMarginSummary() override;
    QCoro::Task<Result<WalletBalance>> getWalletBalance() override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
