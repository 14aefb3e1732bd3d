/*
 * Builds every kind of moving average as an indicator over another indicator. The basic ones
 * derive from a common base that works out the first defined index, fills NaN below it and reads
 * the source; each then computes its range upwards, either with sums that slide along the window
 * or from its own previous value. The compound ones (Hull, zero lag, triangular, double and triple
 * exponential) are chains of basic averages, some joined by a formula. The first defined index
 * grows along such a chain, since each average adds its period less one to that of its source.
 * makeMovingAverage picks the kind and turns away periods below 1.
 */
#include "chart/ta/moving_averages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace brakenvale::chart::ta {

namespace {

constexpr double kTaNaN = std::numeric_limits<double>::quiet_NaN();
// Sliding sums are rebuilt from the window this often, so rounding cannot drift over a long
// history and an undefined input value stops counting once it has left the window.
constexpr std::int64_t kTaReseedEvery = 256;
// The leading count of an average that is undefined everywhere: it lies far beyond the length of a
// real series, so every index is filled with NaN. A quarter of the maximum leaves room to add
// further counts without overflow.
constexpr std::int64_t kTaNoLeading = std::numeric_limits<std::int64_t>::max() / 4;

// Base of the averages over one source and a period.
class TaPeriodAverage : public CachedIndicator {
public:
    // The plain pointer is taken and the size and leading count are read before the body moves the
    // source into the dependencies; moving it earlier would leave nothing to read. A source
    // defined from index 4 and a period of 10 give a leading count of 4 + 9 = 13.
    TaPeriodAverage(std::shared_ptr<Indicator> source, std::int64_t period, std::int64_t extraLeading, const char* name)
        : CachedIndicator(source->size()), m_source(source.get()), m_period(period),
          m_leading(period < 1 ? kTaNoLeading
                               : taAddLeading(source->leading(), taAddLeading(period - 1, extraLeading))),
          m_name(name) {
        addDependency(std::move(source));
    }
    std::int64_t leading() const override { return m_leading; }
    // Names the whole chain from the outside in: an exponential average of 9 over another one
    // starts with "EMA(9)/EMA(9)/", followed by the kind of the innermost source.
    QString kind() const override {
        return QLatin1String(m_name) + QStringLiteral("(%1)/").arg(m_period) + m_source->kind();
    }
    bool sameShape(const Indicator& other) const override {
        // The exact type must match before the cast below is valid.
        if (typeid(other) != typeid(*this))
            return false;
        const auto& average = static_cast<const TaPeriodAverage&>(other);
        // The name is needed because the exponential and Wilder averages share one class. It also
        // stands in for their smoothing factor, which follows from name and period. The text is
        // compared when the pointers differ, as equal literals need not share an address. The
        // source is not compared here.
        return average.m_period == m_period && (average.m_name == m_name || std::strcmp(average.m_name, m_name) == 0);
    }

protected:
    // Stores NaN below the leading count; returns the first index left to compute.
    std::int64_t fillLeading(std::int64_t from, std::int64_t to) {
        std::int64_t i = from;
        for (; i <= to && i < m_leading; ++i)
            store(i, kTaNaN);
        // If the whole range lies below the leading count this is to + 1, and the callers' loops
        // then do nothing.
        return i;
    }
    // The value before index `i` of a recursive average: at the first defined index the simple
    // average of the period's first inputs, stored there, and `i` moves past it; else the value
    // computed at i - 1.
    double seedOrPrevious(std::int64_t& i) {
        // Relies on fillLeading having run first, so that i is never below the leading count, and
        // on the caller having checked i <= to, since the seed is stored at i.
        if (i != m_leading)
            return cached(i - 1);
        double sum = 0;
        // With period 3 over a source defined from index 0, the leading count is 2; inputs 1, 2, 6
        // store the seed 3 at index 2 and i becomes 3.
        for (std::int64_t k = i - m_period + 1; k <= i; ++k)
            sum += x(k);
        const double seed = sum / static_cast<double>(m_period);
        store(i, seed);
        ++i;
        return seed;
    }
    // The source's value. After the dependency pass of value() every source index up to the one
    // being computed is known, so a cached source is read straight from its values and a price
    // field without a virtual call.
    double x(std::int64_t index) const {
        // A negative index has to be caught before the cast, which would turn it into a huge
        // unsigned number. An index above the one being computed must not be asked for, as the
        // cached results are read without computing them.
        if (m_cachedSource)
            return index < 0 ? kTaNaN : m_cachedSource->results().at(static_cast<std::size_t>(index));
        if (m_priceSource)
            return m_priceSource->fieldValue(index);
        return m_source->value(index);
    }

