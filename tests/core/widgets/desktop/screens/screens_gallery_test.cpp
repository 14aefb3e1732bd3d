// Renders the screen frames offscreen in both themes to PNG files (into BRAKENVALE_SHOTS_DIR for
// checking by eye, else a temporary folder) and checks what each picture is for: a book's totals
// row and record count, the toast of a failed refresh over the kept rows, a report's error state
// and a wizard whose check held Next back.
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/screens/wizard_frame.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "screen_test_rows.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include "core/widgets/desktop/common/app_step_indicator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Made on first use and kept until the program ends, so both tests and both themes save through
// the same object.
const GalleryShots& screenShots() {
    static const GalleryShots shots;
    return shots;
}

// Gives the part's rectangle in window coordinates, as the regions of a picture need; the part
// must lie inside the window. A null part gives an empty rectangle, which shoot reports as a
// failure instead of crashing here.
QRect areaOf(const QWidget* window, const QWidget* part) {
    return part ? QRect(part->mapTo(window, QPoint(0, 0)), part->size()) : QRect();
}

// Pending events run first, so layouts and repaints are done before the picture is taken. An empty
// region fails the test but does not stop it, so the picture is still saved for a look. The theme
// ends the name, as in "book_dark".
void shoot(QWidget* window, const QString& name, bool dark, const QList<QRect>& regions) {
    QCoreApplication::processEvents();
    for (const QRect& r : regions)
        EXPECT_FALSE(r.isEmpty()) << name.toStdString();
    EXPECT_TRUE(screenShots().save(window, QStringLiteral("%1_%2").arg(name, dark ? "dark" : "light"), regions));
}

} // namespace

TEST(ScreensGallery, BookWithTotalsAndAFailedRefreshInBothThemes) {
    AppFonts::registerAll();
    // Everything is built anew for each theme, so no rows, toast or subscription carry over from
    // the light round to the dark one.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto pages = std::make_shared<ScreenFakePages>();
        ScreenPagesDrain drain{pages};
        auto window = makeWindow({1100, 640}, dark);
        FakeTradeFeed feed;
        QTemporaryDir folder;
        FakeSaveDialog dialog;
        FakeOpener opener;
        ExportFileSaver saver(dialog, opener);
        TableExportService exporter(
            saver, [] { return qint64(1); }, folder.filePath("private"));
        auto* book = new BookScreen<TradeRow>(tradeBookOptions(pages, &feed, &exporter), window.get());
        // The window has no layout for the book, so it is given the whole area by hand; without a
        // size the regions could be empty.
        book->setGeometry(window->rect());
        book->show();
        TradePage page;
        // The quantities add up to 12 - 4 + 7.5 = 15.5, with a negative and a fraction among them
        // to show in the picture.
        page.rows = {trade(1, 12, "GOLD"), trade(2, -4, "SILVER"), trade(3, 7.5, "CRUDEOIL")};
        // Three rows fill the page size of 3, so the page itself has to say that no other follows.
        page.hasNextPage = false;
        pages->script.push_back(page);
        ASSERT_EQ(runTask(book->view()), true);
        // Works only once the book has subscribed, because deliver is empty until then and calling
        // it would throw. The id T4 is new, so this adds a fourth row instead of changing one.
        feed.deliver(trade(4, 2, "COPPER"));
        // Brings the footer and the record count up to date now, so that the checks below need not
        // wait for them.
        book->flushFigures();
        EXPECT_EQ(book->recordCountPill()->text(), "RECORD  4");
        ASSERT_NE(book->totalsFooter(), nullptr);
        // 15.5 from the page plus 2 from the feed: the total covers the delivered row as well.
        EXPECT_EQ(book->totalsFooter()->options().values.value("qty"), "17.5");
        EXPECT_EQ(book->totalsFooter()->options().values.value("symbol"), "TOTAL");
        shoot(window.get(), "book", dark,
              {areaOf(window.get(), book->totalsFooter()), areaOf(window.get(), book->recordCountPill()),
               areaOf(window.get(), book->filterBar()), areaOf(window.get(), book->exportButton()),
               areaOf(window.get(), &book->table()->view())});

        // The second view fails while rows are already shown, so the error goes to a toast and the
        // list keeps its content.
        pages->script.push_back(Result<TradePage>(ServerFailure("Trades could not be loaded")));
        EXPECT_EQ(runTask(book->view()), false);
        ASSERT_TRUE(waitUntil([&] { return AppToast::current(window.get()) != nullptr; }));
        auto* toast = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->options().kind, ModernToastKind::error);
        EXPECT_EQ(toast->options().message, "Trades could not be loaded");
        // Three loaded rows and the one from the feed: the failed refresh dropped neither.
        EXPECT_EQ(book->table()->model().rowCount(), 4) << "the rows stay under the toast";
        shoot(window.get(), "book_failed_refresh", dark,
              {areaOf(window.get(), toast), areaOf(window.get(), &book->table()->view())});
        AppToast::dismiss(window.get());
    }
}

