#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/date_range_selection.h"
#include "core/widgets/desktop/common/input_border.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <gtest/gtest.h>

using namespace brakenvale;
namespace wt = brakenvale::widget_tokens;

TEST(MonthGrid, RowsAndNeighbouringDays) {
    // February 2026 starts on a Sunday and has 28 days: exactly four rows, no leading cells.
    EXPECT_EQ(MonthGrid::rows(2026, 2), 4);
    const auto feb = MonthGrid::cells(2026, 2);
    EXPECT_EQ(feb.first().date, QDate(2026, 2, 1));
    EXPECT_EQ(feb.last().date, QDate(2026, 2, 28));
    // March 2025 starts on a Saturday: six leading days of February, six rows.
    const auto mar = MonthGrid::cells(2025, 3);
    EXPECT_EQ(MonthGrid::rows(2025, 3), 6);
    EXPECT_EQ(mar.first().date, QDate(2025, 2, 23));
    EXPECT_FALSE(mar.first().inMonth);
    EXPECT_EQ(mar[6].date, QDate(2025, 3, 1));
    EXPECT_TRUE(mar[6].inMonth);
    EXPECT_EQ(mar.last().date, QDate(2025, 4, 5));
}

TEST(DateRangeSelection, TwoTapsInEitherOrder) {
    DateRangeSelection s;
    EXPECT_FALSE(s.tap({2025, 4, 10}));
    EXPECT_TRUE(s.selectingEnd);
    const auto reversed = s.tap({2025, 4, 5});
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->start, QDate(2025, 4, 5));
    EXPECT_EQ(reversed->end, QDate(2025, 4, 10));
    // A tap after a completed range starts a new one; the same day twice is a one-day range.
    EXPECT_FALSE(s.tap({2025, 4, 7}));
    const auto single = s.tap({2025, 4, 7});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->start, single->end);
}

TEST(DateRangeLimits, SelectableDaysAndArrows) {
    const QDate today(2025, 4, 16); // a Wednesday; the week window starts Sunday 6 April
    const DateRangeLimits plain{.today = today};
    EXPECT_FALSE(plain.selectable(today.addDays(1), today));
    EXPECT_TRUE(plain.selectable({2025, 4, 1}, today));
    EXPECT_FALSE(plain.selectable({2025, 3, 31}, today)); // a neighbouring month's cell
    EXPECT_FALSE(plain.canGoNext(today));
    EXPECT_TRUE(plain.canGoPrevious(today));

    const DateRangeLimits week{.currentAndLastWeekOnly = true, .today = today};
    EXPECT_TRUE(week.selectable({2025, 4, 6}, today));
    EXPECT_FALSE(week.selectable({2025, 4, 5}, today));
    EXPECT_FALSE(week.canGoPrevious(today));
    // A range wholly before the window opens as the window's first day.
    const auto opened = week.initial(QDate(2025, 3, 1), QDate(2025, 3, 3), true);
    EXPECT_EQ(opened.start, QDate(2025, 4, 6));
    EXPECT_EQ(opened.end, QDate(2025, 4, 6));
    // No owner range: the current week.
    const auto current = week.initial({}, {}, true);
    EXPECT_EQ(current.start, QDate(2025, 4, 13));
    EXPECT_EQ(current.end, today);

    const DateRangeLimits last{.lastDate = QDate(2025, 2, 10), .today = today};
    EXPECT_FALSE(last.selectable({2025, 2, 11}, {2025, 2, 1}));
    EXPECT_FALSE(last.canGoNext({2025, 2, 1}));
    EXPECT_EQ(last.clamp({{2025, 2, 1}, {2025, 2, 20}}).end, QDate(2025, 2, 10));
}

TEST(InputBorder, StateTable) {
    struct Case {
        const char* name;
        InputBorderState state;
        InputBorder expected;
    };
    const QColor red = wt::errorRed();
    const QColor grey = wt::chromeBorder(false);
    // At rest the outline that finds the field, at 3:1; a disabled field keeps the dividers' grey.
    const QColor outline = ThemePalette(false).role(VisualRole::fieldBorder);
    const QColor accent = wt::accent(false);
    const Case cases[] = {
        {"plain", {}, {outline, 1.0}},
        {"focused", {.focused = true}, {accent, 1.4}},
        {"error without text", {.hasError = true}, {red, 1.0}},
        {"error without text, focused", {.focused = true, .hasError = true}, {red, 1.4}},
        {"error text, red border, focused", {.focused = true, .hasError = true, .errorTextShown = true}, {red, 1.0}},
        {"error text, no red border",
         {.hasError = true, .errorTextShown = true, .redErrorBorder = false},
         {outline, 1.0}},
        {"error text, no red border, focused",
         {.focused = true, .hasError = true, .errorTextShown = true, .redErrorBorder = false},
         {accent, 1.4}},
        {"navy border is the theme's outline", {.borderColor = wt::navy()}, {outline, 1.0}},
        {"disabled", {.enabled = false}, {withOpacity(grey, 0.6), 1.0}},
        {"given width", {.focused = true, .borderWidth = 2.0}, {accent, 2.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inputBorderFor(c.state), c.expected);
    }
}
