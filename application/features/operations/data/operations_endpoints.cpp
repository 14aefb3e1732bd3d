#include "features/operations/data/operations_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"
#include "core/network/server_endpoints.h"

namespace brakenvale {

using api_path::seg;

QString OperationsEndpoints::adminBinaryPriceSteer() const {
    return apiAt(m_api, QStringLiteral("/admin/binary/price-steer"));
}

QString OperationsEndpoints::adminMessageSettings() const {
    return apiAt(m_api, QStringLiteral("/admin/message-settings"));
}

QString OperationsEndpoints::adminMessageSettingsList(const QString& audienceType, const QString& messageType,
                                                      int page) const {
    return QueryBuilder()
        .text("message_type", messageType)
        .text("search", QString())
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotEmpty("audience_type", audienceType)
        .appendTo(adminMessageSettings());
}

QString OperationsEndpoints::adminMessageSettingById(const QString& messageId) const {
    return adminMessageSettings() + u'/' + seg(messageId);
}

QString OperationsEndpoints::adminRulesAndRegulations() const {
    return apiAt(m_api, QStringLiteral("/admin/rules-and-regulations"));
}

QString OperationsEndpoints::adminRulesAndRegulationsList(const QString& language, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("language", language)
        .appendTo(adminRulesAndRegulations());
}

QString OperationsEndpoints::adminRulesAndRegulationById(const QString& ruleId) const {
    return adminRulesAndRegulations() + u'/' + seg(ruleId);
}

QString OperationsEndpoints::externalSettingsVpnRestriction() const {
    return apiAt(m_api, QStringLiteral("/admin/external-settings/vpn-restriction"));
}

QString OperationsEndpoints::externalSettingsTradeLimits(const QString& exchangeId, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("exchangeId", exchangeId)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/external-settings/trade-limits")));
}

QString OperationsEndpoints::externalSettingsTradeLimitsBulk() const {
    return apiAt(m_api, QStringLiteral("/admin/external-settings/trade-limits/bulk"));
}

QString OperationsEndpoints::adminInactivityPolicies() const {
    return apiAt(m_api, QStringLiteral("/admin/inactivity-policies"));
}

QString OperationsEndpoints::serverById(const QString& serverId) const {
    return ServerEndpoints(m_api).servers() + u'/' + seg(serverId);
}

} // namespace brakenvale
