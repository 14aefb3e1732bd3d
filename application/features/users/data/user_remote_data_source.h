#pragma once

#include "core/errors/result.h"
#include "features/hierarchy/domain/user_filter_params.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace brakenvale {

class Api;
class ApiType;

// The user list requests over the request layer, without state. A failure carries the bare
// reason ("Failed to fetch users (500). ..."); the repository words it for the screens.
class UserRemoteDataSource {
public:
    virtual ~UserRemoteDataSource() = default;
    virtual QCoro::Task<Result<QList<User>>> getUsersWithFilters(UserFilterParams params) = 0;
    virtual QCoro::Task<Result<QList<User>>> getUsersByServerId(qint64 serverId) = 0;
    virtual QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) = 0;
    virtual QCoro::Task<Result<QList<User>>> getNestedUsers(QString parentId, bool allMasters) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserActiveStatus(bool isActive, QString userId) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserLockStatus(bool lock, QString userId) = 0;
    virtual QCoro::Task<Result<QStringList>> getExchanges() = 0;
};

// Every list is read page after page from page 1 until the server's page says there is no next
// one ("hasNextPage", else "totalPageCount", else a short page) or a page brings no record; a
// failed page fails the whole list, and so does a list still going on after `pageCeiling` pages
// (2,000: 200,000 users at 100 a page), with a message that says how many of how many it read.
class UserRemoteDataSourceImpl final : public UserRemoteDataSource {
public:
    static constexpr int kPageCeiling = 2000;

    UserRemoteDataSourceImpl(ApiType& api, const Api& endpoints, int pageCeiling = kPageCeiling)
        : m_api(api), m_endpoints(endpoints), m_pageCeiling(pageCeiling) {}

    QCoro::Task<Result<QList<User>>> getUsersWithFilters(UserFilterParams params) override;
    QCoro::Task<Result<QList<User>>> getUsersByServerId(qint64 serverId) override;
    QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) override;
    QCoro::Task<Result<QList<User>>> getNestedUsers(QString parentId, bool allMasters) override;
    QCoro::Task<Result<Unit>> updateUserActiveStatus(bool isActive, QString userId) override;
    QCoro::Task<Result<Unit>> updateUserLockStatus(bool lock, QString userId) override;
    QCoro::Task<Result<QStringList>> getExchanges() override;

    // "active" for the status "active" in any case and blanks around, "inactive" for any other.
    static QString apiStatus(const QString& status);
    // The server role of a user type: "client" anywhere in it gives "CLIENT" (so "Master's
    // Client" lists clients), else "master" gives "MASTER", the administrator spellings give
    // "ADMIN", anything else is upper-cased; none when blank.
    static QString apiRole(const QString& userType);

private:
    QCoro::Task<Result<QList<User>>> roleUsers(QString role, QString status, bool adminEndpoint,
                                               std::optional<qint64> profileId);

    ApiType& m_api;
    const Api& m_endpoints;
    int m_pageCeiling;
};

} // namespace brakenvale
