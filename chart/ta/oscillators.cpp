/*
 * Builds oscillators as small graphs of cached indicators: the factories wire price fields, window
 * extremes and moving averages into FormulaIndicator nodes, whose lambdas work out one index from
 * the nodes below them. Those lambdas hold raw pointers, and each object they read is also passed
 * as a shared pointer in the dependency list beside them, so the two must be changed together. The
 * leading count grows from the inputs towards the output, because a formula that looks back needs
 * more values before it is defined. NaN stands for an undefined value throughout, and in the
 * window classes a period below 1 yields nothing else.
 */
#include "chart/ta/oscillators.h"

#include "chart/ta/moving_averages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <typeinfo>
#include <vector>

namespace brakenvale::chart::ta {

namespace {

// NaN passes through arithmetic by itself but makes every ordered comparison false, so a formula
// that chooses a branch by comparing has to test for it where the wrong branch would return a
// number.
constexpr double kOscNaN = std::numeric_limits<double>::quiet_NaN();
// The leading count of an indicator that is never defined: larger than any real index, yet a
// quarter of the maximum, so that adding an ordinary period or shift to it cannot overflow.
constexpr std::int64_t kOscNoLeading = std::numeric_limits<std::int64_t>::max() / 4;

// The candidates for the extreme of a window of `length` values of a source sliding along it: a
// deque of indices whose values can still become the extreme, monotonic from the front. A new
// value drops from the back what it outdoes or equals, so the newest of equal extremes is kept.
class TaExtremeWindow {
public:
    // The value is kept beside its index so that comparing candidates does not read the source
    // again; the index tells when a candidate leaves the window and, for Aroon, how old it is.
    struct Slot {
        std::int64_t index;
        double value;
    };
    explicit TaExtremeWindow(bool highest) : m_highest(highest) {}

    // Starts a pass at `from`: empty, then filled from the window's values before it.
    void restart(Indicator& source, std::int64_t from, std::int64_t length) {
        // Nothing is carried over from an earlier pass, so the source's values may have changed
        // between passes.
        m_slots.clear();
        // Far enough back that defined() holds for the very first index: with length 3 this is -4,
        // and index 0 asks for at most -3.
        m_lastUndefined = -1 - length;
        // Pushes only the length - 1 values before `from`, clipped at index 0, since slideTo()
        // adds `from` itself. With from = 10 and length = 4 these are the indices 7, 8 and 9.
        for (std::int64_t k = from - length + 1 < 0 ? 0 : from - length + 1; k < from; ++k)
            push(source, k);
    }
    // Moves the window to end at `i`.
    void slideTo(Indicator& source, std::int64_t i, std::int64_t length) {
        // Indices must arrive in ascending order without gaps, as both the expiry below and the
        // tracking of the last NaN rely on it.
        push(source, i);
        // The window ending at i begins at i - length + 1, so anything at or before i - length has
        // left it. For i = 10 and length = 4, index 6 goes and index 7 stays.
        while (!m_slots.empty() && m_slots.front().index <= i - length)
            m_slots.pop_front();
    }
    // The window ending at `i` holds no NaN and so has an extreme, at front().
    bool defined(std::int64_t i, std::int64_t length) const {
        // Only the latest NaN matters, as older ones leave the window earlier. With length 4 and a
        // NaN at index 6, the window ending at 9 is still undefined and the one ending at 10 is
        // defined again. Whether the window is full is not tested here; the callers check that
        // themselves.
        return m_lastUndefined <= i - length && !m_slots.empty();
    }
    // Valid only while the deque is not empty, which a true result of defined() guarantees.
    const Slot& front() const { return m_slots.front(); }

private:
    // Each index is added once and removed at most once, so a long pass costs a constant amount
    // per index on average, whatever the window length.
    void push(Indicator& source, std::int64_t k) {
        const double v = source.value(k);
        // A NaN is remembered by its index and kept out of the deque: every comparison with it is
        // false, so it would never be displaced from the back and would block the candidates
        // before it.
        if (std::isnan(v)) {
            m_lastUndefined = k;
            return;
        }
        // Looking for the highest, the values 5, 3, 4 leave the deque at 5, 4: the 3 is older and
        // smaller than the 4, so it can never be the extreme again, while the 4 takes over once
        // the 5 has left.
        while (!m_slots.empty() && (m_highest ? m_slots.back().value <= v : m_slots.back().value >= v))
            m_slots.pop_back();
        m_slots.push_back({k, v});
    }

