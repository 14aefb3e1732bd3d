// The oscillators' values against naive references and hand-checked fixtures, and their bar colours.
#include "tests/chart/oscillators_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

std::vector<double> refRoc(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kOscTestNaN);
    for (std::int64_t i = n; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i)
        out[i] = x[i - n] == 0 ? kOscTestNaN : 100 * (x[i] - x[i - n]) / x[i - n];
    return out;
}

std::vector<double> refWilliams(const OscBars& b, std::int64_t n) {
    std::vector<double> out(b.close.size(), kOscTestNaN);
    for (std::int64_t i = n - 1; n >= 1 && i < static_cast<std::int64_t>(b.close.size()); ++i) {
        double hh = -1e300, ll = 1e300;
        for (std::int64_t k = i - n + 1; k <= i; ++k) {
            hh = std::max(hh, b.high[k]);
            ll = std::min(ll, b.low[k]);
        }
        out[i] = hh == ll ? -50 : -100 * (hh - b.close[i]) / (hh - ll);
    }
    return out;
}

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
        const double mean = tp[i] + offsets / static_cast<double>(n);
        double dev = 0;
        for (std::int64_t k = i - n + 1; k <= i; ++k)
            dev += std::fabs(tp[k] - mean);
        dev /= static_cast<double>(n);
        out[i] = dev == 0 ? 0 : (tp[i] - mean) / (0.015 * dev);
    }
    return out;
}

std::vector<double> refAwesome(const OscBars& b) {
    std::vector<double> out(b.close.size(), kOscTestNaN);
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

std::vector<double> refAroon(const std::vector<double>& x, std::int64_t n, bool up) {
    std::vector<double> out(x.size(), kOscTestNaN);
    for (std::int64_t i = n; n >= 1 && i < static_cast<std::int64_t>(x.size()); ++i) {
        std::int64_t at = i - n;
        for (std::int64_t k = i - n; k <= i; ++k)
            if (up ? x[k] >= x[at] : x[k] <= x[at])
                at = k;
        out[i] = 100.0 * static_cast<double>(n - (i - at)) / static_cast<double>(n);
    }
    return out;
}

void expectOscValues(const std::vector<double>& expected, ta::Indicator& actual, double tolerance,
                     const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double v = actual.value(static_cast<std::int64_t>(i));
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(v)) << what << " at " << i << ": " << v;
        else
            EXPECT_NEAR(v, expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << what << " at " << i;
    }
}

struct OscKind {
    const char* name;
    std::function<std::shared_ptr<ta::CachedIndicator>(const ta::IndicatorEntries&, std::int64_t)> make;
    std::function<std::vector<double>(const OscBars&, std::int64_t)> reference;
};

// The stochastic line of the close, slow and smooth as asked, against the reference's.
OscKind stochasticKind(const char* name, bool slow, bool smooth) {
    return {name,
            [slow, smooth](const ta::IndicatorEntries& e, std::int64_t n) {
                return ta::makeStochasticLine(e, std::make_shared<ta::PriceFieldIndicator>(e, ta::PriceField::close), n,
                                              slow, smooth);
            },
            [slow, smooth](const OscBars& b, std::int64_t n) { return refStochastic(b, n, slow, smooth); }};
}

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
        backwards->value(399);
        backwards->invalidate(200);
        expectOscValues(kind.reference(bars, 14), *backwards, 1e-9, std::string(kind.name) + " out of order");

        // The last bar changes in place: the copy refreshes one value and equals a fresh one.
        auto old = kind.make(oscCandles(bars), 14);
        old->calculateAll();
        OscBars changed = bars;
        changed.close.back() += 1.7;
        changed.high.back() = std::max(changed.high.back(), changed.close.back() + 0.2);
        auto live = kind.make(oscCandles(changed), 14);
        live->copyFrom(*old);
        live->refresh(399);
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
        const bool gap = i % 37 == 20 || i % 53 == 7;
        ticks.emplace_back(1'000 + i, gap ? kOscTestNaN : 100 + 0.5 * level(random));
    }
    const TickList list(ticks);
    for (const bool highest : {true, false}) {
        for (const std::int64_t period : {1, 2, 3, 9, 26}) {
            auto make = [&] {
                auto source = std::make_shared<ta::PriceFieldIndicator>(list, ta::PriceField::close);
                return highest ? ta::makeHighest(source, period) : ta::makeLowest(source, period);
            };
            auto whole = make();
            whole->calculateAll();
            auto stepped = make();
            for (std::int64_t i = 0; i < 300; ++i) {
                const double expected = whole->value(i);
                const double actual = stepped->value(i);
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(actual)) << highest << " period " << period << " at " << i;
                else
                    EXPECT_EQ(actual, expected) << highest << " period " << period << " at " << i;
            }
        }
    }
}

