// The oscillators: the library's values against naive references and hand-checked fixtures, a
// live tick against a full recompute, and the configurations' JSON forms and series.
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
namespace {

// Marks an index where an indicator has no value yet. NaN never equals itself, so the checks below
// go through std::isnan, and it spreads through sums and differences, which lets the references
// chain one line into the next without special cases.
constexpr double kOscTestNaN = std::numeric_limits<double>::quiet_NaN();

// Parallel columns of equal length, where index i is candle i. The order high, low, close matters,
// because the flat fixture further down fills the struct by position.
struct OscBars {
    std::vector<double> high, low, close;
};

// A random walk of closes with a high and a low spread around each. The spreads are drawn from
// zero upwards, so high >= close >= low holds in each bar. The standard leaves the exact output of
// the distributions to the library, so tests using these bars compare against a reference computed
// from the same bars and not against stored numbers.
OscBars oscRandomBars(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 0.8);
    std::uniform_real_distribution<double> spread(0, 1.5);
    OscBars bars;
    double price = 100;
    for (std::size_t i = 0; i < count; ++i) {
        // The step is drawn even for a bar whose close is then replaced by the previous one. The
        // first replaced bar is index 5, so close.back() never meets an empty vector, and the walk
        // goes on from the repeated price.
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

// Turns the columns into one-minute candles. Index i gets epoch 1'000'000 + i * 60'000, and the
// series tests rely on this when they pass a visible range: the last of 300 bars is at 1'000'000 +
// 299 * 60'000. The fourth constructor argument is a price 0.1 under the close.
CandleList oscCandles(const OscBars& bars) {
    std::vector<Candle> out;
    for (std::size_t i = 0; i < bars.close.size(); ++i) {
        const Epoch epoch = 1'000'000 + static_cast<Epoch>(i) * 60'000;
        out.emplace_back(epoch, bars.high[i], bars.low[i], bars.close[i] - 0.1, bars.close[i], epoch);
    }
    return CandleList(out);
}

// Puts high and low at equal distance around the close, so the median (high + low) / 2 and the
// typical price (high + low + close) / 3 both come out as the close. That keeps the hand-worked
// fixtures small enough to follow.
OscBars oscBarsOfCloses(const std::vector<double>& closes) {
    OscBars bars;
    for (double c : closes) {
        bars.close.push_back(c);
        bars.high.push_back(c + 1);
        bars.low.push_back(c - 1);
    }
    return bars;
}

// ---- naive references, index by index, nothing carried but Wilder's averages

std::vector<double> refRsi(const std::vector<double>& x, std::int64_t n) {
    const auto size = static_cast<std::int64_t>(x.size());
    std::vector<double> out(x.size(), kOscTestNaN);
    // The first value needs n changes and therefore n + 1 prices. With 700 prices a period of 699
    // gives a single value, at index 699, while 700 gives none and the line stays NaN throughout.
    if (n < 1 || size <= n)
        return out;
    // The seed is the plain average of the first n rises and of the first n falls, a fall being
    // kept as a positive amount. For 2, 4, 6, 8 with n = 3 that is gain 6 / 3 = 2 and loss 0.
    double gain = 0, loss = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        gain += std::max(0.0, x[k] - x[k - 1]);
        loss += std::max(0.0, x[k - 1] - x[k]);
    }
    gain /= static_cast<double>(n);
    loss /= static_cast<double>(n);
    // Index n shows the seed as it is; from there each average moves 1/n of the way to the newest
    // change. With closes 2, 4, 6, 8, 10, 9, 7 and n = 3, index 5 has gain 4/3 and loss 1/3, ratio
    // 4, so 80. At index 6 both are 8/9, so 50.
    for (std::int64_t i = n; i < size; ++i) {
        if (i > n) {
            gain += (std::max(0.0, x[i] - x[i - 1]) - gain) / static_cast<double>(n);
            loss += (std::max(0.0, x[i - 1] - x[i]) - loss) / static_cast<double>(n);
        }
        // A zero loss is handled before the division: a window with rises only reads 100, and one
        // with no movement at all reads 50, where the formula would have computed 0 / 0.
        out[i] = loss == 0 ? (gain == 0 ? 50 : 100) : 100 - 100 / (1 + gain / loss);
    }
    return out;
}

// Percent change against the price n bars earlier, so the first value is at index n. From 2 to 8
// is 300, from 8 to 7 is -12.5. A zero base price has no percentage and stays NaN.
std::vector<double> refRoc(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kOscTestNaN);
    // The test n >= 1 sits in the loop condition so that period 0 yields no values. Without it
    // each price would be compared with itself and the line would read 0.
    for (std::int64_t i = n; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i)
        out[i] = x[i - n] == 0 ? kOscTestNaN : 100 * (x[i] - x[i - n]) / x[i - n];
    return out;
}

// Places the close inside the high-low span of the last n bars, from 0 at the highest high to -100
// at the lowest low. For closes 10, 9, 7 spanning ± 1 the highs reach 11 and the lows 6, so the
// last value is -100 * 4 / 5 = -80.
std::vector<double> refWilliams(const OscBars& b, std::int64_t n) {
    std::vector<double> out(b.close.size(), kOscTestNaN);
    // For period 0 the index starts at -1; n >= 1 is tested first and ends the loop before
    // anything is read or written there.
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(b.close.size()); ++i) {
        // Start values far outside the price range, so the first bar of the window replaces both.
        double hh = -1e300, ll = 1e300;
        for (std::int64_t k = i - n + 1; k <= i; ++k) {
            hh = std::max(hh, b.high[k]);
            ll = std::min(ll, b.low[k]);
        }
        // With no span between high and low the ratio would be 0 / 0, so the value is set to the
        // middle of the scale.
        out[i] = hh == ll ? -50 : -100 * (hh - b.close[i]) / (hh - ll);
    }
    return out;
}

// Distance of the typical price from its n-bar mean, in units of 0.015 times the mean absolute
// deviation. For 10, 9, 7 the mean is 26/3, the deviation 10/9 and the distance -5/3, which gives
// -5/3 / (0.015 * 10/9) = -100.
std::vector<double> refCci(const OscBars& b, std::int64_t n) {
    std::vector<double> tp;
    for (std::size_t i = 0; i < b.close.size(); ++i)
        tp.push_back((b.high[i] + b.low[i] + b.close[i]) / 3);
    std::vector<double> out(tp.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(tp.size()); ++i) {
        // Around the newest value, so that a flat window's mean is exact.
        double offsets = 0;
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            offsets += tp[k] - tp[i];
        // In a window of equal prices each offset is exactly 0, so the mean equals tp[i] bit for
        // bit and the deviation below is exactly 0. Summing the prices and dividing could leave a
        // rounding error that the tiny deviation would then blow up.
        const double mean = tp[i] + offsets / static_cast<double>(n);
        double dev = 0;
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            dev += std::fabs(tp[k] - mean);
        dev /= static_cast<double>(n);
        // The comparison with 0 is exact, which works because of how the mean is formed above.
        out[i] = dev == 0 ? 0 : (tp[i] - mean) / (0.015 * dev);
    }
    return out;
}

// Highest or lowest of the n values ending at i, found by scanning the whole window again for each
// index. It starts from x[i], a member of the window, so no outside start value is needed.
// Donchian channels and the stochastic momentum index are checked with it too.
std::vector<double> refExtreme(const std::vector<double>& x, std::int64_t n, bool highest) {
    std::vector<double> out(x.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i) {
        double e = x[i];
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            e = highest ? std::max(e, x[k]) : std::min(e, x[k]);
        out[i] = e;
    }
    return out;
}

// Difference between the 5-bar and the 34-bar average of the median price. It takes no period, and
// with fewer than 34 bars the result holds NaN only.
std::vector<double> refAwesome(const OscBars& b) {
    std::vector<double> out(b.close.size(), kOscTestNaN);
    // Needs i + 1 >= n, since the start index is unsigned and would wrap round. The loop below
    // begins at 33, which satisfies this for both lengths.
    auto mean = [&](std::size_t i, std::size_t n) {
        double sum = 0;
        for (std::size_t k = i + 1 - n; k <= i; ++k)
            sum += (b.high[k] + b.low[k]) / 2;
        return sum / static_cast<double>(n);
    };
    for (std::size_t i = 33; i < b.close.size(); ++i)
        out[i] = mean(i, 5) - mean(i, 34);
    return out;
}

// Each window is summed from scratch, so a NaN affects only the windows that contain it. This lets
// the function run over a line with leading NaNs: its first value comes n - 1 indexes after the
// input's first.
std::vector<double> refSmaOf(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i) {
        double sum = 0;
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            sum += x[k];
        out[i] = sum / static_cast<double>(n);
    }
    return out;
}

// Builds the raw line first, the close's position in the high-low span on a scale of 0 to 100,
// then averages it as the flags ask. The first value is at n - 1 for plain fast, 2n - 2 for smooth
// fast, n + 1 for slow and n + 3 for smooth slow.
std::vector<double> refStochastic(const OscBars& b, std::int64_t n, bool slow, bool smooth) {
    std::vector<double> k(b.close.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(b.close.size()); ++i) {
        double hh = -1e300, ll = 1e300;
        for (std::int64_t j = i - n + 1; j <= i; ++j) {
            hh = std::max(hh, b.high[j]);
            ll = std::min(ll, b.low[j]);
        }
        // For closes 2, 4, 6 spanning ± 1 the lows reach 1 and the highs 7, so a close of 6 gives
        // 100 * 5 / 6. A window without span reads 50, the middle.
        k[i] = hh == ll ? 50 : 100 * (b.close[i] - ll) / (hh - ll);
    }
    // The fast line is smoothed over the indicator's own period n, whereas the slow variants below
    // use averages of 3 whatever n is.
    if (!slow)
        return smooth ? refSmaOf(k, n) : k;
    const auto d = refSmaOf(k, 3);
    return smooth ? refSmaOf(d, 3) : d;
}

