/*
 * Checks the settlement report widgets against one small hand-made report: column layout, labels,
 * sums, dialogs and exported files. The card tests put a single table in a test window, the screen
 * tests build whole pages on fake period and statement sources, and the last two tests take the
 * report view and the column descriptions without a window. Loading and drawing partly finish on
 * the event loop, so tests wait for a condition such as a loaded report before they read the
 * widgets. Screens within one test share the fixture's fakes and scripted save dialog, so recorded
 * requests and the dialog's answer carry over from one step to the next.
 */
#include "core/utils/decimal_amount.h"
#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/settlement_reports/presentation/desktop/settlement_card_columns.h"
#include "features/settlement_reports/presentation/desktop/settlement_statement_screen.h"
#include "features/settlement_reports/presentation/desktop/settlement_summary_bar.h"
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/settlement_reports/settlement_report_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <variant>

namespace brakenvale {
namespace {

using test::settlementRow;

// Keeps the columns' order, so comparing the result with a list checks the left-to-right position
// of the columns as well as which ones are there.
QStringList columnIds(const QList<ViewTableColumn>& columns) {
    QStringList out;
    for (const ViewTableColumn& c : columns)
        out << c.id;
    return out;
}

// Many expected texts below are worked out from these numbers, so a changed row means changed
// expectations. The three amounts after the type are P&L, brokerage and total; the last argument,
// where given, is the sharing percentage that shows up in labels such as "m7 [M - 12.5]".
SettlementReport sampleReport() {
    SettlementReport r;
    r.profitRows = {settlementRow("our", "my", "", 0, 20, 20), settlementRow("7", "m7", "M", 1234567.5, 10, 2000, 12.5),
                    settlementRow("8", "c8", "C", 100, 1, 99)};
    // Edge cases for types and ids: a lower-case "m" counts as a master, "M-01" does not although
    // it begins with M, and "x1" is a master whose id is not a number, so no dialog can open for
    // it.
    r.lossRows = {settlementRow("9", "m9", "m", -500, 5, -505, 30), settlementRow("x1", "odd", "M", -5, 0, -5, 7),
                  settlementRow("10", "c10", "M-01", -1, 0, -1)};
    // The summary bar is expected to show 70 for these two: the brokerage is taken off the P&L, 50
    // - (-20) = 70.
    r.ourPnl = 50;
    r.ourBrokerage = -20;
    return r;
}

class SettlementCardTest : public ::testing::Test {
protected:
    // The window must already have a layout, which window() gives it. Adding the card to that
    // layout leaves it owned by the window, so the returned pointer is good only while the window
    // lives. The tap callback keeps the taps pointer, so that list must still exist whenever a
    // cell is tapped.
    SharedSettlementTable* makeCard(QWidget* window, QList<QString>* taps = nullptr) {
        SharedSettlementTable::Config config{.title = QStringLiteral("Profit"), .profitSide = true};
        if (taps)
            config.onUserTap = [taps](const QString& id, const QString& name, const QString& type, double share) {
                // One joined string per tap lets a test compare id, name, type and share in a
                // single check.
                taps->append(id + QLatin1Char('|') + name + QLatin1Char('|') + type + QLatin1Char('|') +
                             QString::number(share));
            };
        auto* card = new SharedSettlementTable(config, window);
        window->layout()->addWidget(card);
        return card;
    }
    std::unique_ptr<QWidget> window(QSize size) {
        auto w = test::makeWindow(size);
        new QVBoxLayout(w.get());
        return w;
    }
};

// The footer is made of separate labels beside the table, so nothing but matching arithmetic keeps
// the two in line. Two widths are tried because the columns stretch with the window, and a footer
// that ignored the scale could still fit at one of them.
TEST_F(SettlementCardTest, FooterCellsLineUpWithTheStretchedColumnsAtTwoWidths) {
    for (const QSize size : {QSize(900, 600), QSize(1600, 700)}) {
        auto w = window(size);
        SharedSettlementTable* card = makeCard(w.get());
        card->setOptionalColumns(true, false);
        card->setRows(
            settlementCardRows<SettlementEntry>(sampleReport().profitRows,
                                                {.userId = [](const SettlementEntry& e) { return e.profileId; },
                                                 .username = [](const SettlementEntry& e) { return e.username; },
                                                 .userType = [](const SettlementEntry& e) { return e.userType; },
                                                 .pnl = [](const SettlementEntry& e) { return e.pnl; },
                                                 .middle = [](const SettlementEntry& e) { return e.brokerage; },
                                                 .total = [](const SettlementEntry& e) { return e.total; }},
                                                false, true));
        // Lets the event loop run the pending show, resize and layout work; positions read before
        // that would belong to the old geometry.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        ViewDataTable* table = card->table();
        // Running left edge of the current column in the table's own coordinates. It starts at the
        // card's left edge and grows by width times scale, so with a scale of 1.5 a 100 wide
        // column moves the next one 150 to the right.
        double x = table->cardRect().left();
        const double scale = table->scale();
        for (const ViewTableColumn& c : card->shownColumns()) {
            QLabel* cell = card->footerCell(c.id);
            ASSERT_NE(cell, nullptr) << c.id.toStdString();
            // Both edges are mapped into the card's coordinates, since the footer label and the
            // table have different parents or offsets and their raw x values can't be compared.
            const double left = cell->mapTo(card, QPoint(0, 0)).x();
            const double tableLeft = table->mapTo(card, QPoint(0, 0)).x() + x;
            // Six pixels of slack absorb rounding to whole pixels. The expected edge is summed
            // from unrounded widths, so the rounding of one column does not add to the next.
            EXPECT_NEAR(left, tableLeft, 6) << c.id.toStdString() << " at " << size.width();
            EXPECT_NEAR(cell->width(), c.width * scale, 6) << c.id.toStdString() << " at " << size.width();
            x += c.width * scale;
        }
    }
}

// A master's name longer than its chip's room is cut with an ellipsis; the tooltip over it gives
// the whole name, and a name that fits gets none.
TEST_F(SettlementCardTest, ANameCutShortShowsWholeInItsTooltip) {
    auto w = window({520, 400});
    SharedSettlementTable* card = makeCard(w.get());
    const QString longName = QStringLiteral("a_master_with_a_very_long_username [M - 40]");
    SettlementCardRow master{.userId = QStringLiteral("7"),
                             .username = QStringLiteral("a_master_with_a_very_long_username"),
                             .userType = QStringLiteral("M"),
                             .label = longName,
                             .master = true};
    SettlementCardRow plain{.userId = QStringLiteral("8"),
                            .username = QStringLiteral("c8"),
                            .userType = QStringLiteral("C"),
                            .label = QStringLiteral("c8 [C]")};
    card->setRows({master, plain});
    QTableView& view = card->table()->view();
    // Cell rectangles mean nothing until the view has been shown and laid out. Waiting for the
    // second row covers the first one too, as it lies below it.
    ASSERT_TRUE(
        test::waitUntil([&] { return view.isVisible() && view.visualRect(view.model()->index(1, 0)).isValid(); }));
    const QPoint masterCell = view.visualRect(view.model()->index(0, 0)).center();
    const QPoint plainCell = view.visualRect(view.model()->index(1, 0)).center();
    EXPECT_EQ(card->nameCutShortAt(masterCell), longName);
    EXPECT_EQ(card->nameCutShortAt(plainCell), QString());
    // visualRect gives viewport coordinates, so the event goes to the viewport and not to the
    // view. sendEvent delivers it at once, which is why the tooltip text can be read on the next
    // line.
    QHelpEvent help(QEvent::ToolTip, masterCell, view.viewport()->mapToGlobal(masterCell));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), longName);
}

