#pragma once

#include <QJsonValue>

#include <optional>

namespace brakenvale {

// The lenient whole-number reader of page and record readers. A JSON integer is taken as it is;
// any other number is cut toward zero with `truncate`, else it gives `fallback` (Qt reads a
// whole-valued real such as 120.0 as the integer 120, so it is taken either way). Anything else
// is read through its text form: blanks around it ignored, an optional sign, then decimal digits
// or hexadecimal ones after "0x"; a text that does not read (12.5, "1,000", letters, a value
// beyond 64 bits, none) gives `fallback`.
enum class LenientReals { fallback, truncate };
qint64 lenientIntFromJson(const QJsonValue& value, qint64 fallback, LenientReals reals = LenientReals::truncate);
// The same reading, none where `lenientIntFromJson` gives its fallback.
std::optional<qint64> lenientInt(const QJsonValue& value, LenientReals reals = LenientReals::truncate);

} // namespace brakenvale
