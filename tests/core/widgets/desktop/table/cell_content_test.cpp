/*
 * Checks the rules that turn a value into what a table cell shows: its text, its colour, and
 * whether two cells count as the same. The helpers are called directly, with no table or model, so
 * each rule stands alone. Most cases sit in small tables run by one loop, whose trace names the
 * failing case by its expected text. Colours are compared either with a fixed value or with a role
 * of the palette, and the dark flag is part of the input.
 */
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace brakenvale;

TEST(CellContentTest, NumberTextRules) {
    struct Case {
        double value;
        std::optional<int> decimals;
        QString ready, expected;
    };
    // With no places given, a whole number shows none and a fraction shows two, so 1500 stays
    // "1500" and 1500.5 becomes "1500.50". A ready text wins over the value, and a value that is
    // not a number shows a dash.
    const Case cases[] = {
        {1500, {}, {}, "1500"}, {1500.5, {}, {}, "1500.50"},    {2, 4, {}, "2.0000"},
        {-3, {}, {}, "-3"},     {12.345, {}, "1,234", "1,234"}, {NAN, {}, {}, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(numberCellText(c.value, c.decimals, c.ready), c.expected);
    }
}

TEST(CellContentTest, APriceColumnShowsEveryRowWithTheSamePlaces) {
    struct Case {
        double value;
        QString expected;
    };
    // Two places are the rule, and four are used for a value other than zero whose size is below
    // 1: -0.05 gives "-0.0500" while 0 stays "0.00".
    for (const Case& c : {Case{22590, "22590.00"}, Case{22592.26, "22592.26"}, Case{-71250.5, "-71250.50"},
                          Case{0, "0.00"}, Case{0.8567, "0.8567"}, Case{-0.05, "-0.0500"}}) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(CellContent::priceCell(c.value).displayText(), c.expected);
    }
}

TEST(CellContentTest, DateTimeTextUsesATwelveHourClockInLocalTime) {
    const QDate day(2025, 3, 5);
    struct Case {
        QTime time;
        QString expected;
    };
    // Hour 0 reads 12 AM and hour 12 reads 12 PM, the two places where taking the hour modulo 12
    // would give 0. Hour 21 becomes 09, padded to two digits.
    const Case cases[] = {
        {QTime(0, 5, 9), "05/03/2025 | 12:05:09 AM"},
        {QTime(12, 0, 0), "05/03/2025 | 12:00:00 PM"},
        {QTime(23, 59, 59), "05/03/2025 | 11:59:59 PM"},
        {QTime(21, 7, 3), "05/03/2025 | 09:07:03 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Built in local time, handed over in UTC: the cell converts back to local.
        const QDateTime local(day, c.time, Qt::LocalTime);
        EXPECT_EQ(dateTimeCellText(local.toUTC()), c.expected);
    }
}

TEST(CellContentTest, BuySideIsTheWholeWordBuy) {
    EXPECT_TRUE(isBuySide("buy"));
    EXPECT_TRUE(isBuySide("BUY LIMIT"));
    EXPECT_FALSE(isBuySide("BUYBACK"));
    EXPECT_FALSE(isBuySide(""));
    EXPECT_FALSE(isBuySide("SELL"));
}

TEST(CellContentTest, ColourRulesOfCellStyles) {
    using S = ViewTableCellStyles;
    EXPECT_EQ(S::resolveTextColor(QColor(0xFF1F4A66), true).rgba(), 0xFFE8EAEDu);
    // Muted, accent and negative texts take the text tones of the palette, which read at 4.5:1
    // on the rows and their tints (the light theme's plain accent and red do not).
    const ThemePalette light(false);
    EXPECT_EQ(S::resolveTextColor(QColor(0xFF788088), false), light.role(VisualRole::mutedText));
    EXPECT_EQ(S::resolveTextColor(QColor(0xFF2F6BFF), false).rgba(), 0xFF2F6BFFu);
    EXPECT_EQ(S::resolveTextColor(QColor(0xFF2F6BFF), true).rgba(), 0xFF2F6BFFu);
    EXPECT_EQ(S::resolveTextColor(std::nullopt, false).rgba(), 0xFF121729u);
    EXPECT_EQ(S::getValueColor(false, 1), light.role(VisualRole::accentText));
    EXPECT_EQ(S::getValueColor(true, -1).rgba(), 0xFFFF5B63u);
    EXPECT_EQ(S::getValueColor(false, 0).rgba(), 0xFF121729u);
    // NaN is neither above nor below zero, so it takes the plain text colour just as 0 does.
    EXPECT_EQ(S::getValueColor(false, NAN).rgba(), 0xFF121729u);
    EXPECT_EQ(S::linkColor(QColor(0xFF1F4A66), false), light.role(VisualRole::accentText));
    EXPECT_EQ(S::linkColor(QColor(0xFF1F4A66), true), ThemePalette(true).role(VisualRole::accentText));
    EXPECT_EQ(S::linkColor(QColor(0xFF00AA00), true).rgba(), 0xFF00AA00u);
    // "BUYBACK" is not the word buy, so it gets the colour of the other side.
    EXPECT_EQ(S::getBuySellColor("BUYBACK", false), light.role(VisualRole::negative));
}

TEST(CellContentTest, EqualityIgnoresFreshCallbacksButNotValues) {
    // Each lambda is a separate object, so comparing callbacks would make every rebuilt cell look
    // changed.
    auto a = CellContent::linkCell("INFY", [] {});
    auto b = CellContent::linkCell("INFY", [] {});
    EXPECT_EQ(a, b);
    b.text = "TCS";
    EXPECT_NE(a, b);
}
