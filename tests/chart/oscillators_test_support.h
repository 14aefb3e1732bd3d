/*
 * Builds small price series and recomputes oscillator values from them in the plainest way, to
 * give tests expected numbers. The bars travel as three parallel vectors, and each computed series
 * is as long as its input, index for index, with NaN where too few values exist yet. That NaN
 * prefix lets the functions be chained: the seeded averages skip it to find their start, while the
 * window means let it spread. EMA, MACD and the directional lines all rest on one seeded average;
 * RSI carries its own pair.
 */
#pragma once

// The bars and naive reference computations the oscillator tests share.

#include "chart/indicators/channel_indicators.h"
#include "chart/indicators/indicator_config.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/series/line_painters.h"
#include "chart/ta/oscillators.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace brakenvale::chart {

// Marks an index with no value yet. NaN is unequal even to itself, so a comparison of two series
// has to test for it with isnan.
constexpr double kOscTestNaN = std::numeric_limits<double>::quiet_NaN();

// The three vectors must stay the same length, since the functions below index all of them by the
// position in close.
struct OscBars {
    std::vector<double> high, low, close;
};

// The same seed repeats the same bars under one standard library. The spreads are never negative,
// so low <= close <= high holds for each bar.
inline OscBars oscRandomBars(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 0.8);
    std::uniform_real_distribution<double> spread(0, 1.5);
    OscBars bars;
    double price = 100;
    for (std::size_t i = 0; i < count; ++i) {
        // The step is drawn on a repeating bar as well and then dropped. The first repeat is at
        // index 5, so a previous close is there to copy.
        price += step(random);
        // Repeated closes now and then, so flat changes and flat windows are exercised.
        if (i % 17 == 5)
            price = bars.close.back();
        bars.close.push_back(price);
        bars.high.push_back(price + spread(random));
        bars.low.push_back(price - spread(random));
    }
    return bars;
}

inline CandleList oscCandles(const OscBars& bars) {
    std::vector<Candle> out;
    for (std::size_t i = 0; i < bars.close.size(); ++i) {
        // Bars lie 60,000 apart: index 2 gets epoch 1,120,000.
        const Epoch epoch = 1'000'000 + static_cast<Epoch>(i) * 60'000;
        out.emplace_back(epoch, bars.high[i], bars.low[i], bars.close[i] - 0.1, bars.close[i], epoch);
    }
    return CandleList(out);
}

// Even when all closes are equal the bars keep a range of 2. Closes of 10 give high 11 and low 9,
// so refStochastic reads 100 * (10 - 9) / 2 = 50 by its ordinary path.
inline OscBars oscBarsOfCloses(const std::vector<double>& closes) {
    OscBars bars;
    for (double c : closes) {
        bars.close.push_back(c);
        bars.high.push_back(c + 1);
        bars.low.push_back(c - 1);
    }
    return bars;
}

// ---- naive references, index by index, nothing carried but Wilder's averages

inline std::vector<double> refRsi(const std::vector<double>& x, std::int64_t n) {
    const auto size = static_cast<std::int64_t>(x.size());
    std::vector<double> out(x.size(), kOscTestNaN);
    // The seed needs n changes and so n + 1 values; with fewer, the result stays all NaN.
    if (n < 1 || size <= n)
        return out;
    double gain = 0, loss = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        gain += std::max(0.0, x[k] - x[k - 1]);
        loss += std::max(0.0, x[k - 1] - x[k]);
    }
    gain /= static_cast<double>(n);
    loss /= static_cast<double>(n);
    for (std::int64_t i = n; i < size; ++i) {
        // Index n uses the seed as it stands, and smoothing begins one bar later. For {1, 2, 1, 3}
        // and n = 2 the seeds are 0.5 and 0.5, giving 50 at index 2; then gain becomes 1.25 and
        // loss 0.25, giving about 83.3 at index 3.
        if (i > n) {
            gain += (std::max(0.0, x[i] - x[i - 1]) - gain) / static_cast<double>(n);
            loss += (std::max(0.0, x[i - 1] - x[i]) - loss) / static_cast<double>(n);
        }
        // Without losses the ratio would divide by zero, so a flat series is set to 50 and a
        // purely rising one to 100.
        out[i] = loss == 0 ? (gain == 0 ? 50 : 100) : 100 - 100 / (1 + gain / loss);
    }
    return out;
}

inline std::vector<double> refExtreme(const std::vector<double>& x, std::int64_t n, bool highest) {
    std::vector<double> out(x.size(), kOscTestNaN);
    // Testing n >= 1 in the condition stops the loop before a zero or negative n could index below
    // the start.
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i) {
        double e = x[i];
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            e = highest ? std::max(e, x[k]) : std::min(e, x[k]);
        out[i] = e;
    }
    return out;
}

// Sums each window afresh, so a NaN affects just the windows that contain it. Three-value
// smoothing of a series first defined at index 4 is therefore first defined at index 6.
inline std::vector<double> refSmaOf(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i) {
        double sum = 0;
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            sum += x[k];
        out[i] = sum / static_cast<double>(n);
    }
    return out;
}

