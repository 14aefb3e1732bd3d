#pragma once

#include "chart/ta/ta_indicator.h"

#include <memory>

namespace brakenvale::chart::ta {

// The fractals of the entries: at index a, the high of candle a when it is higher than the highs of
// the two candles before and the two after it (bearish), or the low of candle a when it is lower
// than the lows of those four (bullish); NaN elsewhere, and at the first two and the last two
// indices. A fractal is known two entries after its centre: lookahead() is 2, so a series built
// again for a new candle judges the centre two places before it again.
class FractalIndicator : public CachedIndicator {
public:
    FractalIndicator(const IndicatorEntries& entries, bool bearish);
    std::int64_t leading() const override { return 2; }
    std::int64_t ownLookahead() const override { return 2; }
    QString kind() const override;
    bool sameShape(const Indicator& other) const override;
    bool bearish() const { return m_bearish; }

protected:
    void computeRange(std::int64_t from, std::int64_t to) override;

private:
    std::shared_ptr<PriceFieldIndicator> m_price;
    bool m_bearish;
};

// The fractal chaos band of the entries, a step line: at index a the high (low) of candle a − 2
// when it is above (below) the highs (lows) of candles a − 4, a − 3, a − 1 and a, else the value
// at a − 1; NaN for the first four indices.
class FractalChaosBandIndicator : public CachedIndicator {
public:
    FractalChaosBandIndicator(const IndicatorEntries& entries, bool high);
    std::int64_t leading() const override { return 4; }
    QString kind() const override;
    bool sameShape(const Indicator& other) const override;

protected:
    void computeRange(std::int64_t from, std::int64_t to) override;

private:
    std::shared_ptr<PriceFieldIndicator> m_price;
    bool m_high;
};

// The gator oscillator's bars over the median price, with jaw, teeth and lips the Wilder-smoothed
// (modified) averages of their periods. Top: |jaw(a − d) − teeth(a)|, d = |jawOffset − teethOffset|;
// bottom: −|teeth(a − e) − lips(a)|, e = |teethOffset − lipsOffset|; NaN while a is below d (e).
std::shared_ptr<CachedIndicator> makeGatorTop(std::shared_ptr<Indicator> median, std::int64_t jawOffset,
                                              std::int64_t jawPeriod, std::int64_t teethOffset,
                                              std::int64_t teethPeriod);
std::shared_ptr<CachedIndicator> makeGatorBottom(std::shared_ptr<Indicator> median, std::int64_t lipsOffset,
                                                 std::int64_t lipsPeriod, std::int64_t teethOffset,
                                                 std::int64_t teethPeriod);

} // namespace brakenvale::chart::ta
