// The indicator library: cached values, the moving averages against a naive reference and against
// hand-checked fixtures.
#include "chart/ta/moving_averages.h"
#include "chart/ta/ta_indicator.h"
#include "chart/ta/ta_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace brakenvale::chart::ta {
namespace {

// Stands for "no value" in the references. NaN is not equal to itself, so it has to be tested with
// std::isnan and never with ==.
constexpr double kRefNaN = std::numeric_limits<double>::quiet_NaN();

// High, low and open lie at different distances from the close, so each price field gives its own
// series. For example, ohlc4 is the close minus 0.125, because (1 - 1 - 0.5 + 0) / 4 = -0.125.
CandleList taCandlesOf(const std::vector<double>& closes) {
    std::vector<Candle> out;
    for (std::size_t i = 0; i < closes.size(); ++i) {
        const Epoch epoch = 1'000'000 + static_cast<Epoch>(i) * 60'000;
        out.emplace_back(epoch, closes[i] + 1, closes[i] - 1, closes[i] - 0.5, closes[i], epoch);
    }
    return CandleList(out);
}

// A random walk from 100. The seed makes a run repeatable with one standard library, but the
// algorithm behind std::normal_distribution is not fixed by the standard. The tests therefore
// compare with a reference worked out from the same closes, not with stored numbers.
std::vector<double> randomCloses(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 0.8);
    std::vector<double> out;
    double price = 100;
    for (std::size_t i = 0; i < count; ++i) {
        price += step(random);
        out.push_back(price);
    }
    return out;
}

// The naive definitions, index by index, with no sliding sums and no caching.
std::vector<double> refSma(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kRefNaN);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The window must be full and its newest value defined. A NaN further back needs no test,
        // since it makes the sum NaN as well. The period must be at least 1, because the sum is
        // divided by it.
        if (std::isnan(x[i]) || static_cast<std::int64_t>(i) + 1 < n)
            continue;
        double sum = 0;
        for (std::int64_t k = 0; k < n; ++k)
            sum += x[i - static_cast<std::size_t>(k)];
        out[i] = sum / static_cast<double>(n);
    }
    return out;
}

// Returns the size when nothing is defined. Callers rely on this: the tail they cut from that
// position is then empty, or their seed index falls past the end.
std::size_t refFirstDefined(const std::vector<double>& x) {
    std::size_t i = 0;
    while (i < x.size() && std::isnan(x[i]))
        ++i;
    return i;
}

// Shared by the exponential, Wilder, zero lag, double and triple averages, which differ in alpha
// and input. NaNs may stand only at the front of the input, as one in the middle would spread to
// all later values.
std::vector<double> refRecursive(const std::vector<double>& x, std::int64_t n, double alpha) {
    std::vector<double> out(x.size(), kRefNaN);
    // The seed is the mean of the first n defined values and is placed on the last of them. Input
    // that starts at index 2 with n = 3 is seeded at 4. Counting from the first defined value is
    // what allows one average to be fed into another.
    const std::size_t seedAt = refFirstDefined(x) + static_cast<std::size_t>(n) - 1;
    if (seedAt >= x.size())
        return out;
    double sum = 0;
    for (std::int64_t k = 0; k < n; ++k)
        sum += x[seedAt - static_cast<std::size_t>(k)];
    out[seedAt] = sum / static_cast<double>(n);
    // Each value needs the one before it, so this has to run forward from the seed.
    for (std::size_t i = seedAt + 1; i < x.size(); ++i)
        out[i] = alpha * x[i] + (1 - alpha) * out[i - 1];
    return out;
}

std::vector<double> refEma(const std::vector<double>& x, std::int64_t n) {
    // For n = 3 alpha is 0.5: with the seed 4, a close of 8 gives 0.5 * 8 + 0.5 * 4 = 6.
    return refRecursive(x, n, 2.0 / (static_cast<double>(n) + 1));
}

