#pragma once

#include "core/utils/decimal_amount.h"

#include <QString>

namespace brakenvale::sandbox {

// The one text of an amount of money the sandbox writes: exactly two places, from the amount's
// exact decimal (never through a binary product), half away from zero, never "-0.00", as the
// client writes the same figure. A real is read through its shortest decimal text, so 0.005 is
// "0.01" and 1.005 is "1.01"; a real that is not finite is written as Qt writes it.
QString moneyText(double value);
QString moneyText(DecimalAmount amount);

// The same text grouped as the client's live prices read ("#,##,##0.00": thousands, then lakhs
// and crores), the sign in front.
QString groupedMoneyText(double value);

} // namespace brakenvale::sandbox
