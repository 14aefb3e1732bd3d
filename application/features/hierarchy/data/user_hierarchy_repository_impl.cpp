#include "features/hierarchy/data/user_hierarchy_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "features/hierarchy/user_records.h"

namespace brakenvale {

namespace {

// The reply's refusal, none when it carries a tree.
std::optional<Failure> hierarchyReplyRefusal(const ApiResponse& reply) {
    const QJsonObject body = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    const QString message = ApiJsonHelpers::apiMessage(body).value_or(QString());
    const int status = reply.status();
    if (status != 200) {
        return ServerFailure(QStringLiteral("Exception: Failed to fetch user hierarchy (") + QString::number(status) +
                             QStringLiteral("). ") + message);
    }
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(QStringLiteral("Exception: ") +
                             (message.isEmpty() ? QStringLiteral("Failed to fetch user hierarchy") : message));
    return std::nullopt;
}

} // namespace

QCoro::Task<Result<UserHierarchyTreeResult>> UserHierarchyRepositoryImpl::getUserHierarchyTree(QString searchQuery,
                                                                                               QString status) {
    const QString url = m_endpoints.usersHierarchyTree(HierarchyTreeOptions{searchQuery, status});
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    if (std::optional<Failure> refusal = hierarchyReplyRefusal(reply))
        co_return *refusal;
    auto mapping = mapHierarchyTreeOffThread(reply.data.toObject());
    UserHierarchyTreeResult tree = co_await mapping;
    co_return tree;
}

} // namespace brakenvale
