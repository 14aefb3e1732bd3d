#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"
#include "features/hierarchy/domain/user_filter_params.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brakenvale {

struct UpdateUserActiveStatusParams {
    QString userId;
    bool isActive = false;
    bool operator==(const UpdateUserActiveStatusParams&) const = default;
};

struct UpdateUserLockStatusParams {
    QString userId;
    bool lock = false; // true locks, false unlocks
    bool operator==(const UpdateUserLockStatusParams&) const = default;
};

struct ExportUsersParams {
    QList<User> users;
    bool operator==(const ExportUsersParams&) const = default;
};

// The masters below a parent, or with `allMasters` every master of the signed-in user's tree.
struct GetNestedUsersParams {
    QString parentId;
    bool allMasters = false;
    bool operator==(const GetNestedUsersParams&) const = default;
};

// The user lists, their lock and activation, the tree and the masters under a parent, as the
// server keeps them; failures are values ("Exception: " and the reason for the server's).
class UserRepository : public UserHierarchyRepository {
public:
    // Every active user.
    virtual QCoro::Task<Result<QList<User>>> getUsers() = 0;
    virtual QCoro::Task<Result<QList<User>>> getUsersWithFilters(UserFilterParams params) = 0;
    // A server id below 1 gives no users without a request.
    virtual QCoro::Task<Result<QList<User>>> getUsersByServerId(qint64 serverId) = 0;
    virtual QCoro::Task<Result<QList<User>>> getNestedUsers(QString parentId, bool allMasters) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserActiveStatus(QString userId, bool isActive) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserLockStatus(QString userId, bool lock) = 0;
    virtual QCoro::Task<Result<QStringList>> getExchanges() = 0;
    // The saved file's path; none when the save dialog was cancelled (neither success nor
    // failure); an `ExportFailure` when nothing could be written.
    virtual QCoro::Task<Result<std::optional<QString>>> exportToExcel(ExportUsersParams params) = 0;
    virtual QCoro::Task<Result<std::optional<QString>>> exportToPdf(ExportUsersParams params) = 0;

    // The fixed options of the user filter bars.
    static QStringList userStatuses() { return {QStringLiteral("Active"), QStringLiteral("In-Active")}; }
    static QStringList userTypes() { return {QStringLiteral("Master"), QStringLiteral("Client")}; }
};

class GetUsers : public UseCase<QList<User>, NoParams> {
public:
    explicit GetUsers(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<User>>> operator()(NoParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

class GetUsersWithFilters : public UseCase<QList<User>, UserFilterParams> {
public:
    explicit GetUsersWithFilters(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<User>>> operator()(UserFilterParams params) override;
    QCoro::Task<Result<QList<User>>> byServerId(qint64 serverId);

private:
    std::shared_ptr<UserRepository> m_repository;
};

class GetNestedUsers : public UseCase<QList<User>, GetNestedUsersParams> {
public:
    explicit GetNestedUsers(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<User>>> operator()(GetNestedUsersParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

class UpdateUserActiveStatus : public UseCase<Unit, UpdateUserActiveStatusParams> {
public:
    explicit UpdateUserActiveStatus(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<Unit>> operator()(UpdateUserActiveStatusParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

class UpdateUserLockStatus : public UseCase<Unit, UpdateUserLockStatusParams> {
public:
    explicit UpdateUserLockStatus(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<Unit>> operator()(UpdateUserLockStatusParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

class GetExchanges : public UseCase<QStringList, NoParams> {
public:
    explicit GetExchanges(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QStringList>> operator()(NoParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

// The two fixed option lists, answered at once.
class GetUserStatuses {
public:
    QStringList operator()() const { return UserRepository::userStatuses(); }
};

class GetUserTypes {
public:
    QStringList operator()() const { return UserRepository::userTypes(); }
};

class ExportUsersToExcel : public UseCase<std::optional<QString>, ExportUsersParams> {
public:
    explicit ExportUsersToExcel(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<std::optional<QString>>> operator()(ExportUsersParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

class ExportUsersToPdf : public UseCase<std::optional<QString>, ExportUsersParams> {
public:
    explicit ExportUsersToPdf(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<std::optional<QString>>> operator()(ExportUsersParams params) override;

private:
    std::shared_ptr<UserRepository> m_repository;
};

} // namespace brakenvale
