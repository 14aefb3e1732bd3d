/*
 * Turns loosely typed JSON values into flags, numbers and id texts, and maps filter choices to and
 * from the "All" convention. The readers branch on the JSON type and answer unreadable input with
 * none, zero, false or an empty text instead of failing. The nullable id readers keep a missing
 * value apart from an empty one, and the filter functions all rest on normalizeFilterValue.
 * Nothing here keeps state between calls.
 */
#include "core/utils/json_readers.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"
#include "core/utils/number_to_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace brakenvale {

std::optional<bool> pagedHasNextFromApi(const QJsonObject& map) {
    QJsonValue flag = map.value(QLatin1String("hasNextPage"));
    // Only an absent or null first key leads to the second: a "hasNextPage" of "maybe" gives none
    // even when "has_next_page" is true.
    if (flag.isNull() || flag.isUndefined())
        flag = map.value(QLatin1String("has_next_page"));
    if (flag.isBool())
        return flag.toBool();
    if (flag.isDouble())
        return flag.toDouble() != 0.0;
    if (flag.isString()) {
        const QString text = flag.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

QString stringIdFromJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberToText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    // The switch has no default and names each type, so this return only serves a value outside
    // the enumerators.
    return {};
}

QString jsonScalarText(const QJsonValue& value) {
    return jsonScalarTextOf(value);
}

double lenientRealFromJson(const QJsonValue& value) {
    return realFromJson(value).value_or(0);
}

std::optional<qint64> lenientWholeNumberFromJson(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        // Base 10 is the default here, so "0x10" gives none, where lenientInt reads 16. The text "
        // 42 " gives 42.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

bool jsonLenientFlag(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"1";
    }
    // Null, lists and objects fail both type tests and end as false.
    return value.isBool() ? value.toBool() : value.isDouble() && value.toDouble() != 0;
}

std::optional<QString> nullableStringIdFromJson(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // An empty JSON text comes back as a present but empty id, distinct from the none of null.
    return stringIdFromJson(value);
}

QStringList stringIdListFromJson(const QJsonValue& value) {
    return nullableStringIdListFromJson(value).value_or(QStringList());
}

std::optional<QStringList> nullableStringIdListFromJson(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QStringList ids;
    const QJsonArray list = value.toArray();
    ids.reserve(list.size());
    // Elements are never skipped, so positions match the JSON list: [12, null, "a"] gives "12", ""
    // and "a".
    for (const QJsonValue& element : list)
        ids.append(stringIdFromJson(element));
    return ids;
}

std::optional<QString> normalizeFilterValue(const std::optional<QString>& value) {
    // The emptiness test comes without trimming, so a text of blanks alone counts as a real value
    // here.
    if (!value || value->isEmpty() || value->toLower() == QLatin1String("all"))
        return std::nullopt;
    return value;
}

bool isAllFilterValue(const std::optional<QString>& value) {
    return !normalizeFilterValue(value).has_value();
}

std::optional<QString> storeFilterSelection(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    if (isAllFilterValue(value))
        return QStringLiteral("All");
    const QString trimmed = value->trimmed();
    // A text of blanks passes the check above and becomes empty only once trimmed, hence the
    // second "All"; " Open " is stored as "Open".
    return trimmed.isEmpty() ? QStringLiteral("All") : trimmed;
}

QString dropdownFilterValue(const std::optional<QString>& value) {
    return normalizeFilterValue(value).value_or(QStringLiteral("All"));
}

} // namespace brakenvale
