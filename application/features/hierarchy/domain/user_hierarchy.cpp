#include "features/hierarchy/domain/user_hierarchy.h"

namespace brakenvale {

QCoro::Task<Result<UserHierarchyTreeResult>> GetUserHierarchy::operator()(GetUserHierarchyParams params) {
    return m_repository->getUserHierarchyTree(params.searchQuery, params.status);
}

} // namespace brakenvale
