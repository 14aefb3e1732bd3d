/*
 * Passes both user list requests straight to the shared repository and hands its task back, adding
 * no checks.
 */
#include "features/users/domain/user_repository.h"

namespace brakenvale {

QCoro::Task<Result<QList<User>>> GetUsersWithFilters::operator()(UserFilterParams params) {
    return m_repository->getUsersWithFilters(std::move(params));
}

QCoro::Task<Result<QList<User>>> GetUsersWithFilters::byServerId(qint64 serverId) {
    return m_repository->getUsersByServerId(serverId);
}

} // namespace brakenvale
