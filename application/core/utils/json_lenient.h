#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace brakenvale {

// A boolean as it is, a number true unless 0, a text true when it reads "true" or "1" (trimmed,
// in any case); anything else false.
bool jsonLenientFlag(const QJsonValue& value);

// The objects of a list in their order, its other elements passed over; none when it is no list.
QList<QJsonObject> jsonObjectsOf(const QJsonValue& list);

} // namespace brakenvale
