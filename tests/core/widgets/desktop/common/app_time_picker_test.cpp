/*
 * Checks the text rules that turn a time string into hour, minute and period and back, then drives
 * a live picker with mouse clicks. A column click must report the whole new time, while the
 * picker's own value changes only through setValue. The widget steps depend on their order, since
 * one signal spy counts across both openings.
 */
#include "core/widgets/desktop/common/app_time_picker.h"
#include "tests/support/run_task.h"
#include "widget_test_window.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

void clickEntry(const QWidget* win, const QString& name) {
    auto* entry = test::find<QWidget>(win, "app_time_picker_" + name);
    // A failed assert here leaves only this helper; the calling test carries on without the click.
    ASSERT_TRUE(entry) << name.toStdString();
    QTest::mouseClick(entry, Qt::LeftButton);
}

} // namespace

TEST(AppTimePickerRules, ReadAndFormat) {
    using C = AppTimePicker::Clock;
    const C start{};
    struct Case {
        const char* value;
        C read;
    };
    // Hours stay on the 12-hour clock, so 12 AM reads as 12, not 0. A rejected value gives the
    // whole fallback: "13:00 PM" keeps neither its minutes nor its period.
    const Case cases[] = {
        {"", start},
        {"11:07 PM", {11, 7, "PM"}},
        {"12:00 AM", {12, 0, "AM"}},
        {"12:30 PM", {12, 30, "PM"}},
        {"9:05 AM", start},   // the hour needs two digits
        {"13:00 PM", start},
        {"garbage", start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AppTimePicker::read(c.value, start), c.read);
    }
    EXPECT_EQ(AppTimePicker::format({12, 30, "AM"}), "12:30 AM");
    EXPECT_EQ(AppTimePicker::format({12, 0, "PM"}), "12:00 PM");
    EXPECT_EQ(AppTimePicker::format({10, 7, "PM"}), "10:07 PM");
}

TEST(AppTimePicker, EveryColumnClickReportsAndDoneOnlyCloses) {
    auto win = test::makeWindow();
    auto* picker = new AppTimePicker({.value = "", .width = 140, .height = 35}, win.get());
    picker->show();
    QSignalSpy changed(picker, &AppTimePicker::changed);
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(picker->isOpen());
    clickEntry(win.get(), "period_PM");
    // Fatal, because the next line indexes the first report.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "09:00 PM");
    clickEntry(win.get(), "period_PM"); // the marked entry still reports
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(picker->value(), ""); // the owner has not set it
    clickEntry(win.get(), "done");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));

    // Reopening reads the owner's value; an unmarked minute keeps its value.
    picker->setValue("11:07 PM");
    QTest::mouseClick(picker, Qt::LeftButton);
    clickEntry(win.get(), "hour_10");
    EXPECT_EQ(changed.last().at(0).toString(), "10:07 PM");
    // A press outside the panel closes it and reaches nothing beneath.
    QWidget* catcher = nullptr;
    // Hidden catchers may be found too, so only a visible one is taken.
    for (auto* w : win->findChildren<QWidget*>("popup_click_catcher"))
        if (w->isVisible())
            catcher = w;
    ASSERT_TRUE(catcher);
    QTest::mousePress(catcher, Qt::LeftButton, {}, QPoint(900, 700));
    EXPECT_TRUE(test::waitUntil([&] { return !picker->isOpen(); }));
}