TEST(Oscillators, HandCheckedFixtures) {
    // Closes 2, 4, 6, 8, 10, 9, 7; candles span close ± 1, so the typical price is the close.
    const OscBars bars = oscBarsOfCloses({2, 4, 6, 8, 10, 9, 7});
    const CandleList candles = oscCandles(bars);
    const double n = kOscTestNaN;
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
        ASSERT_NE(kind, kinds.end());
        auto indicator = kind->make(candles, 3);
        expectOscValues(row.expected, *indicator, 1e-12, row.name);
    }
    // Aroon over windows of 3 (period 2): the highs peak at index 4, the lows fall to index 6.
    expectOscValues({n, n, 100, 100, 100, 50, 0},
                    *ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::high), 2, true),
                    1e-12, "aroon up");
    expectOscValues({n, n, 0, 0, 0, 0, 100},
                    *ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::low), 2, false),
                    1e-12, "aroon down");
    // A flat window: Williams %R is -50, CCI 0, RSI 50.
    const CandleList flat = oscCandles(OscBars{{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}});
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
    const Case cases[] = {
        {"tenths", 0.1, 1},         {"paise", 100.05, 100},     {"gold", 71'503.35, 10'000},
        {"thirds", 1.0 / 3.0, 0.5}, {"large", 1e9 + 0.07, 1e8}, {"after huge history", 3.3, 1e7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OscBars bars;
        for (int i = 0; i < 300; ++i) {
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
        for (std::int64_t i = 320; i < 340; ++i)
            EXPECT_EQ(cci->value(i), 0) << "index " << i;
        bars.close.push_back(c.flat);
        bars.high.push_back(c.flat);
        bars.low.push_back(c.flat);
        auto grown = ta::makeCommodityChannelIndex(oscCandles(bars), 20);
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
    EXPECT_TRUE(std::isnan(ao->value(32)));
    for (int i = 33; i < 40; ++i)
        EXPECT_DOUBLE_EQ(ao->value(i), 14.5) << i;
}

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
    const struct {
        std::int64_t fast, slow, signal;
    } rows[] = {{12, 26, 9}, {12, 26, 5}, {3, 5, 2}, {5, 3, 4}, {1, 1, 1}};
    for (const auto& row : rows) {
        auto close = std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::close);
        const auto macd = refMacd(bars.close, row.fast, row.slow);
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
    for (const auto& [period, smoothing] : {std::pair<std::int64_t, std::int64_t>{14, 14}, {5, 3}, {1, 1}, {3, 20}}) {
        const RefDirectional ref = refDirectional(bars, period, smoothing);
        auto plus = ta::makeDirectionalIndicator(candles, period, true);
        auto minus = ta::makeDirectionalIndicator(candles, period, false);
        auto adx = ta::makeAverageDirectionalIndex(plus, minus, smoothing);
        auto histogram = ta::makeDirectionalHistogram(plus, minus);
        const std::string what = std::to_string(period) + "/" + std::to_string(smoothing);
        expectOscValues(ref.adx, *adx, 1e-9, "adx " + what);
        expectOscValues(ref.plus, *plus, 1e-9, "+DI " + what);
        expectOscValues(ref.minus, *minus, 1e-9, "-DI " + what);
        EXPECT_NEAR(histogram->value(399), ref.plus[399] - ref.minus[399], 1e-9);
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
    expectOscValues({kOscTestNaN, 100, 100}, *ta::makeAverageDirectionalIndex(plus, minus, 1), 1e-12, "adx fixture");
}

TEST(Oscillators, DetrendedPriceOscillator) {
    // Closes 2, 4, 6, 8, 10, 9, 7 with a simple average of 2 (3, 5, 7, 9, 9.5, 8 from index 1); shift 2.
    const CandleList fixture = oscCandles(oscBarsOfCloses({2, 4, 6, 8, 10, 9, 7}));
    auto close = std::make_shared<ta::PriceFieldIndicator>(fixture, ta::PriceField::close);
    const double n = kOscTestNaN;
    expectOscValues({n, n, -3, -3, -3, -1.5, 2},
                    *ta::makeDetrendedPriceOscillator(close, ta::makeSimpleAverage(close, 2), 2, true), 1e-12,
                    "centred");
    expectOscValues({n, n, n, 5, 5, 2, -2},
                    *ta::makeDetrendedPriceOscillator(close, ta::makeSimpleAverage(close, 2), 2, false), 1e-12,
                    "not centred");
    EXPECT_EQ(ta::detrendedShift(14), 8);
    EXPECT_EQ(ta::detrendedShift(20), 11);
    // Against the reference on random data, over an exponential trend.
    const OscBars bars = oscRandomBars(300, 3);
    const CandleList candles = oscCandles(bars);
    auto source = std::make_shared<ta::PriceFieldIndicator>(candles, ta::PriceField::close);
    for (const std::int64_t period : {1, 5, 14}) {
        const auto ema = refEma(bars.close, period);
        const std::int64_t shift = period / 2 + 1;
        std::vector<double> centred(300, n), plain(300, n);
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
    for (const auto& [period, s1, s2] :
         {std::tuple<std::int64_t, std::int64_t, std::int64_t>{10, 3, 3}, {5, 2, 4}, {1, 1, 1}}) {
        const auto hh = refExtreme(bars.high, period, true);
        const auto ll = refExtreme(bars.low, period, false);
        std::vector<double> distance(300), range(300);
        for (std::size_t i = 0; i < 300; ++i) {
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

TEST(Oscillators, DirectionalBarColourRule) {
    const struct {
        double value;
        bool positive;
    } rows[] = {{0.0, true}, {-0.0, false}, {-0.5, false}, {kOscTestNaN, true}, {2, true}};
    for (const auto& row : rows)
        EXPECT_EQ(directionalBarIsPositive(-5, row.value), row.positive) << row.value;
}

} // namespace
} // namespace brakenvale::chart
