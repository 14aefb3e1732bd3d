#pragma once

#include "features/symbol_settings/domain/indian_market_session.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::symbol_settings {

// The Indian market session over the request layer, without state. The request token goes only
// into the request body, whose key the request diagnostics redact.
class IndianMarketSessionRemoteDataSourceImpl final : public IndianMarketSessionRemoteDataSource {
public:
    IndianMarketSessionRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<IndianMarketSessionStatus>> fetchStatus() override;
    QCoro::Task<Result<QString>> updateSession(QString requestToken) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::symbol_settings
