/*
 * Chooses between an integer text and a two-decimal text for a quantity.
 */
#include "core/utils/quantity_text.h"

#include "core/utils/decimal_amount.h"

#include <cmath>

namespace brakenvale {

QString quantityText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("-");
    const double rounded = roundedReal(value, 2);
    // Tested on the rounded value, so 2.999 gives "3", not "3.00"; the size limit keeps the cast
    // within qint64.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15)
        return QString::number(qint64(rounded));
    return realToFixed(value, 2);
}

} // namespace brakenvale
