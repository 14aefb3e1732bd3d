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

QCoro::Task<> UserHierarchyRepositoryImpl::runRead(QString key, QString url,
                                                   std::shared_ptr<UserHierarchyFlight> flight) {
    // Only the map of reads in flight is used after the wait: the repository may be gone.
    std::weak_ptr<InFlight> reads = m_inFlight;
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    if (std::optional<Failure> refusal = hierarchyReplyRefusal(reply)) {
        flight->result = Result<UserHierarchyTreeResult>(*refusal);
    } else {
        // The decoded body (a broker's tree is 59 MB) is handed to the worker whole, so that it
        // is let go of there, not on the UI thread once this read ends.
        QJsonObject body = reply.data.toObject();
        reply.data = QJsonValue();
        auto mapping = mapHierarchyTreeOffThread(std::move(body));
        UserHierarchyTreeResult tree = co_await mapping;
        flight->result = Result<UserHierarchyTreeResult>(std::move(tree));
    }
    if (std::shared_ptr<InFlight> open = reads.lock(); open && open->value(key) == flight)
        open->remove(key);
    Q_EMIT flight->finished();
}

QCoro::Task<Result<UserHierarchyTreeResult>> UserHierarchyRepositoryImpl::getUserHierarchyTree(QString searchQuery,
                                                                                               QString status) {
    const QString url = m_endpoints.usersHierarchyTree(HierarchyTreeOptions{searchQuery, status});
    const QString key = m_sessionKey() + u'\x1f' + url;
    std::shared_ptr<UserHierarchyFlight> flight = m_inFlight->value(key);
    if (!flight) {
        flight = std::make_shared<UserHierarchyFlight>();
        m_inFlight->insert(key, flight);
        [[maybe_unused]] auto reading = runRead(key, url, flight);
    }
    while (!flight->result) {
        auto finished = qCoro(flight.get(), &UserHierarchyFlight::finished);
        co_await finished;
    }
    // A copy: the other callers of the same read take theirs.
    Result<UserHierarchyTreeResult> read = *flight->result;
    co_return read;
}

} // namespace brakenvale