    bool m_highest;
    std::int64_t m_lastUndefined = 0;
    std::deque<Slot> m_slots;
};

// The extreme of a sliding window over one source. The deque holds the indices of the window whose
// values can still become the extreme, their values monotonic from the front; a pass starts by
// filling it from the window before `from`, so a live tick costs O(period).
class TaWindowExtreme final : public CachedIndicator {
public:
    // The raw pointer is taken in the initialiser list, before the body moves `source` into the
    // dependencies. A window of `period` values needs period - 1 values before its newest one,
    // hence the addition to the leading count.
    TaWindowExtreme(std::shared_ptr<Indicator> source, std::int64_t period, bool highest)
        : CachedIndicator(source->size()), m_source(source.get()), m_period(period), m_highest(highest),
          m_leading(period < 1 ? kOscNoLeading : taAddLeading(source->leading(), period - 1)) {
        addDependency(std::move(source));
    }
    std::int64_t leading() const override { return m_leading; }
    QString kind() const override {
        return QLatin1String(m_highest ? "Highest" : "Lowest") + QStringLiteral("(%1)/").arg(m_period) +
               m_source->kind();
    }
    // The exact type is checked first, which makes the static_cast valid. Only the parameters are
    // compared; the source plays no part in the answer.
    bool sameShape(const Indicator& other) const override {
        if (typeid(other) != typeid(*this))
            return false;
        const auto& extreme = static_cast<const TaWindowExtreme&>(other);
        return extreme.m_period == m_period && extreme.m_highest == m_highest;
    }

protected:
    // Has two routes to the same values: a single index goes through slidExtremeAt(), a longer
    // range through the deque. A change to how NaN or a partly filled window is handled must be
    // made in both.
    void computeRange(std::int64_t from, std::int64_t to) override {
        // Must come before the rest, since the window arithmetic assumes a length of at least 1.
        if (m_period < 1) {
            for (std::int64_t i = from; i <= to; ++i)
                store(i, kOscNaN);
            return;
        }
        if (from == to) {
            // One index (a live tick): slid from the extreme before it, or a plain scan of its
            // window, without the deque's upkeep.
            store(from, slidExtremeAt(from));
            return;
        }
        // The deque is rebuilt for each range, so ranges may be computed in any order and a
        // single-index call in between does not disturb it.
        m_window.restart(*m_source, from, m_period);
        for (std::int64_t i = from; i <= to; ++i) {
            m_window.slideTo(*m_source, i, m_period);
            // defined() would accept a window cut short at index 0, so a full window is required
            // separately.
            if (i < m_period - 1 || !m_window.defined(i, m_period))
                store(i, kOscNaN);
            else
                store(i, m_window.front().value);
        }
    }

private:
    // The extreme of the window ending at i (the latest of equal values, as the deque keeps):
    // NaN before a full window or with a NaN in it.
    double extremeAt(std::int64_t i) const {
        // Also keeps the loop below from reading a negative index.
        if (i < m_period - 1)
            return kOscNaN;
        // NaN means that no value has been taken yet; the first value of the window replaces it,
        // so no artificial starting extreme is needed.
        double best = kOscNaN;
        for (std::int64_t k = i - m_period + 1; k <= i; ++k) {
            const double v = m_source->value(k);
            if (std::isnan(v))
                return kOscNaN;
            if (std::isnan(best) || (m_highest ? v >= best : v <= best))
                best = v;
        }
        return best;
    }
    // The extreme of the window ending at i from the (computed) one ending at i - 1: when the value
    // leaving the window was not that extreme, the extreme is still in the window, and only the new
    // value can beat it. Otherwise (or with a NaN about) the window is scanned.
    double slidExtremeAt(std::int64_t i) const {
        // The value leaving the window sits at i - period, which exists only from i = period
        // onwards.
        if (i < m_period)
            return extremeAt(i);
        // Reads the stored result without computing it, so it may be kNotComputed; the test below
        // then falls back to the scan.
        const double before = cached(i - 1);
        const double leaving = m_source->value(i - m_period);
        // Equality also forces the scan, because the leaving value may have been the extreme
        // itself. For the highest of 3 values, 5, 7, 6 followed by 8 drops the 5 and simply
        // compares 7 with 8, while 7, 5, 6 followed by 4 drops the 7 and must scan 5, 6, 4 to find
        // 6.
        if (before == kNotComputed || std::isnan(before) || std::isnan(leaving) ||
            (m_highest ? leaving >= before : leaving <= before))
            return extremeAt(i);
        // A defined previous extreme means that the window before held no NaN, so the new value is
        // the only one left to check. The check is needed because std::max and std::min do not
        // reliably pass a NaN on.
        const double v = m_source->value(i);
        if (std::isnan(v))
            return kOscNaN;
        return m_highest ? std::max(before, v) : std::min(before, v);
    }

