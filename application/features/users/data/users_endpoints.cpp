/*
 * Turns ids, filters and section names into the request addresses of the user endpoints. A builder
 * joins a literal path to the root it gets from apiAt and m_api, and passes caller text that lands
 * in the path through seg. Where there are filters, a QueryBuilder collects them first and
 * appendTo puts them on the finished path. The only state is the reference to the Api, which must
 * outlive this object. The draft builders stack on one another, so a change to the drafts' base
 * path reaches them all.
 */
#include "features/users/data/users_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::seg;

// The page number and size are written unconditionally, while the filters and the two ids go
// through conditional steps. The order of the chain is the order of the query items, so moving a
// line changes the address.
QString UsersEndpoints::usersList(int page, OptionalId serverId, const UsersListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", options.pageSize)
        .ifNotBlank("status", options.status)
        .ifNotBlank("role", options.role)
        .ifNotBlank("filterType", options.filterType)
        .ifNotBlank("filterByRole", options.filterByRole)
        .ifPositive("profile_id", options.profileId)
        .ifPositive("server_id", serverId)
        .appendTo(apiAt(m_api, QStringLiteral("/users")));
}

QString UsersEndpoints::adminUsers(int page, int pageSize, OptionalId profileId, const QString& role,
                                   const QString& status) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifNotBlank("status", status)
        .ifNotBlank("role", role)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/users")));
}

// The query is fixed: page 1 with 500 rows, and the Master type given under both spellings of the
// parameter, userType and user_type.
QString UsersEndpoints::userList() const {
    return apiAt(m_api, QStringLiteral("/user/list?pageNumber=1&pageSize=500&userType=Master&user_type=Master"));
}

QString UsersEndpoints::userDetails(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/details"));
}

// Both arguments pass through seg separately and the slashes between them are literals, so
// encoding the joined path instead would change the result.
QString UsersEndpoints::userSection(const QString& userId, const QString& section) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/sections/") + seg(section));
}

QString UsersEndpoints::userRentalQuota(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/rental-quota"));
}

QString UsersEndpoints::userSpreadSettingsImportCsv(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/admin/user-spreads/") + seg(userId) + QStringLiteral("/import-csv"));
}

QString UsersEndpoints::userLock(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/lock"));
}

QString UsersEndpoints::userUnlock(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/unlock"));
}

QString UsersEndpoints::adminUserStatus(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/admin/users/") + seg(userId) + QStringLiteral("/status"));
}

QString UsersEndpoints::triggerSettingDefinitions(const QString& role) const {
    return QueryBuilder()
        .text("role", role)
        .appendTo(apiAt(m_api, QStringLiteral("/users/trigger-setting-definitions")));
}

QString UsersEndpoints::userCreateDrafts() const {
    return apiAt(m_api, QStringLiteral("/user-create-drafts"));
}

// Draft "d7" with section "profile" gives the drafts path followed by "/d7/sections/profile".
QString UsersEndpoints::userCreateDraftSection(const QString& draftId, const QString& section) const {
    return userCreateDrafts() + u'/' + seg(draftId) + QStringLiteral("/sections/") + seg(section);
}

// The import hangs under the draft's spread_settings section, so it follows any change to the
// section path.
QString UsersEndpoints::userCreateDraftSpreadSettingsImportCsv(const QString& draftId) const {
    return userCreateDraftSection(draftId, QStringLiteral("spread_settings")) + QStringLiteral("/import-csv");
}

QString UsersEndpoints::userCreateDraftValidate(const QString& draftId) const {
    return userCreateDrafts() + u'/' + seg(draftId) + QStringLiteral("/validate");
}

QString UsersEndpoints::userCreateDraftSubmit(const QString& draftId) const {
    return userCreateDrafts() + u'/' + seg(draftId) + QStringLiteral("/submit");
}

} // namespace brakenvale
