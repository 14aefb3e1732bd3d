#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// A user as the server's user lists and hierarchy tree carry it, compared by value over every
// field. `id` is the profile id when the server gives one. The readers always set `createdDate`
// (the reading time when the record has none); a default-made user has it null.
struct User {
    QString id{};
    std::optional<QString> authId{};
    QString userName{};
    QString parentUser{}; // the parent's id, empty for none
    QString type{};       // display type ("Admin", "Master", "Client"...), empty without a role
    QString name{};
    double plPercent = 0;
    double brkPercent = 0;
    QString leverage = QStringLiteral("1:1");
    double credit = 0;
    double pl = 0;
    double equity = 0;
    double totalMargin = 0;
    double usedMargin = 0;
    double freeMargin = 0;
    QDateTime createdDate{};
    std::optional<QDateTime> lastLoginDt{};
    std::optional<QString> deviceType{};
    std::optional<QString> ipAddress{};
    QString status = QStringLiteral("Active"); // "Active" or "In-Active"
    std::optional<QString> loginId{};
    std::optional<QString> accountType{};
    std::optional<QString> tier{};
    std::optional<QString> serverId{};
    std::optional<QString> serverName{};
    bool isLocked = false;

    bool isMaster() const { return type.toLower() == u"master"; }
    bool isActive() const { return status.toLower() == u"active"; }
    // Copies with one field changed.
    User withPlPercent(double value) const;
    User withStatus(QString value) const;
    // The user details dialog's header: "name (person)" when the two differ, and for a master
    // its P/L share: "name (person - 25%)" or "name - 12.5%".
    QString detailsHeaderLabelWith(const std::optional<QString>& nameOverride = std::nullopt,
                                   std::optional<double> shareOverride = std::nullopt) const;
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
    User user{};
    QList<UserHierarchyNode> children{};
    bool isExpanded = false;
    double plSharePct = 0;
    double upperPlSharePct = 0;
    double brokerageSharePct = 0;

    // The node's row in the tree views: masters with their P/L share ("Master (m1 - 12.5%)",
    // "Master (m1) - Meera - 40%"), others by type and name ("Client - Ravi"); " (You)" ends the
    // signed-in user's own row.
    QString rowLabel(bool isSessionUser = false) const;
    // A share as text: a whole number without a fraction (25), any other in its shortest form.
    static QString formatSharePct(double value);
    // By value over every field, the subtrees included.
    bool operator==(const UserHierarchyNode& other) const;
};

struct UserHierarchyTreeResult {
    QList<UserHierarchyNode> roots{};
    UserHierarchyApiCounts counts{};
    bool operator==(const UserHierarchyTreeResult& other) const;
};

// Both empty: the whole tree the signed-in user may see.
struct GetUserHierarchyParams {
    QString searchQuery{};
    QString status{};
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