std::vector<double> refWma(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kRefNaN);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (static_cast<std::int64_t>(i) + 1 < n)
            continue;
        double sum = 0;
        double weights = 0;
        for (std::int64_t k = 0; k < n; ++k) {
            // The newest value has weight n and the oldest weight 1. For 2, 4, 6 with n = 3 this
            // is (3 * 6 + 2 * 4 + 1 * 2) / 6 = 28 / 6.
            sum += static_cast<double>(n - k) * x[i - static_cast<std::size_t>(k)];
            weights += static_cast<double>(n - k);
        }
        out[i] = sum / weights;
    }
    return out;
}

// Fits a least squares line to the window and reads it at the newest point. For 8, 10, 9 the mean
// is 9 and the slope 1 / 2, so the value is 9 + 0.5 * (2 - 1) = 9.5.
std::vector<double> refTsf(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kRefNaN);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (static_cast<std::int64_t>(i) + 1 < n)
            continue;
        // A line through a single point has no slope: var would be 0 and the division 0 / 0.
        if (n == 1) {
            out[i] = x[i];
            continue;
        }
        double mt = 0, my = 0;
        for (std::int64_t t = 0; t < n; ++t) {
            mt += static_cast<double>(t);
            // t runs from the oldest value to the newest, the reverse of the other references,
            // because the sign of the slope depends on it.
            my += x[i + 1 - static_cast<std::size_t>(n) + static_cast<std::size_t>(t)];
        }
        mt /= static_cast<double>(n);
        my /= static_cast<double>(n);
        double cov = 0, var = 0;
        for (std::int64_t t = 0; t < n; ++t) {
            const double y = x[i + 1 - static_cast<std::size_t>(n) + static_cast<std::size_t>(t)];
            cov += (static_cast<double>(t) - mt) * (y - my);
            var += (static_cast<double>(t) - mt) * (static_cast<double>(t) - mt);
        }
        const double slope = cov / var;
        out[i] = my + slope * (static_cast<double>(n - 1) - mt);
    }
    return out;
}

// An exponential average whose alpha is scaled at each bar by how one-sided the last n changes
// were. It looks for no gap at the front, so the input has to be defined from index 0.
std::vector<double> refVma(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kRefNaN);
    const auto seedAt = static_cast<std::size_t>(n - 1);
    if (seedAt >= x.size())
        return out;
    out[seedAt] = refSma(x, n)[seedAt];
    const double alpha = 2.0 / (static_cast<double>(n) + 1);
    // The first bar handled is n. Its n changes reach back to x[i - n], which is index 0, so the
    // loop below never reads before the start.
    for (std::size_t i = seedAt + 1; i < x.size(); ++i) {
        double up = 0, down = 0;
        for (std::int64_t k = 0; k < n; ++k) {
            const double change = x[i - static_cast<std::size_t>(k)] - x[i - static_cast<std::size_t>(k) - 1];
            (change > 0 ? up : down) += std::abs(change);
        }
        // Lies between 0 for balanced changes and 1 for changes in one direction. A flat window
        // would divide by zero and counts as 0, which repeats the last average. For 6, 8, 10, 9
        // the ups are 4 and the downs 1, so it is 0.6. With alpha 0.5 and a last average of 8 the
        // result is 0.3 * 9 + 0.7 * 8 = 8.3.
        const double cmo = up + down > 0 ? std::abs(up - down) / (up + down) : 0;
        out[i] = alpha * cmo * x[i] + (1 - alpha * cmo) * out[i - 1];
    }
    return out;
}

// A NaN on either side gives NaN, so the result starts where the later of the two inputs starts.
// Both must have the same length.
std::vector<double> refCombine(const std::vector<double>& a, double wa, const std::vector<double>& b, double wb) {
    std::vector<double> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = wa * a[i] + wb * b[i];
    return out;
}

