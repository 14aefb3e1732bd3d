#pragma once

#include "core/errors/result.h"
#include "features/trading_chart/domain/chart_data_service.h"
#include "features/trading_chart/domain/live_candle_updater.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// The resolution of the history endpoint: "1W", "1D", or whole minutes rounded down to one of
// 1, 2, 3, 5, 10, 15, 30, 45, 60, 120, 180, 240 ("1" below a minute).
QString chartResolutionFor(qint64 intervalMs);
// The interval code of the candles and ticks endpoints, "1m" … "4h" (daily and weekly ask "4h").
QString chartIntervalFor(qint64 intervalMs);
// An instant in UTC as YYYY-MM-DDTHH:MM:SSZ.
QString chartIsoZ(qint64 epochMs);

// The readers of the history, ticks and candles replies. A failed reply comes back as a failure
// with the server's message or the given fallback; a malformed "data" as an empty list.
namespace chart_readers {
// A number, or a text with "," removed parsed as one; NaN otherwise.
double number(const QJsonValue& value);
// Seconds up to 1e12, milliseconds above; texts of digits likewise; other texts as ISO-8601.
std::optional<qint64> barTime(const QJsonValue& value);
// Bars with a readable time and finite open, high, low and close, sorted, equal times collapsed
// to the last of each run.
OhlcCandles bars(const QJsonArray& list);
QList<ChartTickSample> tickSamples(const QJsonArray& list);
Result<OhlcCandles> historyReply(const QJsonValue& body);
Result<OhlcCandles> ticksReply(const QJsonValue& body, qint64 intervalMs);
// A page of the candles endpoint; a candle without a readable time or without "open" is skipped.
Result<OhlcCandles> candlesPage(const QJsonValue& body);
std::optional<qint64> candleTime(const QJsonValue& value);
Result<ResolvedChartSymbol> resolveReply(const QJsonValue& body, const QString& requested);
ResolvedChartSymbol resolvedFromJson(const QJsonObject& json, const QString& requested);
} // namespace chart_readers

} // namespace brakenvale
