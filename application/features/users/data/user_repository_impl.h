#pragma once

#include "core/utils/write_watchers.h"
#include "features/users/domain/user_repository.h"

#include <memory>

namespace brakenvale {

class TableExportService;
class UserRemoteDataSource;

// The user repository over the remote data source: a failed request becomes a `ServerFailure`
// reading "Exception: " and the reason. The exports write the users through the table export
// (none: an `ExportFailure` saying so).
class UserRepositoryImpl final : public UserRepository {
public:
    UserRepositoryImpl(std::shared_ptr<UserRemoteDataSource> remote, TableExportService* exporter = nullptr)
        : m_remote(std::move(remote)), m_exporter(exporter) {}

    QCoro::Task<Result<QList<User>>> getUsers() override;
    QCoro::Task<Result<QList<User>>> getUsersWithFilters(UserFilterParams params) override;
    QCoro::Task<Result<QList<User>>> getUsersByServerId(qint64 serverId) override;
    QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) override;
    QCoro::Task<Result<QList<User>>> getNestedUsers(QString parentId, bool allMasters) override;
    QCoro::Task<Result<Unit>> updateUserActiveStatus(QString userId, bool isActive) override;
    QCoro::Task<Result<Unit>> updateUserLockStatus(QString userId, bool lock) override;
    void watchStatusWrites(QObject* receiver, std::function<void()> written) override;
    QCoro::Task<Result<QStringList>> getExchanges() override;
    QCoro::Task<Result<std::optional<QString>>> exportToExcel(ExportUsersParams params) override;
    QCoro::Task<Result<std::optional<QString>>> exportToPdf(ExportUsersParams params) override;

private:
    std::shared_ptr<UserRemoteDataSource> m_remote;
    TableExportService* m_exporter;
    std::shared_ptr<WriteWatchers> m_statusWatchers = std::make_shared<WriteWatchers>();
};

} // namespace brakenvale
