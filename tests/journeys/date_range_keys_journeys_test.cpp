// A book's date range without a mouse: Tab reaches the filter bar's date field, Space opens its
// calendar holding the keyboard, the arrows move the day mark and Enter taps the start and then
// the end, after which the field shows the new range with the keyboard back on it; Escape closes
// the calendar and leaves the page where it is.
#include "tests/journeys/journey_harness.h"

#include "core/widgets/desktop/common/date_range_calendar_popup.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "tests/journeys/journey_harness_support.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using DateRangeKeysJourney = JourneyTest;

DateRangeCalendarPopup* shownCalendar(QWidget& window) {
    for (auto* calendar : window.findChildren<DateRangeCalendarPopup*>())
        if (calendar->isVisible())
            return calendar;
    return nullptr;
}

bool focusInside(const QWidget* widget) {
    const QWidget* focused = QApplication::focusWidget();
    return widget && focused && (focused == widget || widget->isAncestorOf(focused));
}

TEST_F(DateRangeKeysJourney, TheFilterBarsDatesAreChosenByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    auto* field = qobject_cast<DateRangePickerButton*>(waitForNamed(QStringLiteral("filter_dates")));
    ASSERT_TRUE(field);
    const QString route = topRoute();
    for (int press = 0; press < 30 && QApplication::focusWidget() != field; ++press)
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), field)
        << "Shift+Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();

    pressKey(Qt::Key_Space);
    DateRangeCalendarPopup* calendar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (calendar = shownCalendar(window())) != nullptr; })) << "Space opens it";
    EXPECT_TRUE(focusInside(calendar)) << "the calendar holds the keyboard";
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return shownCalendar(window()) == nullptr; })) << "Escape closes it";
    EXPECT_EQ(topRoute(), route) << "Escape leaves the page where it is";
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard is back on the field";

    const QString before = field->valueText();
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return (calendar = shownCalendar(window())) != nullptr; })) << "Enter opens it";
    const QDate start = calendar->keyedDay();
    pressKey(Qt::Key_Left);
    ASSERT_EQ(calendar->keyedDay(), start.addDays(-1)) << "Left marks the day before";
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return shownCalendar(window()) == nullptr; })) << "the range once chosen closes it";
    EXPECT_TRUE(waitUntil([&] { return field->valueText() != before; }))
        << "the field shows the chosen range: " << field->valueText().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard is back on the field";
}

} // namespace
} // namespace brakenvale::test
