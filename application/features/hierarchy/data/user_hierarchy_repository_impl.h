#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

namespace brakenvale {

class Api;
class ApiType;

// The hierarchy tree over the request layer: GET "/users/hierarchy/tree" read into roots and
// role counts. A failed reply becomes a `ServerFailure` whose message, like the user list's
// errors, reads "Exception: " and the reason.
class UserHierarchyRepositoryImpl final : public UserHierarchyRepository {
public:
    UserHierarchyRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
