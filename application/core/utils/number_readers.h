#pragma once

#include "core/utils/decimal_amount.h"

#include <QStringView>

#include <optional>

class QJsonValue;

namespace brakenvale {

// The one reader of figures that arrive as text or as JSON values (server replies, table cells,
// typed fields, files). Every reader here gives none for "no figure"; the caller applies its own
// fallback (0 for a sort key, "—" for a footer, a refusal for a typed amount).
//
// A text is read trimmed, as the C locale writes a number (an optional sign, digits, a point, an
// exponent). A blank text, a lone "-" (the tables' "no figure"), letters, "nan", "inf" and a number
// beyond the finite range give none.
enum class NumberText {
    plain,   // the text exactly as above; "1,000" is no number
    grouped, // commas are dropped first, as the tables group digits ("1,23,456.50")
};

// A finite real out of text.
std::optional<double> realFromText(QStringView text, NumberText form = NumberText::plain);
// A JSON number as it is when finite, a text as realFromText; none for null, a missing value, a
// boolean, a list or an object.
std::optional<double> realFromJson(const QJsonValue& value, NumberText form = NumberText::plain);

// An exact amount out of text: decimal digits only (DecimalAmount::fromText), so an exponent is
// refused as well; blank, "-" and garbage give none.
std::optional<DecimalAmount> amountFromText(QStringView text, NumberText form = NumberText::plain);
// A JSON number exactly (DecimalAmount::fromJson), a text as amountFromText; none otherwise.
std::optional<DecimalAmount> amountFromJson(const QJsonValue& value, NumberText form = NumberText::plain);

} // namespace brakenvale
