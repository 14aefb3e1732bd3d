#pragma once

#include "chart/ta/ta_indicator.h"

#include <memory>

namespace brakenvale::chart::ta {

// The oscillators of the library. Definitions, seeds and leading undefined values are fixed in
// docs/architecture.md ("Chart indicator framework"). A period below 1 gives NaN at every index.

// The highest (lowest) source value of the last `period` values, the current one included, kept
// with a monotonic deque: amortised O(1) per index. An undefined value in the window gives NaN.
std::shared_ptr<CachedIndicator> makeHighest(std::shared_ptr<Indicator> source, std::int64_t period);
std::shared_ptr<CachedIndicator> makeLowest(std::shared_ptr<Indicator> source, std::int64_t period);

// The Ichimoku line of the entries: (highest high + lowest low) / 2 of the last `period` entries,
// the current one included.
std::shared_ptr<CachedIndicator> makeIchimokuLine(const IndicatorEntries& entries, std::int64_t period);
// The same over given high and low fields (the lines of one cloud share theirs).
std::shared_ptr<CachedIndicator> makeIchimokuLine(std::shared_ptr<Indicator> high, std::shared_ptr<Indicator> low,
                                                  std::int64_t period);

// Wilder's relative strength index: Wilder averages of the gains and of the losses of the last
// `period` changes; 100 when there was no loss, 50 when there was no change at all.
std::shared_ptr<CachedIndicator> makeRelativeStrengthIndex(std::shared_ptr<Indicator> source, std::int64_t period);

// Rate of change in percent: 100 · (x(i) − x(i − period)) / x(i − period); NaN over a zero base.
std::shared_ptr<CachedIndicator> makeRateOfChange(std::shared_ptr<Indicator> source, std::int64_t period);

// Williams %R of the entries: −100 · (highest high − close) / (highest high − lowest low) over the
// last `period` entries, the current one included; −50 when the window is flat.
std::shared_ptr<CachedIndicator> makeWilliamsR(const IndicatorEntries& entries, std::int64_t period);

// Commodity channel index of the entries: (tp − SMA(tp)) / (0.015 · mean absolute deviation of tp
// from that SMA) over the last `period` entries, tp = (high + low + close) / 3; 0 when the
// deviation is 0.
std::shared_ptr<CachedIndicator> makeCommodityChannelIndex(const IndicatorEntries& entries, std::int64_t period);

// The awesome oscillator of the entries: SMA(5) − SMA(34) of the median price (high + low) / 2.
std::shared_ptr<CachedIndicator> makeAwesomeOscillator(const IndicatorEntries& entries);

// MACD: exponential(fast) − exponential(slow) of the source; its signal line, the exponential
// average of the MACD over `signal`; the histogram, MACD − signal.
std::shared_ptr<CachedIndicator> makeMacd(std::shared_ptr<Indicator> source, std::int64_t fast, std::int64_t slow);
std::shared_ptr<CachedIndicator> makeMacdSignal(std::shared_ptr<Indicator> source, std::int64_t fast, std::int64_t slow,
                                                std::int64_t signal);
std::shared_ptr<CachedIndicator> makeMacdHistogram(std::shared_ptr<Indicator> source, std::int64_t fast,
                                                   std::int64_t slow, std::int64_t signal);
// The three over one chain: the signal and the histogram read the same MACD node, so a live tick
// computes each average once.
struct MacdChain {
    std::shared_ptr<CachedIndicator> macd;
    std::shared_ptr<CachedIndicator> signal;
    std::shared_ptr<CachedIndicator> histogram;
};
MacdChain makeMacdChain(std::shared_ptr<Indicator> source, std::int64_t fast, std::int64_t slow, std::int64_t signal);

// Fast stochastic %K: 100 · (x − LL) / (HH − LL), HH and LL the highest high and lowest low of the
// entries' last `period`, current included; 50 on a flat window. Slow %D: simple(3) of %K.
// Smoothed: the fast line is simple(period) of %K, the slow line simple(3) of %D.
std::shared_ptr<CachedIndicator> makeFastStochastic(const IndicatorEntries& entries, std::shared_ptr<Indicator> source,
                                                    std::int64_t period);
std::shared_ptr<CachedIndicator> makeStochasticLine(const IndicatorEntries& entries, std::shared_ptr<Indicator> source,
                                                    std::int64_t period, bool slow, bool smooth);

// Aroon up (down): 100 · (N − bars since the highest (lowest) value) / N over a window of N + 1
// values, the current one and the N before it; the newest of equal extremes counts.
std::shared_ptr<CachedIndicator> makeAroon(std::shared_ptr<Indicator> source, std::int64_t period, bool up);

// Wilder's directional indicators of the entries: +DI (−DI) = 100 · Wilder(+DM (−DM), N) /
// Wilder(true range, N), with +DM = the high's rise when it exceeds the low's fall (else 0) and −DM
// the reverse; the histogram +DI − −DI; ADX = Wilder(DX, smoothing), DX = 100 · |+DI − −DI| /
// (+DI + −DI), 0 when both are 0.
std::shared_ptr<CachedIndicator> makeDirectionalIndicator(const IndicatorEntries& entries, std::int64_t period,
                                                          bool positive);
// Both directional indicators over one chain: the price fields and the smoothed true range are
// computed once for the two.
struct DirectionalChain {
    std::shared_ptr<CachedIndicator> positive;
    std::shared_ptr<CachedIndicator> negative;
};
DirectionalChain makeDirectionalChain(const IndicatorEntries& entries, std::int64_t period);
std::shared_ptr<CachedIndicator> makeDirectionalHistogram(std::shared_ptr<Indicator> positive,
                                                          std::shared_ptr<Indicator> negative);
std::shared_ptr<CachedIndicator> makeAverageDirectionalIndex(std::shared_ptr<Indicator> positive,
                                                             std::shared_ptr<Indicator> negative,
                                                             std::int64_t smoothing);

// Detrended price oscillator with `average` the trend over the source (the caller's moving
// average of `period`) and shift = period / 2 + 1: centred, x(i − shift) − average(i), to be drawn
// `shift` bars back; otherwise x(i) − average(i − shift).
std::int64_t detrendedShift(std::int64_t period);
std::shared_ptr<CachedIndicator> makeDetrendedPriceOscillator(std::shared_ptr<Indicator> source,
                                                              std::shared_ptr<Indicator> average, std::int64_t period,
                                                              bool isCentered);

// Stochastic momentum index of the entries: 100 · E(E(close − (HH + LL)/2)) / (E(E(HH − LL)) / 2),
// HH/LL over the last `period` entries, E the exponential averages of `smoothing` then
// `doubleSmoothing`; 0 when the smoothed range is 0. Its range is −100 to 100.
std::shared_ptr<CachedIndicator> makeStochasticMomentumIndex(const IndicatorEntries& entries, std::int64_t period,
                                                             std::int64_t smoothing, std::int64_t doubleSmoothing);

// The population standard deviation (divided by N) of the last `period` source values.
std::shared_ptr<CachedIndicator> makeStandardDeviation(std::shared_ptr<Indicator> source, std::int64_t period);
// The same about `mean`, which must be the simple average of `source` over `period` (a band's middle
// line, when it is that average, computed once for both).
std::shared_ptr<CachedIndicator> makeStandardDeviation(std::shared_ptr<Indicator> source,
                                                       std::shared_ptr<CachedIndicator> mean, std::int64_t period);

} // namespace brakenvale::chart::ta
