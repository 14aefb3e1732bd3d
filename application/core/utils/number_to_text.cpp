#include "core/utils/number_to_text.h"

#include <QLocale>

#include <cmath>

namespace brakenvale {

QString numberToText(double value) {
    if (std::isfinite(value) && std::trunc(value) == value) {
        // Exactly representable in 64 bits: integer digits; beyond that, fixed notation.
        if (std::fabs(value) < 9.2e18)
            return QString::number(static_cast<qint64>(value));
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace brakenvale
