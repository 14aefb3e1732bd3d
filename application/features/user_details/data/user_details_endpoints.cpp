/*
 * Builds request addresses as text and sends nothing; one address carries its arguments as query
 * items, the others carry the user id inside the path.
 */
#include "features/user_details/data/user_details_endpoints.h"

#include "core/network/api.h"
#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::seg;

// Exchange 3 and profile "42" give exchange_id=3, then profile_id=42.
QString UserDetailsEndpoints::usersMeScriptQuantitySettingsForProfile(qint64 exchangeId,
                                                                      const QString& profileId) const {
    return QueryBuilder()
        .number("exchange_id", exchangeId)
        .text("profile_id", profileId)
        .appendTo(m_api.usersMeScriptQuantitySettings());
}

// Only the id goes through seg; the slashes stay outside it because they separate the path's
// parts. "42" gives /users/42/group-symbol-settings below the API root.
QString UserDetailsEndpoints::userGroupSymbolSettings(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/group-symbol-settings"));
}

QString UserDetailsEndpoints::userExchangePositionLimits(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/exchange-position-limits"));
}

QString UserDetailsEndpoints::userExchangeIntradaySquareOff(const QString& userId) const {
    return apiAt(m_api, QStringLiteral("/users/") + seg(userId) + QStringLiteral("/exchange-intraday-square-off"));
}

} // namespace brakenvale
