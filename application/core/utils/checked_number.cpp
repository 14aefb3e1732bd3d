#include "core/utils/checked_number.h"

#include <cmath>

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

} // namespace brakenvale