inline std::vector<double> refStochastic(const OscBars& b, std::int64_t n, bool slow, bool smooth) {
    std::vector<double> k(b.close.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(b.close.size()); ++i) {
        double hh = -1e300, ll = 1e300;
        for (std::int64_t j = i - n + 1; j <= i; ++j) {
            hh = std::max(hh, b.high[j]);
            ll = std::min(ll, b.low[j]);
        }
        k[i] = hh == ll ? 50 : 100 * (b.close[i] - ll) / (hh - ll);
    }
    // The fast line is smoothed over n values, the slow one over 3. With n = 5 the raw line starts
    // at index 4, the slow line at 6, and both smoothed lines at 8.
    if (!slow)
        return smooth ? refSmaOf(k, n) : k;
    const auto d = refSmaOf(k, 3);
    return smooth ? refSmaOf(d, 3) : d;
}

// An average seeded with the simple average of the first n defined values (NaN leading), then
// moved each step by `step` of the distance to the next value.
inline std::vector<double> refSeededAverage(const std::vector<double>& x, std::int64_t n,
                                            const std::function<double(double)>& step) {
    std::vector<double> out(x.size(), kOscTestNaN);
    std::size_t first = 0;
    while (first < x.size() && std::isnan(x[first]))
        ++first;
    // n is checked first because the sum is unsigned, where a negative n would wrap around.
    if (n < 1 || first + n > x.size())
        return out;
    double value = 0;
    for (std::size_t k = first; k < first + n; ++k)
        value += x[k];
    value /= static_cast<double>(n);
    // The seed sits on the last bar it averages. For {NaN, 2, 4, 9}, n = 2 and a step of half the
    // distance, index 2 holds 3 and index 3 holds 3 + 6 / 2 = 6.
    out[first + n - 1] = value;
    for (std::size_t i = first + n; i < x.size(); ++i) {
        value += step(x[i] - value);
        out[i] = value;
    }
    return out;
}

// Wilder's average seeded with the simple average of the first n defined values.
inline std::vector<double> refWilder(const std::vector<double>& x, std::int64_t n) {
    return refSeededAverage(x, n, [n](double distance) { return distance / static_cast<double>(n); });
}

struct RefDirectional {
    std::vector<double> plus, minus, adx;
};

inline RefDirectional refDirectional(const OscBars& b, std::int64_t n, std::int64_t smoothing) {
    const std::size_t size = b.close.size();
    // Index 0 stays NaN in all three because it has no previous bar, which makes the smoothed
    // series start at index n.
    std::vector<double> pdm(size, kOscTestNaN), mdm(size, kOscTestNaN), tr(size, kOscTestNaN);
    for (std::size_t i = 1; i < size; ++i) {
        const double rise = b.high[i] - b.high[i - 1];
        const double fall = b.low[i - 1] - b.low[i];
        // Just the larger of the two moves counts, and if they are equal neither does.
        pdm[i] = rise > fall && rise > 0 ? rise : 0;
        mdm[i] = fall > rise && fall > 0 ? fall : 0;
        tr[i] = std::max(
            {b.high[i] - b.low[i], std::fabs(b.high[i] - b.close[i - 1]), std::fabs(b.low[i] - b.close[i - 1])});
    }
    const auto sp = refWilder(pdm, n), sm = refWilder(mdm, n), st = refWilder(tr, n);
    RefDirectional out{std::vector<double>(size), std::vector<double>(size), {}};
    std::vector<double> dx(size, kOscTestNaN);
    for (std::size_t i = 0; i < size; ++i) {
        // A NaN average fails the zero test and passes through the division, so the lines stay
        // undefined until index n. The zero case covers bars without any range.
        out.plus[i] = st[i] == 0 ? 0 : 100 * sp[i] / st[i];
        out.minus[i] = st[i] == 0 ? 0 : 100 * sm[i] / st[i];
        const double sum = out.plus[i] + out.minus[i];
        dx[i] = std::isnan(sum) ? kOscTestNaN : (sum == 0 ? 0 : 100 * std::fabs(out.plus[i] - out.minus[i]) / sum);
    }
    // dx starts at index n, so adx starts at n + smoothing - 1: index 27 for 14 and 14.
    out.adx = refWilder(dx, smoothing);
    return out;
}

// Exponential average seeded with the simple average of the first n defined values (NaN leading).
inline std::vector<double> refEma(const std::vector<double>& x, std::int64_t n) {
    const double alpha = 2.0 / (n + 1);
    return refSeededAverage(x, n, [alpha](double distance) { return alpha * distance; });
}

// The difference is NaN until both averages are seeded. With periods 12 and 26 and no leading NaN,
// the first value is at index 25.
inline std::vector<double> refMacd(const std::vector<double>& x, std::int64_t fast, std::int64_t slow) {
    const auto f = refEma(x, fast);
    const auto s = refEma(x, slow);
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = f[i] - s[i];
    return out;
}

} // namespace brakenvale::chart
