#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcTradingChart)

namespace brakenvale {

// One debug line of the trading chart's data (callable from coroutines).
void tradingChartLog(const QString& text);

} // namespace brakenvale