    // Must stay declared before the next two members: members are initialised in declaration
    // order, and both casts read this pointer.
    Indicator* m_source;
    const CachedIndicator* m_cachedSource = dynamic_cast<const CachedIndicator*>(m_source);
    const PriceFieldIndicator* m_priceSource = dynamic_cast<const PriceFieldIndicator*>(m_source);
    std::int64_t m_period;
    std::int64_t m_leading;
    const char* m_name;
};

class TaSimpleAverage final : public TaPeriodAverage {
public:
    TaSimpleAverage(std::shared_ptr<Indicator> source, std::int64_t period)
        : TaPeriodAverage(std::move(source), period, 0, "SMA") {}

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        const double n = static_cast<double>(m_period);
        double sum = 0;
        // Starting at the limit forces a full sum at the first index of each call, as no running
        // sum is kept between calls.
        std::int64_t since = kTaReseedEvery;
        for (std::int64_t i = fillLeading(from, to); i <= to; ++i, ++since) {
            if (since >= kTaReseedEvery) {
                sum = 0;
                // An undefined input in the window makes the sum NaN, and sliding cannot remove
                // it; values become defined again at the first rebuild whose window no longer
                // holds it.
                for (std::int64_t k = i - m_period + 1; k <= i; ++k)
                    sum += x(k);
                since = 0;
            } else {
                // One input enters and one leaves: with period 3 the window 1, 2, 6 sums to 9, and
                // a new 4 gives 9 + 4 - 1 = 12, an average of 4.
                sum += x(i) - x(i - m_period);
            }
            store(i, sum / n);
        }
    }
};

// value(i) = value(i-1) + alpha * (x(i) - value(i-1)), seeded at the first defined index with the
// simple average of the period's first defined inputs.
class TaRecursiveAverage final : public TaPeriodAverage {
public:
    TaRecursiveAverage(std::shared_ptr<Indicator> source, std::int64_t period, double alpha, const char* name)
        : TaPeriodAverage(std::move(source), period, 0, name), m_alpha(alpha) {}

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        std::int64_t i = fillLeading(from, to);
        // The range ended inside the leading part, so there is no index at which to store a seed.
        if (i > to)
            return;
        double previous = seedOrPrevious(i);
        for (; i <= to; ++i) {
            // With a factor of 0.5 and a previous value of 3, an input of 5 gives 3 + 0.5 * 2 = 4.
            // Unlike the sliding sums nothing is rebuilt here, so an undefined input after the
            // seed carries into all later values.
            previous += m_alpha * (x(i) - previous);
            store(i, previous);
        }
    }

private:
    double m_alpha;
};

// Weights 1..N, the newest input weighing N.
class TaWeightedAverage final : public TaPeriodAverage {
public:
    TaWeightedAverage(std::shared_ptr<Indicator> source, std::int64_t period)
        : TaPeriodAverage(std::move(source), period, 0, "WMA") {}

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        const double n = static_cast<double>(m_period);
        // The sum of the weights 1 to N, 6 for a period of 3. It is worked out in double, so a
        // very long period does not overflow an integer.
        const double denominator = n * (n + 1) / 2;
        double weighted = 0;
        double sum = 0;
        std::int64_t since = kTaReseedEvery;
        for (std::int64_t i = fillLeading(from, to); i <= to; ++i, ++since) {
            if (since >= kTaReseedEvery) {
                weighted = 0;
                sum = 0;
                for (std::int64_t j = 0; j < m_period; ++j) {
                    const double v = x(i - m_period + 1 + j);
                    weighted += static_cast<double>(j + 1) * v;
                    sum += v;
                }
                since = 0;
            } else {
                const double v = x(i);
                // Taking away the old sum lowers each weight by one, which drops the oldest input
                // from weight 1 to 0. This must come before sum is updated. With period 3, inputs
                // 1, 2, 3 give weighted 14 and sum 6; a new 4 gives 14 + 12 - 6 = 20, which is 1*2
                // + 2*3 + 3*4.
                weighted += n * v - sum;
                sum += v - x(i - m_period);
            }
            store(i, weighted / denominator);
        }
    }
};

