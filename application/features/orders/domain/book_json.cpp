#include "features/orders/domain/book_json.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace brakenvale::bookjson {

bool isPresent(const QJsonValue& value) {
    return jsonGiven(value);
}

QString textOf(const QJsonValue& value) {
    return stringIdFromJson(value);
}

QJsonValue firstPresent(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return jsonFirstGiven(map, keys);
}

QString textElse(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return textOf(firstPresent(map, keys));
}

QString firstNonEmpty(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = map.value(QLatin1String(key));
        if (!isPresent(v))
            continue;
        const QString t = textOf(v).trimmed();
        if (!t.isEmpty() && t != u"null" && t != u"undefined")
            return t;
    }
    return {};
}

qint64 integerOf(const QJsonValue& value, qint64 fallback) {
    if (!isPresent(value))
        return fallback;
    if (value.isDouble()) {
        return checkedExactWholeNumber(value.toDouble()).value_or(fallback);
    }
    bool ok = false;
    const qint64 n = textOf(value).trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

std::optional<qint64> optionalIntegerOf(const QJsonValue& value) {
    if (!isPresent(value))
        return std::nullopt;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble());
    bool ok = false;
    const qint64 n = textOf(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

double numberOf(const QJsonValue& value) {
    return lenientRealFromJson(value);
}

bool flagOf(const QJsonValue& value) {
    return jsonLenientFlag(value);
}

double amountOf(const QString& text) {
    return amountOrNone(text).value_or(0.0);
}

std::optional<double> amountOrNone(const QString& text) {
    return realFromText(text);
}

} // namespace brakenvale::bookjson