// Takes one card through its states in order: empty, one row, three rows, then the optional
// columns on and off again. Later checks rely on the three rows set earlier, so the steps can't be
// reordered freely.
TEST_F(SettlementCardTest, MastersAreChipsTheCountAndTheSwitchesColumns) {
    auto w = window({1200, 700});
    QList<QString> taps;
    SharedSettlementTable* card = makeCard(w.get(), &taps);
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("0 users"));
    EXPECT_EQ(card->totalPill()->text(), QStringLiteral("0.0000"));
    const QList<SettlementEntry> rows = sampleReport().profitRows;
    SettlementCardReaders<SettlementEntry> readers{
        .userId = [](const SettlementEntry& e) { return e.profileId; },
        .username = [](const SettlementEntry& e) { return e.username; },
        .userType = [](const SettlementEntry& e) { return e.userType; },
        .share = [](const SettlementEntry& e) { return std::optional<double>(e.pnlSharingPct); },
        .pnl = [](const SettlementEntry& e) { return e.pnl; },
        .middle = [](const SettlementEntry& e) { return e.brokerage; },
        .total = [](const SettlementEntry& e) { return e.total; },
        .interest = [](const SettlementEntry& e) { return e.interest; },
        .brokerFee = [](const SettlementEntry& e) { return e.brokerFee; }};
    // A single row is set first to check the singular "1 user"; the next call replaces it, so the
    // count becomes 3 and not 4.
    card->setRows(settlementCardRows(QList<SettlementEntry>{rows.at(1)}, readers, false, true));
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("1 user"));
    card->setRows(settlementCardRows(rows, readers, false, true));
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("3 users"));
    // The pill adds up the total column: 20 + 2000 + 99 = 2119, shown with four decimals.
    EXPECT_EQ(card->totalPill()->text(), QStringLiteral("2,119.0000"));
    QStringList masters;
    for (const SettlementCardRow& r : card->rows())
        if (r.master)
            masters << r.label;
    EXPECT_EQ(masters, QStringList{QStringLiteral("m7 [M - 12.5]")});
    // Case and surrounding spaces are ignored, but the type must match as a whole: "M-01" would
    // pass a mere prefix test.
    EXPECT_TRUE(settlementCardIsMasterType(QStringLiteral("m")));
    EXPECT_TRUE(settlementCardIsMasterType(QStringLiteral(" master ")));
    EXPECT_FALSE(settlementCardIsMasterType(QStringLiteral("M-01")));
    // Without a share the label holds just the type, and with an empty type it is the bare name,
    // even when a share of 5 is given.
    EXPECT_EQ(settlementCardLabel("u", "C", std::nullopt, true, false), QStringLiteral("u (C)"));
    EXPECT_EQ(settlementCardLabel("u", "", 5.0, true, false), QStringLiteral("u"));

    // Only the master's cell taps; the plain names do nothing.
    ViewDataTable* table = card->table();
    for (int row = 0; row < 3; ++row) {
        // Column 0 holds the user name. Its tap handler may be empty for a plain name, and calling
        // an empty one would fail, hence the check before the call.
        const CellContent cell = table->model().cellAt(row, 0);
        if (cell.onTapAt)
            cell.onTapAt({}, {});
    }
    EXPECT_EQ(taps, QStringList{QStringLiteral("7|m7|M|12.5")});

    const QStringList plain{"username", "pnl", "middle", "total"};
    EXPECT_EQ(columnIds(card->shownColumns()), plain);
    EXPECT_EQ(card->footerCell(QStringLiteral("interest")), nullptr);
    // A child widget reports itself visible only once its window is shown, so the footer
    // visibility checks below need this wait.
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); }));
    // No events are processed between this call and the checks after it, so the new column and its
    // footer cell must be in place when the call returns.
    card->setOptionalColumns(true, false);
    EXPECT_EQ(columnIds(card->shownColumns()), (QStringList{"username", "pnl", "middle", "interest", "total"}));
    ASSERT_NE(card->footerCell(QStringLiteral("interest")), nullptr);
    EXPECT_EQ(card->footerCell(QStringLiteral("interest"))->text(), QStringLiteral("12,346.6750"));
    for (const ViewTableColumn& c : card->shownColumns())
        EXPECT_TRUE(card->footerCell(c.id)->isVisible())
            << "painted with the switch, not a turn later: " << c.id.toStdString();
    card->setOptionalColumns(true, true);
    EXPECT_EQ(columnIds(card->shownColumns()),
              (QStringList{"username", "pnl", "middle", "interest", "broker_fee", "total"}));
    EXPECT_EQ(card->footerCell(QStringLiteral("broker_fee"))->text(), QStringLiteral("3.1000"));
    card->setOptionalColumns(false, false);
    EXPECT_EQ(columnIds(card->shownColumns()), plain);
    EXPECT_EQ(card->footerCell(QStringLiteral("broker_fee")), nullptr);
    EXPECT_EQ(card->footerCell(QStringLiteral("username"))->text(), QStringLiteral("TOTAL"));
}