// Tells how recent the window's extreme is: 100 when it is the newest value, 0 when it is the
// oldest. The window holds n + 1 values, from i - n to i, so the first result is at index n and
// not at n - 1.
std::vector<double> refAroon(const std::vector<double>& x, std::int64_t n, bool up) {
    std::vector<double> out(x.size(), kOscTestNaN);
    for (std::int64_t i = n; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i) {
        // Starts at the oldest value and moves on >= or <=, so among equal extremes the latest one
        // counts. With a strict comparison flat stretches would read 0 instead of 100.
        std::int64_t at = i - n;
        for (std::int64_t k = i - n; k <= i; ++k)
            if (up ? x[k] >= x[at] : x[k] <= x[at])
                at = k;
        // With n = 2 and a peak one bar back this is 100 * (2 - 1) / 2 = 50.
        out[i] = 100.0 * static_cast<double>(n - (i - at)) / static_cast<double>(n);
    }
    return out;
}

// An average seeded with the simple average of the first n defined values (NaN leading), then
// moved each step by `step` of the distance to the next value.
std::vector<double> refSeededAverage(const std::vector<double>& x, std::int64_t n,
                                     const std::function<double(double)>& step) {
    std::vector<double> out(x.size(), kOscTestNaN);
    // Skipping the leading NaNs allows averages of averages: the signal line over MACD, the ADX
    // over DX and the double smoothing of the momentum index each start on a line that is
    // undefined at first.
    std::size_t first = 0;
    while (first < x.size() && std::isnan(x[first]))
        ++first;
    // An input of NaNs alone leaves first at the size, so with n >= 1 this also returns before the
    // seed loop could read past the end.
    if (n < 1 || first + n > x.size())
        return out;
    double value = 0;
    for (std::size_t k = first; k < first + n; ++k)
        value += x[k];
    value /= static_cast<double>(n);
    // The seed lands on the n-th defined value, the same index at which a simple average would
    // start. After that each value depends on the one before, so a NaN later in the input would
    // stay to the end.
    out[first + n - 1] = value;
    for (std::size_t i = first + n; i < x.size(); ++i) {
        value += step(x[i] - value);
        out[i] = value;
    }
    return out;
}

// Wilder's average seeded with the simple average of the first n defined values.
std::vector<double> refWilder(const std::vector<double>& x, std::int64_t n) {
    // Moving by 1/n of the distance is the same as (value * (n - 1) + x) / n.
    return refSeededAverage(x, n, [n](double distance) { return distance / static_cast<double>(n); });
}

// The three lines of the directional system, each as long as the bars and indexed like them.
struct RefDirectional {
    std::vector<double> plus, minus, adx;
};

// Splits each bar's move into upward and downward parts, smooths these and the true range with
// Wilder's average, and takes the two lines as percentages of the smoothed range. Their relative
// difference, smoothed once more, is the ADX.
RefDirectional refDirectional(const OscBars& b, std::int64_t n, std::int64_t smoothing) {
    const std::size_t size = b.close.size();
    // Index 0 stays NaN because it has no previous bar. The averages therefore seed from indexes 1
    // to n, and the directional lines start at index n.
    std::vector<double> pdm(size, kOscTestNaN), mdm(size, kOscTestNaN), tr(size, kOscTestNaN);
    for (std::size_t i = 1; i < size; ++i) {
        const double rise = b.high[i] - b.high[i - 1];
        const double fall = b.low[i - 1] - b.low[i];
        // Only the larger of the two moves counts, and only if it is above zero. An inside bar, or
        // a bar that extends equally both ways, scores 0 on both sides.
        pdm[i] = rise > fall && rise > 0 ? rise : 0;
        mdm[i] = fall > rise && fall > 0 ? fall : 0;
        // The true range also spans the gap from the previous close. With high 5, low 2 and a
        // previous close of 2 it is max(3, 3, 0) = 3.
        tr[i] = std::max(
            {b.high[i] - b.low[i], std::fabs(b.high[i] - b.close[i - 1]), std::fabs(b.low[i] - b.close[i - 1])});
    }
    const auto sp = refWilder(pdm, n), sm = refWilder(mdm, n), st = refWilder(tr, n);
    RefDirectional out{std::vector<double>(size), std::vector<double>(size), {}};
    std::vector<double> dx(size, kOscTestNaN);
    for (std::size_t i = 0; i < size; ++i) {
        // NaN == 0 is false, so the undefined leading indexes take the division and stay NaN; only
        // a true range average of exactly 0 becomes 0.
        out.plus[i] = st[i] == 0 ? 0 : 100 * sp[i] / st[i];
        out.minus[i] = st[i] == 0 ? 0 : 100 * sm[i] / st[i];
        const double sum = out.plus[i] + out.minus[i];
        // Keeping NaN here matters for the ADX, whose seed must begin at the first real DX. If the
        // leading indexes became 0, they would be averaged in and the line would start too early.
        dx[i] = std::isnan(sum) ? kOscTestNaN : (sum == 0 ? 0 : 100 * std::fabs(out.plus[i] - out.minus[i]) / sum);
    }
    // DX starts at index n, so the first ADX is at n + smoothing - 1: index 27 for 14 and 14.
    out.adx = refWilder(dx, smoothing);
    return out;
}

// Exponential average seeded with the simple average of the first n defined values (NaN leading).
std::vector<double> refEma(const std::vector<double>& x, std::int64_t n) {
    // Period 2 moves 2/3 of the distance at each step, period 3 moves half, and period 1 moves all
    // of it, which makes the average a copy of its input.
    const double alpha = 2.0 / (n + 1);
    return refSeededAverage(x, n, [alpha](double distance) { return alpha * distance; });
}

// The difference is NaN until both averages exist, so the line starts at max(fast, slow) - 1.
// Nothing here requires fast to be the shorter one, and a test row swaps them.
std::vector<double> refMacd(const std::vector<double>& x, std::int64_t fast, std::int64_t slow) {
    const auto f = refEma(x, fast);
    const auto s = refEma(x, slow);
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = f[i] - s[i];
    return out;
}

// Compares an indicator with a reference at each index, undefined ones included. The tolerance is
// absolute for values up to 1 in size and relative above that: 1e-12 on an expected 300 allows
// 3e-10. ASSERT_EQ leaves only this helper, so after a size mismatch the calling test carries on.
void expectOscValues(const std::vector<double>& expected, ta::Indicator& actual, double tolerance,
                     const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double v = actual.value(static_cast<std::int64_t>(i));
        // Where the reference has no value the indicator must have none either, which pins down
        // the warm-up length. The opposite case fails as well, since a NaN is never near a number.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(v)) << what << " at " << i << ": " << v;
        else
            EXPECT_NEAR(v, expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << what << " at " << i;
    }
}

// Pairs a library indicator with its reference so one loop can test them all. Both functions take
// the same period, and make returns the cached type because the live-tick test needs copyFrom,
// refresh and computedCount.
struct OscKind {
    const char* name;
    std::function<std::shared_ptr<ta::CachedIndicator>(const ta::IndicatorEntries&, std::int64_t)> make;
    std::function<std::vector<double>(const OscBars&, std::int64_t)> reference;
};

// The stochastic line of the close, slow and smooth as asked, against the reference's.
OscKind stochasticKind(const char* name, bool slow, bool smooth) {
    // The lambdas capture the flags by value: the result is kept in a static table and outlives
    // this call.
    return {name,
            [slow, smooth](const ta::IndicatorEntries& e, std::int64_t n) {
                return ta::makeStochasticLine(e, std::make_shared<ta::PriceFieldIndicator>(e, ta::PriceField::close), n,
                                              slow, smooth);
            },
            [slow, smooth](const OscBars& b, std::int64_t n) { return refStochastic(b, n, slow, smooth); }};
}

// The table that the random-data, live-tick and fixture tests share. The fixture test looks
// entries up by name, so renaming one here means renaming it there. The awesome oscillator has
// fixed lengths and ignores the period it is handed.
const std::vector<OscKind>& oscKinds() {
    using ta::PriceField;
    static const std::vector<OscKind> kinds = {
        {"RSI",
         [](const ta::IndicatorEntries& e, std::int64_t n) {
             return ta::makeRelativeStrengthIndex(std::make_shared<ta::PriceFieldIndicator>(e, PriceField::close), n);
         },
         [](const OscBars& b, std::int64_t n) { return refRsi(b.close, n); }},
        {"ROC",
         [](const ta::IndicatorEntries& e, std::int64_t n) {
             return ta::makeRateOfChange(std::make_shared<ta::PriceFieldIndicator>(e, PriceField::close), n);
         },
         [](const OscBars& b, std::int64_t n) { return refRoc(b.close, n); }},
        {"WilliamsR", [](const ta::IndicatorEntries& e, std::int64_t n) { return ta::makeWilliamsR(e, n); },
         [](const OscBars& b, std::int64_t n) { return refWilliams(b, n); }},
        {"CCI", [](const ta::IndicatorEntries& e, std::int64_t n) { return ta::makeCommodityChannelIndex(e, n); },
         [](const OscBars& b, std::int64_t n) { return refCci(b, n); }},
        {"AwesomeOscillator", [](const ta::IndicatorEntries& e, std::int64_t) { return ta::makeAwesomeOscillator(e); },
         [](const OscBars& b, std::int64_t) { return refAwesome(b); }},
        stochasticKind("FastStochastic", false, false),
        stochasticKind("SlowStochastic", true, false),
        stochasticKind("SmoothFastStochastic", false, true),
        stochasticKind("SmoothSlowStochastic", true, true),
        {"AroonUp",
         [](const ta::IndicatorEntries& e, std::int64_t n) {
             return ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(e, PriceField::high), n, true);
         },
         [](const OscBars& b, std::int64_t n) { return refAroon(b.high, n, true); }},
        {"AroonDown",
         [](const ta::IndicatorEntries& e, std::int64_t n) {
             return ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(e, PriceField::low), n, false);
         },
         [](const OscBars& b, std::int64_t n) { return refAroon(b.low, n, false); }},
        {"Highest",
         [](const ta::IndicatorEntries& e, std::int64_t n) {
             return ta::makeHighest(std::make_shared<ta::PriceFieldIndicator>(e, PriceField::high), n);
         },
         [](const OscBars& b, std::int64_t n) { return refExtreme(b.high, n, true); }},
        {"Lowest",
         [](const ta::IndicatorEntries& e, std::int64_t n) {
             return ta::makeLowest(std::make_shared<ta::PriceFieldIndicator>(e, PriceField::low), n);
         },
         [](const OscBars& b, std::int64_t n) { return refExtreme(b.low, n, false); }},
    };
    return kinds;
}

