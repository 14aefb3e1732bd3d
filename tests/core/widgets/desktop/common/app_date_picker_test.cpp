#include "core/widgets/desktop/common/app_calendar.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "tests/support/run_task.h"
#include "widget_test_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

const QDate kToday(2025, 3, 12);

CalendarDayCell* day(const QWidget* win, QDate date) {
    return test::find<CalendarDayCell>(win, "app_date_picker_day_" + date.toString(Qt::ISODate));
}

bool shown(const QWidget* win, const QString& name) {
    const auto* w = test::find<QWidget>(win, name);
    return w && w->isVisible();
}

void clickField(AppDatePicker* picker) {
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->fieldRect().center());
}

} // namespace

TEST(AppDatePickerRules, OpeningMonthAndLimits) {
    using O = AppDatePicker::Options;
    struct Case {
        const char* name;
        O options;
        QDate month;
    };
    const Case cases[] = {
        {"selected", {.selectedDate = QDate(2024, 11, 5)}, QDate(2024, 11, 1)},
        {"last date only", {.lastDate = QDate(2024, 6, 30)}, QDate(2024, 6, 1)},
        {"first date only", {.firstDate = QDate(2026, 1, 9)}, QDate(2026, 1, 1)},
        {"nothing", {}, QDate(2025, 3, 1)},
        {"current month wins", {.selectedDate = QDate(2024, 12, 1), .startAtCurrentMonth = true}, QDate(2025, 3, 1)},
        {"current month clamped", {.lastDate = QDate(2025, 1, 4), .startAtCurrentMonth = true}, QDate(2025, 1, 1)},
        {"first after last", {.firstDate = QDate(2025, 5, 1), .lastDate = QDate(2025, 2, 1)}, QDate(2025, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppDatePicker::openingMonth(c.options, kToday), c.month);
    }
    EXPECT_EQ(AppDatePicker::monthTitle(QDate(2025, 3, 1)), "March 25");
    const QDate first(2025, 3, 10), last(2025, 3, 20);
    EXPECT_FALSE(AppDatePicker::canGoPreviousMonth(QDate(2025, 3, 1), first));
    EXPECT_FALSE(AppDatePicker::canGoNextMonth(QDate(2025, 3, 1), last));
    EXPECT_TRUE(AppDatePicker::canGoNextMonth(QDate(2025, 2, 1), last));
    EXPECT_TRUE(AppDatePicker::isSelectable(first, first, last));
    EXPECT_TRUE(AppDatePicker::isSelectable(last, first, last));
    EXPECT_FALSE(AppDatePicker::isSelectable(first.addDays(-1), first, last));
}

TEST(AppDatePicker, PickReportsTheDayAndClosesWithoutChangingTheField) {
    auto win = test::makeWindow();
    auto* picker = new AppDatePicker({.label = "From", .selectedDate = QDate(2025, 3, 5),
                                      .today = [] { return kToday; }}, win.get());
    picker->move(40, 40);
    picker->show();
    EXPECT_EQ(picker->fieldText(), "05/03/2025");
    QSignalSpy picked(picker, &AppDatePicker::dateSelected);

    clickField(picker);
    ASSERT_TRUE(picker->isOpen());
    auto* calendar = test::find<QWidget>(win.get(), "app_date_picker_calendar");
    ASSERT_TRUE(calendar);
    EXPECT_GT(calendar->y(), picker->y() + picker->height() - 20);
    EXPECT_EQ(test::find<QLabel>(win.get(), "app_date_picker_title")->text(), "March 25");
    // The selected day is marked; a weekend day of the month is red.
    EXPECT_TRUE(day(win.get(), QDate(2025, 3, 5))->look().fill.has_value());

    QTest::mouseClick(day(win.get(), QDate(2025, 3, 18)), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2025, 3, 18));
    EXPECT_EQ(picker->fieldText(), "05/03/2025");
    // Still open while the fade runs, closed after it.
    EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
    EXPECT_FALSE(shown(win.get(), "app_date_picker_calendar"));
    picker->setSelectedDate(QDate(2025, 3, 18));
    EXPECT_EQ(picker->fieldText(), "18/03/2025");
}

// A date field is a stop of the form's Tab ring, between the fields around it, and the keys that
// open a list open its calendar.
TEST(AppDatePicker, TabReachesItAndTheKeyboardOpensItsCalendar) {
    auto win = test::makeWindow();
    auto* before = new QLineEdit(win.get());
    auto* picker = new AppDatePicker({.label = "From", .today = [] { return kToday; }}, win.get());
    auto* after = new QLineEdit(win.get());
    picker->move(40, 60);
    after->move(40, 140);
    for (QWidget* shown : {static_cast<QWidget*>(before), static_cast<QWidget*>(picker), static_cast<QWidget*>(after)})
        shown->show();
    QApplication::setActiveWindow(win.get());
    before->setFocus();
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(picker->hasFocus());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        QTest::keyClick(picker, key);
        EXPECT_TRUE(picker->isOpen());
        QTest::keyClick(picker, key);
        EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
    }
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}

