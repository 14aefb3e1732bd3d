#pragma once

#include <QtGlobal>

#include <optional>

namespace brakenvale {

// Whole numbers out of doubles that come from outside (server replies, files). Converting a
// double that is NaN, infinite or outside the target's range to an integer is undefined
// behaviour, so every such conversion goes through these: none means "not a whole number we
// can hold", and the caller applies its usual fallback.

// The number cut toward zero, when that fits a qint64.
std::optional<qint64> checkedWholeNumber(double number);

// The number itself when it is whole and fits a qint64 (12.0 gives 12; 12.5 and 1e300 none).
std::optional<qint64> checkedExactWholeNumber(double number);

// The number itself when it is whole and fits an int (page numbers, counts): 1.5 is no count,
// so it gives none rather than 1.
std::optional<int> checkedWholeInt(double number);

// The number rounded half away from zero, when that fits a qint64.
std::optional<qint64> checkedRoundedNumber(double number);

// The number rounded half away from zero and held to [lowest, highest]: beyond either end (an
// infinity included) it is that end; NaN gives `lowest`.
qint64 roundedWithin(double number, qint64 lowest, qint64 highest);

} // namespace brakenvale
