/*
 * Exercises filters that decide, for each edit of a text field, what the field keeps. A filter
 * list gets the previous and the proposed value, each a text with a caret, and returns the
 * accepted one: the proposal, the previous value or a rewritten text. Most checks call the list
 * directly through a table; the last two tests bind it to a real QLineEdit and send key presses.
 * The static checks and display helpers are tested apart, as they judge finished values, while the
 * filters must let through half-typed ones.
 */
#include "core/utils/input_formatters.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Types `text` over `previous` (caret at the end) and returns what the field keeps.
EditValue typeInto(const InputFormatterList& list, const QString& previous, const QString& text) {
    // The list sees only these two values, so a case needs no earlier typing to set it up.
    return applyFormatters(list, {previous, int(previous.size())}, {text, int(text.size())});
}

// One edit: the text before it, the text it would give, and the text that must remain. A refusal
// shows as kept being equal to previous.
struct Case {
    const char* previous;
    const char* proposed;
    const char* kept;
};

void check(const InputFormatterList& list, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.previous) + " -> " + c.proposed);
        const EditValue out = typeInto(list, QString::fromUtf8(c.previous), QString::fromUtf8(c.proposed));
        EXPECT_EQ(out.text.toStdString(), c.kept);
        // Holds for refused and rewritten texts as well: a caret past the end would be no valid
        // position in the field. Exact positions are checked separately where they matter.
        EXPECT_LE(out.caret, out.text.size());
    }
}

TEST(InputFormatters, AcceptOrRefuse) {
    check({std::make_shared<NoLeadingZeroTextInputFormatter>(false)},
          {{"", "0", "0"}, {"7", "70", "70"}, {"0", "00", "0"}, {"0", "07", "0"}});
    // With true, a zero may be followed by a point, so "0.5" passes while "05" doesn't. "00.1" is
    // refused because its whole part still has a leading zero.
    check({std::make_shared<NoLeadingZeroTextInputFormatter>(true)},
          {{"0", "0.5", "0.5"}, {"", ".5", ".5"}, {"", ".", "."}, {"0", "05", "0"},
           {"00", "00.1", "00"}, {"1.2", "1.2.3", "1.2"}});
    // A lone point is no number yet, but refusing it would make ".5" impossible to type. The limit
    // applies to the value: "100." passes and "100.5" doesn't.
    check({std::make_shared<MaxDecimalInputFormatter>(100)},
          {{"10", "100", "100"}, {"100.", "100.5", "100."}, {"", ".", "."}, {"1", "1a", "1"}});
    // Leading zeros are allowed here, unlike in the sequence below, where a first "0" is refused
    // at once.
    check(ProfitLossSharingInputFormatters::sharePercentage(),
          {{"10", "100", "100"}, {"10", "101", "10"}, {"100", "1000", "100"}, {"00", "007", "007"}});
    check(ExchangeSettingsInputFormatters::exchangeSequence(),
          {{"", "0", ""}, {"0", "01", "0"}, {"10", "100", "100"}, {"10", "101", "10"}});
    check(ExchangeSettingsInputFormatters::exchangeName(),
          {{"A", "A & B", "A & B"}, {"A", "A1", "A"}, {"A", "A*", "A"}});
    // Two limits work together: at most two decimals, and at most 100. "100.00" meets both,
    // "100.01" fails on value and "7.123" on length.
    check({std::make_shared<InterestPercentFormatter>()},
          {{"100.0", "100.00", "100.00"}, {"0.", "0.5", "0.5"}, {"7", "7.", "7."},
           {"100.0", "100.01", "100.0"}, {"0", "05", "0"}, {"7.12", "7.123", "7.12"}});
    check({std::make_shared<WordLimitingTextInputFormatter>(2)},
          {{"one", "one two", "one two"}, {"one two", "one two three", "one two"}});
}

TEST(InputFormatters, MinutesRangeReportsEveryRefusalOnce) {
    // The callback holds a reference to this counter, so it must outlive the uses of the list.
    int invalid = 0;
    const auto list = ExchangeSettingsInputFormatters::minutesRange([&] { ++invalid; });
    EXPECT_EQ(typeInto(list, "6", "60").text, QStringLiteral("60"));
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(typeInto(list, "6", "61").text, QStringLiteral("6"));
    EXPECT_EQ(typeInto(list, "12", "123").text, QStringLiteral("12"));
    // One call for each of the two refusals, 61 and 123, and none for the accepted 60.
    EXPECT_EQ(invalid, 2);
}