// Builds a screen's services from fakes. The window is the last member and so is destroyed first,
// taking the pages it owns with it while the services, the exporter and the fakes they use still
// exist.
class SettlementStatementScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        periods = std::make_shared<test::FakeSettlementPeriods>();
        // One closed and one open period, so that a page asking for period 3 at first shows that
        // it picked the open one and not simply the first in the list.
        periods->periods = {{2, "2025-01-01", "2025-01-07", "CLOSED"}, {3, "2025-01-08", "2025-01-14", "OPEN"}};
        statements = std::make_shared<test::FakeSettlementStatements>();
        // The same report comes back whatever is asked, for the page and for a user's dialog
        // alike. What tells the requests apart is the recorded parameters, not the answer.
        statements->answer = [](const GetSettlementReportParams&) { return Result<SettlementReport>(sampleReport()); };
        // Called for a new bloc, so a page and its dialogs keep separate state, while their
        // requests land in the same list of the shared fake.
        services.newBloc = [this] { return std::make_shared<SettlementReportBloc>(statements, periods); };
        services.exporter = &exports.exporter;
        win = test::makeWindow({1400, 900});
        new QVBoxLayout(win.get());
    }
    void TearDown() override { CommonDialog::closeAll(win.get()); }
    QStringList dialogTitles() const {
        QStringList out;
        for (CommonDialog* d : CommonDialog::openDialogs(win.get()))
            out << d->title();
        return out;
    }
    std::shared_ptr<test::FakeSettlementPeriods> periods;
    std::shared_ptr<test::FakeSettlementStatements> statements;
    test::ScriptedTableExports exports;
    SettlementStatementServices services;
    std::unique_ptr<QWidget> win;
};

