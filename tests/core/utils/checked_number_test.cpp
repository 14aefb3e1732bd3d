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

} // namespace
} // namespace brakenvale
