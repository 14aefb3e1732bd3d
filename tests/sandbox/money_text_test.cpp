// The sandbox's one money text: exact decimal places, half away from zero, no negative zero, and
// the grouped form the live prices are read in.
#include "sandbox/money_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brakenvale;
using sandbox::groupedMoneyText;
using sandbox::moneyText;

TEST(SandboxMoneyText, RoundsTheDecimalTheFigureReadsAsHalfAwayFromZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {0.005, "0.01"},   // a binary product would give 0.00
        {1.005, "1.01"},   // 1.005 * 100 is 100.49999… in binary
        {-0.005, "-0.01"}, // away from zero on the negative side too
        {-0.004, "0.00"},  // never "-0.00"
        {-0.0, "0.00"},
        {120.955, "120.96"},
        {6000000, "6000000.00"},
        {12345678901.235, "12345678901.24"},
        {-98765432109.995, "-98765432110.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moneyText(c.value), c.text) << c.value;
    EXPECT_EQ(moneyText(*DecimalAmount::fromText(u"-0.004")), "0.00");
    EXPECT_EQ(moneyText(*DecimalAmount::fromText(u"2.345")), "2.35");
    EXPECT_EQ(moneyText(std::numeric_limits<double>::quiet_NaN()), "nan") << "as Qt writes it, not a figure";
}

TEST(SandboxMoneyText, GroupsThousandsThenLakhs) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.50"},
        {999.995, "1,000.00"},
        {71010.25, "71,010.25"},
        {6000000, "60,00,000.00"},
        {-123456789.5, "-12,34,56,789.50"},
        {-0.004, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupedMoneyText(c.value), c.text) << c.value;
}
