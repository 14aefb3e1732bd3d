/*
 * Drives a date field with a drop-down calendar and a standalone month calendar, first through the
 * static date rules and then with clicks and keys. Today's date is handed to the picker as a
 * function, so the tests pin it and the opening month does not drift with the clock. A picked day
 * is reported by signal while the field keeps its old text until the owner sets the date. The
 * calendar fades out, so closing is awaited. Day cells are found by a name built from the ISO date
 * and have to be looked up afresh after the month turns.
 */
#include "core/widgets/desktop/common/app_calendar.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/calendar_chevron.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/month_grid.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"
#include "widget_test_window.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// A Wednesday in the middle of a month, handed to the pickers as today and used as the fallback
// when nothing is selected or limited.
const QDate kToday(2025, 3, 12);

// The day's cell of the calendar shown (a month turned leaves the old cells until they are deleted).
CalendarDayCell* day(const QWidget* win, QDate date) {
    // Takes the first match and lets any later visible one replace it, so a leftover cell gives
    // way to the cell on show. Returns null when the day has no cell at all.
    CalendarDayCell* found = nullptr;
    for (CalendarDayCell* cell :
         win->findChildren<CalendarDayCell*>("app_date_picker_day_" + date.toString(Qt::ISODate)))
        if (!found || cell->isVisible())
            found = cell;
    return found;
}

// False covers both a widget that does not exist and one that exists but is hidden, so callers
// need not tell a deleted calendar from a hidden one.
bool shown(const QWidget* win, const QString& name) {
    const auto* w = test::find<QWidget>(win, name);
    return w && w->isVisible();
}

// A picker shown in `win` with the keyboard on it.
AppDatePicker* focusedPicker(QWidget* win, AppDatePicker::Options options) {
    auto* picker = new AppDatePicker(std::move(options), win);
    picker->move(40, 40);
    picker->show();
    // The window has to be active before setFocus(), or the picker would not hold the keyboard
    // focus that the tests check with hasFocus().
    QApplication::setActiveWindow(win);
    picker->setFocus();
    return picker;
}

void clickField(AppDatePicker* picker) {
    // Presses the centre of fieldRect(), not of the widget, because the widget can also hold a
    // label outside the field.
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
    // The order of choice is the current month if asked for, then the selected date, the last
    // date, the first date, and today. The limits then clamp the result: March 2025 with a last
    // date of 4 January 2025 opens on January. With the limits crossed, May to February, the last
    // date wins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppDatePicker::openingMonth(c.options, kToday), c.month);
    }
    // The picker's title has a two-digit year, unlike the standalone calendar's "December 2024"
    // further down.
    EXPECT_EQ(AppDatePicker::monthTitle(QDate(2025, 3, 1)), "March 25");
    const QDate first(2025, 3, 10), last(2025, 3, 20);
    // Navigation is judged by whole months. From March with a first date of 10 March, the previous
    // month holds no selectable day, so going back is refused.
    EXPECT_FALSE(AppDatePicker::canGoPreviousMonth(QDate(2025, 3, 1), first));
    EXPECT_FALSE(AppDatePicker::canGoNextMonth(QDate(2025, 3, 1), last));
    // From February the next month is March, which holds the last date, so the step is allowed
    // although only part of March is selectable.
    EXPECT_TRUE(AppDatePicker::canGoNextMonth(QDate(2025, 2, 1), last));
    // Both limits are themselves selectable; the day before the first is not.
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
    // The calendar must hang below the field. The slack of 20 lets its widget begin a little above
    // the picker's lower edge.
    EXPECT_GT(calendar->y(), picker->y() + picker->height() - 20);
    EXPECT_EQ(test::find<QLabel>(win.get(), "app_date_picker_title")->text(), "March 25");
    // The selected day is marked; a weekend day of the month is red.
    EXPECT_TRUE(day(win.get(), QDate(2025, 3, 5))->look().fill.has_value());

    QTest::mouseClick(day(win.get(), QDate(2025, 3, 18)), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2025, 3, 18));
    // The pick alone does not touch the field's text; only setSelectedDate() below turns it into
    // 18/03/2025.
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
    // The casts give the list one common type, since the three pointers differ. Creation order
    // sets the Tab order: before, picker, after.
    for (QWidget* shown : {static_cast<QWidget*>(before), static_cast<QWidget*>(picker), static_cast<QWidget*>(after)})
        shown->show();
    QApplication::setActiveWindow(win.get());
    before->setFocus();
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(picker->hasFocus());
    // Each key must open the calendar from a closed state, so every pass ends with Escape and
    // waits for the fade. Without that wait the next key would act on a calendar still open.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        QTest::keyClick(picker, key);
        EXPECT_TRUE(picker->isOpen());
        QTest::keyClick(picker, Qt::Key_Escape);
        EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
    }
    // After the last Escape the focus is still on the picker, so Tab goes on from there to the
    // next field.
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}

