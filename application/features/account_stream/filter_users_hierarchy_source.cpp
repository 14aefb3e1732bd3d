#include "features/account_stream/filter_users_hierarchy_source.h"

#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"

namespace brakenvale {

QCoro::Task<Result<QList<FilterUserNode>>> readFilterUserTree(std::shared_ptr<GetUserHierarchy> read) {
    if (!read)
        co_return Failure(ServerFailure(QStringLiteral("Users are not available.")));
    auto reading = (*read)(GetUserHierarchyParams{});
    const Result<UserHierarchyTreeResult> tree = co_await reading;
    if (tree.isFailure())
        co_return tree.failure();
    co_return filterUserNodesOf(tree.value().roots);
}

QList<FilterUserNode> filterUserNodesOf(const QList<UserHierarchyNode>& roots) {
    QList<FilterUserNode> out;
    out.reserve(roots.size());
    for (const UserHierarchyNode& node : roots) {
        FilterUserNode converted;
        converted.user.id = node.user.id.trimmed();
        converted.user.userName = node.user.userName.trimmed();
        // The tree carries display roles ("Master", "Client"); the filter's role rules read both.
        converted.user.role = node.user.type;
        converted.children = filterUserNodesOf(node.children);
        out.append(std::move(converted));
    }
    return out;
}

bool filterUserIsSessionUser(const SessionUserScope& scope, const FilterUser& user) {
    User asUser;
    asUser.id = user.id;
    asUser.userName = user.userName;
    return scope.matchesUser(asUser);
}

} // namespace brakenvale
