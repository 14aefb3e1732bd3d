/*
 * Turns report filters into request addresses. The paged builders gather their query items in a
 * QueryBuilder, whose appendTo puts them on an endpoint path set under the API root; the two
 * category lists need no paging and form their address directly. Nothing is sent from here: a data
 * source makes a short-lived instance, takes the string and passes it to the request layer. The
 * instance keeps only a reference to the Api, so that object must outlive it.
 */
#include "features/audit_reports/data/audit_reports_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;

QString AuditReportsEndpoints::scriptSettingsBans(const QString& banKind, const QString& exchangeId, int page,
                                                  const QString& search) const {
    // The ban kind is uppercased here, so "master" and "MASTER" give the same request. A blank
    // kind or exchange id adds no filter, while the search item does not go through the blank
    // check.
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 50)
        .text("search", search)
        .ifNotBlank("exchangeId", exchangeId)
        .ifNotBlank("banBy", banKind.toUpper())
        .appendTo(apiAt(m_api, QStringLiteral("/admin/script-settings/bans")));
}

QString AuditReportsEndpoints::adminSpreadReport(qint64 exchangeId, int page, OptionalId profileId) const {
    // The exchange id goes out whatever its value; only the profile is conditional.
    return QueryBuilder()
        .number("exchange_id", exchangeId)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/spread-report")));
}

QString AuditReportsEndpoints::adminActivityLogs(const QString& dateFrom, const QString& dateTo, int page,
                                                 OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .ifNotBlank("date_from", dateFrom)
        .ifNotBlank("date_to", dateTo)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/activity-logs")));
}

QString AuditReportsEndpoints::adminTradeLogs(const QString& dateFrom, const QString& dateTo, const QString& exchange,
                                              OptionalId exchangeId, int page, const QString& symbol) const {
    QueryBuilder query;
    query.number("pageNumber", page).number("pageSize", 20);
    // The id wins over the name, and the two are never sent together: id 7 with name "ABC" sends
    // exchange_id=7 alone, while no id, or 0, sends exchange=ABC. This branch in the middle is why
    // the builder is a named variable instead of one chain.
    if (exchangeId && *exchangeId > 0)
        query.number("exchange_id", *exchangeId);
    else
        query.ifNotBlank("exchange", exchange);
    query.ifNotBlank("symbol", symbol).ifNotBlank("date_from", dateFrom).ifNotBlank("date_to", dateTo);
    return query.appendTo(apiAt(m_api, QStringLiteral("/admin/trade-logs")));
}

QString AuditReportsEndpoints::adminBackofficeActivity(const QString& category, const QString& dateFrom,
                                                       const QString& dateTo, const QString& fieldName, int page,
                                                       const QString& subcategory) const {
    return QueryBuilder()
        .trimmedText("category", category)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("subcategory", subcategory)
        .ifNotBlank("field_name", fieldName)
        .ifNotBlank("date_from", dateFrom)
        .ifNotBlank("date_to", dateTo)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/backoffice-activity")));
}

QString AuditReportsEndpoints::adminBackofficeActivityCategories() const {
    return apiAt(m_api, QStringLiteral("/admin/backoffice-activity/categories"));
}

QString AuditReportsEndpoints::adminProfileActivity(const QString& category, int page, qint64 profileId) const {
    // Unlike the optional profile filters above, the profile id is sent even when it is 0, the
    // value the profile data source resolves to when no profile is chosen.
    return QueryBuilder()
        .number("profile_id", profileId)
        .trimmedText("category", category)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/profile-activity")));
}

QString AuditReportsEndpoints::adminProfileActivityCategories(qint64 profileId) const {
    return apiAt(m_api, QStringLiteral("/admin/profile-activity/categories?profile_id=") + num(profileId));
}

} // namespace brakenvale