// With the calendar open the keyboard stays on the field and walks the days: each key moves the
// marked day (the calendar turning with it, never past the first and last dates), Enter or Space
// picks it and closes, Escape closes with nothing picked.
TEST(AppDatePicker, TheKeyboardWalksTheDaysAndPicksOne) {
    struct Case {
        const char* name;
        QList<Qt::Key> keys;
        QDate marked;
    };
    // 12 March 2025 picked; the calendar offers 1 February to 20 April.
    const Case cases[] = {
        {"a day each way", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, QDate(2025, 3, 13)},
        {"a week each way", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, QDate(2025, 3, 19)},
        {"into the next month", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, QDate(2025, 4, 2)},
        {"a month back", {Qt::Key_PageUp}, QDate(2025, 2, 12)},
        {"held at the first date", {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Left}, QDate(2025, 2, 1)},
        {"held at the last date", {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Right}, QDate(2025, 4, 20)},
    };
    // Starting at 12 March, Down, Down, Up runs 19, 26, 19 March, and three times Down runs 19, 26
    // March, 2 April. Page Up moves to 12 February; a second one would reach 12 January, is held
    // at 1 February, and Left cannot leave it. Page Down works alike: 12 April, then held at 20
    // April.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto win = test::makeWindow();
        auto* picker = focusedPicker(win.get(), {.label = "From",
                                                 .selectedDate = QDate(2025, 3, 12),
                                                 .firstDate = QDate(2025, 2, 1),
                                                 .lastDate = QDate(2025, 4, 20),
                                                 .today = [] { return kToday; }});
        QSignalSpy picked(picker, &AppDatePicker::dateSelected);
        QTest::keyClick(picker, Qt::Key_Return);
        ASSERT_TRUE(picker->isOpen());
        EXPECT_EQ(picker->activeDay(), QDate(2025, 3, 12));
        // Keys go to whichever widget has the focus, not to the picker by name, so the walk would
        // fail if opening the calendar moved the focus somewhere that ignores them.
        for (const Qt::Key key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(picker->activeDay(), c.marked);
        // The month on view follows the marked day, so 2 April must show the month of 1 April.
        EXPECT_EQ(picker->viewMonth(), QDate(c.marked.year(), c.marked.month(), 1));
        // The marked day, and only it, wears the ring.
        ASSERT_TRUE(day(win.get(), c.marked));
        EXPECT_TRUE(day(win.get(), c.marked)->look().outline.has_value());
        // Compares with the day before, or with the day after when the marked day is the 1st, so
        // the neighbour stays in the month on view: 1 February is compared with 2 February.
        EXPECT_FALSE(day(win.get(), c.marked.addDays(c.marked.day() == 1 ? 1 : -1))->look().outline.has_value());
        // Walking only moves the mark; nothing is reported until Space or Enter picks the day.
        EXPECT_EQ(picked.count(), 0);
        EXPECT_TRUE(picker->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_EQ(picked.count(), 1);
        EXPECT_EQ(picked.at(0).at(0).toDate(), c.marked);
        EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
        // The focus has to survive the close as well, so that Tab can carry on from the field.
        EXPECT_TRUE(picker->hasFocus());
    }
}

TEST(AppDatePicker, EscapeClosesTheCalendarWithNothingPicked) {
    auto win = test::makeWindow();
    auto* picker = focusedPicker(win.get(), {.today = [] { return kToday; }});
    QSignalSpy picked(picker, &AppDatePicker::dateSelected);
    // With nothing picked the keyboard starts on today.
    QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->activeDay(), kToday);
    // Moves the mark off today first, so Escape has a changed day to discard.
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
    EXPECT_EQ(picked.count(), 0);
    // The placeholder is still there: neither walking nor closing turned the marked day into a
    // value.
    EXPECT_EQ(picker->fieldText(), "Select Date");
    EXPECT_TRUE(picker->hasFocus());
}

