#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/custom_date_range_picker_dialog.h"
#include "core/widgets/desktop/common/date_range_calendar_popup.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "tests/support/run_task.h"
#include "widget_test_window.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

const QDate kRangeToday(2025, 4, 16); // a Wednesday

CalendarDayCell* cell(const QWidget* win, const char* prefix, QDate d) {
    return test::find<CalendarDayCell>(win, QString::fromLatin1(prefix) + d.toString(Qt::ISODate));
}

// A day of the open range popup. A closed popup's panel is hidden at once but deleted later, so
// until the event loop has run its deferred deletions the window holds two sets of day cells;
// a plain lookup by name found the closed one about once in ten runs under the sanitizer.
const QWidget* openPopupPanel(const QWidget* win) {
    for (const QWidget* panel : win->findChildren<QWidget*>(QStringLiteral("date_range_popup_panel"))) {
        if (!panel->isHidden())
            return panel;
    }
    return nullptr;
}

CalendarDayCell* openPopupDay(const QWidget* win, QDate d) {
    const QWidget* panel = openPopupPanel(win);
    return panel ? test::find<CalendarDayCell>(panel, QStringLiteral("date_range_day_") + d.toString(Qt::ISODate))
                 : nullptr;
}

void tapDay(const QWidget* win, QDate d) {
    auto* c = openPopupDay(win, d);
    ASSERT_TRUE(c);
    QTest::mouseClick(c, Qt::LeftButton);
}

DateRange rangeOf(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<DateRange>(); }

} // namespace

TEST(DateRangePickerButton, ReversedTapsReportOneOrderedRangeAndClose) {
    auto win = test::makeWindow();
    auto* field = new DateRangePickerButton({.today = [] { return kRangeToday; }}, win.get());
    field->show();
    EXPECT_EQ(field->valueText(), "Select Date Range");
    QSignalSpy picked(field, &DateRangePickerButton::rangeSelected);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->isOpen());
    EXPECT_EQ(test::find<QLabel>(win.get(), "date_range_hint")->text(), "Tap start date, then end date");
    tapDay(win.get(), QDate(2025, 4, 10));
    EXPECT_EQ(test::find<QLabel>(win.get(), "date_range_hint")->text(), "Now tap end date · Start 10-04-2025");
    tapDay(win.get(), QDate(2025, 4, 5));
    EXPECT_EQ(picked.count(), 0); // queued after the tap
    ASSERT_TRUE(test::waitUntil([&] { return picked.count() == 1; }));
    EXPECT_EQ(rangeOf(picked, 0), (DateRange{QDate(2025, 4, 5), QDate(2025, 4, 10)}));
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(field->valueText(), "Select Date Range"); // until the owner sets it
    field->setSelectedRange(rangeOf(picked, 0));
    EXPECT_EQ(field->valueText(), "05-04-25 - 10-04-25");

    // Reopened: the owner's range is shown complete; the next tap starts anew.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(openPopupDay(win.get(), QDate(2025, 4, 7))->look().fill.has_value());
    // Future days and the neighbouring months' days cannot be tapped.
    EXPECT_FALSE(openPopupDay(win.get(), QDate(2025, 4, 17))->look().clickable);
    EXPECT_FALSE(openPopupDay(win.get(), QDate(2025, 3, 31))->look().clickable);
    EXPECT_FALSE(test::find<CalendarChevron>(openPopupPanel(win.get()), "date_range_next")->isActive());
    tapDay(win.get(), QDate(2025, 4, 7));
    tapDay(win.get(), QDate(2025, 4, 7));
    ASSERT_TRUE(test::waitUntil([&] { return picked.count() == 2; }));
    EXPECT_EQ(rangeOf(picked, 1), (DateRange{QDate(2025, 4, 7), QDate(2025, 4, 7)}));

    // Reopened at once, while the closed popup may still await deletion: the taps reach the
    // open one and each pick is reported once.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->isOpen());
        const QDate day = QDate(2025, 4, 1).addDays(round % 15);
        tapDay(win.get(), day);
        tapDay(win.get(), day);
        ASSERT_TRUE(test::waitUntil([&] { return picked.count() == 3 + round; }));
        EXPECT_EQ(rangeOf(picked, 2 + round), (DateRange{day, day}));
        EXPECT_FALSE(field->isOpen());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(picked.count(), 202) << "no report from a closed popup";
}

