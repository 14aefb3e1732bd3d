/*
 * Copies the user hierarchy into the client picker's own nodes and tells which of them is the
 * signed-in user. The loading coroutine waits for the hierarchy, does the copying on the worker
 * pool and then returns the finished tree or the failure. The session tests turn a node back into
 * a small User, so the matching rules stay with the hierarchy feature.
 */
#include "features/order_entry/order_entry_clients.h"

#include "core/utils/worker_pool.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

QList<TradeClientNode> tradeClientNodesOf(const QList<UserHierarchyNode>& roots) {
    QList<TradeClientNode> out;
    out.reserve(roots.size());
    for (const UserHierarchyNode& node : roots)
        out.append(
            TradeClientNode{node.user.id, node.user.userName, node.user.type, tradeClientNodesOf(node.children)});
    return out;
}

QCoro::Task<Result<QList<TradeClientNode>>> loadTradeClients(std::shared_ptr<GetUserHierarchy> getHierarchy) {
    // The launcher passes a locked weak pointer, which is null once the hierarchy reader is gone.
    if (!getHierarchy)
        co_return Failure(CacheFailure(QStringLiteral("The user hierarchy is not available.")));
    Result<UserHierarchyTreeResult> tree = co_await (*getHierarchy)(GetUserHierarchyParams{});
    if (!tree.isOk())
        co_return tree.failure();
    // A broker's tree holds 100,000 users: it is copied into the picker's nodes on a worker.
    auto copying = QtConcurrent::run(workerPool(), [roots = std::move(tree.value().roots)]() mutable {
        QList<TradeClientNode> nodes = tradeClientNodesOf(roots);
        // Drops the worker's hold on the source tree here, so that freeing many users does not
        // fall to the awaiting thread.
        roots = {};
        return nodes;
    });
    QList<TradeClientNode> nodes = co_await copying;
    (void)copying.takeResult();
    co_return nodes;
}

namespace {

User tradeClientUser(const TradeClientNode& node) {
    User user;
    // Matching can rest only on these three values, as the other fields keep their defaults.
    user.id = node.id;
    user.userName = node.userName;
    user.type = node.role;
    return user;
}

} // namespace

bool tradeClientIsSessionUser(const SessionUserScope& scope, const TradeClientNode& node) {
    return scope.matchesUser(tradeClientUser(node));
}

bool tradeClientMatchesSession(const SessionUserMatch& match, const TradeClientNode& node) {
    return match.matches(tradeClientUser(node));
}

} // namespace brakenvale
