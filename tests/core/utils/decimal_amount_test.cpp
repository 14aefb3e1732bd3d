/*
 * Pins down an exact decimal type that keeps ten decimal places and at most 26 whole digits. Text,
 * doubles and JSON values enter through factories that return an empty optional for what they
 * can't read, and the checks mostly go back out through toText or toFixed, so reading and writing
 * are tested together. Arithmetic that may leave the range also answers with an optional. Rounding
 * goes half away from zero wherever a digit is dropped: on reading, multiplying, dividing and
 * writing.
 */
#include "core/utils/decimal_amount.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace brakenvale {
namespace {

// Turns a refusal into nullopt, so that accepted and refused texts share one table. The optional
// is tested before toText is called, since a refused text has no amount to write.
std::optional<QString> readText(const char* text) {
    const auto amount = DecimalAmount::fromText(QString::fromUtf8(text));
    return amount ? std::optional<QString>(amount->toText()) : std::nullopt;
}

// The written form is canonical: no plus sign, no blanks, no padding zeros, a zero before a bare
// point and no minus on zero. Blanks are dropped at the ends only, so " 7 " reads as 7 while "1
// 000" is refused. Rounding comes before the range check: in the last row the eleventh 9 carries
// through all the digits to 10^26, which has 27 whole digits.
TEST(DecimalAmount, TextIsReadAsPlainDecimalOnly) {
    struct Case {
        const char* text;
        std::optional<QString> read;
    } cases[] = {
        {"12", QStringLiteral("12")},
        {"12.50", QStringLiteral("12.5")},
        {" 7 ", QStringLiteral("7")},
        {"\t-0.25\n", QStringLiteral("-0.25")},
        {"+3", QStringLiteral("3")},
        {".5", QStringLiteral("0.5")},
        {"5.", QStringLiteral("5")},
        {"-0", QStringLiteral("0")},
        {"0000012.000", QStringLiteral("12")},
        // Beyond ten places the first dropped digit rounds, half away from zero.
        {"0.00000000005", QStringLiteral("0.0000000001")},
        {"-0.00000000005", QStringLiteral("-0.0000000001")},
        {"0.00000000004999", QStringLiteral("0")},
        {"99999999999999999999999999", QStringLiteral("99999999999999999999999999")},
        {"1,234.50", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"1e5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1 000", std::nullopt},
        {"--1", std::nullopt},
        {"\xd9\xa3", std::nullopt},                    // an Arabic-Indic three is a digit, but not a plain one
        {"100000000000000000000000000", std::nullopt}, // 27 whole digits
        {"99999999999999999999999999.99999999999", std::nullopt}, // rounds up out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readText(c.text), c.read);
    }
}

// A double is taken as the shortest decimal that identifies it, not as its binary value. The
// double nearest 1.005 lies slightly below it, yet reads as exactly 1.005. The ten-place rule then
// applies to that text: 5e-11 is exactly half a unit and rounds up to 0.0000000001, 1e-11 falls to
// 0, and 0.30000000000000004 loses its tail. 1e26 needs 27 whole digits and is refused, as are NaN
// and the infinities.
TEST(DecimalAmount, RealsAreReadThroughTheirShortestText) {
    struct Case {
        double value;
        std::optional<QString> read;
    } cases[] = {
        {0.1, QStringLiteral("0.1")},
        {1.005, QStringLiteral("1.005")},
        {-2.5, QStringLiteral("-2.5")},
        {123456789012.345, QStringLiteral("123456789012.345")},
        {1e-11, QStringLiteral("0")},
        {5e-11, QStringLiteral("0.0000000001")},
        {1e25, QStringLiteral("10000000000000000000000000")},
        {-1.5e-7, QStringLiteral("-0.00000015")},
        {0.30000000000000004, QStringLiteral("0.3")},
        {1e26, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto amount = DecimalAmount::fromReal(c.value);
        EXPECT_EQ(amount ? std::optional<QString>(amount->toText()) : std::nullopt, c.read);
    }
}

TEST(DecimalAmount, JsonValuesReadIntegersExactlyAndTextsAsText) {
    // 9007199254740993 is 2^53 + 1, which a double can't hold: passing through one would give
    // 9007199254740992. The row therefore fails if integers are ever read as reals.
    const QJsonObject reply = QJsonDocument::fromJson(R"({"whole": 9007199254740993, "real": 0.2, "text": " 12.50 ",
                                   "grouped": "1,234.50", "flag": true, "none": null,
                                   "list": [1]})")
                                  .object();
    struct Case {
        const char* key;
        std::optional<QString> read;
    } cases[] = {
        {"whole", QStringLiteral("9007199254740993")},
        {"real", QStringLiteral("0.2")},
        {"text", QStringLiteral("12.5")},
        {"grouped", std::nullopt},
        {"flag", std::nullopt},
        {"none", std::nullopt},
        {"list", std::nullopt},
        {"absent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A key that isn't in the object yields an undefined QJsonValue, so "absent" tests that
        // case apart from the explicit null of "none".
        const auto amount = DecimalAmount::fromJson(reply.value(QLatin1String(c.key)));
        EXPECT_EQ(amount ? std::optional<QString>(amount->toText()) : std::nullopt, c.read);
    }
}

TEST(DecimalAmount, SumsAreExact) {
    // In doubles this sum is 0.30000000000000004. The operands here are already exact tenths, so
    // equality can be asked for without a tolerance.
    const DecimalAmount sum = *DecimalAmount::fromReal(0.1) + *DecimalAmount::fromReal(0.2);
    EXPECT_EQ(sum, *DecimalAmount::fromText(u"0.3"));
    EXPECT_EQ(sum.toText(), QStringLiteral("0.3"));

    // A default-constructed amount is zero, which makes it a valid start for a running total. A
    // thousand additions of 0.01 must give exactly 10, with no drift.
    DecimalAmount ledger;
    for (int i = 0; i < 1000; ++i)
        ledger += *DecimalAmount::fromText(u"0.01");
    EXPECT_EQ(ledger, DecimalAmount::fromInteger(10));
    EXPECT_EQ((ledger - DecimalAmount::fromInteger(15)).toFixed(2), QStringLiteral("-5.00"));
}

TEST(DecimalAmount, SumsLeavingTheRangeAreRefused) {
    // The largest amount is 26 nines, the point and ten nines; one unit in the last place more
    // would be 10^26. The range is symmetric, so the negated amount refuses one unit less.
    const DecimalAmount largest = *DecimalAmount::fromText(u"99999999999999999999999999.9999999999");
    EXPECT_FALSE(largest.plus(*DecimalAmount::fromText(u"0.0000000001")).has_value());
    EXPECT_FALSE((-largest).minus(*DecimalAmount::fromText(u"0.0000000001")).has_value());
    EXPECT_EQ(largest.minus(largest), DecimalAmount());
}

TEST(DecimalAmount, ProductsAndQuotientsAreExactToTheLastPlace) {
    // Dereferences without a check, so it may only be given text that can be read.
    const auto d = [](const char16_t* text) { return *DecimalAmount::fromText(text); };
    EXPECT_EQ(d(u"71250.35").times(3), d(u"213751.05"));
    EXPECT_EQ(d(u"-0.1").times(d(u"0.2")), d(u"-0.02"));
    EXPECT_EQ(d(u"1234.56").times(d(u"-40")), d(u"-49382.4"));
    // A third is rounded at the last place, half away from zero.
    EXPECT_EQ(d(u"1").dividedBy(3), d(u"0.3333333333"));
    // The digits go on as 6, so the tenth place becomes 7, away from zero: -0.6666666667, not
    // -0.6666666666.
    EXPECT_EQ(d(u"-2").dividedBy(3), d(u"-0.6666666667"));
    // The text is rounded to one unit as it is read, and multiplying by one keeps that unit.
    EXPECT_EQ(d(u"0.00000000005").times(d(u"1")), d(u"0.0000000001"));
    EXPECT_FALSE(d(u"1").dividedBy(0).has_value());
    const DecimalAmount largest = d(u"99999999999999999999999999.9999999999");
    EXPECT_FALSE(largest.times(2).has_value());
    // Counted in units of the tenth place, each factor is near 10^36 and their raw product near
    // 10^72, far beyond 128 bits. The refusal must hold for such a product too, not only for one
    // that slightly passes the limit.
    EXPECT_FALSE(largest.times(largest).has_value());
}

// The sign is decided after rounding, so -0.004 at two places loses its minus with its last digit.
// Places are clamped to 0 through 10. The written text may pass the range of the type: the last
// row rounds up to 27 whole digits and is still written.
TEST(DecimalAmount, FixedPlacesRoundHalfAwayFromZero) {
    struct Case {
        const char* text;
        int places;
        QString written;
    } cases[] = {
        {"1.005", 2, QStringLiteral("1.01")},
        {"-1.005", 2, QStringLiteral("-1.01")},
        {"1.0049999", 2, QStringLiteral("1.00")},
        {"-2.5", 0, QStringLiteral("-3")},
        {"2.5", 0, QStringLiteral("3")},
        {"1499.5", 0, QStringLiteral("1500")},
        {"-0.004", 2, QStringLiteral("0.00")}, // never "-0.00"
        {"-0.4", 0, QStringLiteral("0")},
        {"1500", 2, QStringLiteral("1500.00")},
        {"20.5", 2, QStringLiteral("20.50")},
        {"0.00005", 4, QStringLiteral("0.0001")},
        {"12.3456789", 4, QStringLiteral("12.3457")},
        {"0", 4, QStringLiteral("0.0000")},
        {"7.25", 20, QStringLiteral("7.2500000000")}, // held to the places there are
        {"7.25", -1, QStringLiteral("7")},
        // Around and beyond 64 bits of units (1,844,674,407.3709551615), where writing changes
        // from 64-bit to 128-bit arithmetic.
        {"1844674407.37095516155", 4, QStringLiteral("1844674407.3710")},
        {"-1844674407.3709551616", 10, QStringLiteral("-1844674407.3709551616")},
        {"12345678901234567890.123456789", 4, QStringLiteral("12345678901234567890.1235")},
        {"-99999999999999999999999999.99995", 4, QStringLiteral("-100000000000000000000000000.0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.places));
        // The optional is dereferenced unchecked, so each text in the table has to be readable.
        EXPECT_EQ(DecimalAmount::fromText(QString::fromUtf8(c.text))->toFixed(c.places), c.written);
    }
    // Rounding to an amount follows the same rule as writing: 1.005 gives 1.01 because the double
    // was read through its text.
    EXPECT_EQ(DecimalAmount::fromReal(1.005)->rounded(2), *DecimalAmount::fromText(u"1.01"));
    EXPECT_EQ(DecimalAmount::fromText(u"-2.5")->roundedWhole(), -3);
}

TEST(DecimalAmount, ComparesByValueWhateverTheSpelling) {
    EXPECT_EQ(*DecimalAmount::fromText(u"12.50"), *DecimalAmount::fromJson(QJsonValue(12.5)));
    // Equal values must also be written alike, however they were reached: the trailing zero of
    // "12.50" isn't remembered.
    EXPECT_EQ(DecimalAmount::fromText(u"12.50")->toText(),
              DecimalAmount::fromInteger(0).plus(*DecimalAmount::fromReal(12.5))->toText());
    EXPECT_LT(*DecimalAmount::fromText(u"0.0099"), *DecimalAmount::fromText(u"0.01"));
    EXPECT_TRUE(DecimalAmount::fromText(u"-0.01")->isNegative());
    EXPECT_EQ(DecimalAmount::fromText(u"-250")->abs(), DecimalAmount::fromInteger(250));
    EXPECT_DOUBLE_EQ(DecimalAmount::fromText(u"-1234.5678")->toDouble(), -1234.5678);
}

} // namespace
} // namespace brakenvale
