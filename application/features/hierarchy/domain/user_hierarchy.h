#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// A user as the server's user lists and hierarchy tree carry it: the fields the pickers and the
// signed-in user's recognition read. `id` is the profile id when the server gives one.
struct User {
    QString id;
    std::optional<QString> authId;
    QString userName;
    QString parentUser;
    QString type; // display type ("Admin", "Master", "Client"...), empty without a role
    QString name;
    double plPercent = 0;
    QString status = QStringLiteral("Active");

    bool isMaster() const { return type.toLower() == u"master"; }
    bool isActive() const { return status.toLower() == u"active"; }
    bool operator==(const User&) const = default;
};

struct UserHierarchyApiCounts {
    qint64 adminCount = 0;
    qint64 clientCount = 0;
    qint64 rootMasterCount = 0;
    qint64 subMasterCount = 0;
    bool operator==(const UserHierarchyApiCounts&) const = default;
};

struct UserHierarchyNode {
    User user;
    QList<UserHierarchyNode> children;
    bool isExpanded = false;
    double plSharePct = 0;
    double upperPlSharePct = 0;
    double brokerageSharePct = 0;
    bool operator==(const UserHierarchyNode&) const = default;
};

struct UserHierarchyTreeResult {
    QList<UserHierarchyNode> roots;
    UserHierarchyApiCounts counts;
    bool operator==(const UserHierarchyTreeResult&) const = default;
};

// Both empty: the whole tree the signed-in user may see.
struct GetUserHierarchyParams {
    QString searchQuery;
    QString status;
    bool operator==(const GetUserHierarchyParams&) const = default;
};

// The user hierarchy as the server keeps it; failures are values.
class UserHierarchyRepository {
public:
    virtual ~UserHierarchyRepository() = default;
    virtual QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) = 0;
};

// The tree (GET "/users/hierarchy/tree") for a search text and a status filter.
class GetUserHierarchy : public UseCase<UserHierarchyTreeResult, GetUserHierarchyParams> {
public:
    explicit GetUserHierarchy(std::shared_ptr<UserHierarchyRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<UserHierarchyTreeResult>> operator()(GetUserHierarchyParams params) override;

private:
    std::shared_ptr<UserHierarchyRepository> m_repository;
};

} // namespace brakenvale
