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

} // namespace brakenvale