    Indicator* m_source;
    std::int64_t m_period;
    bool m_highest;
    std::int64_t m_leading;
    // Initialised from m_highest, so it has to stay declared after it.
    TaExtremeWindow m_window{m_highest};
};

// The mean absolute deviation of the window's values from their simple average (read from the
// average itself): O(period) per index.
// The mean of the last N values, taken from the window itself around its newest value rather than
// slid: a window of equal values has exactly that value as its mean, so the deviation around it is
// exactly 0 (a sliding sum carries the rounding of every value that passed through it). NaN before
// a full window or with a NaN in it.
class TaWindowMean final : public CachedIndicator {
public:
    // Defined from the same index as a window extreme of this period: the source's own leading
    // values plus period - 1.
    TaWindowMean(std::shared_ptr<Indicator> source, std::int64_t period)
        : CachedIndicator(source->size()), m_source(source.get()), m_period(period),
          m_leading(period < 1 ? kOscNoLeading : taAddLeading(source->leading(), period - 1)) {
        addDependency(std::move(source));
    }
    std::int64_t leading() const override { return m_leading; }
    QString kind() const override { return QStringLiteral("WindowMean(%1)/").arg(m_period) + m_source->kind(); }
    bool sameShape(const Indicator& other) const override {
        return typeid(other) == typeid(*this) && static_cast<const TaWindowMean&>(other).m_period == m_period;
    }

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        for (std::int64_t i = from; i <= to; ++i) {
            // Besides marking undefined values, this keeps the first index of the window from
            // being negative and the divisor from being zero.
            if (i < m_leading || i < m_period - 1 || m_period < 1) {
                store(i, kOscNaN);
                continue;
            }
            // The mean is the newest value plus the average offset from it. For 10, 11, 15 the
            // offsets from 15 are -5 and -4, and 15 - 9 / 3 gives 12. A NaN anywhere in the window
            // reaches the result through the subtraction, so it needs no test of its own.
            const double reference = m_source->value(i);
            double offsets = 0;
            // Stops before i, whose offset from itself is 0, yet the sum is still divided by the
            // whole period.
            for (std::int64_t k = i - m_period + 1; k < i; ++k)
                offsets += m_source->value(k) - reference;
            store(i, reference + offsets / static_cast<double>(m_period));
        }
    }

private:
    Indicator* m_source;
    std::int64_t m_period;
    std::int64_t m_leading;
};

// Averages the distances of the window's values from one mean, the one at the window's newest
// index. For 10, 11, 15 with the mean 12 the distances are 2, 1 and 3, and the result is 2.
class TaMeanDeviation final : public CachedIndicator {
public:
    // The leading count comes from the average alone, so the average has to run over the same
    // source with the same period. Both raw pointers are taken before the shared pointers are
    // moved away.
    TaMeanDeviation(std::shared_ptr<Indicator> source, std::shared_ptr<Indicator> average, std::int64_t period)
        : CachedIndicator(source->size()), m_source(source.get()), m_average(average.get()), m_period(period),
          m_leading(average->leading()) {
        addDependency(std::move(source));
        addDependency(std::move(average));
    }
    std::int64_t leading() const override { return m_leading; }
    QString kind() const override { return QStringLiteral("MeanDeviation(%1)/").arg(m_period) + m_source->kind(); }
    bool sameShape(const Indicator& other) const override {
        return typeid(other) == typeid(*this) && static_cast<const TaMeanDeviation&>(other).m_period == m_period;
    }

protected:
    void computeRange(std::int64_t from, std::int64_t to) override {
        for (std::int64_t i = from; i <= to; ++i) {
            // There is no separate test for a full window: the average's leading count has to be
            // at least period - 1, or the loop below would start at a negative index.
            if (i < m_leading || m_period < 1) {
                store(i, kOscNaN);
                continue;
            }
            // Read once per index, so that all distances in the window are measured from the same
            // mean and not from the mean current at each of its values.
            const double mean = m_average->value(i);
            double sum = 0;
            for (std::int64_t k = i - m_period + 1; k <= i; ++k)
                sum += std::fabs(m_source->value(k) - mean);
            store(i, sum / static_cast<double>(m_period));
        }
    }

private:
    Indicator* m_source;
    Indicator* m_average;
    std::int64_t m_period;
    std::int64_t m_leading;
};

// Aroon over a window of period + 1 values, with the same monotonic deque as the extremes.
class TaAroon final : public CachedIndicator {
public:
    // The window has one value more than the period, so the leading count grows by `period` and
    // not by period - 1 as for the extremes.
    TaAroon(std::shared_ptr<Indicator> source, std::int64_t period, bool up)
        : CachedIndicator(source->size()), m_source(source.get()), m_period(period), m_up(up),
          m_leading(period < 1 ? kOscNoLeading : taAddLeading(source->leading(), period)) {
        addDependency(std::move(source));
    }
    std::int64_t leading() const override { return m_leading; }
    QString kind() const override {
        return QLatin1String(m_up ? "AroonUp" : "AroonDown") + QStringLiteral("(%1)/").arg(m_period) + m_source->kind();
    }
    bool sameShape(const Indicator& other) const override {
        if (typeid(other) != typeid(*this))
            return false;
        const auto& aroon = static_cast<const TaAroon&>(other);
        return aroon.m_period == m_period && aroon.m_up == m_up;
    }

protected:
    // A single index takes the deque as well, because the result needs the position of the
    // extreme, which neither a cached percentage nor the extreme's value alone would give.
    void computeRange(std::int64_t from, std::int64_t to) override {
        if (m_period < 1) {
            for (std::int64_t i = from; i <= to; ++i)
                store(i, kOscNaN);
            return;
        }
        // With period + 1 values the age of the extreme runs from 0 to `period`, so the result
        // covers the whole span from 100 down to 0.
        const std::int64_t window = m_period + 1;
        m_window.restart(*m_source, from, window);
        for (std::int64_t i = from; i <= to; ++i) {
            m_window.slideTo(*m_source, i, window);
            // The leading count is at least `period`, so this also rules out a window cut short at
            // index 0. Otherwise the result falls with the age of the extreme: with period 4, an
            // extreme one index back gives 100 * (4 - 1) / 4 = 75. Of equal extremes the deque
            // keeps the newest, so a repeated high lifts the value back to 100.
            if (i < m_leading || !m_window.defined(i, window))
                store(i, kOscNaN);
            else
                store(i, 100.0 * static_cast<double>(m_period - (i - m_window.front().index)) /
                             static_cast<double>(m_period));
        }
    }

private:
    Indicator* m_source;
    std::int64_t m_period;
    bool m_up;
    std::int64_t m_leading;
    TaExtremeWindow m_window{m_up};
};

// Each call makes a separate indicator. A factory that wants several nodes to read the same field
// has to keep the result and pass it to each of them.
std::shared_ptr<Indicator> oscFieldOf(const IndicatorEntries& entries, PriceField field) {
    return std::make_shared<PriceFieldIndicator>(entries, field);
}

} // namespace

std::shared_ptr<CachedIndicator> makeHighest(std::shared_ptr<Indicator> source, std::int64_t period) {
    return std::make_shared<TaWindowExtreme>(std::move(source), period, true);
}

