/*
 * Defines the chart's logging category and writes debug lines to it, unquoted.
 */
#include "features/trading_chart/data/trading_chart_logging.h"

Q_LOGGING_CATEGORY(lcTradingChart, "trading_chart")

namespace brakenvale {

void tradingChartLog(const QString& text) {
    qCDebug(lcTradingChart).noquote() << text;
}

} // namespace brakenvale
