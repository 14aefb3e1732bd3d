#include "core/utils/number_to_text.h"

#include "core/utils/checked_number.h"

#include <QLocale>

#include <cmath>

namespace brakenvale {

QString numberToText(double value) {
    if (std::isfinite(value) && std::trunc(value) == value) {
        // Exactly representable in 64 bits: integer digits; beyond that, fixed notation.
        if (const std::optional<qint64> whole = checkedExactWholeNumber(value))
            return QString::number(*whole);
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace brakenvale