std::shared_ptr<CachedIndicator> makeLowest(std::shared_ptr<Indicator> source, std::int64_t period) {
    return std::make_shared<TaWindowExtreme>(std::move(source), period, false);
}

// Splits each change of the source into a gain and a loss, smooths the two series separately with
// Wilder's average and compares the smoothed values. Both series have the same leading count and
// the same period, so the leading count of `up` serves for `down` too.
std::shared_ptr<CachedIndicator> makeRelativeStrengthIndex(std::shared_ptr<Indicator> source, std::int64_t period) {
    Indicator* x = source.get();
    // A change reads the value at i - 1, so it is defined one index later than the source.
    const std::int64_t changeLeading = taAddLeading(source->leading(), 1);
    auto gains = std::make_shared<FormulaIndicator>(source->size(), std::vector<std::shared_ptr<Indicator>>{source},
                                                    changeLeading, "RSIGain", 0, [x](std::int64_t i) {
                                                        const double d = x->value(i) - x->value(i - 1);
                                                        // An undefined change fails d > 0; without the inner
                                                        // test it would enter the average as a genuine 0.
                                                        return d > 0 ? d : (std::isnan(d) ? kOscNaN : 0.0);
                                                    });
    auto losses = std::make_shared<FormulaIndicator>(source->size(), std::vector<std::shared_ptr<Indicator>>{source},
                                                     changeLeading, "RSILoss", 0, [x](std::int64_t i) {
                                                         const double d = x->value(i) - x->value(i - 1);
                                                         // Losses are stored as positive amounts, so both
                                                         // averages are non-negative and their ratio can be
                                                         // used directly.
                                                         return d < 0 ? -d : (std::isnan(d) ? kOscNaN : 0.0);
                                                     });
    auto up = makeWilderAverage(gains, period);
    auto down = makeWilderAverage(losses, period);
    Indicator* g = up.get();
    Indicator* l = down.get();
    const std::int64_t leading = period < 1 ? kOscNoLeading : up->leading();
    return std::make_shared<FormulaIndicator>(source->size(), std::vector<std::shared_ptr<Indicator>>{up, down},
                                              leading, "RSI", period, [g, l](std::int64_t i) {
                                                  const double gain = g->value(i);
                                                  const double loss = l->value(i);
                                                  if (std::isnan(gain) || std::isnan(loss))
                                                      return kOscNaN;
                                                  // Handled apart to keep 0 / 0 out of the formula: no
                                                  // movement at all gives the middle value 50, gains
                                                  // without losses give 100. In the ordinary case a
                                                  // gain of 3 against a loss of 1 gives 100 - 100 / 4
                                                  // = 75.
                                                  if (loss == 0)
                                                      return gain == 0 ? 50.0 : 100.0;
                                                  return 100.0 - 100.0 / (1.0 + gain / loss);
                                              });
}

// The percentage change against the value `period` indices back, so 50 followed by 55 gives 10.
// The divisor keeps its sign: a rise from -50 to -45 gives -10.
std::shared_ptr<CachedIndicator> makeRateOfChange(std::shared_ptr<Indicator> source, std::int64_t period) {
    Indicator* x = source.get();
    const std::int64_t leading = period < 1 ? kOscNoLeading : taAddLeading(source->leading(), period);
    return std::make_shared<FormulaIndicator>(source->size(), std::vector<std::shared_ptr<Indicator>>{source}, leading,
                                              "ROC", period, [x, period](std::int64_t i) {
                                                  const double base = x->value(i - period);
                                                  // A change relative to zero has no value, so it is
                                                  // reported as undefined and not as infinity.
                                                  if (base == 0)
                                                      return kOscNaN;
                                                  return 100.0 * (x->value(i) - base) / base;
                                              });
}

// Places the close within the high-low range of the window, from 0 at the highest high to -100 at
// the lowest low. With a high of 20, a low of 10 and a close of 18 the result is -100 * 2 / 10 =
// -20. Both extremes share one period, so the leading count of one covers the other.
std::shared_ptr<CachedIndicator> makeWilliamsR(const IndicatorEntries& entries, std::int64_t period) {
    auto highest = makeHighest(oscFieldOf(entries, PriceField::high), period);
    auto lowest = makeLowest(oscFieldOf(entries, PriceField::low), period);
    auto close = oscFieldOf(entries, PriceField::close);
    Indicator* h = highest.get();
    Indicator* lo = lowest.get();
    Indicator* c = close.get();
    return std::make_shared<FormulaIndicator>(entryCount(entries),
                                              std::vector<std::shared_ptr<Indicator>>{highest, lowest, close},
                                              highest->leading(), "WilliamsR", period, [h, lo, c](std::int64_t i) {
                                                  const double hh = h->value(i);
                                                  const double ll = lo->value(i);
                                                  if (std::isnan(hh) || std::isnan(ll))
                                                      return kOscNaN;
                                                  // A window without any range would divide by zero;
                                                  // it is given the middle of the scale.
                                                  if (hh == ll)
                                                      return -50.0;
                                                  return -100.0 * (hh - c->value(i)) / (hh - ll);
                                              });
}