std::vector<double> referenceAverage(MovingAverageKind kind, const std::vector<double>& x, std::int64_t n) {
    switch (kind) {
    case MovingAverageKind::simple:
        return refSma(x, n);
    case MovingAverageKind::exponential:
        return refEma(x, n);
    case MovingAverageKind::weighted:
        return refWma(x, n);
    case MovingAverageKind::hull: {
        // Twice the average over half the period minus the one over the whole. The lower bound of
        // 1 matters for period 1, where n / 2 is 0.
        const auto diff = refCombine(refWma(x, std::max<std::int64_t>(1, n / 2)), 2, refWma(x, n), -1);
        // The root is rounded, not cut: period 3 gives 2. The first difference is then at 2 and
        // the first result at 3.
        const auto root = std::max<std::int64_t>(1, std::llround(std::sqrt(static_cast<double>(n))));
        std::vector<double> out(x.size(), kRefNaN);
        const std::size_t first = refFirstDefined(diff);
        // The smoothing counts its period from the first defined difference, and its results are
        // put back shifted by the same amount. If the period is longer than the input, the tail is
        // empty and the output stays NaN.
        std::vector<double> tail(diff.begin() + static_cast<std::ptrdiff_t>(first), diff.end());
        const auto smoothed = refWma(tail, root);
        for (std::size_t i = 0; i < smoothed.size(); ++i)
            out[first + i] = smoothed[i];
        return out;
    }
    case MovingAverageKind::zeroLag: {
        // For n = 3 the lag is 1 and a close of 8 after 6 becomes 2 * 8 - 6 = 10. The lag bars at
        // the front have no partner and stay NaN, so the average starts at lag + n - 1, here 3.
        // Periods 1 and 2 have a lag of 0 and leave the input as it is.
        const auto lag = static_cast<std::size_t>((n - 1) / 2);
        std::vector<double> delagged(x.size(), kRefNaN);
        for (std::size_t i = lag; i < x.size(); ++i)
            delagged[i] = 2 * x[i] - x[i - lag];
        return refEma(delagged, n);
    }
    case MovingAverageKind::timeSeries:
        return refTsf(x, n);
    case MovingAverageKind::wellesWilder:
        return refRecursive(x, n, 1.0 / static_cast<double>(n));
    case MovingAverageKind::variable:
        return refVma(x, n);
    case MovingAverageKind::triangular: {
        // The two windows add up to n + 1, so the first result is at n - 1 for odd and even
        // periods alike: 2 and 2 for period 3, 3 and 2 for period 4.
        const auto inner = refSma(x, n / 2 + 1);
        std::vector<double> out(x.size(), kRefNaN);
        const std::size_t first = refFirstDefined(inner);
        std::vector<double> tail(inner.begin() + static_cast<std::ptrdiff_t>(first), inner.end());
        const auto outer = refSma(tail, (n + 1) / 2);
        for (std::size_t i = 0; i < outer.size(); ++i)
            out[first + i] = outer[i];
        return out;
    }
    case MovingAverageKind::doubleExponential: {
        // The second average is seeded from the first, so the result starts at 2 * (n - 1), index
        // 4 for period 3.
        const auto e1 = refEma(x, n);
        return refCombine(e1, 2, refEma(e1, n), -1);
    }
    case MovingAverageKind::tripleExponential: {
        const auto e1 = refEma(x, n);
        const auto e2 = refEma(e1, n);
        // Three times the first average, minus three times the second, plus the third. Three seeds
        // in a row put the start at 3 * (n - 1), index 6 for period 3.
        return refCombine(refCombine(e1, 3, e2, -3), 1, refEma(e2, n), 1);
    }
    }
    // Reached only by a kind without a case. The empty list then fails the size check in
    // expectSameValues instead of passing unseen.
    return {};
}

// Kept by hand, so a new kind has to be added here as well as to the switch above. The loops over
// this list would otherwise leave it out without a failure.
constexpr MovingAverageKind kAllKinds[] = {
    MovingAverageKind::simple,
    MovingAverageKind::exponential,
    MovingAverageKind::weighted,
    MovingAverageKind::hull,
    MovingAverageKind::zeroLag,
    MovingAverageKind::timeSeries,
    MovingAverageKind::wellesWilder,
    MovingAverageKind::variable,
    MovingAverageKind::triangular,
    MovingAverageKind::doubleExponential,
    MovingAverageKind::tripleExponential,
};

