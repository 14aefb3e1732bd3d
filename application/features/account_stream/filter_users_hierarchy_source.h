#pragma once

#include "core/errors/result.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace brakenvale {

class GetUserHierarchy;
class SessionUserScope;
struct UserHierarchyNode;

// The shared user filter's unnarrowed list: the signed-in user's tree as the hierarchy read
// gives it (an empty search, no status); its failure as it came.
QCoro::Task<Result<QList<FilterUserNode>>> readFilterUserTree(std::shared_ptr<GetUserHierarchy> read);
// Each node as a filter user: its profile id, user name and role, the children kept.
QList<FilterUserNode> filterUserNodesOf(const QList<UserHierarchyNode>& roots);
// Whether a filter user is the signed-in user, by the session's own recognition.
bool filterUserIsSessionUser(const SessionUserScope& scope, const FilterUser& user);

} // namespace brakenvale
