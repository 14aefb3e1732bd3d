/*
 * Computes fractals, the fractal chaos band and the gator oscillator's bars as indicators that
 * hold one value per index. Both fractal classes read one side of the candles, highs or lows, and
 * test a centre against its four neighbours. One stores the result at the centre itself, the other
 * two indices later, and it repeats the last level until a new one is confirmed. The gator makers
 * share one helper, which smooths the median price with two periods and feeds both averages to a
 * formula. NaN stands for "no value" throughout.
 */
#include "chart/ta/bill_williams.h"

#include "chart/ta/moving_averages.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace brakenvale::chart::ta {

namespace {

constexpr double kFractalNaN = std::numeric_limits<double>::quiet_NaN();

// One number for a shape's four parameters (what FormulaIndicator compares).
std::int64_t gatorParameter(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    // Unsigned, where the multiplication wraps by definition.
    std::uint64_t h = 1469598103934665603ULL;
    // Xor followed by a multiplication makes the order of the four numbers count, so swapping the
    // two periods is not simply cancelled out. A negative offset converts to unsigned modulo 2^64,
    // which is well defined.
    for (const std::int64_t v : {a, b, c, d})
        h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ULL;
    return static_cast<std::int64_t>(h);
}

std::shared_ptr<CachedIndicator> gatorBar(std::shared_ptr<Indicator> median, std::int64_t leadOffset,
                                          std::int64_t leadPeriod, std::int64_t teethOffset, std::int64_t teethPeriod,
                                          bool leadBack, double sign, const char* tag) {
    std::shared_ptr<Indicator> lead = makeWilderAverage(median, leadPeriod);
    std::shared_ptr<Indicator> teeth = makeWilderAverage(median, teethPeriod);
    // Only the distance between the offsets matters: jaw 8 and teeth 5 give a gap of 3. With
    // periods 13 and 8 over a median defined from index 0, the jaw starts at 12 and is read 3
    // back, so the top starts at max(12 + 3, 7) = 15.
    const std::int64_t gap = std::llabs(leadOffset - teethOffset);
    // The formula captures plain pointers, which own nothing, so both averages are also passed in
    // the dependency vector.
    Indicator* l = lead.get();
    Indicator* t = teeth.get();
    // The top reads the jaw `gap` entries back, the bottom the teeth.
    const std::int64_t leading =
        std::max(taAddLeading(leadBack ? l->leading() : t->leading(), gap), leadBack ? t->leading() : l->leading());
    return std::make_shared<FormulaIndicator>(
        median->size(), std::vector<std::shared_ptr<Indicator>>{lead, teeth}, std::max<std::int64_t>(leading, gap), tag,
        gatorParameter(leadOffset, leadPeriod, teethOffset, teethPeriod), [l, t, gap, leadBack, sign](std::int64_t a) {
            // Keeps a - gap from turning into a negative index.
            if (a < gap)
                return kFractalNaN;
            const double back = leadBack ? l->value(a - gap) : t->value(a - gap);
            const double now = leadBack ? t->value(a) : l->value(a);
            return sign * std::abs(back - now);
        });
}

} // namespace

FractalIndicator::FractalIndicator(const IndicatorEntries& entries, bool bearish)
    : CachedIndicator(entryCount(entries)),
      m_price(std::make_shared<PriceFieldIndicator>(entries, bearish ? PriceField::high : PriceField::low)),
      m_bearish(bearish) {
    addDependency(m_price);
}

QString FractalIndicator::kind() const {
    return m_bearish ? QStringLiteral("BearishFractal") : QStringLiteral("BullishFractal");
}

// Compares the class and the side only; the candles behind the two indicators play no part.
bool FractalIndicator::sameShape(const Indicator& other) const {
    const auto* same = dynamic_cast<const FractalIndicator*>(&other);
    return same && same->m_bearish == m_bearish;
}

void FractalIndicator::computeRange(std::int64_t from, std::int64_t to) {
    const auto count = static_cast<std::int64_t>(size());
    for (std::int64_t a = from; a <= to; ++a) {
        // The test reads two candles on either side, so the first two and last two indices cannot
        // be judged. With 5 candles only index 2 can hold a fractal.
        if (a < 2 || a + 2 >= count) {
            store(a, kFractalNaN);
            continue;
        }
        const double centre = m_price->fieldValue(a);
        bool extreme = !std::isnan(centre);
        // The comparisons are strict, so a tie is no fractal: highs 5, 6, 9, 7, 6 store 9 at index
        // 2, while 5, 9, 9, 7, 6 store NaN there.
        for (const std::int64_t k : {a - 2, a - 1, a + 1, a + 2}) {
            const double side = m_price->fieldValue(k);
            extreme = extreme && !std::isnan(side) && (m_bearish ? centre > side : centre < side);
        }
        store(a, extreme ? centre : kFractalNaN);
    }
}

FractalChaosBandIndicator::FractalChaosBandIndicator(const IndicatorEntries& entries, bool high)
    : CachedIndicator(entryCount(entries)),
      m_price(std::make_shared<PriceFieldIndicator>(entries, high ? PriceField::high : PriceField::low)), m_high(high) {
    addDependency(m_price);
}

QString FractalChaosBandIndicator::kind() const {
    return m_high ? QStringLiteral("FractalChaosBandHigh") : QStringLiteral("FractalChaosBandLow");
}

bool FractalChaosBandIndicator::sameShape(const Indicator& other) const {
    const auto* same = dynamic_cast<const FractalChaosBandIndicator*>(&other);
    return same && same->m_high == m_high;
}

// Must run upwards, because an index without a new fractal copies the one just before it. Until
// the first fractal is found that copy is NaN.
void FractalChaosBandIndicator::computeRange(std::int64_t from, std::int64_t to) {
    for (std::int64_t a = from; a <= to; ++a) {
        if (a < 4) {
            store(a, kFractalNaN);
            continue;
        }
        const double centre = m_price->fieldValue(a - 2);
        bool extreme = !std::isnan(centre);
        // The newest neighbour is candle a itself, so nothing ahead of a is read. Highs 5, 6, 9,
        // 7, 6, 5 give 9 at index 4, and index 5 holds 9 because its centre, 7, is below the 9
        // beside it.
        for (const std::int64_t k : {a - 4, a - 3, a - 1, a}) {
            const double side = m_price->fieldValue(k);
            extreme = extreme && !std::isnan(side) && (m_high ? centre > side : centre < side);
        }
        // Every index before `from` is computed: the held level is the one at a − 1.
        store(a, extreme ? centre : cached(a - 1));
    }
}

std::shared_ptr<CachedIndicator> makeGatorTop(std::shared_ptr<Indicator> median, std::int64_t jawOffset,
                                              std::int64_t jawPeriod, std::int64_t teethOffset,
                                              std::int64_t teethPeriod) {
    return gatorBar(std::move(median), jawOffset, jawPeriod, teethOffset, teethPeriod, true, 1.0, "GatorTop");
}

// The teeth are the average read back here, and the sign of -1 puts the bars at or below zero:
// teeth 10.0 and lips 10.4 give -0.4.
std::shared_ptr<CachedIndicator> makeGatorBottom(std::shared_ptr<Indicator> median, std::int64_t lipsOffset,
                                                 std::int64_t lipsPeriod, std::int64_t teethOffset,
                                                 std::int64_t teethPeriod) {
    return gatorBar(std::move(median), lipsOffset, lipsPeriod, teethOffset, teethPeriod, false, -1.0, "GatorBottom");
}

} // namespace brakenvale::chart::ta
