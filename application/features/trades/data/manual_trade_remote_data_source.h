#pragma once

#include "features/trades/domain/manual_trade.h"

namespace brakenvale {

class Api;
class ApiType;

class ManualTradeRemoteDataSourceImpl final : public ManualTradeRemoteDataSource {
public:
    ManualTradeRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    // Status 400 or more: the reply's message, else "Request failed (N)."; "success" true: the
    // message, else "Manual trade placed successfully."; anything else (a lost connection too):
    // the message, else "Failed to place manual trade.".
    QCoro::Task<Result<QString>> placeManualTrade(PlaceManualTradeParams params) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
