#include "core/widgets/desktop/screens/report_export_text.h"

#include "core/utils/decimal_amount.h"

#include <cmath>

namespace brakenvale {

double reportNormalized(double value, int decimals) {
    if (!std::isfinite(value))
        return 0;
    // What would print as zero is zero, whatever its sign.
    return roundedReal(value, decimals) == 0 ? 0 : value;
}

QString reportNumberText(double value, int decimals) {
    return realToFixed(reportNormalized(value, decimals), decimals);
}

QString reportNumberText(double value) {
    return reportNumberText(value, 2);
}

} // namespace brakenvale