// The periods cover the edges around 700 bars. Period 0 defines nothing. 700 leaves one value for
// kinds with an n-bar window and none for those that look n bars back, whose last usable period is
// 699. 701 is longer than the data for both sorts.
TEST(Oscillators, EveryKindMatchesTheNaiveReferenceOnRandomData) {
    const OscBars bars = oscRandomBars(700, 11);
    const CandleList candles = oscCandles(bars);
    for (const OscKind& kind : oscKinds()) {
        for (const std::int64_t period : {0, 1, 2, 5, 14, 699, 700, 701}) {
            auto indicator = kind.make(candles, period);
            expectOscValues(kind.reference(bars, period), *indicator, 1e-9,
                            std::string(kind.name) + " period " + std::to_string(period));
        }
    }
}

TEST(Oscillators, OutOfOrderAndLiveTickEqualAFullRecompute) {
    const OscBars bars = oscRandomBars(400, 5);
    for (const OscKind& kind : oscKinds()) {
        // Asked from the back, then a random index: the same values as one forward pass.
        auto backwards = kind.make(oscCandles(bars), 14);
        // Asking for the last index first means that a line built step by step cannot rely on
        // earlier requests. Invalidating from the middle then disturbs it once more, and
        // afterwards all 400 values must still match the reference.
        backwards->value(399);
        backwards->invalidate(200);
        expectOscValues(kind.reference(bars, 14), *backwards, 1e-9, std::string(kind.name) + " out of order");

        // The last bar changes in place: the copy refreshes one value and equals a fresh one.
        auto old = kind.make(oscCandles(bars), 14);
        // The old indicator is computed in full first, so that copyFrom has a complete set of
        // values to take over.
        old->calculateAll();
        OscBars changed = bars;
        changed.close.back() += 1.7;
        // The close rises by 1.7 and may pass the old high, so the high is lifted to stay at least
        // 0.2 above it. The low needs no change because the close only goes up.
        changed.high.back() = std::max(changed.high.back(), changed.close.back() + 0.2);
        auto live = kind.make(oscCandles(changed), 14);
        live->copyFrom(*old);
        live->refresh(399);
        // The count shows that nothing but the last index was computed, and the next check that
        // this one value is right. A line that depends on its own past, such as RSI, passes only
        // if the copied values really were used.
        EXPECT_EQ(live->computedCount(), 1u) << kind.name;
        EXPECT_NEAR(live->value(399), kind.reference(changed, 14)[399], 1e-9) << kind.name;
    }
}

// Window extremes asked one index at a time slide from the extreme before; across gaps (NaN quotes)
// and ties they equal one forward pass over the whole input.
TEST(Oscillators, WindowExtremesOneIndexAtATimeEqualAForwardPass) {
    std::mt19937 random(23);
    std::uniform_int_distribution<int> level(0, 6);
    std::vector<Tick> ticks;
    for (int i = 0; i < 300; ++i) {
        // The two remainders put the gaps at uneven distances. Indexes 57 and 60, for example,
        // fall into one window of 9, and with period 1 a gap is the whole window.
        const bool gap = i % 37 == 20 || i % 53 == 7;
        // Seven levels half a point apart make ties frequent. Halves are exact in binary, so equal
        // levels are truly equal.
        ticks.emplace_back(1'000 + i, gap ? kOscTestNaN : 100 + 0.5 * level(random));
    }
    const TickList list(ticks);
    for (const bool highest : {true, false}) {
        for (const std::int64_t period : {1, 2, 3, 9, 26}) {
            // Builds a fresh source and a fresh indicator on each call, so the stepped one cannot
            // benefit from values the whole one has already computed.
            auto make = [&] {
                auto source = std::make_shared<ta::PriceFieldIndicator>(list, ta::PriceField::close);
                return highest ? ta::makeHighest(source, period) : ta::makeLowest(source, period);
            };
            auto whole = make();
            whole->calculateAll();
            auto stepped = make();
            for (std::int64_t i = 0; i < 300; ++i) {
                // Rising single requests let the stepped indicator derive each extreme from the
                // one before, the path in which an extreme leaving the window or a gap entering it
                // could go unnoticed.
                const double expected = whole->value(i);
                const double actual = stepped->value(i);
                // The comparison below is exact, with no tolerance, because a window extreme is
                // one of the inputs and involves no arithmetic.
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(actual)) << highest << " period " << period << " at " << i;
                else
                    EXPECT_EQ(actual, expected) << highest << " period " << period << " at " << i;
            }
        }
    }
}

// Period 3 on seven bars with results that can be worked out on paper, so an error made alike in a
// reference and in the library would still show.
TEST(Oscillators, HandCheckedFixtures) {
    // Closes 2, 4, 6, 8, 10, 9, 7; candles span close ± 1, so the typical price is the close.
    const OscBars bars = oscBarsOfCloses({2, 4, 6, 8, 10, 9, 7});
    const CandleList candles = oscCandles(bars);
    const double n = kOscTestNaN;
    // The NaNs are part of the expectation: kinds with a 3-bar window start at index 2, those that
    // need three changes at index 3, and the slow stochastic, a 3-average of the fast line, at
    // index 4. Its last value averages 500/6, 50 and 20.
    const struct {
        const char* name;
        std::vector<double> expected;
    } rows[] = {
        {"RSI", {n, n, n, 100, 100, 80, 50}},
        {"ROC", {n, n, n, 300, 150, 50, -12.5}},
        {"WilliamsR", {n, n, -100.0 / 6, -100.0 / 6, -100.0 / 6, -50, -80}},
        {"CCI", {n, n, 100, 100, 100, 0, -100}},
        {"FastStochastic", {n, n, 500.0 / 6, 500.0 / 6, 500.0 / 6, 50, 20}},
        {"SlowStochastic", {n, n, n, n, 500.0 / 6, (1000.0 / 6 + 50) / 3, (500.0 / 6 + 70) / 3}},
    };
    for (const auto& row : rows) {
        const auto& kinds = oscKinds();
        const auto kind =
            std::find_if(kinds.begin(), kinds.end(), [&](const OscKind& k) { return std::string(k.name) == row.name; });
        // A row whose name is not in the table stops the test here, before the end iterator could
        // be dereferenced.
        ASSERT_NE(kind, kinds.end());
        auto indicator = kind->make(candles, 3);
        expectOscValues(row.expected, *indicator, 1e-12, row.name);
    }
    // Aroon over windows of 3 (period 2): the highs peak at index 4, the lows fall to index 6.
    expectOscValues({n, n, 100, 100, 100, 50, 0},
                    *ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::high), 2, true),
                    1e-12, "aroon up");
    // The lows are 1, 3, 5, 7, 9, 8, 6. Up to index 5 the lowest of each window is its oldest
    // value, which gives 0; at index 6 it is the newest, which gives 100.
    expectOscValues({n, n, 0, 0, 0, 0, 100},
                    *ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::low), 2, false),
                    1e-12, "aroon down");
    // A flat window: Williams %R is -50, CCI 0, RSI 50.
    const CandleList flat = oscCandles(OscBars{{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}});
    // Exact equality is right here, because a flat window takes a fixed value and not the result
    // of a division. Index 3 is read since it is the first at which an RSI of period 3 exists.
    EXPECT_EQ(ta::makeWilliamsR(flat, 3)->value(3), -50);
    EXPECT_EQ(ta::makeCommodityChannelIndex(flat, 3)->value(3), 0);
    EXPECT_EQ(ta::makeRelativeStrengthIndex(std::make_shared<ta::PriceFieldIndicator>(flat, ta::PriceField::close), 3)
                  ->value(3),
              50);
}