// The least-squares line through the last N inputs, taken at the newest one.
class TaTimeSeriesAverage final : public TaPeriodAverage {
public:
    TaTimeSeriesAverage(std::shared_ptr<Indicator> source, std::int64_t period)
        : TaPeriodAverage(std::move(source), period, 0, "TSMA") {}

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        const double n = static_cast<double>(m_period);
        // Positions in the window run from t = 0 (oldest) to N - 1. These are the sums of t and of
        // t squared, which depend on the period alone: for 3 they are 3 and 5, and the denominator
        // is 3 * 5 - 3 * 3 = 6.
        const double st = n * (n - 1) / 2;
        const double stt = (n - 1) * n * (2 * n - 1) / 6;
        const double denominator = n * stt - st * st;
        double sty = 0;
        double sum = 0;
        std::int64_t since = kTaReseedEvery;
        for (std::int64_t i = fillLeading(from, to); i <= to; ++i, ++since) {
            // A single point has no slope: the denominator is 0 for a period of 1, so the input is
            // passed through before any division.
            if (m_period == 1) {
                store(i, x(i));
                continue;
            }
            if (since >= kTaReseedEvery) {
                sty = 0;
                sum = 0;
                for (std::int64_t t = 0; t < m_period; ++t) {
                    const double v = x(i - m_period + 1 + t);
                    sty += static_cast<double>(t) * v;
                    sum += v;
                }
                since = 0;
            } else {
                const double v = x(i);
                const double leaving = x(i - m_period);
                // Every remaining input moves one position down, which takes off the old sum
                // without the leaving value, so sum has to be updated afterwards. Inputs 1, 2, 4
                // have sty 10 and sum 7; a new 5 gives 10 + 1 + 2 * 5 - 7 = 14, the same as 0*2 +
                // 1*4 + 2*5.
                sty += leaving + (n - 1) * v - sum;
                sum += v - leaving;
            }
            const double slope = (n * sty - st * sum) / denominator;
            const double intercept = (sum - slope * st) / n;
            // The line is read at t = N - 1, the newest input. For 1, 2, 4 the slope is 1.5 and
            // the intercept 0.833, which gives 3.833.
            store(i, intercept + slope * (n - 1));
        }
    }
};

// Chande's variable index dynamic average: alpha = 2 / (N + 1) scaled by |CMO| of the last N
// changes, seeded like the exponential average.
class TaVariableAverage final : public TaPeriodAverage {
public:
    TaVariableAverage(std::shared_ptr<Indicator> source, std::int64_t period)
        : TaPeriodAverage(std::move(source), period, 0, "VMA"), m_alpha(2.0 / (static_cast<double>(period) + 1)) {}

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        std::int64_t i = fillLeading(from, to);
        if (i > to)
            return;
        double previous = seedOrPrevious(i);
        double up = 0;
        double down = 0;
        std::int64_t since = kTaReseedEvery;
        for (; i <= to; ++i, ++since) {
            if (since >= kTaReseedEvery) {
                up = 0;
                down = 0;
                // N changes need N + 1 inputs. They exist because the seed has already taken the
                // first defined index, so this loop starts at least one index later.
                for (std::int64_t k = i - m_period + 1; k <= i; ++k) {
                    const double change = x(k) - x(k - 1);
                    up += std::max(change, 0.0);
                    down += std::max(-change, 0.0);
                }
                since = 0;
            } else {
                const double entering = x(i) - x(i - 1);
                // The change that leaves is the one into the input N places back, so it reads one
                // input further back than the other sliding sums do.
                const double leaving = x(i - m_period) - x(i - m_period - 1);
                up += std::max(entering, 0.0) - std::max(leaving, 0.0);
                down += std::max(-entering, 0.0) - std::max(-leaving, 0.0);
            }
            const double total = up + down;
            // A window without any movement has a total of 0; the factor is then 0 and the average
            // keeps its previous value instead of dividing by zero.
            const double cmo = total > 0 ? std::abs(up - down) / total : 0.0;
            // Rounding in the sliding sums can leave up or down slightly below zero and push the
            // ratio above 1, hence the cap. With period 3 (alpha 0.5) and changes +2, -1, +1 the
            // ratio is 2 / 4, so k is 0.25 and a previous 10 with input 14 gives 11.
            const double k = m_alpha * std::min(cmo, 1.0);
            previous = k * x(i) + (1 - k) * previous;
            store(i, previous);
        }
    }

