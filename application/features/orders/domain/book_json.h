#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QList>

#include <initializer_list>
#include <optional>
#include <type_traits>

// The lenient readers of the order and position books' replies: a number sent as text, a key
// "else" another (the second is read only when the first is absent or null), the first
// non-empty of several keys, and numbers that never fail.
namespace brakenvale::bookjson {

bool isPresent(const QJsonValue& value);
// The text form, untrimmed: a text as it is, a whole number without a point, another number in
// its shortest form, true/false, and the empty text for absent and null.
QString textOf(const QJsonValue& value);
// The first key whose value is present (an empty text counts); undefined when none.
QJsonValue firstPresent(const QJsonObject& map, std::initializer_list<const char*> keys);
QString textElse(const QJsonObject& map, std::initializer_list<const char*> keys);
// The trimmed text of the first key whose trimmed text is neither empty, "null" nor "undefined".
QString firstNonEmpty(const QJsonObject& map, std::initializer_list<const char*> keys);
// An integer as it is; any other value's text parsed as a decimal integer; else `fallback`.
qint64 integerOf(const QJsonValue& value, qint64 fallback = 0);
// Absent or null: none; a number truncated; else the trimmed text parsed (none when it fails).
std::optional<qint64> optionalIntegerOf(const QJsonValue& value);
// A number as it is; else the text parsed; else 0.
double numberOf(const QJsonValue& value);
// A boolean as it is; a number true unless 0; else "true" or "1" (trimmed, any case).
bool flagOf(const QJsonValue& value);
// The trimmed text as a decimal; 0 when blank or not a number.
double amountOf(const QString& text);
// The trimmed text as a decimal; none when blank or not a number.
std::optional<double> amountOrNone(const QString& text);

// The objects of a page's "records" list, each read by `read`, in order; none when it is no list.
template <class Read>
auto recordsOf(const QJsonObject& data, Read read) {
    QList<std::invoke_result_t<Read, QJsonObject>> out;
    const QJsonValue records = data.value(QLatin1String("records"));
    if (records.isArray())
        for (const QJsonValue& element : records.toArray())
            if (element.isObject())
                out.append(read(element.toObject()));
    return out;
}

} // namespace brakenvale::bookjson
