#include "features/binary_trading/domain/binary_json.h"

#include <QLocale>

#include <cmath>

namespace brakenvale::binary::json {

bool present(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

QJsonValue firstOf(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (present(value))
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().trimmed();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

} // namespace brakenvale::binary::json
