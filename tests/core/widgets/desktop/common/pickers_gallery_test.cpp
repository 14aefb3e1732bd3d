// Renders the calendars, pickers and export controls offscreen in both themes to PNG files (into
// BRAKENVALE_SHOTS_DIR for checking by eye, else a temporary folder), and checks each picture:
// the window's size, and every control placed on it painted.
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_calendar.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_time_picker.h"
#include "core/widgets/desktop/common/custom_date_range_picker_dialog.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/common/export_format_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "widget_test_window.h"

#include <QTest>

#include <optional>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// A fixed day handed to the pickers as today, so the pictures and the highlighted day do not
// depend on when the test runs.
const QDate kGalleryToday(2025, 4, 16);

const test::GalleryShots& pickerShots() {
    static const test::GalleryShots shots;
    return shots;
}

// Every control placed on the window must have painted, unless `regions` names what to check
// (a dialog covers the controls beneath it).
void save(QWidget* window, const QString& name, bool dark, std::optional<QList<QRect>> regions = std::nullopt) {
    QCoreApplication::processEvents();
    // The default areas are gathered after the events have run, so controls still being laid out
    // are not measured too early.
    EXPECT_TRUE(pickerShots().save(window, QStringLiteral("%1_%2").arg(name, dark ? "dark" : "light"),
                                   regions.value_or(test::visibleChildAreas(window))));
}

// A null part gives an empty rectangle instead of a crash. Otherwise `window` must be an ancestor
// of `part`, as mapTo() requires.
QRect areaIn(const QWidget* window, const QWidget* part) {
    return part ? QRect(part->mapTo(window, QPoint(0, 0)), part->size()) : QRect();
}

std::unique_ptr<QWidget> canvas(bool dark) {
    auto win = test::makeWindow({1000, 560}, dark);
    win->setAutoFillBackground(true);
    QPalette pal = win->palette();
    pal.setColor(QPalette::Window, dark ? QColor::fromRgba(0xFF101010) : QColor::fromRgba(0xFFF5F7FB));
    win->setPalette(pal);
    return win;
}

} // namespace

// Opens one popup after another on a shared window. Each control is deleted once pictured, so
// neither it nor its popup is in the next picture, and controls not yet reached stay visible in
// the earlier ones.
TEST(PickersGallery, RendersInBothThemes) {
    AppFonts::registerAll();
    for (bool dark : {false, true}) {
        auto win = canvas(dark);
        // The window is passed as parent and no layout is used, so each control here is moved and
        // shown by hand.
        auto* date = new AppDatePicker({.label = "Holiday Date", .selectedDate = QDate(2025, 4, 8),
                                        .lastDate = QDate(2025, 4, 25), .today = [] { return kGalleryToday; }}, win.get());
        date->move(20, 20);
        date->show();
        auto* time = new AppTimePicker({.value = "09:05 AM", .width = 140, .height = 35}, win.get());
        time->move(320, 42);
        time->show();
        auto* range = new DateRangePickerButton({.selectedRange = DateRange{QDate(2025, 4, 7), QDate(2025, 4, 12)},
                                                 .today = [] { return kGalleryToday; }}, win.get());
        range->move(560, 40);
        range->show();
        auto* exportButton = new AnimatedExportButton([]() -> QCoro::Task<void> { co_return; },
                                                      []() -> QCoro::Task<void> { co_return; }, win.get());
        exportButton->move(750, 40);
        exportButton->show();
        int x = 560;
        // The first entry spells out std::pair so that the plain braces after it take the same
        // type. Two labels appear at size 20 and two at 36.
        for (auto [label, size] : {std::pair{"PDF", 20.0}, {"XLS", 20.0}, {"PDF", 36.0}, {"Excel", 36.0}}) {
            auto* badge = new ExportFormatIcon(label, size, win.get());
            badge->move(x, 120);
            badge->show();
            // Badges differ in width, so each starts 10 pixels after the end of the one before it.
            x += badge->width() + 10;
        }
        auto* calendar = new AppCalendar({.initialMonth = kGalleryToday, .selectedDate = QDate(2025, 4, 14),
                                          .colorBuilder = [](QDate) { return widget_tokens::navy(); },
                                          .dayColorBuilder = [](QDate d) -> std::optional<QColor> {
                                              // Gives one day a colour of its own and returns
                                              // nothing for the others, so both answers of the
                                              // builder are in the picture.
                                              if (d == QDate(2025, 4, 18))
                                                  return widget_tokens::weekendRed();
                                              return std::nullopt;
                                          }},
                                         win.get());
        calendar->setGeometry(560, 200, 320, 340);
        calendar->show();
        // The export pill first: any press outside the open calendar closes it.
        QTest::mouseClick(exportButton, Qt::LeftButton, {}, QPoint(10, 10));
        // Aims at the middle of the field, not of the whole widget, which carries a label too.
        QTest::mouseClick(date, Qt::LeftButton, {}, date->fieldRect().center());
        // The condition is never true, so this waits the full 350 milliseconds; the shorter waits
        // below work the same way.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(350)); // let the fades end
        save(win.get(), "date_picker_calendar_export", dark);
        delete date;

        QTest::mouseClick(time, Qt::LeftButton);
        test::waitUntil([] { return false; }, std::chrono::milliseconds(250));
        save(win.get(), "time_picker", dark);
        delete time;

        QTest::mouseClick(range, Qt::LeftButton);
        test::waitUntil([] { return false; }, std::chrono::milliseconds(250));
        save(win.get(), "range_popup", dark);
        delete range;

        auto* dialog = CustomDateRangePickerDialog::open(win.get(), {.today = kGalleryToday});
        // Days are found by object names ending in the ISO date. The clicks choose 6 April and
        // then 9 April, so the range runs over the days between. Both lie in the month of the
        // fixed today.
        QTest::mouseClick(test::find<QWidget>(win.get(), "custom_range_day_2025-04-06"), Qt::LeftButton);
        QTest::mouseClick(test::find<QWidget>(win.get(), "custom_range_day_2025-04-09"), Qt::LeftButton);
        // The open dialog covers the remaining controls, so checking every child of the window
        // would fail. Only the two clicked days are checked, looked up again after the clicks.
        save(win.get(), "custom_range_dialog", dark,
             QList<QRect>{areaIn(win.get(), test::find<QWidget>(win.get(), "custom_range_day_2025-04-06")),
                          areaIn(win.get(), test::find<QWidget>(win.get(), "custom_range_day_2025-04-09"))});
        // The dialog goes before the window does, leaving the next theme to start with a new one.
        delete dialog;
    }
}
