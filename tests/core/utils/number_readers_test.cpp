/*
 * Checks that the real and the decimal amount readers agree on what counts as a figure, whether it
 * comes as text or as JSON. Each text is read plain and grouped, then again as a JSON string, so
 * the two routes cannot drift apart unnoticed. What is not a figure gives std::nullopt and not
 * zero, which keeps "0" apart from a blank.
 */
#include "core/utils/number_readers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace brakenvale {
namespace {

// Compares amounts by their digits and keeps "no amount" as std::nullopt. Trailing zeros are gone
// from the text, so "1,23,456.50" is expected as "123456.5".
std::optional<QString> amountText(const std::optional<DecimalAmount>& amount) {
    return amount ? std::optional<QString>(amount->toText()) : std::nullopt;
}

TEST(NumberReaders, TextsReadTheSameWayForRealsAndAmounts) {
    const std::nullopt_t none = std::nullopt;
    // Grouped reading drops commas wherever they stand, without checking the groups: " ,5 " gives
    // 5, while "," leaves nothing to read. The exponent row is where reals and amounts part: "1e3"
    // is 1000 as a real and no amount.
    struct Case {
        const char* text;
        std::optional<double> plain;
        std::optional<double> grouped;
        std::optional<QString> amount; // amountFromText, plain
        std::optional<QString> groupedAmount;
    } cases[] = {
        {"12.5", 12.5, 12.5, QStringLiteral("12.5"), QStringLiteral("12.5")},
        {"  -3.25\t", -3.25, -3.25, QStringLiteral("-3.25"), QStringLiteral("-3.25")},
        {"+7", 7.0, 7.0, QStringLiteral("7"), QStringLiteral("7")},
        {"0", 0.0, 0.0, QStringLiteral("0"), QStringLiteral("0")},
        // An exponent is a real's way of writing; money is written in plain digits.
        {"1e3", 1000.0, 1000.0, none, none},
        // Grouped digits only where the form says the text is a table's figure.
        {"1,23,456.50", none, 123456.5, none, QStringLiteral("123456.5")},
        {"1,000", none, 1000.0, none, QStringLiteral("1000")},
        {" ,5 ", none, 5.0, none, QStringLiteral("5")},
        // No figure: blank, the tables' dash, words and what no double holds.
        {"", none, none, none, none},
        {"   ", none, none, none, none},
        {"-", none, none, none, none},
        {" - ", none, none, none, none},
        {",", none, none, none, none},
        {"12abc", none, none, none, none},
        {"abc", none, none, none, none},
        {"nan", none, none, none, none},
        {"inf", none, none, none, none},
        {"-inf", none, none, none, none},
        {"1e400", none, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(realFromText(text), c.plain);
        EXPECT_EQ(realFromText(text, NumberText::grouped), c.grouped);
        EXPECT_EQ(amountText(amountFromText(text)), c.amount);
        EXPECT_EQ(amountText(amountFromText(text, NumberText::grouped)), c.groupedAmount);
        // A JSON text reads as the text does.
        EXPECT_EQ(realFromJson(QJsonValue(text)), c.plain);
        EXPECT_EQ(realFromJson(QJsonValue(text), NumberText::grouped), c.grouped);
        EXPECT_EQ(amountText(amountFromJson(QJsonValue(text))), c.amount);
    }
}

// Only finite numbers count among these values. A boolean is not read as 1, nor is a list or an
// object searched for a number inside it. The amount for -0.1 is the short decimal text, not the
// long binary expansion of the double.
TEST(NumberReaders, JsonNumbersAsTheyAreAndOtherValuesAsNone) {
    const std::nullopt_t none = std::nullopt;
    struct Case {
        // The label names the row in a failure, since infinity and a missing value have no JSON
        // text to show.
        const char* label;
        QJsonValue value;
        std::optional<double> real;
        std::optional<QString> amount;
    } cases[] = {
        {"number", QJsonValue(2.5), 2.5, QStringLiteral("2.5")},
        {"whole", QJsonValue(qint64(120)), 120.0, QStringLiteral("120")},
        {"negative", QJsonValue(-0.1), -0.1, QStringLiteral("-0.1")},
        {"infinity", QJsonValue(std::numeric_limits<double>::infinity()), none, none},
        {"null", QJsonValue(QJsonValue::Null), none, none},
        {"missing", QJsonValue(QJsonValue::Undefined), none, none},
        {"boolean", QJsonValue(true), none, none},
        {"list", QJsonValue(QJsonArray{1}), none, none},
        {"object", QJsonValue(QJsonObject{{QStringLiteral("amount"), 1}}), none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(realFromJson(c.value), c.real);
        EXPECT_EQ(amountText(amountFromJson(c.value)), c.amount);
    }
}

} // namespace
} // namespace brakenvale
