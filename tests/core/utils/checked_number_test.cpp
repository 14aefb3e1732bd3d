/*
 * Pins how doubles become integers at the edges of the integer types, where a plain cast would be
 * undefined. Two tables send each number through several conversions side by side, so a row shows
 * where they part: cutting off a fraction, refusing it, rounding it, or holding the result within
 * bounds. An empty optional means no integer fits, which stays distinct from a result of 0.
 */
#include "core/utils/checked_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace brakenvale {
namespace {

TEST(CheckedNumber, WholeNumbersOnlyWhenAnIntegerCanHoldThem) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
    // For 2014.7 the whole part is 2014, but the exact reading is empty because a fraction would
    // be lost. Doubles just beyond 2^63 in size lie 2048 apart, so the row below the smallest
    // qint64 subtracts 4096; subtracting 1 would round back to -2^63.
    struct Case {
        double number;
        std::optional<qint64> whole;
        std::optional<qint64> exact;
    } cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {12.0, 12, 12},
        {2014.7, 2014, std::nullopt},
        {-3.9, -3, std::nullopt},
        {0.5, 0, std::nullopt},
        {1e300, std::nullopt, std::nullopt},
        {-1e300, std::nullopt, std::nullopt},
        {kNaN, std::nullopt, std::nullopt},
        {kInfinity, std::nullopt, std::nullopt},
        {-kInfinity, std::nullopt, std::nullopt},
        // 2^63 is one past the largest qint64; -2^63 is the smallest.
        {9223372036854775808.0, std::nullopt, std::nullopt},
        {-9223372036854775808.0, kLowest, kLowest},
        {-9223372036854775808.0 - 4096.0, std::nullopt, std::nullopt},
        {9223372036854774784.0, 9223372036854774784LL, 9223372036854774784LL}, // the largest double below 2^63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(checkedWholeNumber(c.number), c.whole);
        EXPECT_EQ(checkedExactWholeNumber(c.number), c.exact);
    }
}

TEST(CheckedNumber, IntsRoundingAndHeldRanges) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The held column never comes back
    // empty: -3 is raised to 1, infinity takes the upper bound and NaN the lower.
    struct Case {
        double number;
        std::optional<int> wholeInt;
        std::optional<qint64> rounded;
        qint64 held; // roundedWithin(number, 1, 999'999'999)
    } cases[] = {
        {0.0, 0, 0, 1},
        {2.5, std::nullopt, 3, 3},
        {-2.5, std::nullopt, -3, 1},
        {1.5, std::nullopt, 2, 2},
        {12.0, 12, 12, 12},
        {12.49, std::nullopt, 12, 12},
        {2147483647.0, 2147483647, 2147483647LL, 999'999'999},
        {2147483648.0, std::nullopt, 2147483648LL, 999'999'999},
        {-2147483648.0, -2147483647 - 1, -2147483648LL, 1},
        {-2147483649.0, std::nullopt, -2147483649LL, 1},
        {1e300, std::nullopt, std::nullopt, 999'999'999},
        {-1e300, std::nullopt, std::nullopt, 1},
        {kNaN, std::nullopt, std::nullopt, 1},
        {kInfinity, std::nullopt, std::nullopt, 999'999'999},
        {-kInfinity, std::nullopt, std::nullopt, 1},
        {9223372036854775808.0, std::nullopt, std::nullopt, 999'999'999}, // 2^63
        {9999999999999999999.0, std::nullopt, std::nullopt, 999'999'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(checkedWholeInt(c.number), c.wholeInt);
        EXPECT_EQ(checkedRoundedNumber(c.number), c.rounded);
        EXPECT_EQ(roundedWithin(c.number, 1, 999'999'999), c.held);
    }
    // The largest qint64 has no exact double and becomes 2^63 when converted, so the bound itself
    // must come back, not a cast of its double.
    EXPECT_EQ(roundedWithin(1e300, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(roundedWithin(-1e300, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()),
              std::numeric_limits<qint64>::min());
}

} // namespace
} // namespace brakenvale
