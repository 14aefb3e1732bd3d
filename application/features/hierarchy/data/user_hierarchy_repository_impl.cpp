#include "features/hierarchy/data/user_hierarchy_repository_impl.h"

#include "core/errors/app_exception.h"
#include "core/network/api_type.h"
#include "core/network/user_tree_endpoints.h"
#include "core/utils/api_isolate_parser.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"
#include "features/hierarchy/user_records.h"

#include <QCoroFuture>
#include <QtConcurrent>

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
    if (!ApiJsonHelpers::succeeded(reply.data))
        return ServerFailure(QStringLiteral("Exception: ") +
                             (message.isEmpty() ? QStringLiteral("Failed to fetch user hierarchy") : message));
    return std::nullopt;
}

// A 200's body as it came, read into the tree on the calling thread (a worker): straight from the
// parsed text, or, for a text that is no tree or that the fast parser reads otherwise, decoded
// and read as any reply is, with the refusal a decoded reply would give.
Result<UserHierarchyTreeResult> hierarchyTreeOfBody(const QList<QByteArray>& pieces) {
    if (std::optional<UserHierarchyTreeResult> tree = mapHierarchyTreeFromText(pieces))
        return std::move(*tree);
    ApiResponse reply;
    reply.statusCode = 200;
    try {
        reply.data = ApiIsolateParser::decodedBody(pieces);
    } catch (const FormatException&) {
        // The request layer answers a body that is not JSON as a 500 of its own, without a message.
        reply.statusCode = 500;
    }
    if (std::optional<Failure> refusal = hierarchyReplyRefusal(reply))
        return *refusal;
    return mapHierarchyTree(reply.data.toObject());
}

} // namespace

UserHierarchyFlight::~UserHierarchyFlight() {
    // Each caller took its own copy; the tree kept here (a broker's 100,000 users) may be the
    // last owner of what a caller has since let go of, and is let go of on a worker.
    if (result)
        letGoOffThread(std::move(*result));
}

QCoro::Task<> UserHierarchyRepositoryImpl::runRead(QString key, QString url,
                                                   std::shared_ptr<UserHierarchyFlight> flight) {
    // Only the map of reads in flight is used after the wait: the repository may be gone.
    std::weak_ptr<InFlight> reads = m_inFlight;
    ApiCallFlags flags;
    flags.undecodedOkBody = true;
    auto request = m_api.getApi(url, flags);
    ApiResponse reply = co_await request;
    if (reply.status() == 200 && !reply.bodyPieces.isEmpty()) {
        // The body as it came (a broker's tree is 59 MB) goes to one worker that joins, parses
        // and maps it into the tree and lets go of it there: one hand-back to this thread.
        QFuture<Result<UserHierarchyTreeResult>> mapping = QtConcurrent::run(
            workerPool(), [pieces = std::exchange(reply.bodyPieces, {})] { return hierarchyTreeOfBody(pieces); });
        auto mapped = qCoro(mapping).waitForFinished();
        co_await mapped;
        // Taken out of the future: a copy left there would be let go of on this thread.
        flight->result = mapping.takeResult();
    } else if (std::optional<Failure> refusal = hierarchyReplyRefusal(reply)) {
        flight->result = Result<UserHierarchyTreeResult>(*refusal);
    } else {
        // A body the layer decoded itself is mapped on a worker too, and let go of there.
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
    const QString url = UserTreeEndpoints(m_endpoints).usersHierarchyTree(HierarchyTreeOptions{searchQuery, status});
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
