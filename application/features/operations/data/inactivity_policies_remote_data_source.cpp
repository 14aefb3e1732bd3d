#include "features/operations/data/inactivity_policies_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/data/operations_replies.h"

#include <QJsonObject>

namespace brakenvale::operations {

QCoro::Task<Result<QList<InactivityPolicy>>> InactivityPoliciesRemoteDataSourceImpl::fetchPolicies() {
    auto request = m_api.getApi(OperationsEndpoints(m_endpoints).adminInactivityPolicies());
    const ApiResponse reply = co_await request;
    co_return inactivityPoliciesFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<InactivityPoliciesUpdateResult>>
InactivityPoliciesRemoteDataSourceImpl::updatePolicies(int masterDays, int clientDays) {
    const QJsonObject body{{QStringLiteral("master_inactive_after_days"), masterDays},
                           {QStringLiteral("client_inactive_after_days"), clientDays},
                           {QStringLiteral("apply_now"), true}};
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminInactivityPolicies(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return inactivityPoliciesSavedFromReply(reply.status(), reply.data);
}

} // namespace brakenvale::operations
