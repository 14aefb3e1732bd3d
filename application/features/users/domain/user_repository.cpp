#include "features/users/domain/user_repository.h"

namespace brakenvale {

QCoro::Task<Result<QList<User>>> GetUsers::operator()(NoParams) {
    return m_repository->getUsers();
}

QCoro::Task<Result<QList<User>>> GetUsersWithFilters::operator()(UserFilterParams params) {
    return m_repository->getUsersWithFilters(std::move(params));
}

QCoro::Task<Result<QList<User>>> GetUsersWithFilters::byServerId(qint64 serverId) {
    return m_repository->getUsersByServerId(serverId);
}

QCoro::Task<Result<QList<User>>> GetNestedUsers::operator()(GetNestedUsersParams params) {
    return m_repository->getNestedUsers(std::move(params.parentId), params.allMasters);
}

QCoro::Task<Result<Unit>> UpdateUserActiveStatus::operator()(UpdateUserActiveStatusParams params) {
    return m_repository->updateUserActiveStatus(std::move(params.userId), params.isActive);
}

QCoro::Task<Result<Unit>> UpdateUserLockStatus::operator()(UpdateUserLockStatusParams params) {
    return m_repository->updateUserLockStatus(std::move(params.userId), params.lock);
}

QCoro::Task<Result<QStringList>> GetExchanges::operator()(NoParams) {
    return m_repository->getExchanges();
}

QCoro::Task<Result<std::optional<QString>>> ExportUsersToExcel::operator()(ExportUsersParams params) {
    return m_repository->exportToExcel(std::move(params));
}

QCoro::Task<Result<std::optional<QString>>> ExportUsersToPdf::operator()(ExportUsersParams params) {
    return m_repository->exportToPdf(std::move(params));
}

} // namespace brakenvale
