#include "core/utils/checked_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale {
namespace {

// -2^63 is a double and a qint64; 2^63 is a double but one past qint64's largest value.
constexpr double kCheckedNumberLowest = -9223372036854775808.0;
constexpr double kCheckedNumberPastHighest = 9223372036854775808.0;

} // namespace

std::optional<qint64> checkedWholeNumber(double number) {
    const double whole = std::trunc(number);
    // Written so that NaN fails both comparisons.
    if (!(whole >= kCheckedNumberLowest && whole < kCheckedNumberPastHighest))
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<qint64> checkedExactWholeNumber(double number) {
    if (std::trunc(number) != number)
        return std::nullopt;
    return checkedWholeNumber(number);
}

std::optional<int> checkedWholeInt(double number) {
    // Written so that NaN fails both comparisons; a fraction is refused, not cut.
    if (!(number >= double(std::numeric_limits<int>::min()) && number <= double(std::numeric_limits<int>::max())) ||
        std::trunc(number) != number)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<qint64> checkedRoundedNumber(double number) {
    return checkedWholeNumber(std::round(number));
}

qint64 roundedWithin(double number, qint64 lowest, qint64 highest) {
    if (std::isnan(number))
        return lowest;
    const double rounded = std::round(number);
    if (!(rounded > double(lowest)))
        return lowest;
    if (!(rounded < double(highest)))
        return highest;
    // Strictly inside two qint64 values, so it fits.
    return std::clamp(static_cast<qint64>(rounded), lowest, highest);
}

} // namespace brakenvale
