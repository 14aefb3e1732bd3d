#include "features/histories/data/histories_endpoints.h"

#include "core/network/api.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString HistoriesEndpoints::logoutSession() const {
    return m_api.at(QStringLiteral("/auth/logout-session"));
}

QString HistoriesEndpoints::loginHistory(int page, int pageSize, OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifPositive("profile_id", profileId)
        .appendTo(m_api.at(QStringLiteral("/auth/login-history")));
}

QString HistoriesEndpoints::activeSessions(OptionalId userId) const {
    return QueryBuilder().ifPositive("user_id", userId).appendTo(m_api.at(QStringLiteral("/auth/active-sessions")));
}

} // namespace brakenvale
