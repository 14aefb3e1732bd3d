// Messages, rules and regulations, external settings, inactivity policies, trading servers,
// and the activity and audit logs.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::adminMessageSettings() const { return at(QStringLiteral("/admin/message-settings")); }

QString Api::adminMessageSettingsList(const QString& audienceType, const QString& messageType, int page) const {
    return QueryBuilder()
        .text("message_type", messageType)
        .text("search", QString())
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotEmpty("audience_type", audienceType)
        .appendTo(adminMessageSettings());
}

QString Api::adminMessageSettingById(const QString& messageId) const {
    return adminMessageSettings() + u'/' + seg(messageId);
}

QString Api::adminRulesAndRegulations() const { return at(QStringLiteral("/admin/rules-and-regulations")); }

QString Api::adminRulesAndRegulationsList(const QString& language, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("language", language)
        .appendTo(adminRulesAndRegulations());
}

QString Api::adminRulesAndRegulationById(const QString& ruleId) const {
    return adminRulesAndRegulations() + u'/' + seg(ruleId);
}

QString Api::externalSettingsVpnRestriction() const {
    return at(QStringLiteral("/admin/external-settings/vpn-restriction"));
}

QString Api::externalSettingsSpotIndex() const { return at(QStringLiteral("/admin/external-settings/spot-index")); }

QString Api::externalSettingsTradeLimits(const QString& exchangeId, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("exchangeId", exchangeId)
        .appendTo(at(QStringLiteral("/admin/external-settings/trade-limits")));
}

QString Api::externalSettingsTradeLimitsBulk() const {
    return at(QStringLiteral("/admin/external-settings/trade-limits/bulk"));
}

QString Api::adminInactivityPolicies() const { return at(QStringLiteral("/admin/inactivity-policies")); }

QString Api::servers() const { return at(QStringLiteral("/servers")); }

QString Api::serversList(const ServersListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", 1)
        .number("pageSize", options.pageSize)
        .text("search", options.search)
        .text("status", QString())
        .appendTo(servers());
}

QString Api::serverById(const QString& serverId) const { return servers() + u'/' + seg(serverId); }

QString Api::adminActivityLogs(const QString& dateFrom, const QString& dateTo, int page, OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .ifNotBlank("date_from", dateFrom)
        .ifNotBlank("date_to", dateTo)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/admin/activity-logs")));
}

QString Api::adminBackofficeActivity(const QString& category, const QString& dateFrom, const QString& dateTo,
                                     const QString& fieldName, int page, const QString& subcategory) const {
    return QueryBuilder()
        .trimmedText("category", category)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("subcategory", subcategory)
        .ifNotBlank("field_name", fieldName)
        .ifNotBlank("date_from", dateFrom)
        .ifNotBlank("date_to", dateTo)
        .appendTo(at(QStringLiteral("/admin/backoffice-activity")));
}

QString Api::adminBackofficeActivityCategories() const {
    return at(QStringLiteral("/admin/backoffice-activity/categories"));
}

QString Api::adminProfileActivity(const QString& category, int page, qint64 profileId) const {
    return QueryBuilder()
        .number("profile_id", profileId)
        .trimmedText("category", category)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(at(QStringLiteral("/admin/profile-activity")));
}

QString Api::adminProfileActivityCategories(qint64 profileId) const {
    return at(QStringLiteral("/admin/profile-activity/categories?profile_id=") + num(profileId));
}

QString Api::adminTradeLogs(const QString& dateFrom, const QString& dateTo, const QString& exchange,
                            OptionalId exchangeId, int page, const QString& symbol) const {
    QueryBuilder query;
    query.number("pageNumber", page).number("pageSize", 20);
    if (exchangeId && *exchangeId > 0)
        query.number("exchange_id", *exchangeId);
    else
        query.ifNotBlank("exchange", exchange);
    query.ifNotBlank("symbol", symbol).ifNotBlank("date_from", dateFrom).ifNotBlank("date_to", dateTo);
    return query.appendTo(at(QStringLiteral("/admin/trade-logs")));
}

} // namespace brakenvale
