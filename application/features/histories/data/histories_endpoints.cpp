/*
 * Builds the login history's request addresses from the shared API root and optional query items.
 */
#include "features/histories/data/histories_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString HistoriesEndpoints::logoutSession() const {
    return apiAt(m_api, QStringLiteral("/auth/logout-session"));
}

QString HistoriesEndpoints::loginHistory(int page, int pageSize, OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/auth/login-history")));
}

QString HistoriesEndpoints::activeSessions(OptionalId userId) const {
    return QueryBuilder().ifPositive("user_id", userId).appendTo(apiAt(m_api, QStringLiteral("/auth/active-sessions")));
}

} // namespace brakenvale