private:
    double m_alpha;
};

std::int64_t taHalfPeriod(std::int64_t period) {
    // A period of 1 would halve to 0, which would make the average undefined everywhere. An odd
    // period rounds down: 9 gives 4.
    return std::max<std::int64_t>(1, period / 2);
}

std::int64_t taSqrtPeriod(std::int64_t period) {
    // Rounds to the nearest whole number: 12 (root 3.46) gives 3 and 13 (root 3.61) gives 4.
    return std::max<std::int64_t>(1,
                                  static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(period)) + 0.5)));
}

std::shared_ptr<CachedIndicator> taAllUndefined(std::shared_ptr<Indicator> source, std::int64_t period) {
    // A period below 1 is kept, so it still shows in kind(); one that is valid is replaced by 0,
    // because only a period below 1 makes the average NaN throughout.
    return std::make_shared<TaSimpleAverage>(std::move(source), period < 1 ? period : 0);
}

// Doubles the faster weighted average, takes off the slower one and smooths the result over the
// rounded root of the period. A period of 16 uses 8, 16 and 4: over a source defined from index 0
// the difference starts at 15 and the last average adds 3 more.
std::shared_ptr<CachedIndicator> makeHull(std::shared_ptr<Indicator> source, std::int64_t period) {
    auto half = makeWeightedAverage(source, taHalfPeriod(period));
    auto full = makeWeightedAverage(source, period);
    // The formula only borrows the two averages through these pointers, so they must also be
    // listed as its dependencies. The compound averages below follow the same pattern.
    Indicator* a = half.get();
    Indicator* b = full.get();
    const std::int64_t lead = std::max(half->leading(), full->leading());
    auto difference = std::make_shared<FormulaIndicator>(
        source->size(), std::vector<std::shared_ptr<Indicator>>{half, full}, lead, "HullDifference", period,
        [a, b](std::int64_t i) { return 2 * a->value(i) - b->value(i); });
    return makeWeightedAverage(difference, taSqrtPeriod(period));
}

std::shared_ptr<CachedIndicator> makeZeroLag(std::shared_ptr<Indicator> source, std::int64_t period) {
    // For an exponential average this is how far it trails a straight line. A period of 9 gives 4:
    // on inputs rising by 1 per index, 10 now and 6 four back feed 14, which makes up for the
    // delay.
    const std::int64_t lag = (period - 1) / 2;
    Indicator* x = source.get();
    auto delagged = std::make_shared<FormulaIndicator>(
        source->size(), std::vector<std::shared_ptr<Indicator>>{source}, taAddLeading(source->leading(), lag),
        "ZeroLagInput", lag, [x, lag](std::int64_t i) { return 2 * x->value(i) - x->value(i - lag); });
    return makeExponentialAverage(delagged, period);
}

std::shared_ptr<CachedIndicator> makeTriangular(std::shared_ptr<Indicator> source, std::int64_t period) {
    // A simple average of a simple average weighs the middle most. Period 5 uses 3 and 3, for
    // weights 1, 2, 3, 2, 1; period 4 uses 3 and 2, for 1, 2, 2, 1. The two windows together span
    // exactly the period.
    auto inner = makeSimpleAverage(std::move(source), period / 2 + 1);
    // (period + 1) / 2 without overflowing at the largest period.
    const std::int64_t outer = period == std::numeric_limits<std::int64_t>::max() ? period / 2 + 1 : (period + 1) / 2;
    return makeSimpleAverage(inner, outer);
}

// The second average smooths the first, so on a steady slope it trails twice as far, and 2 * e1 -
// e2 cancels the delay. It is also the last to be defined: over a source defined from index 0, a
// period of 5 starts e1 at 4 and e2 at 8, and the result at 8.
std::shared_ptr<CachedIndicator> makeDoubleExponential(std::shared_ptr<Indicator> source, std::int64_t period) {
    auto e1 = makeExponentialAverage(source, period);
    auto e2 = makeExponentialAverage(e1, period);
    Indicator* a = e1.get();
    Indicator* b = e2.get();
    return std::make_shared<FormulaIndicator>(source->size(), std::vector<std::shared_ptr<Indicator>>{e1, e2},
                                              e2->leading(), "DEMA", period,
                                              [a, b](std::int64_t i) { return 2 * a->value(i) - b->value(i); });
}

