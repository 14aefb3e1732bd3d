/*
 * Builds the request addresses behind the settings views. The plain builders join a path to the
 * root held in m_api through apiAt, and the query builders pass a path to QueryBuilder::appendTo
 * after naming their items. The object holds a reference to the Api it was given, so that Api must
 * outlive it.
 */
#include "features/settings_views/data/settings_views_endpoints.h"

#include "core/network/api.h"
#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;

QString SettingsViewsEndpoints::usersMeMarginSettings() const {
    return apiAt(m_api, QStringLiteral("/users/me/margin-settings"));
}

QString SettingsViewsEndpoints::usersMeBrokerageSettings() const {
    return apiAt(m_api, QStringLiteral("/users/me/brokerage-settings"));
}

// The path comes from m_api here, while the margin and brokerage queries below take theirs from
// this class.
QString SettingsViewsEndpoints::usersMeScriptQuantitySettingsQuery(OptionalId exchangeId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("profile_id", profileId)
        .appendTo(m_api.usersMeScriptQuantitySettings());
}

QString SettingsViewsEndpoints::usersMeMarginSettingsQuery(OptionalId exchangeId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("profile_id", profileId)
        .appendTo(usersMeMarginSettings());
}

QString SettingsViewsEndpoints::usersMeBrokerageSettingsQuery(OptionalId exchangeId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("profile_id", profileId)
        .appendTo(usersMeBrokerageSettings());
}

// Pages are asked for by 50, the same size readBrokerClientsReply assumes when a reply names none.
QString SettingsViewsEndpoints::brokerClients(qint64 brokerId, int page, OptionalId settlementPeriodId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 50)
        .ifPositive("settlement_period_id", settlementPeriodId)
        .appendTo(apiAt(m_api, QStringLiteral("/brokers/") + num(brokerId) + QStringLiteral("/clients")));
}

// Both ids are qint64, so swapped arguments compile silently: the broker comes first here although
// the client is first in the query.
QString SettingsViewsEndpoints::reportsBrokerFees(qint64 brokerProfileId, qint64 clientProfileId,
                                                  OptionalId settlementPeriodId) const {
    return QueryBuilder()
        .number("client_profile_id", clientProfileId)
        .number("broker_profile_id", brokerProfileId)
        .ifPositive("settlement_period_id", settlementPeriodId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/broker-fees")));
}

} // namespace brakenvale