TEST(Oscillators, CciOfAFlatWindowIsZeroAfterAnyHistory) {
    // A window of equal typical prices has no deviation: the index is 0, however the candles before
    // it moved the running sums, and a live tick onto the flat run keeps it 0.
    struct Case {
        const char* name;
        double flat;
        double historyScale;
    };
    // Prices such as 0.1 and 1/3 have no exact binary form, and the histories reach sizes of about
    // 1e8. Sums that have passed through such numbers keep a rounding residue, and divided by an
    // almost zero deviation it would give a large index instead of 0.
    const Case cases[] = {
        {"tenths", 0.1, 1},         {"paise", 100.05, 100},     {"gold", 71'503.35, 10'000},
        {"thirds", 1.0 / 3.0, 0.5}, {"large", 1e9 + 0.07, 1e8}, {"after huge history", 3.3, 1e7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OscBars bars;
        for (int i = 0; i < 300; ++i) {
            // A wave plus a small seven-step pattern. The bracket never falls below 0.5, so prices
            // stay positive, and high and low at ± 1% keep their order.
            const double price = c.historyScale * (1.5 + std::sin(i * 0.37) + 0.01 * (i % 7));
            bars.close.push_back(price);
            bars.high.push_back(price * 1.01);
            bars.low.push_back(price * 0.99);
        }
        for (int i = 0; i < 40; ++i) {
            bars.close.push_back(c.flat);
            bars.high.push_back(c.flat);
            bars.low.push_back(c.flat);
        }
        auto cci = ta::makeCommodityChannelIndex(oscCandles(bars), 20);
        // The flat run covers indexes 300 to 339, so a 20-bar window ending at 320 holds bars 301
        // to 320 and no history. Only then is exactly 0 due.
        for (std::int64_t i = 320; i < 340; ++i)
            EXPECT_EQ(cci->value(i), 0) << "index " << i;
        bars.close.push_back(c.flat);
        bars.high.push_back(c.flat);
        bars.low.push_back(c.flat);
        auto grown = ta::makeCommodityChannelIndex(oscCandles(bars), 20);
        // One more flat candle is appended and the earlier results are taken over. Index 340 was
        // never computed before, so its value comes from continuing the copied indicator.
        grown->copyFrom(*cci);
        EXPECT_EQ(grown->value(340), 0);
    }
}

TEST(Oscillators, AwesomeOscillatorFixture) {
    // Medians 0, 1, ..., 39: the 5-average lags 2, the 34-average 16.5, so AO = 14.5 from index 33.
    std::vector<double> closes;
    for (int i = 0; i < 40; ++i)
        closes.push_back(i);
    auto ao = ta::makeAwesomeOscillator(oscCandles(oscBarsOfCloses(closes)));
    // The 34-bar average first has enough medians at index 33, so index 32 must still be
    // undefined.
    EXPECT_TRUE(std::isnan(ao->value(32)));
    for (int i = 33; i < 40; ++i)
        EXPECT_DOUBLE_EQ(ao->value(i), 14.5) << i;
}

// The colour follows the direction and not the sign: -0.6 to -0.4 is positive and 0.5 to 0.3 is
// not. An unchanged value counts as positive, -0.0 and 0.0 being equal, and a NaN on either side
// gives negative.
TEST(Oscillators, HistogramBarColourRule) {
    const struct {
        double previous, current;
        bool positive;
    } rows[] = {
        {-0.6, -0.4, true},      {0.5, 0.3, false}, {0.2, 0.2, true}, {kOscTestNaN, 1, false},
        {1, kOscTestNaN, false}, {-0.0, 0.0, true}, {3, -1, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(histogramBarIsPositive(row.previous, row.current), row.positive)
            << row.previous << " -> " << row.current;
}

TEST(Oscillators, MacdLinesMatchTheReference) {
    const OscBars bars = oscRandomBars(300, 21);
    const CandleList candles = oscCandles(bars);
    // Besides common settings, 5 / 3 makes the fast period the longer one, and 1 / 1 / 1 turns
    // both averages into copies of the close, so all three lines are 0 from the first bar.
    const struct {
        std::int64_t fast, slow, signal;
    } rows[] = {{12, 26, 9}, {12, 26, 5}, {3, 5, 2}, {5, 3, 4}, {1, 1, 1}};
    for (const auto& row : rows) {
        auto close = std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::close);
        const auto macd = refMacd(bars.close, row.fast, row.slow);
        // The signal averages the MACD's defined part only. For 12 / 26 / 9 the MACD starts at
        // index 25 and the signal, like the histogram, at index 33.
        const auto signal = refEma(macd, row.signal);
        std::vector<double> histogram(macd.size());
        for (std::size_t i = 0; i < macd.size(); ++i)
            histogram[i] = macd[i] - signal[i];
        const std::string what =
            std::to_string(row.fast) + "/" + std::to_string(row.slow) + "/" + std::to_string(row.signal);
        expectOscValues(macd, *ta::makeMacd(close, row.fast, row.slow), 1e-9, "macd " + what);
        expectOscValues(signal, *ta::makeMacdSignal(close, row.fast, row.slow, row.signal), 1e-9, "signal " + what);
        expectOscValues(histogram, *ta::makeMacdHistogram(close, row.fast, row.slow, row.signal), 1e-9,
                        "histogram " + what);
    }
    // Hand-checked: closes 2, 4, 6, 8, 10, 9, 7 with periods 2 / 3 / 2. EMA2 from index 1: 3, 5, 7, 9,
    // 9, 23/3; EMA3 from index 2: 4, 6, 8, 8.5, 7.75; MACD 1, 1, 1, 0.5, 23/3 − 7.75; signal from
    // index 3: 1, 1, 2/3 (1 + (0.5 − 1)·2/3), then 2/3 + (−1/12 − 2/3)·2/3.
    const CandleList fixture = oscCandles(oscBarsOfCloses({2, 4, 6, 8, 10, 9, 7}));
    auto close = std::make_shared<ta::PriceFieldIndicator>(fixture, ta::PriceField::close);
    const double n = kOscTestNaN;
    expectOscValues({n, n, 1, 1, 1, 0.5, -1.0 / 12}, *ta::makeMacd(close, 2, 3), 1e-12, "macd fixture");
    expectOscValues({n, n, n, 1, 1, 2.0 / 3, 2.0 / 3 + (-1.0 / 12 - 2.0 / 3) * 2 / 3},
                    *ta::makeMacdSignal(close, 2, 3, 2), 1e-12, "signal fixture");
}

TEST(Oscillators, DirectionalLinesMatchTheReference) {
    const OscBars bars = oscRandomBars(400, 8);
    const CandleList candles = oscCandles(bars);
    // 1 / 1 does without any smoothing, and 3 / 20 makes the ADX's warm-up much longer than that
    // of the lines it is built on.
    for (const auto& [period, smoothing] : {std::pair<std::int64_t, std::int64_t>{14, 14}, {5, 3}, {1, 1}, {3, 20}}) {
        const RefDirectional ref = refDirectional(bars, period, smoothing);
        auto plus = ta::makeDirectionalIndicator(candles, period, true);
        auto minus = ta::makeDirectionalIndicator(candles, period, false);
        auto adx = ta::makeAverageDirectionalIndex(plus, minus, smoothing);
        auto histogram = ta::makeDirectionalHistogram(plus, minus);
        const std::string what = std::to_string(period) + "/" + std::to_string(smoothing);
        // The ADX is read before either directional line, so it has to obtain their values itself
        // and cannot count on their having been computed.
        expectOscValues(ref.adx, *adx, 1e-9, "adx " + what);
        expectOscValues(ref.plus, *plus, 1e-9, "+DI " + what);
        expectOscValues(ref.minus, *minus, 1e-9, "-DI " + what);
        EXPECT_NEAR(histogram->value(399), ref.plus[399] - ref.minus[399], 1e-9);
        // Fixes the first defined index of each line from both sides. For 3 / 20 the directional
        // lines begin at index 3 and the ADX at 3 + 20 - 1 = 22.
        EXPECT_TRUE(std::isnan(plus->value(period - 1)));
        EXPECT_FALSE(std::isnan(plus->value(period)));
        EXPECT_TRUE(std::isnan(adx->value(period + smoothing - 2)));
        EXPECT_FALSE(std::isnan(adx->value(period + smoothing - 1)));
    }
    // Hand-checked, period 1: highs 3, 5, 4 and lows 1, 2, 1 with closes 2, 4, 2. Index 1: +DM 2,
    // −DM 0, TR max(3, 3, 0) = 3, so +DI 66.67, −DI 0, DX 100. Index 2: +DM 0, −DM 1, TR max(3, 0, 3)
    // = 3: +DI 0, −DI 33.33, DX 100.
    const CandleList fixture(std::vector<Candle>{Candle(0, 3, 1, 2, 2, 0), Candle(60'000, 5, 2, 4, 4, 60'000),
                                                 Candle(120'000, 4, 1, 2, 2, 120'000)});
    auto plus = ta::makeDirectionalIndicator(fixture, 1, true);
    auto minus = ta::makeDirectionalIndicator(fixture, 1, false);
    expectOscValues({kOscTestNaN, 200.0 / 3, 0}, *plus, 1e-12, "+DI fixture");
    expectOscValues({kOscTestNaN, 0, 100.0 / 3}, *minus, 1e-12, "-DI fixture");
    // With a smoothing of 1 the ADX is DX itself. It reads 100 at both bars although the direction
    // reverses, since it measures strength only.
    expectOscValues({kOscTestNaN, 100, 100}, *ta::makeAverageDirectionalIndex(plus, minus, 1), 1e-12, "adx fixture");
}

TEST(Oscillators, DetrendedPriceOscillator) {
    // Closes 2, 4, 6, 8, 10, 9, 7 with a simple average of 2 (3, 5, 7, 9, 9.5, 8 from index 1); shift 2.
    const CandleList fixture = oscCandles(oscBarsOfCloses({2, 4, 6, 8, 10, 9, 7}));
    auto close = std::make_shared<ta::PriceFieldIndicator>(fixture, ta::PriceField::close);
    const double n = kOscTestNaN;
    // Centred subtracts today's average from the close two bars back: index 2 gives 2 - 5 = -3 and
    // index 6 gives 10 - 8 = 2.
    expectOscValues({n, n, -3, -3, -3, -1.5, 2},
                    *ta::makeDetrendedPriceOscillator(close, ta::makeSimpleAverage(close, 2), 2, true), 1e-12,
                    "centred");
    // Not centred subtracts the average of two bars ago from today's close, so index 3 gives 8 - 3
    // = 5. It starts one bar later, because the average itself only begins at index 1.
    expectOscValues({n, n, n, 5, 5, 2, -2},
                    *ta::makeDetrendedPriceOscillator(close, ta::makeSimpleAverage(close, 2), 2, false), 1e-12,
                    "not centred");
    // The shift is half the period, rounded down, plus one.
    EXPECT_EQ(ta::detrendedShift(14), 8);
    EXPECT_EQ(ta::detrendedShift(20), 11);
    // Against the reference on random data, over an exponential trend.
    const OscBars bars = oscRandomBars(300, 3);
    const CandleList candles = oscCandles(bars);
    auto source = std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::close);
    for (const std::int64_t period : {1, 5, 14}) {
        const auto ema = refEma(bars.close, period);
        // Spelled out here instead of calling detrendedShift, so the reference does not depend on
        // the code under test. Integer division gives 1, 3 and 8 for the three periods.
        const std::int64_t shift = period / 2 + 1;
        std::vector<double> centred(300, n), plain(300, n);
        // Starting at shift keeps i - shift from going negative. Where the average is still
        // undefined its NaN carries over: for period 14 the centred line starts at 13 and the
        // plain one at 8 + 13 = 21.
        for (std::int64_t i = shift; i < 300; ++i) {
            centred[i] = bars.close[i - shift] - ema[i];
            plain[i] = bars.close[i] - ema[i - shift];
        }
        expectOscValues(
            centred,
            *ta::makeDetrendedPriceOscillator(source, ta::makeExponentialAverage(source, period), period, true), 1e-9,
            "centred " + std::to_string(period));
        expectOscValues(
            plain, *ta::makeDetrendedPriceOscillator(source, ta::makeExponentialAverage(source, period), period, false),
            1e-9, "plain " + std::to_string(period));
    }
}

TEST(Oscillators, StochasticMomentumIndexMatchesTheReference) {
    const OscBars bars = oscRandomBars(300, 14);
    const CandleList candles = oscCandles(bars);
    // The first value comes period + s1 + s2 - 3 bars in: index 13 for 10, 3, 3 and index 0 when
    // all three are 1.
    for (const auto& [period, s1, s2] :
         {std::tuple<std::int64_t, std::int64_t, std::int64_t>{10, 3, 3}, {5, 2, 4}, {1, 1, 1}}) {
        const auto hh = refExtreme(bars.high, period, true);
        const auto ll = refExtreme(bars.low, period, false);
        std::vector<double> distance(300), range(300);
        for (std::size_t i = 0; i < 300; ++i) {
            // Distance of the close from the middle of the window's span. Distance and span are
            // smoothed separately, twice each, and divided only at the end; smoothing the finished
            // ratio would give other numbers.
            distance[i] = bars.close[i] - (hh[i] + ll[i]) / 2;
            range[i] = hh[i] - ll[i];
        }
        const auto d = refEma(refEma(distance, s1), s2);
        const auto r = refEma(refEma(range, s1), s2);
        std::vector<double> expected(300);
        for (std::size_t i = 0; i < 300; ++i)
            expected[i] = std::isnan(r[i]) ? kOscTestNaN : (r[i] == 0 ? 0 : 100 * d[i] / (r[i] / 2));
        expectOscValues(expected, *ta::makeStochasticMomentumIndex(candles, period, s1, s2), 1e-9,
                        "SMI " + std::to_string(period));
    }
    // Hand-checked: closes at the top of a rising channel, period 1, no smoothing: every bar spans
    // close ± 1, so the close sits at the middle and the index is 0.
    auto flat = ta::makeStochasticMomentumIndex(oscCandles(oscBarsOfCloses({2, 4, 6})), 1, 1, 1);
    expectOscValues({0, 0, 0}, *flat, 1e-12, "SMI fixture");
}

// The previous value is always -5, so each number here is a rise, and yet -0.5 is negative: this
// rule looks at the value's own sign, unlike the histogram rule above. A plain value >= 0 would
// not meet the table, as it accepts -0.0 and refuses NaN.
TEST(Oscillators, DirectionalBarColourRule) {
    const struct {
        double value;
        bool positive;
    } rows[] = {{0.0, true}, {-0.0, false}, {-0.5, false}, {kOscTestNaN, true}, {2, true}};
    for (const auto& row : rows)
        EXPECT_EQ(directionalBarIsPositive(-5, row.value), row.positive) << row.value;
}

// ---- configurations

TEST(OscillatorConfigJson, DefaultsTitlesAndSummaries) {
    // An empty object is enough to read a configuration, so the checks on it describe the
    // defaults. Changing a default alters how stored JSON without that key is read.
    auto rsi = RSIIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(rsi.ok());
    EXPECT_EQ(rsi.value().period, 14);
    EXPECT_EQ(rsi.value().fieldType, QStringLiteral("close"));
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.overboughtValue, 80);
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.oversoldValue, 20);
    EXPECT_TRUE(rsi.value().showZones);
    EXPECT_FALSE(rsi.value().pinLabels);
    EXPECT_FALSE(rsi.value().isOverlay);
    EXPECT_EQ(rsi.value().title, QStringLiteral("RSI"));
    // The title held in memory is the short one, while the written form carries the long one; the
    // two are deliberately checked apart.
    const QJsonObject written = rsi.value().toJson();
    EXPECT_EQ(written.value(QStringLiteral("title")).toString(), QStringLiteral("Relative Strength Index (RSI)"));
    EXPECT_EQ(written.value(QStringLiteral("name")).toString(), QStringLiteral("RSI"));
    EXPECT_EQ(indicatorTitle(rsi.value()), QStringLiteral("RSI  (14, C, Y)"));
    // Colours are compared as 0xAARRGGBB, so the leading FF means fully opaque.
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.overboughtStyle.color.rgba(), 0xFF85ACB0u);
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.overboughtStyle.thickness, 0.5);

    auto cci = CCIIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(cci.ok());
    EXPECT_EQ(cci.value().period, 20);
    EXPECT_EQ(cci.value().oscillatorLinesConfig.overboughtValue, 100);
    EXPECT_EQ(cci.value().oscillatorLinesConfig.oversoldValue, -100);
    // For this kind the written title is the identifier that also serves as its JSON name, not a
    // readable title.
    EXPECT_EQ(cci.value().toJson().value(QStringLiteral("title")).toString(),
              QStringLiteral("commodity_channel_index"));

    auto williams = WilliamsRIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(williams.ok());
    EXPECT_EQ(williams.value().oscillatorLimits.overboughtValue, -20);
    EXPECT_EQ(williams.value().oscillatorLimits.oversoldValue, -80);
    EXPECT_EQ(williams.value().zeroHorizontalLinesStyle.color.rgba(), 0xFFF44336u);

    auto roc = ROCIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(roc.ok());
    // An absent line style stays absent: it is neither filled with a default on reading nor added
    // to the written object.
    EXPECT_FALSE(roc.value().lineStyle.has_value());
    EXPECT_FALSE(roc.value().toJson().contains(QStringLiteral("lineStyle")));
    EXPECT_EQ(roc.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("ROC"));

    auto stochastic = StochasticOscillatorIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(stochastic.ok());
    // Unlike RSI, the stochastic starts with its zones switched off.
    EXPECT_FALSE(stochastic.value().showZones);
    EXPECT_TRUE(stochastic.value().isSmooth);
    EXPECT_EQ(stochastic.value().overBoughtPrice, 80);
    EXPECT_EQ(stochastic.value().slowLineStyle.color.rgba(), 0xFFF44336u);

    auto aroon = AroonIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(aroon.ok());
    EXPECT_EQ(aroon.value().period, 14);
    EXPECT_EQ(aroon.value().upLineStyle.color.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(aroon.value().downLineStyle.color.rgba(), 0xFFF44336u);
    auto aroonSeries = aroon.value().getSeries(IndicatorInput{oscCandles(oscRandomBars(30, 1)), 60'000});
    ASSERT_TRUE(aroonSeries.ok());
    EXPECT_TRUE(aroonSeries.value()->id().endsWith(QStringLiteral("AroonAroonOptions")));

    auto adx = ADXIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(adx.ok());
    EXPECT_FALSE(adx.value().showHistogram);
    EXPECT_FALSE(adx.value().showShading);
    EXPECT_TRUE(adx.value().showSeries);
    EXPECT_EQ(adx.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("adx"));
    // Comparing with QJsonValue(false) also demands that the key is there, because a missing key
    // yields an undefined value, which differs from false.
    EXPECT_EQ(adx.value().toJson().value(QStringLiteral("showChannelFill")), QJsonValue(false));

    auto dpo = DPOIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(dpo.ok());
    EXPECT_EQ(dpo.value().period, 14);
    EXPECT_TRUE(dpo.value().isCentered);
    EXPECT_FALSE(dpo.value().isOverlay);
    EXPECT_EQ(dpo.value().toJson().value(QStringLiteral("title")).toString(), QStringLiteral("Moving Average"));
    EXPECT_EQ(dpo.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("dpo"));
    EXPECT_FALSE(dpo.value().toJson().contains(QStringLiteral("offset")));
    // An unknown name for an enumerated setting is an invalidArgument error, and the message names
    // accepted choices. A value of the wrong JSON type is reported as a type error instead, as the
    // bad-values test shows.
    auto badType = IndicatorConfig::fromJson(jsonObject(R"({"name":"dpo","movingAverageType":"median"})"));
    ASSERT_FALSE(badType.ok());
    EXPECT_EQ(badType.error().kind, ChartError::Kind::invalidArgument);
    EXPECT_TRUE(badType.error().message.contains(QStringLiteral("tripleExponential")));
    // For period 20 the shift is 20 / 2 + 1 = 11. The centred line is drawn 11 bars back, hence
    // the negative offset, and the other one is drawn in place.
    for (const bool centred : {true, false}) {
        DPOIndicatorConfig twenty;
        twenty.period = 20;
        twenty.isCentered = centred;
        auto series = twenty.getSeries(IndicatorInput{oscCandles(oscRandomBars(60, 1)), 60'000});
        ASSERT_TRUE(series.ok());
        // The pointer only looks into the series held by the result, so it is valid no longer than
        // that result.
        const auto* dpoSeries = dynamic_cast<const DPOSeries*>(series.value().get());
        ASSERT_NE(dpoSeries, nullptr);
        EXPECT_EQ(dpoSeries->dpoSeries()->offset(), centred ? -11 : 0);
    }

    auto smi = SMIIndicatorConfig::fromJson(jsonObject(R"({"showLastIndicator":true})"));
    ASSERT_TRUE(smi.ok());
    EXPECT_EQ(smi.value().smiOscillatorLimits.overboughtValue, 40);
    EXPECT_EQ(smi.value().smiOscillatorLimits.oversoldValue, -40);
    EXPECT_EQ(smi.value().maType, MovingAverageType::exponential);
    EXPECT_FALSE(smi.value().lineStyle.has_value());
    {
        auto series = smi.value().getSeries(IndicatorInput{oscCandles(oscRandomBars(60, 1)), 60'000});
        ASSERT_TRUE(series.ok());
        const auto* smiSeries = dynamic_cast<const SMISeries*>(series.value().get());
        ASSERT_NE(smiSeries, nullptr);
        EXPECT_EQ(smiSeries->parts()[0]->painter()->kindName(), QStringLiteral("OscillatorLinePainter"));
        // With no line style configured the main line reports a null style, while the signal line
        // has its own red default.
        const auto* signalStyle = dynamic_cast<const LineStyle*>(smiSeries->parts()[1]->style());
        ASSERT_NE(signalStyle, nullptr);
        EXPECT_EQ(signalStyle->color.rgba(), 0xFFF44336u);
        EXPECT_EQ(smiSeries->parts()[0]->style(), nullptr);
    }
    // Names are matched with their case: the capital letter makes this one unknown, whereas the
    // registry test accepts the lower-case "weighted".
    auto badMa = IndicatorConfig::fromJson(jsonObject(R"({"name":"SMI","maType":"Simple"})"));
    ASSERT_FALSE(badMa.ok());
    EXPECT_EQ(badMa.error().kind, ChartError::Kind::invalidArgument);

    auto macd = MACDIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(macd.ok());
    EXPECT_EQ(macd.value().toJson().value(QStringLiteral("title")).toString(), QStringLiteral("MACD"));
    EXPECT_EQ(macd.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("macd"));
    EXPECT_EQ(indicatorTitle(macd.value()), QStringLiteral("MACD  (12, 26, 9)"));

    auto ao = AwesomeOscillatorIndicatorConfig::fromJson(jsonObject(R"({"showLastIndicator":true})"));
    ASSERT_TRUE(ao.ok());
    EXPECT_EQ(ao.value().barStyle.positiveColor.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(ao.value().barStyle.negativeColor.rgba(), 0xFFCC2E3Du);
    EXPECT_EQ(ao.value().toJson().value(QStringLiteral("title")).toString(), QStringLiteral("AwesomeOscillator"));
}

// Reads each kind through the common entry point, which picks the class from "name", writes it,
// reads it again and finally builds a series from it.
TEST(OscillatorConfigJson, EveryKindRoundTripsThroughTheRegistry) {
    // Colours are whole numbers in ARGB form: 4294901760 is 0xFFFF0000. Settings such as RSI's
    // period 9 and levels 70 / 30 differ from the defaults, so a key lost on the way would fall
    // back to the default and be noticed.
    const char* fixtures[] = {
        R"({"name":"RSI","number":2,"title":"x","showLastIndicator":true,"pipSize":2,"period":9,
            "lineStyle":{"color":4294901760,"thickness":2,"hasArea":false},"fieldType":"high","pinLabels":true,
            "oscillatorLinesConfig":{"overboughtValue":70,"oversoldValue":30},"showZones":false})",
        R"({"name":"ROC","period":5,"fieldType":"Hl/2","lineStyle":{"color":4278255360,"thickness":1}})",
        R"({"name":"commodity_channel_index","period":7,"showZones":false,
            "oscillatorLinesConfig":{"overboughtValue":150,"oversoldValue":-150}})",
        R"({"name":"WilliamsR","period":21,"oscillatorLimits":{"overboughtValue":-10,"oversoldValue":-90}})",
        R"({"name":"AwesomeOscillator","showLastIndicator":true})",
        R"({"name":"StochasticOscillator","period":5,"overBoughtPrice":90.5,"overSoldPrice":10,"isSmooth":false,
            "showZones":true,"fieldType":"low"})",
        R"({"name":"Aroon","period":25,"upLineStyle":{"color":4278190335,"thickness":2}})",
        R"({"name":"adx","period":10,"smoothingPeriod":6,"showHistogram":true,"showShading":true,
            "showChannelFill":true})",
        R"({"name":"dpo","period":20,"movingAverageType":"hull","fieldType":"open","isCentered":false})",
        R"({"name":"SMI","period":8,"maType":"weighted","smiOscillatorLimits":{"overboughtValue":50,"oversoldValue":-50},
            "lineStyle":{"color":4294967295,"thickness":1}})",
        R"({"name":"macd","fastMAPeriod":5,"slowMAPeriod":13,"signalPeriod":4,
            "barStyle":{"positiveColor":4278190335,"negativeColor":4294967040}})",
    };
    for (const char* text : fixtures) {
        const QJsonObject json = jsonObject(text);
        // Catches a fixture that did not parse, for which the loop over its keys would otherwise
        // check nothing.
        ASSERT_FALSE(json.isEmpty()) << text;
        auto config = IndicatorConfig::fromJson(json);
        ASSERT_TRUE(config.ok()) << text << " " << config.error().message.toStdString();
        const QJsonObject written = config.value()->toJson();
        // The written map holds every key the fixture set, with the same value.
        for (auto it = json.begin(); it != json.end(); ++it) {
            // The title is left out because writing may replace it, as with RSI's long title in
            // the defaults test.
            if (it.key() == QLatin1String("title"))
                continue;
            if (!it.value().isObject()) {
                EXPECT_EQ(written.value(it.key()), it.value()) << text << " " << it.key().toStdString();
                continue;
            }
            // Only the keys named in the fixture are looked up, so the written nested object may
            // contain more of them.
            const QJsonObject nested = it.value().toObject();
            const QJsonObject writtenNested = written.value(it.key()).toObject();
            for (auto n = nested.begin(); n != nested.end(); ++n)
                EXPECT_EQ(writtenNested.value(n.key()).toDouble(), n.value().toDouble())
                    << text << " " << it.key().toStdString() << "." << n.key().toStdString();
        }
        EXPECT_EQ(written.value(QStringLiteral("name")), json.value(QStringLiteral("name")));
        auto again = IndicatorConfig::fromJson(written);
        ASSERT_TRUE(again.ok()) << text;
        // Covers the settings the fixture leaves out as well, since sameAs compares whole
        // configurations.
        EXPECT_TRUE(again.value()->sameAs(*config.value())) << text;
        EXPECT_FALSE(config.value()->isOverlay);
        auto series = config.value()->getSeries(IndicatorInput{oscCandles(oscRandomBars(50, 1)), 60'000});
        ASSERT_TRUE(series.ok()) << text;
        // The order of calls the series tests follow: didUpdate first, with nullptr when there is
        // no earlier series to take values from, then update with the visible epochs, and only
        // then the range. The 50 bars are enough for the awesome oscillator, which needs 34.
        series.value()->didUpdate(nullptr);
        series.value()->update(1'000'000, 1'000'000 + 49 * 60'000);
        EXPECT_FALSE(std::isnan(series.value()->maxValue())) << text;
    }
}

TEST(OscillatorConfigJson, BadValuesFailWithTypeErrors) {
    const char* bad[] = {
        R"({"name":"RSI","period":"14"})",
        R"({"name":"RSI","oscillatorLinesConfig":{"oversoldValue":20}})",
        R"({"name":"RSI","oscillatorLinesConfig":{"overboughtValue":"80","oversoldValue":20}})",
        R"({"name":"RSI","lineStyle":3})",
        R"({"name":"ROC","fieldType":4})",
        R"({"name":"commodity_channel_index","showZones":1})",
        R"({"name":"WilliamsR","oscillatorLimits":[]})",
    };
    // The rows cover a number given as text, a level missing from a pair, and a scalar or an array
    // where an object belongs, among others.
    for (const char* text : bad) {
        auto config = IndicatorConfig::fromJson(jsonObject(text));
        ASSERT_FALSE(config.ok()) << text;
        EXPECT_EQ(config.error().kind, ChartError::Kind::type) << text;
    }
    // An unknown field type is found when the series is built, not when read.
    auto unknownField = RSIIndicatorConfig::fromJson(jsonObject(R"({"fieldType":"median"})"));
    ASSERT_TRUE(unknownField.ok());
    EXPECT_FALSE(unknownField.value().getSeries(IndicatorInput{oscCandles(oscRandomBars(5, 1)), 60'000}).ok());
}

// ---- series

std::shared_ptr<OscillatorSeries> oscSeriesOf(const IndicatorConfig& config, const OscBars& bars) {
    // Builds the series a configuration describes and narrows it to the oscillator type. EXPECT is
    // used because a function that returns a value cannot contain ASSERT; if the cast fails, the
    // caller gets a null pointer.
    auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
    EXPECT_TRUE(series.ok());
    auto oscillator = std::dynamic_pointer_cast<OscillatorSeries>(series.value());
    EXPECT_TRUE(oscillator);
    return oscillator;
}

TEST(OscillatorSeries, PaintersIdsAndMarkers) {
    RSIIndicatorConfig rsi;
    rsi.showLastIndicator = true;
    const OscBars bars = oscRandomBars(60, 2);
    auto zones = oscSeriesOf(rsi, bars);
    EXPECT_EQ(zones->painting(), OscillatorSeries::Painting::zones);
    EXPECT_TRUE(zones->id().contains(QStringLiteral("RSIIndicator")));
    rsi.showZones = false;
    // The same configuration without zones changes to a plain line. ROC, which has no levels, gets
    // a zero line instead.
    EXPECT_EQ(oscSeriesOf(rsi, bars)->painting(), OscillatorSeries::Painting::plainLine);

    ROCIndicatorConfig roc;
    EXPECT_EQ(oscSeriesOf(roc, bars)->painting(), OscillatorSeries::Painting::zeroLine);

    // CCI's options ignore the label flag, yet the flag still decides the marker.
    CCIIndicatorConfig cci;
    cci.showLastIndicator = true;
    cci.pipSize = 2;
    auto cciSeries = oscSeriesOf(cci, bars);
    EXPECT_FALSE(cciSeries->options()->showLastIndicator);
    // The options report 4 digits even though the configuration says 2, so neither of these two
    // settings reaches them.
    EXPECT_EQ(cciSeries->options()->pipSize, 4);
    EXPECT_TRUE(cciSeries->id().contains(QStringLiteral("CCISeries")));
}

TEST(OscillatorSeries, PinnedLabelsWidenTheRangeToTheLevels) {
    // Values between the levels: 30 to 70 stay as they are unless the labels are pinned.
    std::vector<double> closes;
    // The closes run 100.5, 100.6, 99.5, 99.6 and repeat. In each cycle rises and falls both add
    // up to 1.1, which keeps the RSI near 50 and well inside the levels of 20 and 80.
    for (int i = 0; i < 120; ++i)
        closes.push_back(100 + ((i / 2) % 2 == 0 ? 0.5 : -0.5) + (i % 2) * 0.1);
    const OscBars bars = oscBarsOfCloses(closes);
    for (const bool pinned : {false, true}) {
        RSIIndicatorConfig rsi;
        rsi.pinLabels = pinned;
        // Runs with and without zones, to show that the pinned labels alone decide whether the
        // range widens.
        for (const bool zones : {true, false}) {
            rsi.showZones = zones;
            auto series = oscSeriesOf(rsi, bars);
            series->didUpdate(nullptr);
            const CandleList candles = oscCandles(bars);
            series->update(candles[0].epoch, candles[candles.size() - 1].epoch);
            ASSERT_FALSE(std::isnan(series->minValue()));
            if (pinned) {
                EXPECT_LE(series->minValue(), 20);
                EXPECT_GE(series->maxValue(), 80);
            } else {
                EXPECT_GT(series->minValue(), 20);
                EXPECT_LT(series->maxValue(), 80);
            }
        }
    }
}

TEST(OscillatorSeries, ALiveTickComputesOneValueAndAPeriodChangeAll) {
    const OscBars bars = oscRandomBars(300, 9);
    RSIIndicatorConfig rsi;
    auto old = oscSeriesOf(rsi, bars);
    old->didUpdate(nullptr);
    old->update(1'000'000, 1'000'000 + 299 * 60'000);
    OscBars changed = bars;
    changed.close.back() += 0.5;
    auto next = oscSeriesOf(rsi, changed);
    // The new series takes over what it can from the old one, which must still be alive during the
    // call. Same options and one changed close leave one value to compute.
    next->didUpdate(old.get());
    EXPECT_EQ(next->resultIndicator()->computedCount(), 1u);
    EXPECT_NEAR(next->resultIndicator()->value(299), refRsi(changed.close, 14)[299], 1e-9);
    rsi.period = 9;
    auto other = oscSeriesOf(rsi, changed);
    other->didUpdate(next.get());
    // Values for another period are of no use, so the whole line is computed again. The count is
    // the full 300, which shows that undefined warm-up indexes count as computed too.
    EXPECT_EQ(other->resultIndicator()->computedCount(), 300u);
}

TEST(OscillatorSeries, MacdPairsItsLinesByPositionAndReusesThem) {
    const OscBars bars = oscRandomBars(300, 4);
    MACDIndicatorConfig config;
    // Reads config by reference at each call but takes the bars as an argument, so two series can
    // differ in their data alone.
    auto build = [&](const OscBars& b) {
        auto series = config.getSeries(IndicatorInput{oscCandles(b), 60'000});
        EXPECT_TRUE(series.ok());
        return std::dynamic_pointer_cast<MACDSeries>(series.value());
    };
    auto old = build(bars);
    EXPECT_TRUE(old->didUpdate(nullptr));
    old->update(1'000'000, 1'000'000 + 299 * 60'000);
    EXPECT_EQ(old->macdHistogramSeries()->painter()->kindName(), QStringLiteral("BarPainter"));
    EXPECT_EQ(old->macdSeries()->painter()->kindName(), QStringLiteral("OscillatorLinePainter"));
    // The series begins at the first candle, although the MACD has no value there yet.
    EXPECT_EQ(old->getMinEpoch(), 1'000'000);
    OscBars changed = bars;
    changed.close.back() -= 0.8;
    auto next = build(changed);
    next->didUpdate(old.get());
    next->update(1'000'000, 1'000'000 + 299 * 60'000);
    // Each of the three parts must find its own predecessor. Were the signal paired with the old
    // MACD line, it would have to compute everything again or would carry wrong values, and the
    // reference check below looks at the last histogram value.
    for (const auto& part : {next->macdSeries(), next->signalMACDSeries(), next->macdHistogramSeries()})
        EXPECT_EQ(part->resultIndicator()->computedCount(), 1u);
    const auto macd = refMacd(changed.close, 12, 26);
    const auto signal = refEma(macd, 9);
    EXPECT_NEAR(next->macdHistogramSeries()->resultIndicator()->value(299), macd[299] - signal[299], 1e-9);
    // The range spans the three parts.
    double low = 1e300, high = -1e300;
    for (const auto& part : {next->macdSeries(), next->signalMACDSeries(), next->macdHistogramSeries()}) {
        low = std::min(low, part->minValue());
        high = std::max(high, part->maxValue());
    }
    // Exact equality holds because the range is picked from the parts' own limits and not
    // calculated.
    EXPECT_EQ(next->minValue(), low);
    EXPECT_EQ(next->maxValue(), high);
}

TEST(OscillatorSeries, StochasticLevelsComeFromItsOwnPricesAndOnlyWithZones) {
    const OscBars bars = oscRandomBars(80, 6);
    StochasticOscillatorIndicatorConfig config;
    config.oscillatorLinesConfig.overboughtValue = 99; // not used: the levels are the config's prices
    // Captures config by reference, so each later call sees the settings changed in between.
    auto build = [&] {
        auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
        EXPECT_TRUE(series.ok());
        return std::dynamic_pointer_cast<StochasticOscillatorSeries>(series.value());
    };
    EXPECT_EQ(build()->parts()[0]->painter()->kindName(), QStringLiteral("LinePainter"));
    config.showZones = true;
    auto zoned = build();
    // With zones on, only the first line gets the painter that draws levels; the second keeps the
    // plain one, so the levels are not drawn twice.
    EXPECT_EQ(zoned->parts()[0]->painter()->kindName(), QStringLiteral("OscillatorLinePainter"));
    EXPECT_EQ(zoned->parts()[1]->painter()->kindName(), QStringLiteral("LinePainter"));
    zoned->didUpdate(nullptr);
    zoned->update(1'000'000, 1'000'000 + 79 * 60'000);
    // Smoothing is on by default, so the first line is the fast one averaged over its 14 bars.
    const auto fast = refStochastic(bars, 14, false, true);
    EXPECT_NEAR(zoned->parts()[0]->resultIndicator()->value(79), fast[79], 1e-9);
    // The range is the lines', never widened to the levels.
    EXPECT_GE(zoned->minValue(), 0);
    EXPECT_LE(zoned->maxValue(), 100);
    // isSmooth is part of the options: switching it recomputes both lines.
    config.isSmooth = false;
    auto rough = build();
    rough->didUpdate(zoned.get());
    EXPECT_EQ(rough->parts()[0]->resultIndicator()->computedCount(), 80u);
}

TEST(OscillatorSeries, AdxHistogramAndRepaintRules) {
    const OscBars bars = oscRandomBars(120, 12);
    ADXIndicatorConfig config;
    auto build = [&] {
        auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
        EXPECT_TRUE(series.ok());
        return std::dynamic_pointer_cast<ADXSeries>(series.value());
    };
    auto plain = build();
    // The parts are the ADX and the two directional lines; the histogram adds a fourth. The series
    // has a painter of its own only for the shading.
    EXPECT_EQ(plain->parts().size(), 3u);
    EXPECT_EQ(plain->painter(), nullptr);
    config.showHistogram = true;
    config.showShading = true;
    auto full = build();
    ASSERT_EQ(full->parts().size(), 4u);
    EXPECT_EQ(full->painter()->kindName(), QStringLiteral("ChannelFillPainter"));
    full->didUpdate(nullptr);
    full->update(1'000'000, 1'000'000 + 119 * 60'000);
    const RefDirectional ref = refDirectional(bars, 14, 14);
    EXPECT_NEAR(full->parts()[0]->resultIndicator()->value(119), ref.adx[119], 1e-9);
    // The range must reach down to the histogram too, whose last value is the difference of the
    // two lines and can lie below zero, where the other three never go.
    EXPECT_LE(full->minValue(), ref.plus[119] - ref.minus[119]);
    EXPECT_EQ(full->getMinEpoch(), full->parts()[0]->getMinEpoch());
    // showChannelFill draws nothing, yet a change of it asks for a repaint.
    auto same = build();
    // Built from identical settings, so there is nothing to redraw; this makes the next check
    // meaningful.
    EXPECT_FALSE(same->shouldRepaint(full.get()));
    config.showChannelFill = true;
    EXPECT_TRUE(build()->shouldRepaint(full.get()));
}

TEST(ChannelSeries, DonchianLinesRangeFillAndRepaint) {
    const OscBars bars = oscRandomBars(90, 17);
    // The two periods differ, so mixing up the high and the low window would change the values.
    auto read = IndicatorConfig::fromJson(jsonObject(R"({"name":"donchian_channel","highPeriod":20,"lowPeriod":10})"));
    ASSERT_TRUE(read.ok());
    // A cast to a reference throws if the registry made another class. The reference points into
    // read, which therefore has to stay in scope for the whole test.
    const auto& config = dynamic_cast<const DonchianChannelIndicatorConfig&>(*read.value());
    EXPECT_TRUE(config.isOverlay);
    EXPECT_TRUE(config.showChannelFill);
    EXPECT_EQ(config.upperLineStyle.color.rgba(), 0xFFF44336u);
    EXPECT_EQ(config.lowerLineStyle.color.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(config.fillColor.rgba(), 0x1FFFFFFFu);
    EXPECT_TRUE(read.value()->sameAs(*IndicatorConfig::fromJson(config.toJson()).value()));
    auto made = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
    ASSERT_TRUE(made.ok());
    auto series = std::dynamic_pointer_cast<DonchianChannelsSeries>(made.value());
    ASSERT_TRUE(series);
    EXPECT_EQ(series->painter()->kindName(), QStringLiteral("ChannelFillPainter"));
    series->didUpdate(nullptr);
    series->update(1'000'000, 1'000'000 + 89 * 60'000);
    const auto upper = refExtreme(bars.high, 20, true);
    const auto lower = refExtreme(bars.low, 10, false);
    // The parts are ordered upper, middle, lower, and the middle is halfway between the other two.
    EXPECT_DOUBLE_EQ(series->parts()[0]->resultIndicator()->value(89), upper[89]);
    EXPECT_DOUBLE_EQ(series->parts()[2]->resultIndicator()->value(89), lower[89]);
    EXPECT_DOUBLE_EQ(series->parts()[1]->resultIndicator()->value(89), lower[89] + (upper[89] - lower[89]) / 2);
    // The lower line exists from index 9, but the upper one needs 20 highs and starts at 19. The
    // middle line needs both, so it is still undefined at 18.
    EXPECT_TRUE(std::isnan(series->parts()[1]->resultIndicator()->value(18)));
    EXPECT_EQ(series->minValue(), series->parts()[2]->minValue());
    EXPECT_EQ(series->maxValue(), series->parts()[0]->maxValue());
    // A colour change alone repaints; no fill means no painter.
    DonchianChannelIndicatorConfig recoloured = config;
    // An unchanged copy must not ask for a repaint, otherwise the check after the changes would
    // prove nothing.
    EXPECT_FALSE(recoloured.getSeries(IndicatorInput{oscCandles(bars), 60'000}).value()->shouldRepaint(series.get()));
    recoloured.middleLineStyle.color = Qt::blue;
    recoloured.showChannelFill = false;
    auto other = recoloured.getSeries(IndicatorInput{oscCandles(bars), 60'000}).value();
    EXPECT_TRUE(other->shouldRepaint(series.get()));
    EXPECT_EQ(std::dynamic_pointer_cast<DonchianChannelsSeries>(other)->painter(), nullptr);
}

TEST(ChannelSeries, BollingerBandsAgainstTheReference) {
    auto read = IndicatorConfig::fromJson(jsonObject(R"({"name":"bollinger_bands"})"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(indicatorTitle(*read.value()), QStringLiteral("BB  (50, C, 2.0, MA, Y)"));
    EXPECT_TRUE(read.value()->isOverlay);
    const QJsonObject written = read.value()->toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("title")));
    EXPECT_FALSE(written.contains(QStringLiteral("offset")));
    // The fill colour is written as a whole number whose first byte, 1F, makes it mostly
    // transparent.
    EXPECT_EQ(written.value(QStringLiteral("fillColor")).toInteger(), 0x1FFFFFFF);

    const OscBars bars = oscRandomBars(120, 23);
    BollingerBandsIndicatorConfig config;
    config.period = 20;
    config.standardDeviation = 2.5;
    EXPECT_EQ(config.configSummary(), QStringLiteral("20, C, 2.5, MA, Y"));
    auto made = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
    ASSERT_TRUE(made.ok());
    auto series = std::dynamic_pointer_cast<BollingerBandSeries>(made.value());
    ASSERT_TRUE(series);
    series->didUpdate(nullptr);
    series->update(1'000'000, 1'000'000 + 119 * 60'000);
    const auto mean = refSmaOf(bars.close, 20);
    // Index 19 is the first with 20 closes, and there i - 19 is exactly 0, so the unsigned start
    // index does not wrap. The other two lie in the middle and at the end.
    for (const std::size_t i : {std::size_t{19}, std::size_t{60}, std::size_t{119}}) {
        double sum = 0;
        for (std::size_t k = i - 19; k <= i; ++k)
            sum += (bars.close[k] - mean[i]) * (bars.close[k] - mean[i]);
        // Divides by 20 and not by 19: the bands use the population deviation.
        const double sd = std::sqrt(sum / 20);
        // Here the parts run lower, middle, upper, the reverse of the Donchian series, so indexes
        // cannot be carried over from one to the other.
        EXPECT_NEAR(series->parts()[0]->resultIndicator()->value(i), mean[i] - 2.5 * sd, 1e-9);
        EXPECT_NEAR(series->parts()[1]->resultIndicator()->value(i), mean[i], 1e-9);
        EXPECT_NEAR(series->parts()[2]->resultIndicator()->value(i), mean[i] + 2.5 * sd, 1e-9);
    }
    EXPECT_TRUE(std::isnan(series->parts()[0]->resultIndicator()->value(18)));
    // Hand-checked: 2, 4, 6 has mean 4 and population deviation sqrt(8/3).
    auto sd = ta::makeStandardDeviation(
        std::make_shared<ta::PriceFieldIndicator>(oscCandles(oscBarsOfCloses({2, 4, 6})), ta::PriceField::close), 3);
    EXPECT_NEAR(sd->value(2), std::sqrt(8.0 / 3), 1e-12);
    // The fill painter exists with the fill off; a style change repaints.
    config.showChannelFill = false;
    auto unfilled = config.getSeries(IndicatorInput{oscCandles(bars), 60'000}).value();
    // Differs from the Donchian series, which has no painter at all once its fill is off.
    EXPECT_EQ(std::dynamic_pointer_cast<BollingerBandSeries>(unfilled)->painter()->kindName(),
              QStringLiteral("ChannelFillPainter"));
    EXPECT_TRUE(unfilled->shouldRepaint(series.get()));
}

TEST(ChannelSeries, EnvelopeBandsByPercentAndByPoints) {
    auto read = IndicatorConfig::fromJson(jsonObject(R"({"name":"moving_envelope_average","title":"ignored"})"));
    ASSERT_TRUE(read.ok());
    const auto& defaults = dynamic_cast<const MAEnvIndicatorConfig&>(*read.value());
    EXPECT_EQ(defaults.shift, 5.0);
    EXPECT_EQ(defaults.shiftType, ShiftType::percent);
    EXPECT_EQ(defaults.middleLineStyle.color.rgba(), 0xFF2196F3u);
    EXPECT_EQ(defaults.toJson().value(QStringLiteral("name")).toString(), QStringLiteral("moving_envelope_average"));
    EXPECT_FALSE(defaults.toJson().contains(QStringLiteral("title")));
    EXPECT_TRUE(read.value()->sameAs(*IndicatorConfig::fromJson(defaults.toJson()).value()));
    // The plural "points" is not one of the names, so it is refused instead of being taken for the
    // default.
    auto bad = IndicatorConfig::fromJson(jsonObject(R"({"name":"moving_envelope_average","shiftType":"points"})"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ChartError::Kind::invalidArgument);

    const OscBars bars = oscRandomBars(80, 31);
    const auto mean = refSmaOf(bars.close, 10);
    for (const ShiftType type : {ShiftType::percent, ShiftType::point}) {
        MAEnvIndicatorConfig config;
        config.period = 10;
        config.shift = 2.0;
        config.shiftType = type;
        auto series = config.getSeries(IndicatorInput{oscCandles(bars), 60'000});
        ASSERT_TRUE(series.ok());
        auto* envelope = dynamic_cast<MAEnvSeries*>(series.value().get());
        ASSERT_NE(envelope, nullptr);
        envelope->didUpdate(nullptr);
        // The values are read straight after didUpdate, without a visible range, because the
        // indicators do not depend on one. Part 0 is the lower band and part 2 the upper.
        const double lower = envelope->parts()[0]->resultIndicator()->value(79);
        const double upper = envelope->parts()[2]->resultIndicator()->value(79);
        if (type == ShiftType::percent) {
            // A shift of 2 means two percent of the average in this mode, so the bands widen as
            // prices rise; in point mode it is a fixed distance of 2.
            EXPECT_NEAR(lower, mean[79] * 0.98, 1e-9);
            EXPECT_NEAR(upper, mean[79] * 1.02, 1e-9);
        } else {
            EXPECT_NEAR(lower, mean[79] - 2, 1e-9);
            EXPECT_NEAR(upper, mean[79] + 2, 1e-9);
        }
        // The average of 10 closes starts at index 9, and the bands cannot start before it.
        EXPECT_TRUE(std::isnan(envelope->parts()[2]->resultIndicator()->value(8)));
    }
}

} // namespace
} // namespace brakenvale::chart
