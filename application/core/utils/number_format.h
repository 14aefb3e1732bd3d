#pragma once

#include <QString>

namespace brakenvale {

// Number texts with Indian digit grouping (1,23,45,678.00), English symbols, a leading "-" for
// negative values and never an exponent form.
class NumberFormatter {
public:
    static QString formatPrice(double value);                 // #,##,##0.00
    static QString formatWithCommas(qint64 value);            // #,##,###
    static QString formatIndianDecimal(double value, int decimalPlaces = 4); // places 0..8
    static QString formatCompactIndian(double value);         // 1.50 K, 12.3 L, 1.23 Cr
    static QString formatPercentage(double value);            // 12.34%
    static QString formatChange(double value);                // 0.00 for any zero
    // Two decimals with grouping for prices of at least 1 (and for gold and silver), else four
    // decimals without grouping.
    static QString formatMarketWatchPrice(double value, const QString& symbol = {},
                                          const QString& title = {});
    static bool isGoldOrSilverMarketWatchSymbol(const QString& symbol, const QString& title = {});

    // The digits of a non-negative integer text grouped the Indian way: the last three, then
    // pairs ("1234567" → "12,34,567").
    static QString groupIndian(QStringView digits);
};

} // namespace brakenvale