std::shared_ptr<CachedIndicator> makeCommodityChannelIndex(const IndicatorEntries& entries, std::int64_t period) {
    auto typical = oscFieldOf(entries, PriceField::hlc3);
    // The exact mean matters for the comparison with 0 in the formula. Over equal prices a mean
    // that is off by a small rounding error e would give a deviation of |e| as well, and e /
    // (0.015 * |e|) is about 67 in size, not 0. The same average also feeds the deviation, so both
    // are measured from one mean.
    auto average = std::make_shared<TaWindowMean>(typical, period);
    auto deviation = std::make_shared<TaMeanDeviation>(typical, average, period);
    Indicator* tp = typical.get();
    Indicator* a = average.get();
    Indicator* d = deviation.get();
    const std::int64_t leading = period < 1 ? kOscNoLeading : average->leading();
    return std::make_shared<FormulaIndicator>(entryCount(entries),
                                              std::vector<std::shared_ptr<Indicator>>{typical, average, deviation},
                                              leading, "CCI", period, [tp, a, d](std::int64_t i) {
                                                  const double mean = a->value(i);
                                                  const double dev = d->value(i);
                                                  if (std::isnan(mean) || std::isnan(dev))
                                                      return kOscNaN;
                                                  // Equal typical prices across the window end here.
                                                  // Otherwise, for 10, 11, 15 the mean is 12 and the
                                                  // deviation 2, which gives 3 / 0.03 = 100.
                                                  if (dev == 0)
                                                      return 0.0;
                                                  return (tp->value(i) - mean) / (0.015 * dev);
                                              });
}

// Both averages read the same median node. The 34-value average becomes defined last, so its
// leading count holds for the difference.
std::shared_ptr<CachedIndicator> makeAwesomeOscillator(const IndicatorEntries& entries) {
    auto median = oscFieldOf(entries, PriceField::hl2);
    auto fast = makeSimpleAverage(median, 5);
    auto slow = makeSimpleAverage(median, 34);
    Indicator* f = fast.get();
    Indicator* s = slow.get();
    return std::make_shared<FormulaIndicator>(entryCount(entries), std::vector<std::shared_ptr<Indicator>>{fast, slow},
                                              slow->leading(), "AwesomeOscillator", 0,
                                              [f, s](std::int64_t i) { return f->value(i) - s->value(i); });
}

// Nothing requires `fast` to be the shorter period, which is why the later of the two leading
// counts is taken; swapping the periods flips the sign. The periods are packed into the single
// number that other formulas fill with their period: 12 and 26 become 12000062. Pairs stay
// distinct as long as `slow` lies between 0 and 1000002.
std::shared_ptr<CachedIndicator> makeMacd(std::shared_ptr<Indicator> source, std::int64_t fast, std::int64_t slow) {
    auto fastAverage = makeExponentialAverage(source, fast);
    auto slowAverage = makeExponentialAverage(source, slow);
    Indicator* f = fastAverage.get();
    Indicator* s = slowAverage.get();
    const std::int64_t leading = std::max(fastAverage->leading(), slowAverage->leading());
    return std::make_shared<FormulaIndicator>(
        source->size(), std::vector<std::shared_ptr<Indicator>>{fastAverage, slowAverage}, leading, "MACD",
        fast * 1'000'003 + slow, [f, s](std::int64_t i) { return f->value(i) - s->value(i); });
}

// Builds the whole chain and keeps one line of it. Anyone who needs several lines should call
// makeMacdChain() once, as separate calls each create their own averages.
std::shared_ptr<CachedIndicator> makeMacdSignal(std::shared_ptr<Indicator> source, std::int64_t fast, std::int64_t slow,
                                                std::int64_t signal) {
    return makeMacdChain(std::move(source), fast, slow, signal).signal;
}

std::shared_ptr<CachedIndicator> makeMacdHistogram(std::shared_ptr<Indicator> source, std::int64_t fast,
                                                   std::int64_t slow, std::int64_t signal) {
    return makeMacdChain(std::move(source), fast, slow, signal).histogram;
}

MacdChain makeMacdChain(std::shared_ptr<Indicator> source, std::int64_t fast, std::int64_t slow, std::int64_t signal) {
    // Read before `source` is moved away in the next statement.
    const std::size_t size = source->size();
    auto macd = makeMacd(std::move(source), fast, slow);
    auto line = makeExponentialAverage(macd, signal);
    Indicator* m = macd.get();
    Indicator* l = line.get();
    // The signal line is an average of the MACD and cannot be defined before it, so its leading
    // count is enough for the difference.
    auto histogram = std::make_shared<FormulaIndicator>(size, std::vector<std::shared_ptr<Indicator>>{macd, line},
                                                        line->leading(), "MACDHistogram", signal,
                                                        [m, l](std::int64_t i) { return m->value(i) - l->value(i); });
    // Moving the shared pointers does not move the indicators they own, so the raw pointers held
    // by the histogram's lambda stay valid.
    return MacdChain{std::move(macd), std::move(line), std::move(histogram)};
}

// Places `source` within the high-low range of the entries, so its indices must correspond to
// theirs. A value of 18 between a low of 10 and a high of 20 gives 80; a source that can leave
// that range also gives results below 0 or above 100.
std::shared_ptr<CachedIndicator> makeFastStochastic(const IndicatorEntries& entries, std::shared_ptr<Indicator> source,
                                                    std::int64_t period) {
    auto highest = makeHighest(oscFieldOf(entries, PriceField::high), period);
    auto lowest = makeLowest(oscFieldOf(entries, PriceField::low), period);
    Indicator* h = highest.get();
    Indicator* lo = lowest.get();
    Indicator* x = source.get();
    // The source may itself be an indicator that starts later than the extremes, so the later of
    // the two counts decides.
    const std::int64_t leading = std::max(highest->leading(), source->leading());
    return std::make_shared<FormulaIndicator>(source->size(),
                                              std::vector<std::shared_ptr<Indicator>>{highest, lowest, source}, leading,
                                              "FastStochastic", period, [h, lo, x](std::int64_t i) {
                                                  const double hh = h->value(i);
                                                  const double ll = lo->value(i);
                                                  if (std::isnan(hh) || std::isnan(ll))
                                                      return kOscNaN;
                                                  // A window without range returns the middle value,
                                                  // and the source is then not read at all.
                                                  if (hh == ll)
                                                      return 50.0;
                                                  return 100.0 * (x->value(i) - ll) / (hh - ll);
                                              });
}

