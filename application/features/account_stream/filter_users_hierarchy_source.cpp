/*
 * Reads the user filter's lists through the hierarchy and users features and turns their records
 * into the filter's own smaller ones. Both reads run alike: a missing reader or a failed read ends
 * the coroutine with a Failure, and a result goes through a converter that touches no shared
 * state, so it can run on a worker. filterUserIsSessionUser goes the other way, from a filter user
 * back to a User.
 */
#include "features/account_stream/filter_users_hierarchy_source.h"

#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/user_repository.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

QCoro::Task<Result<QList<FilterUserNode>>> readFilterUserTree(std::shared_ptr<GetUserHierarchy> read) {
    if (!read)
        co_return Failure(ServerFailure(QStringLiteral("Users are not available.")));
    // The coroutine's frame holds read by value, so the reader lives until the awaited call is
    // done even if the caller drops its own pointer.
    auto reading = (*read)(GetUserHierarchyParams{});
    Result<UserHierarchyTreeResult> tree = co_await reading;
    if (tree.isFailure())
        co_return tree.failure();
    // A broker's tree holds 100,000 users: it is converted on a worker, which also lets go of this
    // copy of it.
    QList<UserHierarchyNode> roots = std::move(tree).value().roots;
    auto converting = QtConcurrent::run(workerPool(), [roots = std::move(roots)] { return filterUserNodesOf(roots); });
    co_return co_await converting;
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
        // Each level converts the one below it; a user without children gives an empty list, which
        // ends the recursion.
        converted.children = filterUserNodesOf(node.children);
        out.append(std::move(converted));
    }
    return out;
}

QCoro::Task<Result<QList<FilterUser>>> readFilterUserList(std::shared_ptr<GetUsersWithFilters> read,
                                                          UserFilterParams params) {
    if (!read)
        co_return Failure(ServerFailure(QStringLiteral("Users are not available.")));
    auto reading = (*read)(std::move(params));
    Result<QList<User>> users = co_await reading;
    if (users.isFailure())
        co_return users.failure();
    // A broker's list holds 50,000 users: it is converted on a worker, which also lets go of it.
    QList<User> listed = std::move(users).value();
    // A list shorter than the threshold is converted at once, sparing the hop to a worker and
    // back.
    if (listed.size() < qsizetype(kLetGoOffThreadFrom))
        co_return filterUsersOf(listed);
    auto converting = QtConcurrent::run(workerPool(), [listed = std::move(listed)] { return filterUsersOf(listed); });
    co_return co_await converting;
}

QList<FilterUser> filterUsersOf(const QList<User>& users) {
    QList<FilterUser> out;
    out.reserve(users.size());
    for (const User& user : users)
        out.append(FilterUser{user.id.trimmed(), user.userName.trimmed(), user.type});
    return out;
}

bool filterUserIsSessionUser(const SessionUserScope& scope, const FilterUser& user) {
    // Only the id and user name are filled in, so the scope's match has just these two to go by.
    User asUser;
    asUser.id = user.id;
    asUser.userName = user.userName;
    return scope.matchesUser(asUser);
}

} // namespace brakenvale
