#include "features/operations/data/inactivity_policies_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/domain/operations_reply_rules.h"

#include <QJsonObject>

namespace brakenvale::operations {

QCoro::Task<Result<QList<InactivityPolicy>>> InactivityPoliciesRemoteDataSourceImpl::fetchPolicies() {
    auto request = m_api.getApi(OperationsEndpoints(m_endpoints).adminInactivityPolicies());
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return ServerFailure(QStringLiteral("Failed to load inactivity policies (%1).").arg(reply.status()));
    if (!reply.data.isObject())
        co_return ServerFailure(notAnObjectText(reply.data));
    const QJsonObject body = reply.data.toObject();
    if (!successIsExactlyTrue(body)) {
        const QString message = replyMessageText(body);
        co_return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to load inactivity policies.") : message);
    }
    co_return inactivityPoliciesFromDataField(body.value(QLatin1String("data")));
}

QCoro::Task<Result<InactivityPoliciesUpdateResult>>
InactivityPoliciesRemoteDataSourceImpl::updatePolicies(int masterDays, int clientDays) {
    const QJsonObject body{{QStringLiteral("master_inactive_after_days"), masterDays},
                           {QStringLiteral("client_inactive_after_days"), clientDays},
                           {QStringLiteral("apply_now"), true}};
    auto request = m_api.putApi(OperationsEndpoints(m_endpoints).adminInactivityPolicies(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    if (reply.status() < 200 || reply.status() > 299)
        co_return ServerFailure(QStringLiteral("Failed to save policies (%1).").arg(reply.status()));
    if (!reply.data.isObject())
        co_return ServerFailure(notAnObjectText(reply.data));
    const QJsonObject answer = reply.data.toObject();
    if (!successIsExactlyTrue(answer)) {
        const QString message = replyMessageText(answer);
        co_return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to save inactivity policies.") : message);
    }
    const QJsonValue data = answer.value(QLatin1String("data"));
    InactivityPoliciesUpdateResult result;
    result.policies = inactivityPoliciesFromDataField(data);
    result.message = replyMessageText(answer);
    if (result.message.isEmpty() && data.isObject())
        result.message = replyMessageText(data.toObject());
    if (result.message.isEmpty())
        result.message = QStringLiteral("Policies saved.");
    co_return result;
}

} // namespace brakenvale::operations