std::shared_ptr<CachedIndicator> makeTripleExponential(std::shared_ptr<Indicator> source, std::int64_t period) {
    auto e1 = makeExponentialAverage(source, period);
    auto e2 = makeExponentialAverage(e1, period);
    auto e3 = makeExponentialAverage(e2, period);
    Indicator* a = e1.get();
    Indicator* b = e2.get();
    Indicator* c = e3.get();
    // On a steady slope the three averages trail by one, two and three times the same delay, and
    // the weights 3, -3 and 1 cancel it while adding up to 1. The result can start only where e3
    // does, at 12 for a period of 5 over a source defined from index 0.
    return std::make_shared<FormulaIndicator>(
        source->size(), std::vector<std::shared_ptr<Indicator>>{e1, e2, e3}, e3->leading(), "TEMA", period,
        [a, b, c](std::int64_t i) { return 3 * a->value(i) - 3 * b->value(i) + c->value(i); });
}

} // namespace

std::shared_ptr<CachedIndicator> makeSimpleAverage(std::shared_ptr<Indicator> source, std::int64_t period) {
    return std::make_shared<TaSimpleAverage>(std::move(source), period);
}

std::shared_ptr<CachedIndicator> makeExponentialAverage(std::shared_ptr<Indicator> source, std::int64_t period) {
    // A period of 9 gives a factor of 0.2. For a period below 1 the factor has no meaning, but the
    // leading count then keeps it from being applied.
    return std::make_shared<TaRecursiveAverage>(std::move(source), period, 2.0 / (static_cast<double>(period) + 1),
                                                "EMA");
}

std::shared_ptr<CachedIndicator> makeWeightedAverage(std::shared_ptr<Indicator> source, std::int64_t period) {
    return std::make_shared<TaWeightedAverage>(std::move(source), period);
}

std::shared_ptr<CachedIndicator> makeWilderAverage(std::shared_ptr<Indicator> source, std::int64_t period) {
    // A factor of 1 / N smooths more heavily than the exponential average of the same period: 9
    // gives 1/9, the factor the exponential one reaches at 17.
    return std::make_shared<TaRecursiveAverage>(std::move(source), period, 1.0 / static_cast<double>(period), "SSMA");
}

std::shared_ptr<CachedIndicator> makeMovingAverage(MovingAverageKind kind, std::shared_ptr<Indicator> source,
                                                   std::int64_t period) {
    // Checked before the kind, because the compound averages derive other periods from this one: a
    // zero lag average of -1 would get a lag of -1 and read one index ahead.
    if (period < 1)
        return taAllUndefined(std::move(source), period);
    switch (kind) {
    case MovingAverageKind::simple:
        return makeSimpleAverage(std::move(source), period);
    case MovingAverageKind::exponential:
        return makeExponentialAverage(std::move(source), period);
    case MovingAverageKind::weighted:
        return makeWeightedAverage(std::move(source), period);
    case MovingAverageKind::hull:
        return makeHull(std::move(source), period);
    case MovingAverageKind::zeroLag:
        return makeZeroLag(std::move(source), period);
    case MovingAverageKind::timeSeries:
        return std::make_shared<TaTimeSeriesAverage>(std::move(source), period);
    case MovingAverageKind::wellesWilder:
        return makeWilderAverage(std::move(source), period);
    case MovingAverageKind::variable:
        return std::make_shared<TaVariableAverage>(std::move(source), period);
    case MovingAverageKind::triangular:
        return makeTriangular(std::move(source), period);
    case MovingAverageKind::doubleExponential:
        return makeDoubleExponential(std::move(source), period);
    case MovingAverageKind::tripleExponential:
        return makeTripleExponential(std::move(source), period);
    }
    // Reached only by a value that is none of the listed kinds; the result is then NaN at every
    // index, whatever the period.
    return taAllUndefined(std::move(source), 0);
}

} // namespace brakenvale::chart::ta