// The two flags choose one of four lines. Without `slow` it is the raw stochastic, or with
// `smooth` its simple average over `period`. With `slow` it is the 3-value average, or with
// `smooth` the 3-value average of that. The length of the smoothing thus follows `period` only in
// the fast case.
std::shared_ptr<CachedIndicator> makeStochasticLine(const IndicatorEntries& entries, std::shared_ptr<Indicator> source,
                                                    std::int64_t period, bool slow, bool smooth) {
    std::shared_ptr<CachedIndicator> fast = makeFastStochastic(entries, std::move(source), period);
    if (!slow)
        return smooth ? makeSimpleAverage(fast, period) : fast;
    auto d = makeSimpleAverage(fast, 3);
    return smooth ? makeSimpleAverage(d, 3) : d;
}

std::shared_ptr<CachedIndicator> makeAroon(std::shared_ptr<Indicator> source, std::int64_t period, bool up) {
    return std::make_shared<TaAroon>(std::move(source), period, up);
}

namespace {

// One directional indicator over shared fields and the shared smoothed true range.
std::shared_ptr<CachedIndicator> taDirectionalLine(const std::shared_ptr<Indicator>& high,
                                                   const std::shared_ptr<Indicator>& low,
                                                   const std::shared_ptr<CachedIndicator>& smoothedRange,
                                                   std::int64_t period, bool positive) {
    Indicator* h = high.get();
    Indicator* l = low.get();
    const std::size_t size = high->size();
    // Only the larger of the upward and downward moves counts, and only if it is positive. When
    // the high rises by 3 and the low falls by 2, the positive line gets 3 and the negative one 0;
    // equal moves give 0 to both, as the comparisons are strict. The leading count of 1 covers the
    // look back to i - 1.
    auto movement =
        std::make_shared<FormulaIndicator>(size, std::vector<std::shared_ptr<Indicator>>{high, low}, 1,
                                           positive ? "PlusDM" : "MinusDM", 0, [h, l, positive](std::int64_t i) {
                                               const double rise = h->value(i) - h->value(i - 1);
                                               const double fall = l->value(i - 1) - l->value(i);
                                               if (positive)
                                                   return rise > fall && rise > 0 ? rise : 0.0;
                                               return fall > rise && fall > 0 ? fall : 0.0;
                                           });
    auto smoothedMovement = makeWilderAverage(movement, period);
    Indicator* m = smoothedMovement.get();
    Indicator* r = smoothedRange.get();
    // `smoothedRange` must have been made with the same period: it starts at the same index as the
    // smoothed movement, whose leading count then stands for both.
    return std::make_shared<FormulaIndicator>(size,
                                              std::vector<std::shared_ptr<Indicator>>{smoothedMovement, smoothedRange},
                                              period < 1 ? kOscNoLeading : smoothedMovement->leading(),
                                              positive ? "PlusDI" : "MinusDI", period, [m, r](std::int64_t i) {
                                                  const double tr = r->value(i);
                                                  // With no range there is no movement to relate to
                                                  // it, so the result is 0 and the division is
                                                  // skipped. A NaN range is not equal to 0 and passes
                                                  // through the division.
                                                  return tr == 0 ? 0.0 : 100.0 * m->value(i) / tr;
                                              });
}

// Wilder's smoothed true range over shared fields.
std::shared_ptr<CachedIndicator> taSmoothedTrueRange(const std::shared_ptr<Indicator>& high,
                                                     const std::shared_ptr<Indicator>& low,
                                                     const std::shared_ptr<Indicator>& close, std::int64_t period) {
    Indicator* h = high.get();
    Indicator* l = low.get();
    Indicator* c = close.get();
    // Includes the gap from the previous close, which high minus low alone would miss. After a
    // close of 10, a high of 15 and a low of 12 give the largest of 3, 5 and 2, which is 5. The
    // first entry has no previous close, hence the leading count of 1.
    auto range = std::make_shared<FormulaIndicator>(
        high->size(), std::vector<std::shared_ptr<Indicator>>{high, low, close}, 1, "TrueRange", 0,
        [h, l, c](std::int64_t i) {
            const double previous = c->value(i - 1);
            const double hi = h->value(i);
            const double lo = l->value(i);
            return std::max(hi - lo, std::max(std::fabs(hi - previous), std::fabs(lo - previous)));
        });
    return makeWilderAverage(range, period);
}

} // namespace

// Both lines read the same high and low nodes and one smoothed range, so the range is smoothed
// once for the pair; two calls of makeDirectionalIndicator() would each build their own.
DirectionalChain makeDirectionalChain(const IndicatorEntries& entries, std::int64_t period) {
    auto high = oscFieldOf(entries, PriceField::high);
    auto low = oscFieldOf(entries, PriceField::low);
    auto smoothedRange = taSmoothedTrueRange(high, low, oscFieldOf(entries, PriceField::close), period);
    return DirectionalChain{taDirectionalLine(high, low, smoothedRange, period, true),
                            taDirectionalLine(high, low, smoothedRange, period, false)};
}

