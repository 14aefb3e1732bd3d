#include "core/widgets/desktop/screens/report_export_text.h"

#include <cmath>

namespace brakenvale {

double reportNormalized(double value, int decimals) {
    if (!std::isfinite(value))
        return 0;
    const double scale = std::pow(10.0, decimals);
    // What would print as zero is zero, whatever its sign.
    if (std::fabs(value) * scale < 0.5)
        return 0;
    return value;
}

QString reportNumberText(double value, int decimals) {
    return QString::number(reportNormalized(value, decimals), 'f', decimals);
}

QString reportNumberText(double value) {
    return reportNumberText(value, 2);
}

} // namespace brakenvale
