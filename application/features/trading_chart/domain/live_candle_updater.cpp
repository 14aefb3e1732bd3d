/*
 * Folds single prices into a candle list. applyPriceTo does the work on the list it is given;
 * applyPrice runs it on a copy, applyQuote first reduces a quote to one price, and aggregateTicks
 * feeds it sorted samples to build a list from nothing. The last candle alone decides whether a
 * price replaces, appends or rebuilds, so prices are expected in time order.
 */
#include "features/trading_chart/domain/live_candle_updater.h"

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// NaN and infinity are refused too: one of them in high, low or close would spoil each later
// comparison with that candle.
bool liveCandlePositive(double v) {
    return std::isfinite(v) && v > 0;
}

OhlcCandle flatCandleAt(qint64 bucket, double price, double volume) {
    return OhlcCandle{bucket, price, price, price, price, volume > 0 ? volume : 0};
}

qint64 bucketOf(qint64 timeMs, qint64 intervalMs) {
    qint64 q = timeMs / intervalMs;
    // Integer division rounds toward zero, which is up for times before the epoch. With a
    // one-minute interval, -1 gives q = 0 and is corrected to -1, so its candle starts at -60000.
    if (timeMs < 0 && timeMs % intervalMs != 0)
        --q; // whole multiples counted from the epoch, also before it
    return q * intervalMs;
}

// Keeps the candles whose range touches the band of 8% around the price, then ends the list with a
// flat candle. At price 100 the band is 92 to 108: a candle from 107 to 120 stays, one from 109 to
// 120 goes.
OhlcCandles rebaseToLivePrice(const OhlcCandles& candles, qint64 bucket, double price, double volume) {
    OhlcCandles kept;
    kept.reserve(candles.size() + 1);
    const double lowBand = 0.92 * price;
    const double highBand = 1.08 * price;
    for (const OhlcCandle& c : candles)
        if (c.high >= lowBand && c.low <= highBand)
            kept.append(c);
    const OhlcCandle flat = flatCandleAt(bucket, price, volume);
    // The kept list may already end in this bucket; replacing that candle keeps start times
    // unique.
    if (!kept.isEmpty() && kept.last().timeMs == bucket)
        kept.last() = flat;
    else
        kept.append(flat);
    return kept;
}

} // namespace

double LiveCandleUpdater::quotePrice(double ask, double bid, double last) {
    if (liveCandlePositive(last))
        return last;
    const bool hasBid = liveCandlePositive(bid);
    const bool hasAsk = liveCandlePositive(ask);
    if (hasBid && hasAsk)
        return (bid + ask) / 2;
    if (hasBid)
        return bid;
    if (hasAsk)
        return ask;
    return 0;
}

std::optional<LiveCandleEdit> LiveCandleUpdater::applyPriceTo(OhlcCandles& candles, qint64 timeMs, qint64 intervalMs,
                                                              double price, double volume, bool live) {
    if (!liveCandlePositive(price) || intervalMs < 1)
        return std::nullopt;
    const qint64 bucket = bucketOf(timeMs, intervalMs);
    if (candles.isEmpty()) {
        candles.append(flatCandleAt(bucket, price, volume));
        return LiveCandleEdit::rebuilt;
    }
    // Read through the const view: a list shared with a reader is copied only once it is written.
    const OhlcCandle last = candles.constLast();
    // Tested before the buckets are compared, so a far price rebuilds even inside the current
    // candle. From a close of 100, 109 rebuilds and 107 does not.
    if (live && last.close > 0 && std::fabs(price - last.close) / last.close > 0.08) {
        candles = rebaseToLivePrice(candles, bucket, price, volume);
        return LiveCandleEdit::rebuilt;
    }
    if (bucket > last.timeMs) {
        if (live) {
            const double gaps = std::round(double(bucket - last.timeMs) / double(intervalMs));
            const double move = last.close > 0 ? std::fabs(price - last.close) / last.close : 0;
            // At one minute, a last candle of 10:00 and a price in 10:02 give gaps = 2, so a move
            // of 4% rebuilds; in 10:01 the same move is just appended.
            if (gaps > 1 && move > 0.03) {
                candles = rebaseToLivePrice(candles, bucket, price, volume);
                return LiveCandleEdit::rebuilt;
            }
        }
        candles.append(flatCandleAt(bucket, price, volume));
        return LiveCandleEdit::appended;
    }
    // A price from an earlier bucket also lands here: it moves the last candle's prices, but its
    // volume is not added.
    OhlcCandle updated = last;
    updated.high = std::max(last.high, price);
    updated.low = std::min(last.low, price);
    updated.close = price;
    if (bucket == last.timeMs && volume > 0)
        updated.volume = last.volume + volume;
    // Happens when the price equals the close and brings no volume; the list is then not written,
    // so shared data is not copied.
    if (updated == last)
        return std::nullopt;
    candles.last() = updated;
    return LiveCandleEdit::replacedLast;
}

std::optional<OhlcCandles> LiveCandleUpdater::applyPrice(qint64 timeMs, const OhlcCandles& candles, qint64 intervalMs,
                                                         double price, double volume, bool live, LiveCandleEdit* edit) {
    if (edit)
        *edit = LiveCandleEdit::rebuilt;
    // The copy shares its data with `candles` until applyPriceTo writes to it, which leaves the
    // caller's list as it was.
    OhlcCandles next = candles;
    const std::optional<LiveCandleEdit> made = applyPriceTo(next, timeMs, intervalMs, price, volume, live);
    if (!made)
        return std::nullopt;
    if (edit)
        *edit = *made;
    return next;
}

std::optional<OhlcCandles> LiveCandleUpdater::applyQuote(qint64 timeMs, const OhlcCandles& candles, qint64 intervalMs,
                                                         double ask, double bid, double last, double volume, bool live,
                                                         LiveCandleEdit* edit) {
    return applyPrice(timeMs, candles, intervalMs, quotePrice(ask, bid, last), volume, live, edit);
}

OhlcCandles LiveCandleUpdater::aggregateTicks(QList<ChartTickSample> samples, qint64 intervalMs) {
    // Stable, so samples of the same millisecond keep their given order and the later one sets the
    // close.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const ChartTickSample& a, const ChartTickSample& b) { return a.timeMs < b.timeMs; });
    OhlcCandles candles;
    // Not live, so big jumps between samples stay as they are and never drop earlier candles.
    // Samples without a usable price are skipped.
    for (const ChartTickSample& s : samples)
        applyPriceTo(candles, s.timeMs, intervalMs, quotePrice(s.ask, s.bid, s.last), s.volume, false);
    return candles;
}

} // namespace brakenvale