TEST(ScreensGallery, ReportErrorStateAndWizardCheckInBothThemes) {
    AppFonts::registerAll();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto pages = std::make_shared<ScreenFakePages>();
        ScreenPagesDrain drain{pages};
        auto window = makeWindow({1100, 640}, dark);
        ReportScreen<TradeRow>::Options o;
        static_cast<ListScreenOptions<TradeRow>&>(o) = tradeBookOptions(pages);
        // Adds a report's own choice to the filter bar, so that the picture shows one beside the
        // shared filters.
        o.choices.fields = {{.id = "segment", .hint = "Segment", .items = {"Equity", "Future"}, .allOption = true}};
        o.choices.today = [] { return QDate(2025, 4, 16); };
        auto* report = new ReportScreen<TradeRow>(std::move(o), window.get());
        // The report takes x from 0 to 620 and the wizard below from 640 to 1080, so both fit in
        // the 1100 wide window without covering each other.
        report->setGeometry(0, 0, 620, 640);
        report->show();
        // This is the first load, with no rows to keep, so the failure shows the error state as
        // well as a toast.
        pages->script.push_back(Result<TradePage>(ServerFailure("Report unavailable (0)")));
        EXPECT_EQ(runTask(report->view()), false);
        ASSERT_TRUE(report->errorStateShown());
        auto* text = report->errorState()->findChild<QLabel*>("list_error_text");
        ASSERT_NE(text, nullptr);
        // The "(0)" of the reply is not shown as it came: the text says in words that the server
        // could not be reached.
        EXPECT_TRUE(text->text().startsWith("Report unavailable: the server could not be reached"));
        ASSERT_TRUE(waitUntil([&] { return AppToast::current(window.get()) != nullptr; }));
        // The toast has to appear before it can be dismissed, hence the wait; it is removed so
        // that it does not cover the error state or the wizard in the picture.
        AppToast::dismiss(window.get());

        WizardFrame::Options w;
        auto* stepPage = new QWidget;
        auto* stepColumn = new QVBoxLayout(stepPage);
        stepColumn->addWidget(new QLabel("Settlement period"));
        auto* first = new QLineEdit;
        stepColumn->addWidget(first);
        stepColumn->addStretch(1);
        w.steps = {{.label = "Stop Feeder",
                    .page = stepPage,
                    .validate = [first]() -> std::optional<QString> {
                        if (first->text().isEmpty())
                            return QStringLiteral("Choose a period and close its markets first.");
                        return std::nullopt;
                    }},
                   {.label = "Bhav Copy", .page = new QWidget},
                   {.label = "Run Settlement", .page = new QWidget}};
        auto* wizard = new WizardFrame(std::move(w), window.get());
        wizard->setGeometry(640, 20, 440, 600);
        wizard->show();
        // The line edit is still empty, so the check answers with its message and the step stays
        // at 0.
        wizard->nextButton()->click();
        EXPECT_EQ(wizard->currentStep(), 0) << "the check holds Next back";
        // A widget counts as visible only when its parents are shown too, so this relies on the
        // show call above.
        ASSERT_TRUE(wizard->messageStrip()->isVisible());
        shoot(window.get(), "report_error_and_wizard", dark,
              {areaOf(window.get(), text), areaOf(window.get(), report->filterBar()),
               areaOf(window.get(), wizard->indicator()), areaOf(window.get(), wizard->messageStrip()),
               areaOf(window.get(), wizard->nextButton())});
    }
}
