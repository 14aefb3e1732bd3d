#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// Amounts spelt out in English with the Indian scale (thousand, lakh, crore), as shown under
// amount fields: "1,23,45,678" → "One crore twenty three lakhs forty five thousand six
// hundred seventy eight". No "and", no hyphens.
class NumberToWords {
public:
    // None when the text (commas removed, trimmed) is not a plain integer or decimal; digits
    // after the point are read one by one ("1500.05" → "... point zero five").
    static std::optional<QString> fromNumericString(const QString& text);

    // The words of a whole number, lower case ("minus forty two").
    static QString integerInWords(qint64 value);
};

} // namespace brakenvale