TEST(InputFormatters, RewritingFiltersPutTheCaretAtTheEnd) {
    // The colon is put in by the filter when a third digit arrives: "123" becomes "12:3". Deleting
    // that digit leaves "12:", which is cut back to "12", so the colon never stays behind alone.
    // The right side goes up to 1000, hence "12:1001" is refused.
    check(ExchangeSettingsInputFormatters::leverage(),
          {{"", "1", "1"}, {"1", "12", "12"}, {"12", "123", "12:3"}, {"12:100", "12:1000", "12:1000"},
           {"12:1000", "12:10001", "12:1000"}, {"12:100", "12:1001", "12:100"}, {"12:3", "12:", "12"},
           {"1", "", ""}});
    // A digit is refused as soon as no valid time can follow: 24 is no hour, and a 6 can't begin
    // the minutes.
    check(ExchangeSettingsInputFormatters::time24(),
          {{"", "2", "2"}, {"2", "23", "23"}, {"23", "235", "23:5"}, {"23:5", "23:59", "23:59"},
           {"2", "24", "2"}, {"23", "236", "23"}, {"23:59", "23:591", "23:59"}});
    // A single "0" is kept, since "09" may follow, but "00" is no hour on a 12-hour clock.
    check(ExchangeSettingsInputFormatters::time12(),
          {{"0", "00", "0"}, {"1", "13", "1"}, {"0", "09", "09"}, {"12", "123", "12:3"}});
    // The proposal had its caret at 3; the inserted colon makes the text one longer, so the caret
    // must move to 4 or the next digit would land before the 5.
    const EditValue out = typeInto(ExchangeSettingsInputFormatters::time24(), "23", "235");
    EXPECT_EQ(out.caret, 4);
}

TEST(InputFormatters, PatternFiltersKeepTheCaretWithTheKeptText) {
    // Pasting "12.3a4" keeps the leading decimal run only.
    check(BrokerageSettingsInputFormatters::decimal(), {{"", "12.3a4", "12.3"}, {"1.2", "1.2.5", "1.2"}});
    // A blank typed in the middle is dropped and the caret stays where it was typed.
    const EditValue out = applyFormatters(PersonalDetailsInputFormatters::loginCredentialField(),
                                          {QStringLiteral("abcd"), 2}, {QStringLiteral("ab cd"), 3});
    EXPECT_EQ(out, (EditValue{QStringLiteral("abcd"), 2}));
    // Letters are taken out wherever they stand and the first ten digits are kept, so a long paste
    // is shortened instead of refused.
    check(PersonalDetailsInputFormatters::mobile(),
          {{"", "98a76", "9876"}, {"9876543210", "98765432101", "9876543210"}, {"", "123456789012", "1234567890"}});
    check(PersonalDetailsInputFormatters::remark(), {{"", "ab-c 1", "abc 1"}, {"", "walk remark", "walk remark"}});
}

