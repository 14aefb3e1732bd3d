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

// The same over any object that reads its fields as `value(QLatin1String)` (a parsed text's
// object, or a view over one), with the value type's own missing value.
template <class Object>
auto jsonFirstGiven(const Object& object, std::initializer_list<const char*> keys) {
    using Value = decltype(object.value(QLatin1String()));
    for (const char* key : keys) {
        Value value = object.value(QLatin1String(key));
        if (jsonGiven(value))
            return value;
    }
    return jsonMissing(static_cast<const Value*>(nullptr));
}

} // namespace brakenvale
