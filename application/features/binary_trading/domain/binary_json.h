#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>

// The small JSON helpers the binary readers share.
namespace brakenvale::binary::json {

// Neither missing nor null.
bool present(const QJsonValue& value);
// The first key of `keys` whose value is present; null when none.
QJsonValue firstOf(const QJsonObject& map, std::initializer_list<const char*> keys);
// A text trimmed; a whole number as its digits, another number in its shortest form; a flag as
// "true" or "false"; empty otherwise.
QString textOf(const QJsonValue& value);

} // namespace brakenvale::binary::json
