#pragma once

#include <QJsonValue>
#include <QString>

namespace brakenvale {

// A server value as text, as the market watch's readers take it: empty for a missing or null
// value, a text as it is, "true"/"false", a whole number without a fraction (below 9e15), any
// other number with 17 significant digits, anything else through its variant.
QString marketJsonText(const QJsonValue& value);

} // namespace brakenvale
