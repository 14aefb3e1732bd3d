/*
 * Checks how numbers are written for people in the Indian style, where the last three digits form
 * one group and those above go in pairs. NumberFormatter starts from a double and gives prices,
 * compact figures and percentages, while NumberToWords starts from text and may refuse it.
 * Expected texts are compared exactly, so a changed separator, sign or decimal count shows up as a
 * failure.
 */
#include "core/utils/amount_in_words.h"
#include "core/utils/number_format.h"
#include "core/utils/number_format_symbol.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(NumberFormatter, IndianGrouping) {
    // The whole part splits from the right into 567, 34 and 12, and .891 rounds to .89.
    EXPECT_EQ(NumberFormatter::formatPrice(1234567.891), QStringLiteral("12,34,567.89"));
    EXPECT_EQ(NumberFormatter::formatPrice(0), QStringLiteral("0.00"));
    EXPECT_EQ(NumberFormatter::formatPrice(-1500), QStringLiteral("-1,500.00"));
    EXPECT_EQ(NumberFormatter::formatPrice(12345678), QStringLiteral("1,23,45,678.00"));
    // This value is beyond any 64-bit integer, so grouping cannot go through one.
    EXPECT_EQ(NumberFormatter::formatPrice(1e20), QStringLiteral("10,00,00,00,00,00,00,00,00,000.00"));
    // Rounded as the plain money text rounds, where the double's own rounding would write 1.00,
    // 2.67 and "-0.00".
    EXPECT_EQ(NumberFormatter::formatPrice(1.005), QStringLiteral("1.01"));
    EXPECT_EQ(NumberFormatter::formatPrice(-2.675), QStringLiteral("-2.68"));
    EXPECT_EQ(NumberFormatter::formatPrice(-0.004), QStringLiteral("0.00"));
    // The fifth decimal is a half and rounds away from zero, giving .0001 and not .0000.
    EXPECT_EQ(NumberFormatter::formatIndianDecimal(-123456.00005, 4), QStringLiteral("-1,23,456.0001"));
    EXPECT_EQ(NumberFormatter::formatWithCommas(100000), QStringLiteral("1,00,000"));
    EXPECT_EQ(NumberFormatter::formatWithCommas(-999), QStringLiteral("-999"));
    EXPECT_EQ(NumberFormatter::formatIndianDecimal(1234.5), QStringLiteral("1,234.5000"));
    EXPECT_EQ(NumberFormatter::formatIndianDecimal(1234.5, -3), QStringLiteral("1,235"));
    EXPECT_EQ(NumberFormatter::formatIndianDecimal(1, 12), QStringLiteral("1.00000000"));
}

// The unit and the number of decimals are chosen before rounding. So 999.999 gets no unit and
// reads "1000.00", and 99999 is 99.999 thousand, which takes one decimal and reads "100.0 K". The
// larger the scaled figure, the fewer decimals: 1.23 Cr, 12.3 L, 150 Cr.
TEST(NumberFormatter, CompactIndian) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},           {250, "250"},         {250.5, "250.50"},     {1500, "1.50 K"},
        {99999, "100.0 K"}, {1234567, "12.3 L"},  {12345678, "1.23 Cr"}, {1.5e9, "150 Cr"},
        {-2500, "-2.50 K"}, {999.999, "1000.00"}, {1000, "1.00 K"},      {2.675, "2.68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberFormatter::formatCompactIndian(c.value), QString::fromUtf8(c.text));
    }
}

TEST(NumberFormatter, ChangesPercentagesAndMarketWatchPrices) {
    EXPECT_EQ(NumberFormatter::formatChange(-0.0), QStringLiteral("0.00"));
    // A small fall keeps its minus sign even when it rounds to zero, unlike formatPrice, which
    // drops it. Only a true negative zero loses the sign.
    EXPECT_EQ(NumberFormatter::formatChange(-0.004), QStringLiteral("-0.00"));
    EXPECT_EQ(NumberFormatter::formatPercentage(12.345), QStringLiteral("12.35%"));
    EXPECT_EQ(NumberFormatter::formatPercentage(1.005), QStringLiteral("1.01%"));
    // The same 0.5 gets two or four decimals depending on the instrument, and the name in the
    // third argument can settle it when the symbol is empty.
    EXPECT_EQ(NumberFormatter::formatMarketWatchPrice(0.5, QStringLiteral("GOLDM")), QStringLiteral("0.50"));
    EXPECT_EQ(NumberFormatter::formatMarketWatchPrice(0.5, QStringLiteral("EURUSD")), QStringLiteral("0.5000"));
    EXPECT_EQ(NumberFormatter::formatMarketWatchPrice(1.25, QStringLiteral("X")), QStringLiteral("1.25"));
    EXPECT_EQ(NumberFormatter::formatMarketWatchPrice(0.5, {}, QStringLiteral("Silver Mini")),
              QStringLiteral("0.50"));
    EXPECT_EQ(TradingSymbolDisplay::label(QStringLiteral("  NIFTY "), QStringLiteral("  ")),
              QStringLiteral("NIFTY"));
}

// Commas are ignored, the whole part is split into crores, lakhs, thousands and the rest, and
// decimals are read digit by digit, so ".05" is "zero five". Nothing stands above the crore:
// 1000000000 is a hundred of them. A point needs digits on both sides, and a number too large for
// 64 bits is refused.
TEST(NumberToWords, IndianScale) {
    const struct {
        const char* text;
        const char* words; // nullptr: not a number
    } cases[] = {
        {"1,23,45,678", "One crore twenty three lakhs forty five thousand six hundred seventy eight"},
        {"100000", "One lakh"},
        {"25,00,00,000", "Twenty five crores"},
        {"1500.05", "One thousand five hundred point zero five"},
        {"-42", "Minus forty two"},
        {"100", "One hundred"},
        {"110", "One hundred ten"},
        {"1000000000", "One hundred crores"},
        {"10000000", "One crore"},
        {"0.0", "Zero point zero"},
        {"12.3.4", nullptr}, {"12.", nullptr}, {".5", nullptr}, {"12.a", nullptr},
        {"", nullptr},       {"1e5", nullptr}, {"99999999999999999999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto words = NumberToWords::fromNumericString(QString::fromLatin1(c.text));
        if (c.words == nullptr)
            EXPECT_FALSE(words.has_value());
        else
            EXPECT_EQ(words.value_or(QString()).toStdString(), c.words);
    }
    // The most negative integer negates without overflow.
    const auto lowest = NumberToWords::fromNumericString(QStringLiteral("-9223372036854775808"));
    // The next line dereferences the result, so the test must stop here if there is none.
    ASSERT_TRUE(lowest.has_value());
    EXPECT_TRUE(lowest->startsWith(QStringLiteral("Minus nine")));
}

} // namespace
} // namespace brakenvale