TEST_F(SettlementStatementScreenTest, ThePageLoadsTheOpenPeriodAndTheDialogsStackOrReplace) {
    auto* page = new SettlementStatementScreen(services, win.get());
    win->layout()->addWidget(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->bloc()->state().report.has_value(); }));
    // The page asks for the whole period, with no user; a user's dialog asks with the id as a
    // number, as in {3, 9} further down.
    EXPECT_EQ(statements->asked.first(), (GetSettlementReportParams{3, std::nullopt}));
    EXPECT_TRUE(page->summaryBar()->isVisible());
    EXPECT_EQ(page->summaryBar()->totalPill()->text(), QStringLiteral("70.0000"));
    EXPECT_EQ(page->view()->profitCard()->rows().size(), 3);

    // The switches change the page's columns only.
    page->summaryBar()->interestToggle()->toggled(true);
    EXPECT_TRUE(page->showInterest());
    EXPECT_TRUE(columnIds(page->view()->lossCard()->shownColumns()).contains(QStringLiteral("interest")));

    // A master's chip opens its dialog with the switches as they are; the same user replaces it.
    SettlementStatementScreen::openUserDialog(page, services, "7", "m7", "M", 12.5, 3, page->showInterest(), false);
    // Same user but a different interest switch: one title left in the list shows that the user,
    // not the switches, decides whether a dialog is replaced.
    SettlementStatementScreen::openUserDialog(page, services, "7", "m7", "M", 12.5, 3, false, false);
    EXPECT_EQ(dialogTitles(), QStringList{QStringLiteral("Settlement User: m7 [M - 12.5]")});
    SettlementStatementScreen::openUserDialog(page, services, "9", "m9", "M", 30, 3, true, false);
    EXPECT_EQ(dialogTitles().size(), 2);
    EXPECT_EQ(statements->asked.last(), (GetSettlementReportParams{3, 9}));
    // A user without a positive numeric id opens nothing.
    const int asked = int(statements->asked.size());
    // "x1" and "admin" are refused before any request goes out, so the dialog count and the number
    // of requests both stay as they were.
    EXPECT_EQ(SettlementStatementScreen::openUserDialog(page, services, "x1", "odd", "M", 7, 3, false, false), nullptr);
    EXPECT_EQ(SettlementStatementScreen::openUserDialog(page, services, "admin", "admin", "", 0, 3, false, false),
              nullptr);
    EXPECT_EQ(dialogTitles().size(), 2);
    EXPECT_EQ(statements->asked.size(), asked);
    // Taken from the end of the list, which is the dialog opened last, for m9. It was opened with
    // interest on, unlike the second one for m7.
    auto* dialog = CommonDialog::openDialogs(win.get()).last()->findChild<SettlementStatementScreen*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->showInterest()) << "a dialog starts with its opener's switches";
    ASSERT_TRUE(test::waitUntil([&] { return dialog->bloc()->state().report.has_value(); }));
    EXPECT_EQ(dialog->bloc()->state().selectedUserHeaderLabel(), QStringLiteral("m9 [M - 30]"));
    dialog->summaryBar()->interestToggle()->toggled(false);
    EXPECT_TRUE(page->showInterest()) << "a dialog's switch is its own";

    // Choosing another period empties the statement until View.
    page->bloc()->add(SelectSettlementPeriod{2});
    // Checked straight after the event is added, without waiting: the old report must leave the
    // screen before another one is asked for, or it would appear under the wrong period.
    EXPECT_FALSE(page->summaryBar()->isVisible());
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("settlement_message"))->isHidden());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settlement_message"))->text(),
              QStringLiteral("Select a settlement period and click View to load the report."));
}

