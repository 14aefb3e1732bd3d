#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "features/hierarchy/domain/user_filter_params.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

struct UpdateUserActiveStatusParams {
    QString userId{};
    bool isActive = false;
    bool operator==(const UpdateUserActiveStatusParams&) const = default;
};

struct UpdateUserLockStatusParams {
    QString userId{};
    bool lock = false; // true locks, false unlocks
    bool operator==(const UpdateUserLockStatusParams&) const = default;
};

struct ExportUsersParams {
    QList<User> users{};
    bool operator==(const ExportUsersParams&) const = default;
};

// The masters below a parent, or with `allMasters` every master of the signed-in user's tree.
struct GetNestedUsersParams {
    QString parentId{};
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
    // The masters of one server; a server id below 1 gives none without a request.
    virtual QCoro::Task<Result<QList<User>>> getUsersByServerId(qint64 serverId) = 0;
    virtual QCoro::Task<Result<QList<User>>> getNestedUsers(QString parentId, bool allMasters) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserActiveStatus(QString userId, bool isActive) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserLockStatus(QString userId, bool lock) = 0;
    // Runs `written`, while `receiver` lives, each time a lock or an activation of a user ended,
    // refused or not known ones too: whoever lists users reads them again. A repository that
    // writes none never runs it.
    virtual void watchStatusWrites(QObject* receiver, std::function<void()> written) {
        (void)receiver;
        (void)written;
    }
    virtual QCoro::Task<Result<QStringList>> getExchanges() = 0;
    // The saved file's path; none when the save dialog was cancelled (neither success nor
    // failure); an `ExportFailure` when nothing could be written.
    virtual QCoro::Task<Result<std::optional<QString>>> exportToExcel(ExportUsersParams params) = 0;
    virtual QCoro::Task<Result<std::optional<QString>>> exportToPdf(ExportUsersParams params) = 0;

    // The fixed options of the user filter bars.
    static QStringList userStatuses() { return {QStringLiteral("Active"), QStringLiteral("In-Active")}; }
    static QStringList userTypes() { return {QStringLiteral("Master"), QStringLiteral("Client")}; }
};

namespace user_calls {
inline QCoro::Task<Result<QList<User>>> nestedUsers(UserRepository& r, GetNestedUsersParams p) {
    return r.getNestedUsers(std::move(p.parentId), p.allMasters);
}
inline QCoro::Task<Result<Unit>> updateActiveStatus(UserRepository& r, UpdateUserActiveStatusParams p) {
    return r.updateUserActiveStatus(std::move(p.userId), p.isActive);
}
inline QCoro::Task<Result<Unit>> updateLockStatus(UserRepository& r, UpdateUserLockStatusParams p) {
    return r.updateUserLockStatus(std::move(p.userId), p.lock);
}
} // namespace user_calls

using GetUsers = RepositoryUseCase<UserRepository, QList<User>, NoParams, &UserRepository::getUsers>;
using GetNestedUsers =
    RepositoryCallUseCase<UserRepository, QList<User>, GetNestedUsersParams, user_calls::nestedUsers>;
using UpdateUserActiveStatus =
    RepositoryCallUseCase<UserRepository, Unit, UpdateUserActiveStatusParams, user_calls::updateActiveStatus>;
using UpdateUserLockStatus =
    RepositoryCallUseCase<UserRepository, Unit, UpdateUserLockStatusParams, user_calls::updateLockStatus>;
using GetExchanges = RepositoryUseCase<UserRepository, QStringList, NoParams, &UserRepository::getExchanges>;
using ExportUsersToExcel =
    RepositoryUseCase<UserRepository, std::optional<QString>, ExportUsersParams, &UserRepository::exportToExcel>;
using ExportUsersToPdf =
    RepositoryUseCase<UserRepository, std::optional<QString>, ExportUsersParams, &UserRepository::exportToPdf>;

class GetUsersWithFilters : public UseCase<QList<User>, UserFilterParams> {
public:
    explicit GetUsersWithFilters(std::shared_ptr<UserRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<User>>> operator()(UserFilterParams params) override;
    QCoro::Task<Result<QList<User>>> byServerId(qint64 serverId);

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

} // namespace brakenvale
