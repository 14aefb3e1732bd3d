#include "features/order_entry/order_entry_clients.h"

#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"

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
    if (!getHierarchy)
        co_return Failure(CacheFailure(QStringLiteral("The user hierarchy is not available.")));
    Result<UserHierarchyTreeResult> tree = co_await (*getHierarchy)(GetUserHierarchyParams{});
    if (!tree.isOk())
        co_return tree.failure();
    co_return tradeClientNodesOf(tree.value().roots);
}

bool tradeClientIsSessionUser(const SessionUserScope& scope, const TradeClientNode& node) {
    User user;
    user.id = node.id;
    user.userName = node.userName;
    user.type = node.role;
    return scope.matchesUser(user);
}

} // namespace brakenvale
