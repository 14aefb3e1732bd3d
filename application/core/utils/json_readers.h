#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace brakenvale {

// Lenient readers shared by every data source: paging flags, page merging, ids as text and the
// "All" choice of filter dropdowns.

// "hasNextPage", or "has_next_page" when that is absent or null: a boolean as it is, a number
// true unless zero, the texts "true"/"1" and "false"/"0" (trimmed, any case); none otherwise.
std::optional<bool> pagedHasNextFromApi(const QJsonObject& map);

// Merges a fetched page into what is shown: items without a key are appended, an item whose key
// is already present replaces the first item with that key where it stands, new keys append.
template <class T, class KeyOf>
QList<T> appendPagedItems(const QList<T>& existing, const QList<T>& incoming, KeyOf keyOf) {
    if (incoming.isEmpty())
        return existing;
    using Key = typename std::invoke_result_t<KeyOf, const T&>::value_type;
    QSet<Key> seen;
    for (const T& item : existing) {
        if (auto key = keyOf(item))
            seen.insert(*key);
    }
    QList<T> result = existing;
    for (const T& item : incoming) {
        const auto key = keyOf(item);
        if (!key || !seen.contains(*key)) {
            if (key)
                seen.insert(*key);
            result.append(item);
            continue;
        }
        for (T& shown : result) {
            if (keyOf(shown) == key) {
                shown = item;
                break;
            }
        }
    }
    return result;
}

// realFromJson (number_readers.h), 0 where that gives none: a finite number as it is, a text
// read as a finite number (blanks around it ignored); 0 for any other value.
double lenientRealFromJson(const QJsonValue& value);
// An integer as it is, any other number cut toward zero (checkedWholeNumber), a text holding an
// integer (blanks around it ignored); none for anything else, a fraction in text included.
std::optional<qint64> lenientWholeNumberFromJson(const QJsonValue& value);
// A boolean as it is, a number true unless 0, a text true when it reads "true" or "1" (trimmed,
// in any case); anything else false.
bool jsonLenientFlag(const QJsonValue& value);

// Every object of the list `list` read by `read` (a record from a `const QJsonObject&`), in its
// order; what is not an object is passed over, and a value that is not a list holds none.
template <class Read>
auto jsonObjectList(const QJsonValue& list, Read read) {
    QList<std::decay_t<std::invoke_result_t<Read&, const QJsonObject&>>> out;
    if (!list.isArray())
        return out;
    const QJsonArray items = list.toArray();
    out.reserve(items.size());
    for (const QJsonValue& item : items)
        if (item.isObject())
            out.append(read(item.toObject()));
    return out;
}
// The objects of a list as they are, in their order.
inline QList<QJsonObject> jsonObjectsOf(const QJsonValue& list) {
    return jsonObjectList(list, [](const QJsonObject& object) { return object; });
}

// Ids as text: empty for null, a text as it is, a number via numberToText (12 gives "12"),
// a boolean as "true"/"false", an object or list as compact JSON.
QString stringIdFromJson(const QJsonValue& value);
// A scalar as text: a text as it is, a whole number below 9e15 without a fraction, any other
// number in its shortest form, a boolean as "true"/"false"; empty for null, lists and objects.
QString jsonScalarText(const QJsonValue& value);
// The same of any value that reads as QJsonValue does (a parsed text's, json_dom_reader.h).
template <class Value>
QString jsonScalarTextOf(const Value& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}
// lenientRealFromJson of any value that reads as QJsonValue does (a parsed text's, json_dom_reader.h).
template <class Value>
double lenientRealOf(const Value& value) {
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return 0;
    bool ok = false;
    const double read = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(read) ? read : 0;
}
// None for null (and a missing value), otherwise as stringIdFromJson.
std::optional<QString> nullableStringIdFromJson(const QJsonValue& value);
// Every element through stringIdFromJson; empty for anything that is not a list.
QStringList stringIdListFromJson(const QJsonValue& value);
// As stringIdListFromJson, but none for anything that is not a list.
std::optional<QStringList> nullableStringIdListFromJson(const QJsonValue& value);

// The "All" convention of filter dropdowns. None stands for "no filter".
// None for none, the empty text and "all" in any case; otherwise the value unchanged (untrimmed).
std::optional<QString> normalizeFilterValue(const std::optional<QString>& value);
bool isAllFilterValue(const std::optional<QString>& value);
// None for none, "All" for an all value, otherwise the trimmed value ("All" when that is empty).
std::optional<QString> storeFilterSelection(const std::optional<QString>& value);
// The normalised value, or "All".
QString dropdownFilterValue(const std::optional<QString>& value);

} // namespace brakenvale
