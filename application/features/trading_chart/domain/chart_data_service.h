#pragma once

#include "features/trading_chart/domain/ohlc_candle.h"

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// A time range of candles wanted, epoch milliseconds (UTC), both ends included.
struct ChartCandleRange {
    qint64 fromMs = 0;
    qint64 toMs = 0;
    bool operator==(const ChartCandleRange&) const = default;
};

// Where a chart's candles come from. Without a range the latest candles are wanted. Never fails:
// whatever goes wrong comes back as an empty list, oldest first otherwise.
class ChartDataService {
public:
    virtual ~ChartDataService() = default;
    virtual QCoro::Task<OhlcCandles> fetchCandleData(QString symbol, qint64 intervalMs,
                                                     std::optional<ChartCandleRange> range = std::nullopt) = 0;
};

// The price precision of a symbol as the server reports it.
struct ResolvedChartSymbol {
    QString symbol{};
    QString description{};
    QString exchange{};
    int pipSize = 2;
    qint64 priceScale = 100;
    bool operator==(const ResolvedChartSymbol&) const = default;
};

// Asks the server for a symbol's price precision (remembered per engine until sign-out).
class ChartSymbolResolver {
public:
    virtual ~ChartSymbolResolver() = default;
    virtual QCoro::Task<Result<ResolvedChartSymbol>> resolve(QString symbol) = 0;
};

} // namespace brakenvale
