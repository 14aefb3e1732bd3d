#pragma once

#include "features/trading_chart/domain/ohlc_candle.h"

#include <QList>

#include <optional>

namespace brakenvale {

// One raw price sample of the ticks endpoint.
struct ChartTickSample {
    double ask = 0;
    double bid = 0;
    double last = 0;
    double volume = 0;
    qint64 timeMs = 0;
};

// How a candle list came from the one it was made from: its newest candle replaced, one candle
// appended, or built anew (a first candle, a rebase around a far price).
enum class LiveCandleEdit { replacedLast, appended, rebuilt };

// Pure operations that put prices into candle lists whose candles start on whole multiples of
// the interval (UTC, from the epoch). None means "no change"; the input is never altered.
struct LiveCandleUpdater {
    // last when above 0; else the mean of bid and ask when both are; else bid; else ask; else 0.
    static double quotePrice(double ask, double bid, double last);
    // In live mode a price more than 8% from the last close, or more than 3% after a gap of
    // more than one interval, rebuilds the end of the list around the price.
    // `edit`, when given, says how a list returned came from `candles`.
    // The same edit made to `candles` itself, so that a list nobody else holds is not copied (a
    // live quote on a long history edits one candle); none means "no change".
    static std::optional<LiveCandleEdit> applyPriceTo(OhlcCandles& candles, qint64 timeMs, qint64 intervalMs,
                                                      double price, double volume, bool live);
    static std::optional<OhlcCandles> applyPrice(qint64 timeMs, const OhlcCandles& candles, qint64 intervalMs,
                                                 double price, double volume, bool live,
                                                 LiveCandleEdit* edit = nullptr);
    static std::optional<OhlcCandles> applyQuote(qint64 timeMs, const OhlcCandles& candles, qint64 intervalMs,
                                                 double ask, double bid, double last, double volume, bool live = false,
                                                 LiveCandleEdit* edit = nullptr);
    static OhlcCandles aggregateTicks(QList<ChartTickSample> samples, qint64 intervalMs);
};

} // namespace brakenvale
