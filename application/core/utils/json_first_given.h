#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <initializer_list>

namespace brakenvale {

// Whether a reply gave a value: it is neither missing nor null.
inline bool jsonGiven(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// The value of the first of `keys` that `object` gives (neither missing nor null), for a field a
// server names in more than one way; undefined when it gives none of them.
inline QJsonValue jsonFirstGiven(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        QJsonValue value = object.value(QLatin1String(key));
        if (jsonGiven(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

inline QJsonValue jsonMissing(const QJsonValue*) {
    return QJsonValue(QJsonValue::Undefined);
}
// An object as a record's many look-ups read it: the Qt object itself (json_dom_reader.h has a
// parsed text's), and one field of it.
inline QJsonObject jsonLookupsOf(const QJsonObject& object) {
    return object;
}
inline QJsonValue jsonField(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key));
}

// The same over any object that reads its fields as `value(const char*)` (a parsed text's
// fields, or a view over them), with the value type's own missing value.
template <class Object>
auto jsonFirstGiven(const Object& object, std::initializer_list<const char*> keys) {
    using Value = decltype(object.value(static_cast<const char*>(nullptr)));
    for (const char* key : keys) {
        Value value = object.value(key);
        if (jsonGiven(value))
            return value;
    }
    return jsonMissing(static_cast<const Value*>(nullptr));
}

} // namespace brakenvale