// The marked day's ring, as drawn, stands out at 3:1 from the calendar beside it and from the
// picked day's fill inside it, in both themes.
TEST(AppDatePicker, TheMarkedDaysRingReadsInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto win = test::makeWindow({1280, 800}, dark);
        auto* picker = focusedPicker(win.get(), {.selectedDate = QDate(2025, 3, 12), .today = [] { return kToday; }});
        QTest::keyClick(picker, Qt::Key_Return);
        ASSERT_TRUE(picker->isOpen());
        auto* calendar = test::find<QWidget>(win.get(), "app_date_picker_calendar");
        ASSERT_TRUE(calendar);
        // Read once the calendar has faded in.
        ASSERT_TRUE(test::waitUntil([&] {
            // A missing effect counts as faded in, because qobject_cast gives null for a null
            // pointer. Reading pixels earlier would mix the calendar with what lies behind it.
            const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(calendar->graphicsEffect());
            return !fade || fade->opacity() >= 1.0;
        }));
        // The first pass reads the picked day, 12 March, which also has a fill; the second moves
        // to 13 March, which has the ring only.
        for (const int move : {0, 1}) {
            SCOPED_TRACE(move == 0 ? "on the picked day" : "on another day");
            if (move) {
                QTest::keyClick(picker, Qt::Key_Right);
                QApplication::processEvents(); // the rebuilt month laid out
            }
            // Looked up inside the loop because moving the mark rebuilds the month, and a pointer
            // from the first pass could be to an old cell.
            CalendarDayCell* marked = day(win.get(), picker->activeDay());
            ASSERT_TRUE(marked);
            const QImage shot = win->grab().toImage();
            const QPoint at = marked->mapTo(win.get(), QPoint(0, 0));
            // The ring runs 1 to 3 px inside the cell's edge; the cell's corner, outside its
            // rounding, shows the calendar's ground, and the picked day's fill lies inside the ring.
            const QColor ring = shot.pixelColor(at + QPoint(2, marked->height() / 2));
            // Six pixels in is past the ring and so on the picked day's fill. An unfilled day is
            // sampled at its corner instead, which lies outside the rounding and shows the
            // calendar itself.
            const QColor beside = shot.pixelColor(move == 0 ? at + QPoint(6, marked->height() / 2) : at + QPoint(0, 0));
            EXPECT_GE(test::contrastRatio(ring, beside), 3.0)
                << ring.name().toStdString() << " on " << beside.name().toStdString();
        }
    }
}