// An ASSERT that fails leaves this function but not its caller, so loops over kinds and periods go
// on. The label is what tells one failure from the next.
void expectSameValues(const std::vector<double>& expected, CachedIndicator& indicator, double tolerance,
                      const std::string& label) {
    ASSERT_EQ(indicator.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double got = indicator.value(static_cast<std::int64_t>(i));
        // NaN needs a branch of its own, because a NaN on either side makes ASSERT_NEAR fail. It
        // also checks that the indicator does not give a number too early.
        if (std::isnan(expected[i])) {
            ASSERT_TRUE(std::isnan(got)) << label << " index " << i << " got " << got;
        } else {
            // The tolerance is relative above 1 and absolute below: 1e-9 allows 1e-7 at a price of
            // 100.
            ASSERT_NEAR(got, expected[i], tolerance * std::max(1.0, std::abs(expected[i]))) << label << " index " << i;
        }
    }
}

TEST(TaValues, CopiesShareAndWritesStayPrivate) {
    TaValues original;
    for (std::size_t i = 0; i < 1000; ++i)
        original.set(i, static_cast<double>(i));
    TaValues copy = original;
    copy.set(10, -1);  // inside a shared full chunk
    copy.set(999, -2); // in the tail
    copy.set(1003, 7); // past the end: the gap reads as not computed
    EXPECT_EQ(original.at(10), 10);
    EXPECT_EQ(original.at(999), 999);
    EXPECT_EQ(original.size(), 1000u);
    EXPECT_EQ(copy.at(10), -1);
    // This equality can hold only because the marker is not NaN. That keeps "not computed yet"
    // apart from "computed, but undefined".
    EXPECT_EQ(copy.at(1001), kNotComputed);
    EXPECT_EQ(copy.at(1003), 7);
    copy.truncate(300);
    EXPECT_EQ(copy.size(), 300u);
    EXPECT_EQ(copy.at(299), 299);
    // Reading past the end after the cut gives the marker and not the old value that once stood
    // there.
    EXPECT_EQ(copy.at(300), kNotComputed);
    // Writes at the cut, where the original still has its own value. The check on the original
    // that follows shows that shortening and writing again do not reach shared storage.
    copy.set(300, 5);
    EXPECT_EQ(original.at(300), 300);
    // A computed infinity is kept as undefined, never as "not computed".
    copy.set(3, kNotComputed);
    EXPECT_TRUE(std::isnan(copy.at(3)));
}

TEST(MovingAverages, EveryKindMatchesTheNaiveReferenceOnRandomData) {
    const std::vector<double> closes = randomCloses(700, 7);
    const CandleList candles = taCandlesOf(closes);
    for (const MovingAverageKind kind : kAllKinds) {
        // 1 is the smallest valid period. The last three lie around the 700 closes: a simple
        // average then has two values, one value and none.
        for (const std::int64_t period : {1, 2, 3, 5, 14, 50, 699, 700, 701}) {
            // Built anew for each period, so nothing cached in an earlier round can hide a wrong
            // first computation.
            auto field = std::make_shared<PriceFieldIndicator>(candles, PriceField::close);
            auto average = makeMovingAverage(kind, field, period);
            expectSameValues(referenceAverage(kind, closes, period), *average, 1e-9,
                             "kind " + std::to_string(static_cast<int>(kind)) + " period " + std::to_string(period));
        }
    }
}

TEST(MovingAverages, ComputingOutOfOrderGivesTheSameValues) {
    const std::vector<double> closes = randomCloses(400, 11);
    const CandleList candles = taCandlesOf(closes);
    for (const MovingAverageKind kind : kAllKinds) {
        auto average = makeMovingAverage(kind, std::make_shared<PriceFieldIndicator>(candles, PriceField::close), 9);
        // The middle first, then the end, then the start: each lazily, forward from the last known.
        average->value(200);
        average->value(399);
        // With period 9 this index is before the first full window, so it must read as undefined
        // even after later values were computed.
        average->value(5);
        expectSameValues(referenceAverage(kind, closes, 9), *average, 1e-9,
                         "kind " + std::to_string(static_cast<int>(kind)));
    }
}

