#pragma once

#include "core/errors/result.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace brakenvale {

class GetUserHierarchy;
class GetUsersWithFilters;
class SessionUserScope;
struct User;
struct UserHierarchyNode;

// The shared user filter's unnarrowed list: the signed-in user's tree as the hierarchy read
// gives it (an empty search, no status); its failure as it came.
QCoro::Task<Result<QList<FilterUserNode>>> readFilterUserTree(std::shared_ptr<GetUserHierarchy> read);
// Each node as a filter user: its profile id, user name and role, the children kept.
QList<FilterUserNode> filterUserNodesOf(const QList<UserHierarchyNode>& roots);
// The shared user filter's narrowed lists (by filter type, user type or status) as the users
// feature reads them; its failure as it came, and "Users are not available." without it.
QCoro::Task<Result<QList<FilterUser>>> readFilterUserList(std::shared_ptr<GetUsersWithFilters> read,
                                                          UserFilterParams params);
// Each user as a filter user: its profile id, user name and role.
QList<FilterUser> filterUsersOf(const QList<User>& users);
// Whether a filter user is the signed-in user, by the session's own recognition.
bool filterUserIsSessionUser(const SessionUserScope& scope, const FilterUser& user);

} // namespace brakenvale
