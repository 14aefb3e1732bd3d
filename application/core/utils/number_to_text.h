#pragma once

#include <QString>

namespace brakenvale {

// A number as people and the server write it: a whole number as plain decimal digits (never in
// exponent form, so 5.0 gives "5"), any other number as the shortest text that reads back as
// the same double.
QString numberToText(double value);

} // namespace brakenvale