TEST_F(SettlementStatementScreenTest, BothExportsReadBackWithTheirOwnNumberForms) {
    auto* page = new SettlementStatementScreen(services, win.get());
    win->layout()->addWidget(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->bloc()->state().report.has_value(); }));
    const QString sheetFile = exports.dir.filePath(QStringLiteral("page.xlsx"));
    exports.saveDialog.answer = sheetFile;
    // The outer result says whether the task finished, isOk whether it went without error, and the
    // inner bool whether a file was really saved.
    const auto saved = test::runTask(page->exportStatement(TableExportService::Format::xlsx));
    ASSERT_TRUE(saved && saved->isOk() && saved->value());
    const test::SavedSheet sheet = test::readSavedSheet(sheetFile);
    // The page's file has its own columns whatever the switches show (interest is off), the
    // profit rows then the loss rows, the name and type as sent and every amount a number cell of
    // the row's exact value.
    const QStringList labels{"U.NAME", "TYPE", "P&L", "BROK", "INT", "Broker Fee", "TOTAL"};
    // The header's place is searched for, since title lines may stand above it. A negative answer
    // means it was not found and stops the test before it is used as an index.
    const int header = sheet.findRow(labels);
    ASSERT_GE(header, 0) << (sheet.rows.isEmpty() ? std::string() : sheet.rows.value(1).join(u'|').toStdString());
    const SettlementReport& report = *page->bloc()->state().report;
    const QList<SettlementEntry> rows = report.profitRows + report.lossRows;
    // The exact size also shows that nothing, such as a totals row, follows the six entries.
    ASSERT_EQ(sheet.rows.size(), header + 1 + rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const SettlementEntry& e = rows[r];
        const QStringList& cells = sheet.rows.at(header + 1 + r);
        SCOPED_TRACE(cells.join(u'|').toStdString());
        EXPECT_EQ(cells.value(0), e.username);
        EXPECT_EQ(cells.value(1), e.userType);
        // In the same order as the amount labels, so that amounts[c] belongs to sheet column 2 +
        // c.
        const double amounts[] = {e.pnl, e.brokerage, e.interest, e.brokerFee, e.total};
        for (int c = 0; c < 5; ++c) {
            // Sheet rows count from 1 while the list counts from 0, hence header + 2 here against
            // header + 1 above. With the header at index 0, the first entry's P&L is cell C2.
            const QString at = QChar(u'C' + c) + QString::number(header + 2 + r);
            EXPECT_TRUE(sheet.numericCells.contains(at)) << at.toStdString() << " is a number";
            // Compared as decimals rounded to two places, because the file holds two decimals and
            // comparing doubles would bring in binary rounding.
            EXPECT_EQ(DecimalAmount::fromText(cells.value(2 + c)),
                      DecimalAmount::fromReal(amounts[c]).value().rounded(2))
                << labels[2 + c].toStdString();
        }
    }
    int m7 = -1;
    for (int r = header + 1; r < sheet.rows.size() && m7 < 0; ++r)
        if (sheet.rows.at(r).value(0) == u"m7")
            m7 = r;
    ASSERT_GE(m7, 0);
    EXPECT_EQ(sheet.rows.at(m7).at(2), QStringLiteral("1234567.50")) << "numbers stored as numbers";

    // Cancelled: neither success nor failure.
    exports.saveDialog.answer.reset();
    // A reset answer stands for a user who closed the save dialog. The result is then Ok holding
    // false, which callers can tell from both a saved file and an error.
    const auto cancelled = test::runTask(page->exportStatement(TableExportService::Format::pdf));
    ASSERT_TRUE(cancelled && cancelled->isOk());
    EXPECT_FALSE(cancelled->value());

    SettlementStatementScreen::openUserDialog(page, services, "7", "m7", "M", 12.5, 3, false, false);
    auto* dialog = CommonDialog::openDialogs(win.get()).last()->findChild<SettlementStatementScreen*>();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->bloc()->state().report.has_value(); }));
    const QString pdfFile = exports.dir.filePath(QStringLiteral("dialog.pdf"));
    exports.saveDialog.answer = pdfFile;
    const auto pdf = test::runTask(dialog->exportStatement(TableExportService::Format::pdf));
    ASSERT_TRUE(pdf && pdf->isOk() && pdf->value());
    const QString text = test::readSavedPdfText(pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("Settlement User: m7 [M - 12.5]"))) << text.left(300).toStdString();
    // 1234567.5 is grouped as the last three digits and then pairs: 12,34,567. The sheet has the
    // same amount ungrouped with two decimals.
    EXPECT_TRUE(text.contains(QStringLiteral("12,34,567.5000"))) << "Indian grouping, four decimals";
    // The PDF joins name, type and share into one label and keeps the type's case as sent, though
    // "m" is treated as a master type.
    EXPECT_TRUE(text.contains(QStringLiteral("m9 [m - 30]")));
}

