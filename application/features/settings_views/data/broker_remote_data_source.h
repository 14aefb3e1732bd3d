#pragma once

#include "features/settings_views/domain/broker_repository.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::settings_views {

// The broker reads over the request layer. Each load reads pages of 50 until the server says
// there is no next page, a page brings no row, or 200 pages were read; one failing page fails
// the whole load. The brokers are numbered 1.. in the joined order.
class BrokerRepositoryImpl final : public BrokerRepository {
public:
    static constexpr int kPageCeiling = 200;

    BrokerRepositoryImpl(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<BrokerListPage>> getBrokers(QString search, std::function<bool()> stillWanted) override;
    QCoro::Task<Result<BrokerClientsPage>> getBrokerClients(qint64 brokerId, std::optional<qint64> settlementPeriodId,
                                                            std::function<bool()> stillWanted) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::settings_views
