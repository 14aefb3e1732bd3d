#pragma once

#include <QString>

namespace brakenvale {

// The one number text of report exports: exactly two decimals, no grouping, an ASCII minus
// ("-1234.50"); a value that rounds to zero is "0.00", never "-0.00"; a value that is not a
// number is "0.00".
QString reportNumberText(double value);
// The same with `decimals` places (the credit column's none).
QString reportNumberText(double value, int decimals);

// A figure as a table shows it: zero rounding to "-0.00" is 0 (so a zero paints in the zero or
// positive colour, never the negative one).
double reportNormalized(double value, int decimals = 2);

} // namespace brakenvale
