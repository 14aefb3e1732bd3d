#pragma once

#include "features/trading_chart/domain/ohlc_candle.h"

#include <QString>

#include <optional>

namespace brakenvale {

enum class CalyxoChartDisplayMode { candlestick };

// What one trading chart shows: the candles of one symbol at one interval, their precision,
// the load flags and the latest live prices (0 until one arrives).
struct TradingChartState {
    QString symbol;
    qint64 timeframeMs = 60'000;
    CalyxoChartDisplayMode displayMode = CalyxoChartDisplayMode::candlestick;
    OhlcCandles candles;
    int pipSize = 2;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasMoreHistory = true;
    std::optional<QString> errorMessage;
    double liveLast = 0;
    double liveBid = 0;
    double liveAsk = 0;

    qint64 granularityMs() const { return timeframeMs; }
    bool operator==(const TradingChartState&) const = default;
};

// Empty or "DEMO" in any case: demo candles, no resolution, live prices, paging or cache.
bool isLiveChartSymbol(const QString& symbol);
// The symbol trimmed, upper-cased and without blanks: how charts compare and key symbols.
QString chartSymbolKey(const QString& symbol);

} // namespace brakenvale
