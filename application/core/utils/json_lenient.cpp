/*
 * Reads loosely typed JSON, falling back to false or an empty list without reporting errors.
 */
#include "core/utils/json_lenient.h"

#include <QJsonArray>

namespace brakenvale {

bool jsonLenientFlag(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"1";
    }
    // Null and undefined fail both tests, giving false; -1 or 0.5 gives true.
    return value.isBool() ? value.toBool() : value.isDouble() && value.toDouble() != 0;
}

QList<QJsonObject> jsonObjectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    // A non-list converts to an empty array, so nothing is visited.
    for (const QJsonValue& item : list.toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

} // namespace brakenvale
