#pragma once

#include <QString>

namespace brakenvale {

// The one text of a quantity or a number of lots in every book, dialog and export: a whole number
// without places ("100", "1"), any other with two ("0.50"), by the one money text's rounding,
// never "-0". A value that is not finite reads "-". Sizes are written unsigned where a book shows
// the side beside them; that is the caller's choice, not this text's.
QString quantityText(double value);

} // namespace brakenvale
