/*
 * Turns report filters into request addresses by adding query items to a path under the root of
 * the given Api. Page sizes are fixed here, so callers choose just the page number. The Api is
 * held by reference and must outlive this object.
 */
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString PnlReportsEndpoints::binaryPlSharesOur() const {
    return QueryBuilder().appendTo(apiAt(m_api, QStringLiteral("/binary/pl-shares/our")));
}

// Each page holds 20 rows over a fixed span of 15 weeks; callers cannot change either.
QString PnlReportsEndpoints::reportsWeeklyPerformanceSummary(const QString& groupBy, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .number("weeks", 15)
        .text("group_by", groupBy)
        .raw("format", QStringLiteral("json"))
        .appendTo(apiAt(m_api, QStringLiteral("/reports/performance/weekly-summary")));
}

// The parameters are not in the order of the query items, and from and to are both plain strings,
// so swapping them compiles unnoticed.
QString PnlReportsEndpoints::reportsUsersPnl(const QString& from, int page, OptionalId profileId,
                                             const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/users/pnl")));
}

// The id goes through ifGiven, not the ifPositive of the paged reports, so check ids such as 0
// separately before making the two alike.
QString PnlReportsEndpoints::reportsChildrenPnl(OptionalId profileId) const {
    return QueryBuilder()
        .ifGiven("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/children/pnl")));
}

QString PnlReportsEndpoints::reportsChildrenPnlSummary() const {
    return apiAt(m_api, QStringLiteral("/reports/children/pnl/summary"));
}

QString PnlReportsEndpoints::reportsBinaryChildrenPnl() const {
    return apiAt(m_api, QStringLiteral("/reports/binary/children/pnl"));
}

// The two ids have the same type and stand apart in the signature: exchange comes first here,
// though profile_id precedes exchange_id in the query.
QString PnlReportsEndpoints::adminScriptPositionTracking(OptionalId exchangeId, const QString& from, int page,
                                                         OptionalId profileId, const QString& symbol,
                                                         const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 90)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifPositive("profile_id", profileId)
        .ifPositive("exchange_id", exchangeId)
        .ifNotBlank("symbol", symbol)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/script-position-tracking")));
}

} // namespace brakenvale