std::shared_ptr<CachedIndicator> makeDirectionalIndicator(const IndicatorEntries& entries, std::int64_t period,
                                                          bool positive) {
    auto high = oscFieldOf(entries, PriceField::high);
    auto low = oscFieldOf(entries, PriceField::low);
    auto smoothedRange = taSmoothedTrueRange(high, low, oscFieldOf(entries, PriceField::close), period);
    return taDirectionalLine(high, low, smoothedRange, period, positive);
}

// The lines may come from different periods, so the later start decides. The size is taken from
// `positive`, and both inputs must describe the same entries.
std::shared_ptr<CachedIndicator> makeDirectionalHistogram(std::shared_ptr<Indicator> positive,
                                                          std::shared_ptr<Indicator> negative) {
    Indicator* p = positive.get();
    Indicator* n = negative.get();
    const std::int64_t leading = std::max(positive->leading(), negative->leading());
    const std::size_t size = positive->size();
    return std::make_shared<FormulaIndicator>(size, std::vector<std::shared_ptr<Indicator>>{positive, negative},
                                              leading, "DIHistogram", 0,
                                              [p, n](std::int64_t i) { return p->value(i) - n->value(i); });
}

// Relates the gap between the two lines to their sum, then applies Wilder's average with a length
// of its own, independent of the period behind the lines. Values of 30 and 10 give 100 * 20 / 40 =
// 50 before smoothing.
std::shared_ptr<CachedIndicator> makeAverageDirectionalIndex(std::shared_ptr<Indicator> positive,
                                                             std::shared_ptr<Indicator> negative,
                                                             std::int64_t smoothing) {
    Indicator* p = positive.get();
    Indicator* n = negative.get();
    const std::int64_t leading = std::max(positive->leading(), negative->leading());
    const std::size_t size = positive->size();
    auto dx = std::make_shared<FormulaIndicator>(size, std::vector<std::shared_ptr<Indicator>>{positive, negative},
                                                 leading, "DX", 0, [p, n](std::int64_t i) {
                                                     const double plus = p->value(i);
                                                     const double minus = n->value(i);
                                                     // The sum is NaN as soon as either line is, so one
                                                     // test covers both.
                                                     const double sum = plus + minus;
                                                     if (std::isnan(sum))
                                                         return kOscNaN;
                                                     return sum == 0 ? 0.0 : 100.0 * std::fabs(plus - minus) / sum;
                                                 });
    return makeWilderAverage(dx, smoothing);
}

// The integer division rounds down, so the periods 20 and 21 both give a shift of 11.
std::int64_t detrendedShift(std::int64_t period) {
    return period / 2 + 1;
}

// The flag decides which operand is read `shift` indices back. Centred, an older source value is
// compared with the average at i; otherwise the source at i is compared with an older average.
// These are different differences, not one series drawn at two positions.
std::shared_ptr<CachedIndicator> makeDetrendedPriceOscillator(std::shared_ptr<Indicator> source,
                                                              std::shared_ptr<Indicator> average, std::int64_t period,
                                                              bool isCentered) {
    Indicator* x = source.get();
    Indicator* a = average.get();
    const std::int64_t shift = detrendedShift(period);
    // Only the operand that is read further back has its leading count extended by the shift. For
    // period 20, a source defined from index 0 and an average defined from 19, the centred form
    // starts at 19 and the other at 30.
    const std::int64_t leading =
        period < 1 ? kOscNoLeading
                   : (isCentered ? std::max(average->leading(), taAddLeading(source->leading(), shift))
                                 : taAddLeading(average->leading(), shift));
    return std::make_shared<FormulaIndicator>(
        source->size(), std::vector<std::shared_ptr<Indicator>>{source, average}, leading,
        isCentered ? "CentredDPO" : "DPO", period, [x, a, shift, isCentered](std::int64_t i) {
            return isCentered ? x->value(i - shift) - a->value(i) : x->value(i) - a->value(i - shift);
        });
}

// Smooths the distance of the close from the middle of the range and the range itself, each twice,
// and divides only afterwards; smoothing the finished ratio would give other values. Both series
// start at the same index and pass through the same averages, so the leading count of the smoothed
// range holds for the distance too.
std::shared_ptr<CachedIndicator> makeStochasticMomentumIndex(const IndicatorEntries& entries, std::int64_t period,
                                                             std::int64_t smoothing, std::int64_t doubleSmoothing) {
    auto highest = makeHighest(oscFieldOf(entries, PriceField::high), period);
    auto lowest = makeLowest(oscFieldOf(entries, PriceField::low), period);
    auto close = oscFieldOf(entries, PriceField::close);
    Indicator* h = highest.get();
    Indicator* lo = lowest.get();
    Indicator* c = close.get();
    const std::size_t size = entryCount(entries);
    auto distance = std::make_shared<FormulaIndicator>(
        size, std::vector<std::shared_ptr<Indicator>>{highest, lowest, close}, highest->leading(), "SMIDistance",
        period, [h, lo, c](std::int64_t i) { return c->value(i) - (h->value(i) + lo->value(i)) / 2; });
    auto range = std::make_shared<FormulaIndicator>(size, std::vector<std::shared_ptr<Indicator>>{highest, lowest},
                                                    highest->leading(), "SMIRange", period,
                                                    [h, lo](std::int64_t i) { return h->value(i) - lo->value(i); });
    auto smoothDistance = makeExponentialAverage(makeExponentialAverage(distance, smoothing), doubleSmoothing);
    auto smoothRange = makeExponentialAverage(makeExponentialAverage(range, smoothing), doubleSmoothing);
    Indicator* d = smoothDistance.get();
    Indicator* r = smoothRange.get();
    return std::make_shared<FormulaIndicator>(size,
                                              std::vector<std::shared_ptr<Indicator>>{smoothDistance, smoothRange},
                                              smoothRange->leading(), "SMI", period, [d, r](std::int64_t i) {
                                                  const double spread = r->value(i);
                                                  if (std::isnan(spread))
                                                      return kOscNaN;
                                                  // Divides by half the range because the distance is
                                                  // measured from its middle. A steady high of 20, low
                                                  // of 10 and close of 18 give a distance of 3 and 100
                                                  // * 3 / 5 = 60. A zero range gives 0.
                                                  return spread == 0 ? 0.0 : 100.0 * d->value(i) / (spread / 2);
                                              });
}

