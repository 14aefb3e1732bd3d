#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>

// The lenient readers of account stream payloads. Every payload mapper reads through these, so
// that "a number sent as text", "blank", "first present" and the like mean the same everywhere.
namespace brakenvale::streamjson {

// Present: neither absent nor null.
bool isPresent(const QJsonValue& value);
// The text form: a text as it is, a whole number without a decimal point, another number in its
// shortest form, a truth value as "true"/"false", absent and null as the empty text, and a map
// or a list as compact JSON.
QString textOf(const QJsonValue& value);
// Absent, null, or a text form that is empty once trimmed (a number is never blank).
bool isBlank(const QJsonValue& value);
// The value of the first key whose value is present (an empty text counts); undefined when none.
QJsonValue firstPresent(const QJsonObject& map, std::initializer_list<const char*> keys);
// The trimmed text of the first key whose trimmed text is not empty; empty when none.
QString firstText(const QJsonObject& map, std::initializer_list<const char*> keys);
// An integer as it is, another number truncated toward zero, anything else its trimmed text
// parsed as a whole number; none for absent, null and text that does not parse.
std::optional<qint64> wholeOrNone(const QJsonValue& value);
qint64 wholeOf(const QJsonValue& value);
// Only an integer, or a text that parses as a whole number (the sequence id rule); a fraction
// gives none.
std::optional<qint64> strictWholeOf(const QJsonValue& value);
// The map itself, or an empty map for anything else.
QJsonObject mapOf(const QJsonValue& value);
// A map, or a text that trimmed begins with "{", ends with "}" and decodes to a map; else empty.
QJsonObject mapOrJsonTextOf(const QJsonValue& value);

} // namespace brakenvale::streamjson
