#pragma once

#include "features/trading_chart/domain/live_candle_updater.h"
#include "features/trading_chart/domain/ohlc_candle.h"

#include <QString>

#include <optional>

namespace brakenvale {

enum class CalyxoChartDisplayMode { candlestick };

// How a state's candles came from those of the state of revision `fromRevision`.
struct TradingChartCandlesEdit {
    LiveCandleEdit kind = LiveCandleEdit::rebuilt;
    quint64 fromRevision = 0;
    bool operator==(const TradingChartCandlesEdit&) const = default;
};

// What one trading chart shows: the candles of one symbol at one interval, their precision,
// the load flags and the latest live prices (0 until one arrives).
struct TradingChartState {
    QString symbol{};
    qint64 timeframeMs = 60'000;
    CalyxoChartDisplayMode displayMode = CalyxoChartDisplayMode::candlestick;
    // Counted up with every new candle list and compared before it, so two states of different
    // lists differ here without a look at their candles (a live quote on a long history).
    quint64 candlesRevision = 0;
    // Set when the list is the one of the revision before with its newest candle replaced or one
    // appended (a live quote): a view that keeps its own form of the candles edits it in place of
    // building it again. None for any other change.
    std::optional<TradingChartCandlesEdit> candlesEdit{};
    OhlcCandles candles{};
    int pipSize = 2;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasMoreHistory = true;
    std::optional<QString> errorMessage{};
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
