#pragma once

#include "core/errors/result.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

class Api;
class ApiType;

// The users of the shared user filter's narrowed lists, every page (at most 50): with a filter
// type the user list by that type and role filter (pages of 20); else with a user type the
// users of its role, from the administrators' list or the plain one (pages of 100); else the
// masters then the clients, each user once.
QCoro::Task<Result<QList<FilterUser>>> fetchFilterUsers(ApiType& api, const Api& endpoints, UserFilterParams params);

// The server role of a user type: "client" and "master" anywhere in it, the administrator
// spellings as "ADMIN", anything else upper-cased.
QString filterUserApiRole(const QString& userType);

} // namespace brakenvale