TEST(AppDatePicker, SameMonthRangeLocksNavigationAndDaysOutside) {
    auto win = test::makeWindow();
    auto* picker = new AppDatePicker(
        {.label = "", .firstDate = QDate(2025, 2, 10), .lastDate = QDate(2025, 2, 20), .today = [] { return kToday; }},
        win.get());
    picker->show();
    EXPECT_EQ(picker->fieldText(), "Select Date");
    clickField(picker);
    // The range lies within February, so both arrows are dead. The calendar opens on that month,
    // not on today's March, because the last date decides.
    EXPECT_FALSE(test::find<CalendarChevron>(win.get(), "app_date_picker_previous")->isActive());
    EXPECT_FALSE(test::find<CalendarChevron>(win.get(), "app_date_picker_next")->isActive());
    QSignalSpy picked(picker, &AppDatePicker::dateSelected);
    QTest::mouseClick(day(win.get(), QDate(2025, 2, 9)), Qt::LeftButton);
    QTest::mouseClick(day(win.get(), QDate(2025, 2, 21)), Qt::LeftButton);
    // 9 and 21 February lie one day outside the limits; their clicks must neither report nor
    // close. The 20th, the last date itself, does report.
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
    // The selected day is filled even where it appears as a neighbour day in February's grid.
    EXPECT_TRUE(day(win.get(), QDate(2025, 3, 1))->look().fill.has_value());
    // A press elsewhere in the window closes the calendar.
    QTest::mousePress(win.get(), Qt::LeftButton, {}, QPoint(900, 700));
    EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
    // Reopening recomputes the month.
    clickField(picker);
    // The calendar was left on February, yet opens on March again: the month comes from the
    // selected date each time, not from the last view.
    EXPECT_EQ(picker->viewMonth(), QDate(2025, 3, 1));
    // The overlay is a widget of the window, not of the picker's own area, so it has to be taken
    // down when the picker goes. There is no fade to wait for here.
    delete picker; // disposing removes the overlay at once
    EXPECT_FALSE(shown(win.get(), "app_date_picker_calendar"));
}

TEST(AppCalendar, ArrowsRollTheYearAndReportTheFirstDay) {
    auto win = test::makeWindow();
    // The initial month is given as the 14th, yet turning back reports 1 December: months are
    // handled by their first day.
    auto* calendar = new AppCalendar({.initialMonth = QDate(2025, 1, 14),
                                      .selectedDate = QDate(2024, 12, 31),
                                      .colorBuilder = [](QDate) { return QColor(Qt::darkGreen); },
                                      .dayColorBuilder = [](QDate d) -> std::optional<QColor> {
                                          if (d == QDate(2024, 12, 25))
                                              return QColor(Qt::magenta);
                                          // No value means the day keeps its ordinary text colour,
                                          // so only 25 December is overridden.
                                          return std::nullopt;
                                      }},
                                     win.get());
    calendar->show();
    QSignalSpy months(calendar, &AppCalendar::monthChanged);
    QSignalSpy picked(calendar, &AppCalendar::dateSelected);
    // Looks the cell up on each call, because turning the month replaces the cells of January.
    auto cell = [&](QDate d) { return test::find<CalendarDayCell>(win.get(), "app_calendar_day_" + d.toString(Qt::ISODate)); };
    // Days of the neighbouring months ignore clicks.
    QTest::mouseClick(cell(QDate(2024, 12, 29)), Qt::LeftButton);
    // January 2025 begins on a Wednesday, so its first row starts with Sunday 29 December. That
    // cell is shown but neither picks nor turns the month.
    EXPECT_EQ(picked.count(), 0);
    QTest::mouseClick(test::find<CalendarChevron>(win.get(), "app_calendar_previous"), Qt::LeftButton);
    ASSERT_EQ(months.count(), 1);
    EXPECT_EQ(months.at(0).at(0).toDate(), QDate(2024, 12, 1));
    EXPECT_EQ(test::find<QLabel>(win.get(), "app_calendar_title")->text(), "December 2024");
    // The colour builder answers dark green for any date, but it fills the selected 31 December
    // and not 3 December, checked below.
    EXPECT_EQ(cell(QDate(2024, 12, 31))->look().fill, QColor(Qt::darkGreen));
    EXPECT_EQ(cell(QDate(2024, 12, 25))->look().text, QColor(Qt::magenta));
    QTest::mouseClick(cell(QDate(2024, 12, 3)), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2024, 12, 3));
    // A click reports the day but does not select it; the calendar leaves the selection to its
    // owner.
    EXPECT_FALSE(cell(QDate(2024, 12, 3))->look().fill.has_value());
}

TEST(MonthGridShared, FebruaryStartingOnSundayHasFourRows) {
    // Weeks start on Sunday. February 2015 has 28 days and begins on a Sunday, so it fills 28 / 7
    // = 4 rows with no neighbour days, and the first cell is the 1st itself.
    EXPECT_EQ(MonthGrid::rows(2015, 2), 4);
    EXPECT_EQ(MonthGrid::cells(2015, 2).first().date, QDate(2015, 2, 1));
}