// expected holds one entry per close, with NaN for the bars before the first value, so where an
// average starts is tested along with its numbers.
struct TaFixture {
    MovingAverageKind kind;
    std::int64_t period;
    PriceField field;
    std::vector<double> expected;
};

// Worked out by hand on the closes 2, 4, 6, 8, 10, 9, 7 (high = close + 1, low = close - 1,
// open = close - 0.5); each row is written down in docs/decisions/indicator-definitions.md.
TEST(MovingAverages, HandCheckedFixtures) {
    const double n = kRefNaN;
    // In the Wilder row alpha is 1 / 3: after the seed 4, a close of 8 gives 8 / 3 + 2 * 4 / 3 =
    // 16 / 3. In the triple row the last averages are 7.75 and 7.5, so 3 * (7.75 - 7.5) = 0.75 is
    // added to the third average. Periods of 0 and -4 must give NaN throughout. They are tested
    // here and not against the references, which divide by the period.
    const std::vector<TaFixture> fixtures = {
        {MovingAverageKind::simple, 3, PriceField::close, {n, n, 4, 6, 8, 9, 26.0 / 3}},
        {MovingAverageKind::simple, 3, PriceField::high, {n, n, 5, 7, 9, 10, 29.0 / 3}},
        {MovingAverageKind::simple, 2, PriceField::ohlc4, {n, 2.875, 4.875, 6.875, 8.875, 9.375, 7.875}},
        {MovingAverageKind::exponential, 3, PriceField::close, {n, n, 4, 6, 8, 8.5, 7.75}},
        {MovingAverageKind::weighted, 3, PriceField::close, {n, n, 28.0 / 6, 40.0 / 6, 52.0 / 6, 55.0 / 6, 49.0 / 6}},
        {MovingAverageKind::hull, 3, PriceField::close, {n, n, n, 26.0 / 3, 32.0 / 3, 29.0 / 3, 20.5 / 3}},
        {MovingAverageKind::zeroLag, 3, PriceField::close, {n, n, n, 8, 10, 9, 7}},
        {MovingAverageKind::timeSeries, 3, PriceField::close, {n, n, 6, 8, 10, 9.5, 26.0 / 3 - 1.5}},
        {MovingAverageKind::wellesWilder, 3, PriceField::close, {n, n, 4, 16.0 / 3, 62.0 / 9, 205.0 / 27, 599.0 / 81}},
        {MovingAverageKind::variable, 3, PriceField::close, {n, n, 4, 6, 8, 8.3, 8.17}},
        {MovingAverageKind::triangular, 3, PriceField::close, {n, n, 4, 6, 8, 9.25, 8.75}},
        {MovingAverageKind::doubleExponential, 3, PriceField::close, {n, n, n, n, 10, 9.75, 8}},
        {MovingAverageKind::tripleExponential, 3, PriceField::close, {n, n, n, n, n, n, 0.75 + (6 + 7.25 + 7.5) / 3}},
        {MovingAverageKind::simple, 0, PriceField::close, {n, n, n, n, n, n, n}},
        {MovingAverageKind::exponential, -4, PriceField::close, {n, n, n, n, n, n, n}},
    };
    const CandleList candles = taCandlesOf({2, 4, 6, 8, 10, 9, 7});
    for (const TaFixture& row : fixtures) {
        auto average =
            makeMovingAverage(row.kind, std::make_shared<PriceFieldIndicator>(candles, row.field), row.period);
        // Tighter than in the random tests, since the expected values are exact fractions over a
        // few small numbers and rounding has little room to build up.
        expectSameValues(row.expected, *average, 1e-12,
                         "kind " + std::to_string(static_cast<int>(row.kind)) + " period " +
                             std::to_string(row.period));
    }
}

