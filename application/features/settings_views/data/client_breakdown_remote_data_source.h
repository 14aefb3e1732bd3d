#pragma once

#include "features/settings_views/domain/client_breakdown.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::settings_views {

// The client breakdown over the request layer: "/reports/broker-fees" with the client, the
// broker and (when 1 or more) the settlement period.
class ClientBreakdownRepositoryImpl final : public ClientBreakdownRepository {
public:
    ClientBreakdownRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<ClientBreakdown>> getClientBreakdown(qint64 brokerId, qint64 clientId,
                                                            std::optional<qint64> settlementPeriodId) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::settings_views