namespace {

// Chosen by the static type of the pointer: a price field held through a plain Indicator pointer
// goes to the overload below.
double taPointOf(const PriceFieldIndicator* source, std::int64_t index) {
    return source->fieldValue(index);
}

double taPointOf(Indicator* source, std::int64_t index) {
    return source->value(index);
}

// The population standard deviation of `source` over the `period` entries up to i, about `mean`'s
// value at i (a cached average: its final value() is called directly).
template <class Source>
std::function<double(std::int64_t)> taDeviationFormula(Source* source, CachedIndicator* mean, std::int64_t period) {
    // The sum is formed anew for each index, at a cost of O(period), and consists of squares, so
    // the root never receives a negative number. For 2, 4, 6 the mean is 4 and the result is the
    // root of 8 / 3, about 1.63. `mean` must cover the same window, and i must be at least period
    // - 1 for the first index to exist.
    return [source, mean, period](std::int64_t i) {
        const double average = mean->value(i);
        double sum = 0;
        for (std::int64_t k = i - period + 1; k <= i; ++k) {
            const double d = taPointOf(source, k) - average;
            sum += d * d;
        }
        return std::sqrt(sum / static_cast<double>(period));
    };
}

} // namespace

// Here `source` is copied into the average first, since it is still needed for the call that
// follows.
std::shared_ptr<CachedIndicator> makeStandardDeviation(std::shared_ptr<Indicator> source, std::int64_t period) {
    auto mean = makeSimpleAverage(source, period);
    return makeStandardDeviation(std::move(source), std::move(mean), period);
}

// Takes an existing average, so that a caller that already has one need not build a second. It
// must be the simple average of this source over this period; nothing here checks that.
std::shared_ptr<CachedIndicator> makeStandardDeviation(std::shared_ptr<Indicator> source,
                                                       std::shared_ptr<CachedIndicator> mean, std::int64_t period) {
    Indicator* x = source.get();
    CachedIndicator* m = mean.get();
    const std::int64_t leading = period < 1 ? kOscNoLeading : mean->leading();
    // The two branches produce different lambda types, so a std::function holds whichever is made.
    // The type of the source is examined once, here, and not at each index.
    std::function<double(std::int64_t)> formula;
    // A price field (the usual source) is read without a virtual call per point of the window.
    if (const auto* field = dynamic_cast<const PriceFieldIndicator*>(x))
        formula = taDeviationFormula(field, m, period);
    else
        formula = taDeviationFormula(x, m, period);
    // Taken before the call because its arguments may be evaluated in any order, and one of them
    // moves `source` away.
    const std::size_t size = source->size();
    return std::make_shared<FormulaIndicator>(
        size, std::vector<std::shared_ptr<Indicator>>{std::move(source), std::move(mean)}, leading, "StandardDeviation",
        period, std::move(formula));
}

// Creates its own high and low fields; when several lines are wanted over the same entries, the
// overload below lets them share one pair.
std::shared_ptr<CachedIndicator> makeIchimokuLine(const IndicatorEntries& entries, std::int64_t period) {
    return makeIchimokuLine(std::make_shared<PriceFieldIndicator>(entries, PriceField::high),
                            std::make_shared<PriceFieldIndicator>(entries, PriceField::low), period);
}

std::shared_ptr<CachedIndicator> makeIchimokuLine(std::shared_ptr<Indicator> high, std::shared_ptr<Indicator> low,
                                                  std::int64_t period) {
    // Has to precede the move of `high` in the next statement.
    const std::size_t size = high->size();
    auto highest = makeHighest(std::move(high), period);
    auto lowest = makeLowest(std::move(low), period);
    // Cached lines: their final value() is called directly.
    CachedIndicator* h = highest.get();
    CachedIndicator* l = lowest.get();
    // The midpoint of the highest high and the lowest low: 20 and 10 give 15. The two inputs may
    // start at different indices, so the later start is used, and a NaN in either extreme makes
    // the midpoint NaN without a test.
    return std::make_shared<FormulaIndicator>(size, std::vector<std::shared_ptr<Indicator>>{highest, lowest},
                                              std::max(highest->leading(), lowest->leading()), "IchimokuLine", period,
                                              [h, l](std::int64_t i) { return (h->value(i) + l->value(i)) / 2; });
}

} // namespace brakenvale::chart::ta