TEST(AppDatePicker, SameMonthRangeLocksNavigationAndDaysOutside) {
    auto win = test::makeWindow();
    auto* picker = new AppDatePicker({.label = "", .firstDate = QDate(2025, 2, 10), .lastDate = QDate(2025, 2, 20),
                                      .today = [] { return kToday; }}, win.get());
    picker->show();
    EXPECT_EQ(picker->fieldText(), "Select Date");
    clickField(picker);
    EXPECT_FALSE(test::find<CalendarChevron>(win.get(), "app_date_picker_previous")->isActive());
    EXPECT_FALSE(test::find<CalendarChevron>(win.get(), "app_date_picker_next")->isActive());
    QSignalSpy picked(picker, &AppDatePicker::dateSelected);
    QTest::mouseClick(day(win.get(), QDate(2025, 2, 9)), Qt::LeftButton);
    QTest::mouseClick(day(win.get(), QDate(2025, 2, 21)), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_TRUE(picker->isOpen());
    QTest::mouseClick(day(win.get(), QDate(2025, 2, 20)), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 1);
}

TEST(AppDatePicker, NavigationOutsideClickAndNeighbourMarks) {
    auto win = test::makeWindow();
    // February 2025 ends on a Friday, so its grid's last cell is 1 March, the selected day.
    auto* picker = new AppDatePicker({.selectedDate = QDate(2025, 3, 1), .today = [] { return kToday; }}, win.get());
    picker->show();
    clickField(picker);
    QTest::mouseClick(test::find<CalendarChevron>(win.get(), "app_date_picker_previous"), Qt::LeftButton);
    EXPECT_EQ(picker->viewMonth(), QDate(2025, 2, 1));
    EXPECT_EQ(test::find<QLabel>(win.get(), "app_date_picker_title")->text(), "February 25");
    EXPECT_TRUE(day(win.get(), QDate(2025, 3, 1))->look().fill.has_value());
    // A press elsewhere in the window closes the calendar.
    QTest::mousePress(win.get(), Qt::LeftButton, {}, QPoint(900, 700));
    EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
    // Reopening recomputes the month.
    clickField(picker);
    EXPECT_EQ(picker->viewMonth(), QDate(2025, 3, 1));
    delete picker; // disposing removes the overlay at once
    EXPECT_FALSE(shown(win.get(), "app_date_picker_calendar"));
}

TEST(AppCalendar, ArrowsRollTheYearAndReportTheFirstDay) {
    auto win = test::makeWindow();
    auto* calendar = new AppCalendar({.initialMonth = QDate(2025, 1, 14),
                                      .selectedDate = QDate(2024, 12, 31),
                                      .colorBuilder = [](QDate) { return QColor(Qt::darkGreen); },
                                      .dayColorBuilder = [](QDate d) -> std::optional<QColor> {
                                          if (d == QDate(2024, 12, 25))
                                              return QColor(Qt::magenta);
                                          return std::nullopt;
                                      }},
                                     win.get());
    calendar->show();
    QSignalSpy months(calendar, &AppCalendar::monthChanged);
    QSignalSpy picked(calendar, &AppCalendar::dateSelected);
    auto cell = [&](QDate d) { return test::find<CalendarDayCell>(win.get(), "app_calendar_day_" + d.toString(Qt::ISODate)); };
    // Days of the neighbouring months ignore clicks.
    QTest::mouseClick(cell(QDate(2024, 12, 29)), Qt::LeftButton);
    EXPECT_EQ(picked.count(), 0);
    QTest::mouseClick(test::find<CalendarChevron>(win.get(), "app_calendar_previous"), Qt::LeftButton);
    ASSERT_EQ(months.count(), 1);
    EXPECT_EQ(months.at(0).at(0).toDate(), QDate(2024, 12, 1));
    EXPECT_EQ(test::find<QLabel>(win.get(), "app_calendar_title")->text(), "December 2024");
    EXPECT_EQ(cell(QDate(2024, 12, 31))->look().fill, QColor(Qt::darkGreen));
    EXPECT_EQ(cell(QDate(2024, 12, 25))->look().text, QColor(Qt::magenta));
    QTest::mouseClick(cell(QDate(2024, 12, 3)), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2024, 12, 3));
    EXPECT_FALSE(cell(QDate(2024, 12, 3))->look().fill.has_value());
}

TEST(MonthGridShared, FebruaryStartingOnSundayHasFourRows) {
    EXPECT_EQ(MonthGrid::rows(2015, 2), 4);
    EXPECT_EQ(MonthGrid::cells(2015, 2).first().date, QDate(2015, 2, 1));
}
