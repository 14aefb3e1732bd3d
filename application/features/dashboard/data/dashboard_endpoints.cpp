/*
 * Composes the request addresses of two dashboard reports by chaining query fields and appending
 * them to a path under the API root.
 */
#include "features/dashboard/data/dashboard_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString DashboardEndpoints::reportsWeeklyProgress(const QString& exchangeIds, const QString& from, OptionalId profileId,
                                                  const QString& to) const {
    return QueryBuilder()
        .raw("metric", QStringLiteral("trades"))
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifNotBlank("exchange_ids", exchangeIds)
        .ifGiven("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/weekly-progress")));
}

// The period is added with text() and not with the blank check used for the exchange ids, so
// callers should pass a real value.
QString DashboardEndpoints::reportsOrderStatusSummary(const QString& exchangeIds, const QString& period,
                                                      OptionalId profileId) const {
    return QueryBuilder()
        .text("period", period)
        .ifNotBlank("exchange_ids", exchangeIds)
        .ifGiven("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/orders/status-summary")));
}

} // namespace brakenvale