TEST(MovingAverages, PriceFieldsOfACandleAndOfATick) {
    // The four prices all differ. hlcc4 counts the close twice: (14 + 8 + 12 + 12) / 4 = 11.5.
    const CandleList candle(std::vector<Candle>{Candle(1000, 14, 8, 10, 12, 1000)});
    const std::vector<std::pair<PriceField, double>> cases = {
        {PriceField::close, 12}, {PriceField::high, 14},       {PriceField::low, 8},      {PriceField::open, 10},
        {PriceField::hl2, 11},   {PriceField::hlc3, 34.0 / 3}, {PriceField::hlcc4, 11.5}, {PriceField::ohlc4, 11},
    };
    // A tick has a single quote, so each of the fields listed above must read as that quote.
    const TickList tick(std::vector<Tick>{Tick(1000, 3.5)});
    for (const auto& [field, expected] : cases) {
        EXPECT_DOUBLE_EQ(PriceFieldIndicator(candle, field).value(0), expected);
        EXPECT_DOUBLE_EQ(PriceFieldIndicator(tick, field).value(0), 3.5);
    }
    // The list has one entry, so index 1 is past its end and gives NaN instead of failing.
    EXPECT_TRUE(std::isnan(PriceFieldIndicator(tick, PriceField::close).value(1)));
}

TEST(MovingAverages, ALongHistoryIsComputedWithoutRecursion) {
    // 400,000 values of a triple exponential average asked for at the end of a fresh indicator.
    std::vector<Tick> ticks;
    for (int i = 0; i < 400'000; ++i)
        ticks.emplace_back(i * 1000, 100 + std::sin(i / 50.0));
    // One call for the last index makes the indicator work through all the values before it. If
    // each value called for the one before it, the call depth would grow with the history and
    // could exhaust the stack.
    auto average = makeMovingAverage(MovingAverageKind::tripleExponential,
                                     std::make_shared<PriceFieldIndicator>(TickList(ticks), PriceField::close), 21);
    EXPECT_TRUE(std::isfinite(average->value(399'999)));
    EXPECT_EQ(average->highestComputedIndex(), 399'999);
}

TEST(MovingAverages, CopyInvalidateAndRefreshRecomputeOnlyTheTail) {
    std::vector<double> closes = randomCloses(500, 3);
    for (const MovingAverageKind kind : kAllKinds) {
        const CandleList before = taCandlesOf(closes);
        auto old = makeMovingAverage(kind, std::make_shared<PriceFieldIndicator>(before, PriceField::close), 10);
        // The values must exist before they are copied: the count of 1 below holds only if
        // everything before the last index was already computed.
        old->calculateAll();

        // The last candle changes in place: copy, refresh the last value only.
        std::vector<double> changed = closes;
        changed.back() += 3;
        auto fresh =
            makeMovingAverage(kind, std::make_shared<PriceFieldIndicator>(taCandlesOf(changed), PriceField::close), 10);
        // The copy comes first and brings along the old value at 499, which refresh then replaces
        // from the changed close. In the other order the old value would overwrite the new one.
        fresh->copyFrom(*old);
        fresh->refresh(499);
        // The values before the last are taken over, recursive kinds included, since a changed
        // last close has no effect on earlier averages.
        EXPECT_EQ(fresh->computedCount(), 1u) << static_cast<int>(kind);
        expectSameValues(referenceAverage(kind, changed, 10), *fresh, 1e-9, "refreshed");
        // The old indicator's values are untouched.
        expectSameValues(referenceAverage(kind, closes, 10), *old, 1e-9, "old");

        // A shorter input: the copy is cut to it.
        std::vector<double> shorter(closes.begin(), closes.begin() + 300);
        auto cut =
            makeMovingAverage(kind, std::make_shared<PriceFieldIndicator>(taCandlesOf(shorter), PriceField::close), 10);
        // The source has 500 values and this input 300. The extra ones have to go, or the
        // indicator would offer values for candles it does not have.
        cut->copyFrom(*old);
        EXPECT_EQ(cut->results().size(), 300u);
        EXPECT_EQ(cut->highestComputedIndex(), 299);
        // Nothing is computed again: the first 300 closes are the same, and an average looks only
        // backwards, so the copied values still hold.
        EXPECT_EQ(cut->computedCount(), 0u);
    }
}

} // namespace
} // namespace brakenvale::chart::ta
