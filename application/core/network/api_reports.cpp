// The positions summary report, shared by the dashboard and the P&L reports.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;

QString Api::reportsPositionsSummary(const QString& groupBy, const PositionsSummaryReportOptions& options) const {
    QueryBuilder query;
    query.text("groupBy", groupBy);
    if (options.exchangeId && *options.exchangeId > 0)
        query.number("exchange_id", *options.exchangeId);
    else if (!options.exchangeIds.trimmed().isEmpty())
        query.ifNotBlank("exchange_ids", options.exchangeIds);
    else
        query.ifNotBlank("exchange_name", options.exchangeName);
    query.ifNotBlank("symbol", options.symbol)
        .ifGiven("top", options.top)
        .ifNotBlank("sort_by", options.sortBy)
        .ifGiven("profile_id", options.profileId)
        .flag("include_pending_carry");
    return query.appendTo(at(QStringLiteral("/reports/positions/summary")));
}

} // namespace brakenvale