TEST_F(SettlementStatementScreenTest, TheDialogsExportButtonExportsItsScreenAndSaysWhatFailed) {
    auto* page = new SettlementStatementScreen(services, win.get());
    win->layout()->addWidget(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->bloc()->state().report.has_value(); }));
    CommonDialog* dialog =
        SettlementStatementScreen::openUserDialog(page, services, "7", "m7", "M", 12.5, 3, false, false);
    ASSERT_NE(dialog, nullptr);
    auto* screen = dialog->findChild<SettlementStatementScreen*>();
    ASSERT_TRUE(test::waitUntil([&] { return screen->bloc()->state().report.has_value(); }));
    auto* button = dialog->findChild<AnimatedExportButton*>(QStringLiteral("settlement_dialog_export"));
    ASSERT_NE(button, nullptr);

    const QString pdfFile = exports.dir.filePath(QStringLiteral("button.pdf"));
    exports.saveDialog.answer = pdfFile;
    ASSERT_TRUE(test::runTask(button->runExport(AnimatedExportButton::Format::pdf)));
    EXPECT_TRUE(test::readSavedPdfText(pdfFile).contains(QStringLiteral("Settlement User: m7 [M - 12.5]")))
        << "the dialog's own screen is exported";
    EXPECT_EQ(AppToast::current(screen), nullptr) << "a saved file says nothing";

    // The folder "missing" is never created, so writing fails after a path was chosen. This takes
    // the error path and not the cancel path.
    exports.saveDialog.answer = exports.dir.filePath(QStringLiteral("missing/button.xlsx"));
    ASSERT_TRUE(test::runTask(button->runExport(AnimatedExportButton::Format::excel)));
    // The task ending does not mean the toast is up yet, so its appearance is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return AppToast::current(screen) != nullptr; }));
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(screen));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->options().kind, ModernToastKind::error);
    EXPECT_TRUE(card->options().message.startsWith(QStringLiteral("Could not write the file")))
        << card->options().message.toStdString();
}

