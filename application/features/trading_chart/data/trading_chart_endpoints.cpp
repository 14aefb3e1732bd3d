/*
 * Builds the addresses of the chart history and symbol resolve requests; sending them is left to
 * the caller. The query items are chained in a fixed order and then appended to the path under the
 * API root.
 */
#include "features/trading_chart/data/trading_chart_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString TradingChartEndpoints::marketChartHistory(qint64 from, const QString& resolution, const QString& symbol,
                                                  qint64 to) const {
    // from and to are in seconds; the history service sends 0 for both to get the latest bars.
    return QueryBuilder()
        .text("symbol", symbol)
        .text("resolution", resolution)
        .number("from", from)
        .number("to", to)
        .appendTo(apiAt(m_api, QStringLiteral("/market/chart/history")));
}

QString TradingChartEndpoints::marketChartResolve(const QString& symbol) const {
    return QueryBuilder().text("symbol", symbol).appendTo(apiAt(m_api, QStringLiteral("/market/chart/resolve")));
}

} // namespace brakenvale
