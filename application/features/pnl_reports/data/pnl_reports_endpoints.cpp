#include "features/pnl_reports/data/pnl_reports_endpoints.h"

#include "core/network/api.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString PnlReportsEndpoints::binaryPlSharesOur() const {
    return QueryBuilder().appendTo(m_api.at(QStringLiteral("/binary/pl-shares/our")));
}

QString PnlReportsEndpoints::reportsWeeklyPerformanceSummary(const QString& groupBy, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .number("weeks", 15)
        .text("group_by", groupBy)
        .raw("format", QStringLiteral("json"))
        .appendTo(m_api.at(QStringLiteral("/reports/performance/weekly-summary")));
}

QString PnlReportsEndpoints::reportsUsersPnl(const QString& from, int page, OptionalId profileId,
                                             const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifPositive("profile_id", profileId)
        .appendTo(m_api.at(QStringLiteral("/reports/users/pnl")));
}

QString PnlReportsEndpoints::reportsChildrenPnl(OptionalId profileId) const {
    return QueryBuilder().ifGiven("profile_id", profileId).appendTo(m_api.at(QStringLiteral("/reports/children/pnl")));
}

QString PnlReportsEndpoints::reportsChildrenPnlSummary() const {
    return m_api.at(QStringLiteral("/reports/children/pnl/summary"));
}

QString PnlReportsEndpoints::reportsBinaryChildrenPnl() const {
    return m_api.at(QStringLiteral("/reports/binary/children/pnl"));
}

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
        .appendTo(m_api.at(QStringLiteral("/admin/script-position-tracking")));
}

} // namespace brakenvale