// A report of a broker's many users is made ready off the UI thread and then shown whole, with
// its exact sums; a report that came after it wins, whichever was ready first.
TEST(SettlementReportViewTest, ALargeReportShowsWholeAndALaterReportWins) {
    SettlementReportView view({});
    SettlementReport large;
    // Taken from the view's own limit, so the report stays large enough for the worker if that
    // limit is changed.
    const int users = int(SettlementReportView::kUsersPreparedOnWorker) + 100;
    for (int i = 0; i < users; ++i) {
        const QString id = QString::number(i + 1);
        large.profitRows.append(settlementRow(id, QStringLiteral("c") + id, QStringLiteral("C"), 0.1, 0.2, 0.3));
        large.lossRows.append(settlementRow(id, QStringLiteral("l") + id, QStringLiteral("C"), -0.1, 0, -0.1));
    }
    view.setReport(large);
    ASSERT_TRUE(test::waitUntil([&] { return view.profitCard()->rows().size() == users; }));
    EXPECT_EQ(view.lossCard()->rows().size(), users);
    // 0.1 summed 600 times as doubles is not 60; the card's sums are exact.
    EXPECT_EQ(view.profitCard()->sums().pnl, double(users) / 10);
    // Whole numbers are multiplied first and divided once, which gives the double nearest to the
    // true sum; multiplying by 0.3 would start from an already rounded value.
    EXPECT_EQ(view.profitCard()->sums().total, double(users) * 3 / 10);
    EXPECT_EQ(view.profitCard()->countLabel()->text(), QString::number(users) + QStringLiteral(" users"));

    // One extra row makes this report differ from the large one already shown, so its late arrival
    // would be seen as users + 1 rows instead of 3.
    SettlementReport other = large;
    other.profitRows.append(settlementRow("x", "late", "C", 1, 0, 1));
    view.setReport(other);
    view.setReport(sampleReport()); // small: shown at once, and the large one before it is dropped
    EXPECT_EQ(view.profitCard()->rows().size(), 3);
    // Without this wait and the event processing after it, the check could pass merely because the
    // late result had not arrived yet.
    workerPool()->waitForDone(); // the dropped report's work has ended and handed back
    QCoreApplication::processEvents();
    EXPECT_EQ(view.profitCard()->rows().size(), 3);
    EXPECT_EQ(view.lossCard()->rows().size(), 3);
}

// The cards' columns as their tables read them: each sorts by its value, the export writes what
// the cells show (a master's chip its label), and a master's chip calls with the row's user.
TEST(SettlementCardColumns, EachColumnSortsByItsValueAndExportsItsCell) {
    std::vector<SettlementCardRow> rows;
    for (int i = 0; i < 24; ++i) {
        SettlementCardRow r;
        r.userId = QString::number(i);
        // Yields only u0 to u4 for 24 rows, so names repeat and sorting has to cope with ties. The
        // label differs from the name, which shows whether a column sorts by one and exports the
        // other.
        r.username = QStringLiteral("u%1").arg((i * 7) % 5);
        r.label = r.username + " [C]";
        r.master = i % 4 == 0;
        r.share = 25;
        // Runs from -3000 to 3000.75 out of order. Negative and fractional values would come out
        // wrong if the column were sorted as text.
        r.pnl = double((i * 5) % 7) * 1000.125 - 3000;
        r.total = double((i * 3) % 4) - 1.5;
        rows.push_back(r);
    }
    std::vector<QString> taps;
    const TableColumnDescriptions<SettlementCardRow> columns = settlementCardColumns(
        {.interest = true, .onUserTap = [&taps](const QString& id, const QString&, const QString&, double share) {
             taps.push_back(id + "@" + QString::number(share));
         }});
    using Key = std::variant<double, QString>;
    // Each key reads the raw field. A column's keys stay within one alternative of the variant,
    // since a variant compares the alternative's index before the value.
    const std::vector<std::pair<QString, std::function<Key(const SettlementCardRow&)>>> sorts{
        {"username", [](const SettlementCardRow& r) { return Key(r.username); }},
        {"pnl", [](const SettlementCardRow& r) { return Key(r.pnl); }},
        {"total", [](const SettlementCardRow& r) { return Key(r.total); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<SettlementCardRow, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(columns.exportText(rows[0], columns.find("username")->column), "u0 [C]") << "a master's chip";
    // The expected text comes from the cards' own formatter, so the export must follow any change
    // in how amounts are written.
    EXPECT_EQ(columns.exportText(rows[1], columns.find("pnl")->column), settlementCardAmount(rows[1].pnl));
    EXPECT_EQ(columns.find("interest")->column.label, "INT");
    EXPECT_EQ(columns.find("broker_fee"), nullptr) << "off";
    columns.cell(rows[4], columns.find("username")->column).onTapAt({}, {});
    // Row 4 is a master, as 4 % 4 is 0. Its id "4" and share 25 arrive in the callback, and the
    // single entry shows that exporting and sorting before it tapped nothing.
    EXPECT_EQ(taps, std::vector<QString>{"4@25"});
}

} // namespace
} // namespace brakenvale