TEST(InputFormatters, ChecksAndDisplayTexts) {
    EXPECT_TRUE(LeverageColonInputFormatter::isValid(QStringLiteral("05:100")));
    // In turn: a zero left side, a zero right side, a right side over 1000, and a left side of one
    // digit.
    for (const char* bad : {"00:5", "12:0", "12:1001", "1:5"})
        EXPECT_FALSE(LeverageColonInputFormatter::isValid(QString::fromLatin1(bad))) << bad;
    // Normalizing repairs instead of refusing: the first two digits form the left side and the
    // excess on the right is held to 1000. A single digit is padded to two.
    EXPECT_EQ(LeverageColonInputFormatter::normalize(QStringLiteral("123456789")), QStringLiteral("12:1000"));
    EXPECT_EQ(LeverageColonInputFormatter::normalize(QStringLiteral("5")), QStringLiteral("05"));
    EXPECT_TRUE(TimeColonInputFormatter::isValid24HourTime(QStringLiteral("23:59")));
    EXPECT_FALSE(TimeColon12HourInputFormatter::isValid12HourTime(QStringLiteral("00:30")));
    EXPECT_EQ(BrokerageSettingsInputFormatters::formatInterestPercent(7.0), QStringLiteral("7"));
    EXPECT_EQ(BrokerageSettingsInputFormatters::formatInterestPercent(7.5), QStringLiteral("7.5"));
    EXPECT_EQ(BrokerageSettingsInputFormatters::formatInterestPercent(7.125), QStringLiteral("7.13"));
    EXPECT_EQ(BrokerageSettingsInputFormatters::formatInterestPercent(0.004), QStringLiteral("0"));
    // Rounded as a person reads the figure, where the double's own rounding gives 1 and "-0".
    EXPECT_EQ(BrokerageSettingsInputFormatters::formatInterestPercent(1.005), QStringLiteral("1.01"));
    EXPECT_EQ(BrokerageSettingsInputFormatters::formatInterestPercent(-0.001), QStringLiteral("0"));
    // The downline gets what is left of the total: 50 less 30 is 20. Text that isn't a number
    // counts as zero, leaving all 50.
    EXPECT_EQ(ProfitLossSharingInputFormatters::downlineSharePct(QStringLiteral("30"), 50), 20);
    EXPECT_EQ(ProfitLossSharingInputFormatters::downlineSharePct(QStringLiteral("x"), 50), 50);
    EXPECT_FALSE(ProfitLossSharingInputFormatters::hasPositiveDownlineShare(QStringLiteral("60"), 50));
    // An empty cut-off counts as valid, so the field may be left blank.
    EXPECT_TRUE(PersonalDetailsInputFormatters::isValidCutOffPercent(QString()));
    EXPECT_FALSE(PersonalDetailsInputFormatters::isValidCutOffPercent(QStringLiteral("49.9")));
    EXPECT_TRUE(PersonalDetailsInputFormatters::isValidCutOffPercent(QStringLiteral("100")));
    EXPECT_FALSE(PersonalDetailsInputFormatters::isValidCutOffPercent(QStringLiteral("100.1")));
    // An amount needs a digit other than zero; the number of leading zeros doesn't matter.
    EXPECT_FALSE(PersonalDetailsInputFormatters::isValidWalletCreditTransactionAmount(QStringLiteral("000")));
    EXPECT_TRUE(PersonalDetailsInputFormatters::isValidWalletCreditTransactionAmount(
        QStringLiteral("000000000000000000000001")));
    EXPECT_FALSE(ExchangeSettingsInputFormatters::isValidExchangeName(QStringLiteral("  1NSE")));
    EXPECT_EQ(WordLimitingTextInputFormatter::wordCount(QStringLiteral("   two   words  ")), 2);
    EXPECT_EQ(WordLimitingTextInputFormatter::wordCount(QStringLiteral("    ")), 0);
    EXPECT_TRUE(TradeMarginInputFormatters::isValidMarginAmountValue(5));
    EXPECT_FALSE(TradeMarginInputFormatters::isValidMarginAmountValue(5.5));
}

TEST(InputFormatters, BoundToALineEditFilterTypingOnly) {
    QLineEdit field;
    bindInputFormatters(&field, ExchangeSettingsInputFormatters::time24());
    field.show();
    // The field goes "2", "2" (the letter is refused), "23", "23:5", "23:59", and the final 7 no
    // longer fits. The caret ends at 5, behind the last minute digit.
    QTest::keyClicks(&field, QStringLiteral("2a3597"));
    EXPECT_EQ(field.text(), QStringLiteral("23:59"));
    EXPECT_EQ(field.cursorPosition(), 5);
    field.setText(QStringLiteral("free text")); // code sets what it wants
    EXPECT_EQ(field.text(), QStringLiteral("free text"));
}

// A refused keystroke leaves the field as it was, and the next keystroke is filtered against what
// the field shows, not against the refused text.
TEST(InputFormatters, BoundToALineEditARefusedKeyIsNotRememberedAsThePreviousValue) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // In "1.2.5x" the second point is refused at "1.2", so the 5 is judged as "1.25" and kept.
    // Judged against the refused "1.2.", it would be lost.
    const Case cases[] = {{"ab25", "25"}, {"2a5", "25"}, {"1.2.5x", "1.25"}, {"6000", "6000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new field for each case, so that no previous value carries over.
        QLineEdit field;
        bindInputFormatters(&field, {std::make_shared<DecimalTextInputFormatter>()});
        field.show();
        QTest::keyClicks(&field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown));
    }
}

} // namespace
} // namespace brakenvale
