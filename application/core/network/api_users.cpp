// Users, the create-user wizard's drafts, brokers and introducers.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::usersList(int page, OptionalId serverId, const UsersListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", options.pageSize)
        .ifNotBlank("status", options.status)
        .ifNotBlank("role", options.role)
        .ifNotBlank("filterType", options.filterType)
        .ifNotBlank("filterByRole", options.filterByRole)
        .ifPositive("profile_id", options.profileId)
        .ifPositive("server_id", serverId)
        .appendTo(at(QStringLiteral("/users")));
}

QString Api::adminUsers(int page, int pageSize, OptionalId profileId, const QString& role, const QString& status) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifNotBlank("status", status)
        .ifNotBlank("role", role)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/admin/users")));
}

QString Api::userList() const {
    return at(QStringLiteral("/user/list?pageNumber=1&pageSize=500&userType=Master&user_type=Master"));
}

QString Api::usersHierarchyTree(const HierarchyTreeOptions& options) const {
    QueryBuilder query;
    query.text("search", options.search);
    const QString status = options.status.trimmed().toLower();
    if (status == QLatin1String("active") || status == QLatin1String("inactive"))
        query.text("status", status);
    return query.appendTo(at(QStringLiteral("/users/hierarchy/tree")));
}

QString Api::userDetails(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/details"));
}

QString Api::userSection(const QString& userId, const QString& section) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/sections/") + seg(section));
}

QString Api::userRentalQuota(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/rental-quota"));
}

QString Api::userGroupSymbolSettings(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/group-symbol-settings"));
}

QString Api::userExchangePositionLimits(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/exchange-position-limits"));
}

QString Api::userExchangeIntradaySquareOff(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/exchange-intraday-square-off"));
}

QString Api::userSpreadSettingsImportCsv(const QString& userId) const {
    return at(QStringLiteral("/admin/user-spreads/") + seg(userId) + QStringLiteral("/import-csv"));
}

QString Api::userLock(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/lock"));
}

QString Api::userUnlock(const QString& userId) const {
    return at(QStringLiteral("/users/") + seg(userId) + QStringLiteral("/unlock"));
}

QString Api::adminUserStatus(const QString& userId) const {
    return at(QStringLiteral("/admin/users/") + seg(userId) + QStringLiteral("/status"));
}

QString Api::triggerSettingDefinitions(const QString& role) const {
    return QueryBuilder().text("role", role).appendTo(at(QStringLiteral("/users/trigger-setting-definitions")));
}

QString Api::userCreateDrafts() const { return at(QStringLiteral("/user-create-drafts")); }

QString Api::userCreateDraftSection(const QString& draftId, const QString& section) const {
    return userCreateDrafts() + u'/' + seg(draftId) + QStringLiteral("/sections/") + seg(section);
}

QString Api::userCreateDraftSpreadSettingsImportCsv(const QString& draftId) const {
    return userCreateDraftSection(draftId, QStringLiteral("spread_settings")) + QStringLiteral("/import-csv");
}

QString Api::userCreateDraftValidate(const QString& draftId) const {
    return userCreateDrafts() + u'/' + seg(draftId) + QStringLiteral("/validate");
}

QString Api::userCreateDraftSubmit(const QString& draftId) const {
    return userCreateDrafts() + u'/' + seg(draftId) + QStringLiteral("/submit");
}

QString Api::brokers() const { return at(QStringLiteral("/brokers")); }

QString Api::brokersList(int page, const QString& search, const BrokersListOptions& options) const {
    QueryBuilder query;
    query.number("pageNumber", page).number("pageSize", 50).text("search", search);
    const QString master = options.masterUserId.trimmed();
    if (!master.isEmpty() && master != QLatin1String("0"))
        query.text("master_user_id", options.masterUserId);
    return query.appendTo(brokers());
}

QString Api::brokerClients(qint64 brokerId, int page, OptionalId settlementPeriodId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 50)
        .ifPositive("settlement_period_id", settlementPeriodId)
        .appendTo(at(QStringLiteral("/brokers/") + num(brokerId) + QStringLiteral("/clients")));
}

QString Api::rootMasterIntroducer(qint64 rootMasterId) const {
    return at(QStringLiteral("/root-masters/") + num(rootMasterId) + QStringLiteral("/introducer"));
}

QString Api::rootIntroducers() const { return at(QStringLiteral("/root-introducers")); }
QString Api::rootIntroducersList() const { return rootIntroducers() + QStringLiteral("?pageNumber=1&pageSize=100"); }

} // namespace brakenvale