TEST(DateRangePickerButton, WeekWindowAndLastDateLimits) {
    auto win = test::makeWindow();
    auto* field = new DateRangePickerButton({.selectedRange = DateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)},
                                             .currentAndLastWeekOnly = true,
                                             .today = [] { return kRangeToday; }},
                                            win.get());
    field->show();
    QTest::mouseClick(field, Qt::LeftButton);
    auto* popup = test::find<DateRangeCalendarPopup>(win.get(), "date_range_calendar_popup");
    ASSERT_TRUE(popup);
    // A range wholly before the window opens as the window's first day.
    EXPECT_EQ(popup->selection().start, QDate(2025, 4, 6));
    EXPECT_EQ(popup->selection().end, QDate(2025, 4, 6));
    EXPECT_TRUE(test::find<QLabel>(win.get(), "date_range_week_window")->text().startsWith("Current + last week · 06-04-25"));
    EXPECT_FALSE(cell(win.get(), "date_range_day_", QDate(2025, 4, 5))->look().clickable);
    delete field; // removes the open popup without a report
    EXPECT_FALSE(test::find<DateRangeCalendarPopup>(win.get(), "date_range_calendar_popup") &&
                 test::find<DateRangeCalendarPopup>(win.get(), "date_range_calendar_popup")->isVisible());

    DateRangeLimits limits{.lastDate = QDate(2025, 2, 10), .today = kRangeToday};
    EXPECT_EQ(limits.clamp({QDate(2025, 2, 1), QDate(2025, 2, 20)}), (DateRange{QDate(2025, 2, 1), QDate(2025, 2, 10)}));
    EXPECT_FALSE(limits.canGoNext(QDate(2025, 2, 1)));
}

TEST(DateRangePickerButton, DefaultRangeIsReportedOnceAfterTheFirstFrame) {
    auto win = test::makeWindow();
    auto* field = new DateRangePickerButton({.defaultToToday = true, .today = [] { return kRangeToday; }}, win.get());
    QSignalSpy picked(field, &DateRangePickerButton::rangeSelected);
    EXPECT_EQ(field->valueText(), "16-04-25 - 16-04-25");
    EXPECT_EQ(picked.count(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return picked.count() == 1; }));
    field->setSelectedRange(DateRange{kRangeToday, kRangeToday});
    field->setSelectedRange(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(field->valueText(), "16-04-25 - 16-04-25");

    // An owner that takes a range before the frame gets no default.
    auto* other = new DateRangePickerButton({.defaultRange = DateRange{QDate(2025, 4, 1), QDate(2025, 4, 2)},
                                             .today = [] { return kRangeToday; }}, win.get());
    QSignalSpy otherPicked(other, &DateRangePickerButton::rangeSelected);
    other->setSelectedRange(DateRange{kRangeToday, kRangeToday});
    QCoreApplication::processEvents();
    EXPECT_EQ(otherPicked.count(), 0);
}

TEST(CustomDateRangePickerDialog, SecondTapReturnsTheRangeAfterThePause) {
    auto win = test::makeWindow();
    auto* dialog = CustomDateRangePickerDialog::open(win.get(), {.today = kRangeToday});
    QSignalSpy finished(dialog, &CustomDateRangePickerDialog::finished);
    auto tap = [&](QDate d) { QTest::mouseClick(cell(win.get(), "custom_range_day_", d), Qt::LeftButton); };
    tap(QDate(2025, 4, 20)); // a future day is fine
    QTest::mouseClick(test::find<CalendarChevron>(win.get(), "custom_range_next"), Qt::LeftButton);
    tap(QDate(2025, 5, 3));
    tap(QDate(2025, 5, 9)); // during the pause: changes the marks, not the result
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    const auto range = finished.at(0).at(0).value<std::optional<DateRange>>();
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, (DateRange{QDate(2025, 4, 20), QDate(2025, 5, 3)}));
}

TEST(CustomDateRangePickerDialog, BarrierClickReturnsNothing) {
    auto win = test::makeWindow();
    QWidget* context = win.get();
    QTimer::singleShot(0, [context] {
        auto* dialog = test::find<CustomDateRangePickerDialog>(context, "custom_date_range_picker_dialog");
        QTest::mouseClick(cell(context, "custom_range_day_", QDate(2025, 4, 2)), Qt::LeftButton);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    });
    const auto outcome = test::runTask(CustomDateRangePickerDialog::show(win.get(), {.today = kRangeToday}));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->has_value());
}
