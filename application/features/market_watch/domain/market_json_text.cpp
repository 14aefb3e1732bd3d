#include "features/market_watch/domain/market_json_text.h"

#include "core/utils/checked_number.h"

#include <QVariant>

#include <cmath>

namespace brakenvale {

QString marketJsonText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole and below 9e15: every such double is an exact integer.
        if (const std::optional<qint64> whole = checkedExactWholeNumber(d); whole && std::fabs(d) < 9.0e15)
            return QString::number(*whole);
        return QString::number(d, 'g', 17);
    }
    return value.toVariant().toString();
}

} // namespace brakenvale
