/*
 * Checks a control that unfolds into PDF and Excel choices and runs one export coroutine at a
 * time. The scripted exports wait on a timer that the test starts, so a test can act while an
 * export is still running. When the export ends, by success or by exception, the control folds and
 * its running state clears.
 */
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/export_format_icon.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"
#include "widget_test_window.h"

#include <QCoroSignal>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brakenvale;

namespace {

// An export that runs until the test releases it, then succeeds or fails.
struct ScriptedExport {
    // Nothing times out until a test calls gate.start(0), and even then only once the event loop
    // runs.
    QTimer gate;
    int calls = 0;
    bool fail = false;

    ScriptedExport() { gate.setSingleShot(true); }
    AnimatedExportButton::ExportAction action() {
        // The coroutine works through the captured this, so the ScriptedExport has to stay alive
        // and in place until the export has ended.
        return [this]() -> QCoro::Task<void> {
            ++calls;
            co_await brakenvale::test::SignalOnce(&gate, &QTimer::timeout);
            if (fail)
                throw std::runtime_error("disk full");
        };
    }
};

void tap(const QWidget* win, const char* name) {
    auto* w = test::find<QWidget>(win, name);
    // A fatal assertion returns from tap() only, so the calling test goes on after a missing
    // widget.
    ASSERT_TRUE(w) << name;
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

TEST(AnimatedExportButton, OneExportAtATimeThenFoldsAgain) {
    auto win = test::makeWindow();
    ScriptedExport pdf, xls;
    auto* button = new AnimatedExportButton(pdf.action(), xls.action(), win.get());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(button->isExpanded());
    tap(win.get(), "export_pdf");
    EXPECT_EQ(button->running(), AnimatedExportButton::Format::pdf);
    // These three taps land while the PDF export waits at its gate: a second PDF, an Excel export
    // and closing must all be ignored.
    tap(win.get(), "export_pdf");
    tap(win.get(), "export_xls");
    tap(win.get(), "export_close");
    EXPECT_EQ(pdf.calls, 1);
    EXPECT_EQ(xls.calls, 0);
    EXPECT_TRUE(button->isExpanded());
    pdf.gate.start(0);
    ASSERT_TRUE(test::waitUntil([&] { return !button->running(); }));
    EXPECT_FALSE(button->isExpanded());
}

TEST(AnimatedExportButton, FailureFoldsTheControlAndReachesTheCaller) {
    auto win = test::makeWindow();
    ScriptedExport pdf, xls;
    xls.fail = true;
    auto* button = new AnimatedExportButton(pdf.action(), xls.action(), win.get());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Starting the gate before the export is fine, since a zero timer fires only when runTask()
    // turns the event loop.
    xls.gate.start(0);
    EXPECT_THROW(test::runTask(button->runExport(AnimatedExportButton::Format::excel)), std::runtime_error);
    EXPECT_FALSE(button->running());
    EXPECT_FALSE(button->isExpanded());

    // A control that leaves the screen during an export is not touched when it ends.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    tap(win.get(), "export_pdf");
    // The export is still suspended at its gate here, so it resumes after its button is gone.
    delete button;
    pdf.gate.start(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(pdf.calls, 1);
}

TEST(ExportFormatIcon, LabelsAndSizes) {
    EXPECT_TRUE(ExportFormatIcon("pdf", 20).isPdf());
    EXPECT_FALSE(ExportFormatIcon("Excel", 20).isPdf());
    EXPECT_FALSE(ExportFormatIcon("CSV", 20).isPdf());
    EXPECT_EQ(ExportFormatIcon::caption(false, 24), "XLS");
    EXPECT_EQ(ExportFormatIcon::caption(true, 20), "");
    // Below the caption size the glyph takes 0.62 of the icon, 20 * 0.62 = 12.4; at 24 a caption
    // shares the room and the glyph takes 0.46, 24 * 0.46 = 11.04.
    EXPECT_DOUBLE_EQ(ExportFormatIcon::glyphSize(20), 12.4);
    EXPECT_DOUBLE_EQ(ExportFormatIcon::glyphSize(24), 11.04);
}
