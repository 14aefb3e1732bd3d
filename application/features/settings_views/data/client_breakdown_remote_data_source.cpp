/*
 * Fetches one client's breakdown under a broker with a single request and leaves it to the reply
 * reader to turn status and body into a result or a failure.
 */
#include "features/settings_views/data/client_breakdown_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/settings_views/data/settings_views_endpoints.h"

namespace brakenvale::settings_views {

QCoro::Task<Result<ClientBreakdown>>
ClientBreakdownRepositoryImpl::getClientBreakdown(qint64 brokerId, qint64 clientId,
                                                  std::optional<qint64> settlementPeriodId) {
    // A missing period and one below 1 are treated alike: the request gets an empty id.
    const OptionalId period =
        settlementPeriodId && *settlementPeriodId >= 1 ? OptionalId(*settlementPeriodId) : OptionalId();
    auto request = m_api.getApi(SettingsViewsEndpoints(m_endpoints).reportsBrokerFees(brokerId, clientId, period));
    const ApiResponse reply = co_await request;
    co_return readClientBreakdownReply(reply.statusCode, reply.data, brokerId, clientId);
}

} // namespace brakenvale::settings_views
