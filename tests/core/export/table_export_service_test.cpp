/*
 * Runs the spreadsheet and PDF exports end to end: a scripted save dialog supplies the target
 * path, the service writes a real file, and a recording opener notes what it was handed. The files
 * are then read back with the command line tools unzip, pdftotext and pdfinfo, so these must be
 * installed for the content checks to pass. Fixture tests set the dialog's answer before they run
 * an export, because it is read while the export is under way. Tests without the fixture check the
 * helpers for column widths, names and number parsing directly.
 */
#include "core/export/pdf_table_writer.h"
#include "core/export/spreadsheet_writer.h"
#include "core/export/table_export_service.h"
#include "core/export/workbook_module.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// The fields hold the texts a cell shows, even for quantity and price, so it is the spreadsheet
// writer that has to turn them into numbers.
struct Order {
    QString symbol, qty, price;
};

// Each column starts as a copy of the one before: all three share the width of 100, and price
// inherits numeric from qty. The symbol column leaves numeric at its default, which is what keeps
// a symbol such as 00123 a text.
QList<ViewTableColumn> orderColumns() {
    ViewTableColumn sym;
    sym.id = "symbol";
    sym.label = "Symbol";
    sym.width = 100;
    ViewTableColumn qty = sym;
    qty.id = "qty";
    qty.label = "Qty";
    qty.numeric = true;
    ViewTableColumn price = qty;
    price.id = "price";
    price.label = "Price";
    return {sym, qty, price};
}

// An id other than symbol or qty falls through to the price, so a new column needs its own branch
// here.
QString cellText(const Order& o, const ViewTableColumn& c) {
    return c.id == "symbol" ? o.symbol : c.id == "qty" ? o.qty : o.price;
}

// Members are built in the order they are declared, so the dialog and the opener must stay above
// the saver, and the saver above the service. Exported files go to one folder and the service's
// working files to another, so that leftovers of the work can be looked for on their own.
struct ExportFixture : ::testing::Test {
    QTemporaryDir out;
    QTemporaryDir temp;
    FakeSaveDialog dialog;
    FakeOpener opener;
    ExportFileSaver saver{dialog, opener};
    // The clock is fixed, which makes the number in a suggested file name predictable.
    TableExportService service{saver, [] { return qint64(1704441600123); }, temp.filePath("private")};

    // Prints one entry of the zipped workbook to the output. A missing entry gives an empty text,
    // on which a check that something is absent would pass too, so pair such a check with one that
    // finds something in the same entry.
    QString entry(const QString& file, const QString& name) { return runTool("unzip", {"-p", file, name}); }
};

} // namespace

// The title takes sheet row 1 and the header row 2, so the first order lands on row 3 and the
// third on row 5. Columns A, B and C are symbol, quantity and price.
TEST_F(ExportFixture, SpreadsheetHasStyledHeaderNumbersAndTexts) {
    // The chosen path has no extension, so the export has to add .xlsx before it writes and before
    // it hands the path to the opener.
    const QString target = out.filePath("book");
    dialog.answer = target;
    const std::vector<Order> rows{{"00123", "1,23,456.78", "-12.5"}, {"INFY", "-", ""}, {"GOLD", "82,415.04", "0.10"}};
    const auto result = runTask(service.exportAsExcel<Order>(cellText, orderColumns(), rows, "Pending Orders"));
    // The outer optional is empty when the task did not finish in time, so it is tested before the
    // result inside it is touched.
    ASSERT_TRUE(result && result->isOk()) << (result ? result->failure().message().toStdString() : "timeout");
    // True means a file was saved; a cancelled dialog also gives an ok result, but with false.
    EXPECT_TRUE(result->value());
    EXPECT_EQ(dialog.title, "Save spreadsheet — Pending Orders");
    EXPECT_EQ(dialog.suggested, "Pending_Orders_1704441600123.xlsx");
    ASSERT_EQ(opener.opened, QStringList{target + ".xlsx"});

    const QString file = target + ".xlsx";
    const QString sheet = entry(file, "xl/worksheets/sheet1.xml");
    const QString strings = entry(file, "xl/sharedStrings.xml");
    const QString styles = entry(file, "xl/styles.xml");
    EXPECT_TRUE(entry(file, "xl/workbook.xml").contains("name=\"Pending Orders\""));
    // The title on the first row, the header under it.
    EXPECT_TRUE(strings.contains("<t>Pending Orders</t>"));
    // The type "s" marks a shared string: the cell holds an index, and the text itself is in
    // sharedStrings.xml. That is why texts are looked for there and not in the sheet.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"A1\"[^>]*t=\"s\"")));
    // Numbers in numeric columns (with the decimals their texts show), texts elsewhere and where
    // a number does not read.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B3\"[^>]*><v>123456.78</v>")));
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C3\"[^>]*><v>-12.5</v>")));
    // The number of decimals comes from each text: 123456.78 shows two and needs the format 0.00,
    // while -12.5 shows one and needs 0.0.
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\"") && styles.contains("formatCode=\"0.0\""));
    // As a number 00123 would lose its leading zeros and read 123.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"A3\"[^>]*t=\"s\"")));
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B4\"[^>]*t=\"s\"")));
    EXPECT_FALSE(sheet.contains("r=\"C4\"")) << "an empty text is an empty cell";
    // A number holds exactly the decimal its text shows, never the binary expansion of it.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B5\"[^>]*><v>82415.04</v>"))) << sheet.toStdString();
    // The trailing zero survives, so the value has to be taken from the text; a double printed in
    // its shortest form would give 0.1.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C5\"[^>]*><v>0.10</v>")));
    EXPECT_FALSE(sheet.contains("82415.0399"));
    EXPECT_TRUE(strings.contains("<t>00123</t>"));
    EXPECT_TRUE(strings.contains("<t>Symbol</t>"));
    // Header: its own style with white bold 10-point text on the deep blue fill; widths set.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"A2\" s=\"[1-9]\" t=\"s\"")));
    // Colours in the styles are written with the alpha first, so the leading FF means opaque and
    // 1F4A66 is the blue.
    EXPECT_TRUE(styles.contains("FF1F4A66"));
    EXPECT_TRUE(styles.contains(QRegularExpression("<b/><sz val=\"10\"/><color rgb=\"FFFFFFFF\"/>")));
    EXPECT_TRUE(sheet.contains("customWidth=\"1\""));
    // The list is also empty when the private folder itself does not exist, so the check holds
    // whether the export removes only its own subfolder or the whole folder.
    EXPECT_TRUE(QDir(temp.filePath("private")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "the temporary workbook folder is removed";
}

// Spreadsheet programs limit a sheet name to 31 characters, forbid some characters and allow no
// apostrophe at either end. Each bad character becomes one underscore, so "]:" gives two. In the
// fifth case 30 letters and 'tail make 35 characters; the cut to 31 would leave the apostrophe
// last, so it has to be replaced as well.
TEST_F(ExportFixture, SheetNamesAreMendedBeforeTheCut) {
    struct Case {
        QString title, sheet;
    };
    const Case cases[] = {
        {QString(31, 'a'), QString(31, 'a')},
        {QString(32, 'b'), QString(31, 'b')},
        {"P&L [Weekly]: a/b\\c*?", "P&L _Weekly__ a_b_c__"},
        {"'Quoted'", "_Quoted_"},
        {QString(30, 'x') + "'tail", QString(30, 'x') + "_"},
        {"", "Sheet1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(spreadsheet::sheetName(c.title), c.sheet);
    }
    // The library refuses forbidden names; the mended one writes a file.
    dialog.answer = out.filePath("mend.xlsx");
    const auto result = runTask(service.exportAsExcel<Order>(cellText, orderColumns(), {}, "P/L: today?"));
    ASSERT_TRUE(result && result->isOk());
    const QString sheet = entry(out.filePath("mend.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("r=\"A2\""));
    EXPECT_FALSE(sheet.contains("r=\"A3\"")) << "no rows: the title and the header rows only";
}

TEST_F(ExportFixture, PdfHasTitleRecordsOnEveryPageAndTheRows) {
    dialog.answer = out.filePath("orders.PDF");
    std::vector<Order> rows;
    // With 150 rows the table cannot fit on one page, which the checks for a repeated title and
    // record count need.
    for (int i = 0; i < 150; ++i)
        rows.push_back({QString("SYM%1").arg(i), QString::number(i), "1,234.50"});
    const auto result = runTask(service.exportAsPdf<Order>(cellText, orderColumns(), rows, "Office Profit Book"));
    ASSERT_TRUE(result && result->isOk());
    EXPECT_EQ(dialog.title, "Save PDF — Office Profit Book");
    ASSERT_EQ(opener.opened, QStringList{out.filePath("orders.PDF")}) << "an upper-case extension is kept";
    const QString text = runTool("pdftotext", {"-layout", out.filePath("orders.PDF"), "-"});
    // pdftotext ends each page with a form feed, so the split leaves an empty part after the last
    // one. Skipping empty parts makes the count comparable with the one pdfinfo reports.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    const QString info = runTool("pdfinfo", {out.filePath("orders.PDF")});
    EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1").arg(pages.size()))));
    // A4 on its side is 297 by 210 mm, which is 842 by 595 points when rounded.
    EXPECT_TRUE(info.contains("842 x 595 pts")) << "A4 landscape: " << info.toStdString();
    for (const auto& page : pages) {
        // The text reads as written, with no ligature in place of "ffi" or "fi".
        EXPECT_TRUE(page.contains("Office Profit Book")) << page.left(200).toStdString();
        EXPECT_TRUE(page.contains("Records: 150"));
    }
    EXPECT_TRUE(pages.first().contains("Symbol"));
    // The first and the last row are looked for, so a row lost at either end of the table shows
    // up.
    EXPECT_TRUE(text.contains("SYM0"));
    EXPECT_TRUE(text.contains("SYM149"));
}

// Walks through the outcomes of an export: a cancel is ok with false, a saved file is ok, a file
// that cannot be written is a failure, and a saved file that no program opens is still ok with
// true.
TEST_F(ExportFixture, EmptyPdfAndCancelAndFailures) {
    dialog.answer = std::nullopt;
    auto cancelled = runTask(service.exportAsPdf<Order>(cellText, orderColumns(), {}, "Empty"));
    ASSERT_TRUE(cancelled && cancelled->isOk());
    EXPECT_FALSE(cancelled->value()) << "cancel is neither success nor failure";
    EXPECT_TRUE(opener.opened.isEmpty());

    dialog.answer = out.filePath("empty");
    auto saved = runTask(service.exportAsPdf<Order>(cellText, orderColumns(), {}, "Empty"));
    ASSERT_TRUE(saved && saved->isOk());
    const QString text = runTool("pdftotext", {out.filePath("empty.pdf"), "-"});
    EXPECT_TRUE(text.contains("Records: 0"));

    // The folder missing-dir is not there, and the test relies on the export not creating it.
    dialog.answer = out.filePath("missing-dir/file");
    auto unwritable = runTask(service.exportAsPdf<Order>(cellText, orderColumns(), {}, "Empty"));
    ASSERT_TRUE(unwritable);
    EXPECT_TRUE(unwritable->isFailure());

    // A file saved but opened by no program is a saved file, and the note says where it is.
    QStringList notes;
    // The fixture's saver has no note callback, so a second saver is built with one, over the same
    // dialog and opener.
    ExportFileSaver noting{dialog, opener, [&](const QString& note) { notes << note; }};
    TableExportService notingService{noting, [] { return qint64(1704441600123); }, temp.filePath("private")};
    // Both savers share this opener, so from here on an export through the fixture's service would
    // meet the failing opener too.
    opener.fail = true;
    dialog.answer = out.filePath("again");
    auto unopened = runTask(notingService.exportAsPdf<Order>(cellText, orderColumns(), {}, "Empty"));
    ASSERT_TRUE(unopened && unopened->isOk());
    EXPECT_TRUE(unopened->value());
    EXPECT_TRUE(QFile::exists(out.filePath("again.pdf")));
    EXPECT_EQ(notes, QStringList{ExportFileSaver::unopenedNote(out.filePath("again.pdf"))});
}

// In each pair the first number is the width that the content wants on one line and the second the
// width of its longest word. When all fit, 100 and 300 on a page of 800 are both doubled. When
// they do not, 100 and 500 on 400 leave the short column its 100 and give the long one the other
// 300. When even the words need 400 on a page of 200, both are halved to 150 and 50.
TEST(PdfColumnWidths, ColumnsTakeTheirContentWithinThePage) {
    using pdf_table::ColumnDemand;
    struct Case {
        const char* name;
        QList<ColumnDemand> demands;
        double page;
        QList<double> widths;
    };
    const Case cases[] = {
        {"all fit: the spare page shared in proportion", {{100, 40}, {300, 60}}, 800, {200, 600}},
        {"too wide: whole words, the rest to the long line", {{100, 100}, {500, 100}}, 400, {100, 300}},
        {"too wide: short columns stand on one line", {{40, 20}, {40, 20}, {1000, 50}}, 300, {40, 40, 220}},
        {"even the words do not fit: scaled", {{300, 300}, {100, 100}}, 200, {150, 50}},
        {"nothing to measure: equal", {{0, 0}, {0, 0}}, 100, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> widths = pdf_table::columnWidths(c.demands, c.page);
        ASSERT_EQ(widths.size(), c.widths.size());
        double sum = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.widths[i], 1e-9);
            sum += widths[i];
        }
        // Whatever the case, the widths together fill the page exactly.
        EXPECT_NEAR(sum, c.page, 1e-9);
    }
}

// Many columns: short ones keep their words whole ("Exchange", "16 Dec 2026"), a long text wraps
// at its spaces.
TEST_F(ExportFixture, PdfColumnsAreSizedToTheirContentAndWrapOnlyAtSpaces) {
    // Cells are kept in the order of the labels below, and the position is what links a text to
    // its column.
    struct Wide {
        QStringList cells;
    };
    QList<ViewTableColumn> columns;
    const QStringList labels{"Exchange", "Symbol", "Date", "Note", "Qty", "Price", "Type", "Status", "User", "Id"};
    for (const QString& label : labels) {
        ViewTableColumn column;
        column.id = label.toLower();
        column.label = label;
        columns.append(column);
    }
    // The phrase has 42 characters with its last space, so six of them make 251 after the trim,
    // far more than a page with ten columns can show on one line.
    const QString note = QString("settled against the evening session close ").repeated(6).trimmed();
    std::vector<Wide> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(
            {{"NSE", "RELIANCE", "16 Dec 2026", note, "100", "2,456.75", "LIMIT", "Executed", "CL1001", "42"}});
    // Finds the column's position by comparing its id with the lower-case labels, the same way the
    // ids were made above. A row with too few cells gives an empty text, as value() does for an
    // index out of range.
    const auto cell = [&labels](const Wide& row, const ViewTableColumn& column) {
        for (qsizetype i = 0; i < labels.size(); ++i)
            if (labels[i].toLower() == column.id)
                return row.cells.value(i);
        return QString();
    };
    dialog.answer = out.filePath("wide.pdf");
    const auto result = runTask(service.exportAsPdf<Wide>(cell, columns, rows, "Wide"));
    ASSERT_TRUE(result && result->isOk());
    const QString pdfText = runTool("pdftotext", {out.filePath("wide.pdf"), "-"});
    // A text broken over two lines would come out of pdftotext with a line break inside it, so
    // finding it in one piece shows that its column was wide enough.
    for (const QString& whole :
         {QString("Exchange"), QString("16 Dec 2026"), QString("RELIANCE"), QString("2,456.75"), QString("Executed")})
        EXPECT_TRUE(pdfText.contains(whole)) << whole.toStdString() << " in\n" << pdfText.toStdString();
    for (const QString& word : note.split(' '))
        EXPECT_TRUE(pdfText.contains(word)) << "a word of the long note stays whole: " << word.toStdString();
}

TEST_F(ExportFixture, LargeTablesReportProgressOnTheUiThread) {
    dialog.answer = out.filePath("big");
    std::vector<Order> rows(5000, Order{"A", "1", "2"});
    QList<int> seen;
    const auto ui = QThread::currentThread();
    bool offThread = false;
    auto result = runTask(service.exportAsExcel<Order>(cellText, orderColumns(), rows, "Big",
                                                       [&](int done, int total) {
                                                           // Once set, the flag stays set, so a single report
                                                           // from another thread is enough to fail the check at
                                                           // the end.
                                                           offThread |= QThread::currentThread() != ui;
                                                           EXPECT_EQ(total, 5000);
                                                           seen << done;
                                                       }));
    ASSERT_TRUE(result && result->isOk());
    // Reports may still be waiting in the event loop when the result arrives, so the loop is run
    // until the last one, 5000, has come in.
    waitUntil([&] { return !seen.isEmpty() && seen.last() == 5000; });
    EXPECT_FALSE(offThread);
    // At least five reports for 5000 rows, for example one per 1000, so that the person sees
    // progress and not just the end.
    EXPECT_GE(seen.size(), 5);
}

// The spreadsheet writer is a module loaded on the first spreadsheet export. Without it the
// export fails with the reason before anything is asked or written, every time, and PDF
// exports go on as before.
TEST_F(ExportFixture, SpreadsheetWriterModuleIsLoadedOnFirstUseAndItsAbsenceIsAPlainFailure) {
    const std::vector<Order> rows{{"INFY", "1", "2"}};
    // The module is looked for beside the test executable, so the build has to place it there.
    DeferredModule writer(DeferredModule::besideExecutable(QString::fromLatin1(spreadsheet::kWorkbookModuleName)));
    TableExportService loading{saver, [] { return qint64(1); }, temp.filePath("private"), &writer};
    dialog.answer = out.filePath("loaded");
    const auto loaded = runTask(loading.exportAsExcel<Order>(cellText, orderColumns(), rows, "Loaded"));
    ASSERT_TRUE(loaded && loaded->isOk()) << (loaded ? loaded->failure().message().toStdString() : "timeout");
    EXPECT_TRUE(entry(out.filePath("loaded.xlsx"), "xl/sharedStrings.xml").contains("<t>INFY</t>"));
    EXPECT_TRUE(writer.failure().isEmpty());

    // Nothing creates this file in the fresh output folder, so loading it is bound to fail.
    DeferredModule absent(out.filePath("libabsent_xlsx.so"));
    TableExportService missing{saver, [] { return qint64(2); }, temp.filePath("private"), &absent};
    // The successful export above left its title and path in the fakes; without clearing them the
    // checks in the loop would see those.
    dialog.title.clear();
    opener.opened.clear();
    // The second round shows that a failed load is reported again with the same reason and does
    // not turn into a different result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dialog.answer = out.filePath("never");
        const auto failed = runTask(missing.exportAsExcel<Order>(cellText, orderColumns(), rows, "Missing"));
        ASSERT_TRUE(failed && failed->isFailure());
        EXPECT_TRUE(failed->failure().message().startsWith("Could not load the spreadsheet writer: "))
            << failed->failure().message().toStdString();
        EXPECT_TRUE(failed->failure().message().contains("libabsent_xlsx.so")) << "the reason names the module";
        EXPECT_TRUE(dialog.title.isEmpty()) << "no save dialog for a workbook that cannot be written";
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_FALSE(QFile::exists(out.filePath("never.xlsx")));
    }
    // The same service, still without its spreadsheet module, has to write a PDF.
    dialog.answer = out.filePath("still");
    const auto pdf = runTask(missing.exportAsPdf<Order>(cellText, orderColumns(), rows, "Still"));
    ASSERT_TRUE(pdf && pdf->isOk());
    EXPECT_TRUE(QFile::exists(out.filePath("still.pdf")));
}

// Letters stay, signs such as & and the brackets are dropped, and a run of spaces becomes one
// underscore: once the slash is gone, the two spaces before Report give a single one. Dots and
// slashes go too, so a title cannot lead out of the folder. A title with nothing left gives an
// empty name before the underscore, as in _42.pdf.
TEST(TableExportNamesTest, TitlesAndPathsAreSanitised) {
    EXPECT_EQ(TableExportService::sanitizeTitle("P&L (Weekly) / Report"), "PL_Weekly_Report");
    EXPECT_EQ(TableExportService::sanitizeTitle("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(TableExportService::fileName("&&", 42, "pdf"), "_42.pdf");
    EXPECT_EQ(ExportFileSaver::extensionOf("noext"), "bin");
    EXPECT_EQ(ExportFileSaver::extensionOf("a.b.XLSX"), "xlsx");
    EXPECT_EQ(ExportFileSaver::withExtension("C:\\Exports\\book", "xlsx"), "C:\\Exports\\book.xlsx");
    // The extension is compared without regard to case, so .XLSX is not followed by a second
    // .xlsx.
    EXPECT_EQ(ExportFileSaver::withExtension("C:\\Exports\\BOOK.XLSX", "xlsx"), "C:\\Exports\\BOOK.XLSX");
    EXPECT_EQ(spreadsheet::numericValue("1,23,456.78"), 123456.78);
    EXPECT_EQ(spreadsheet::numericValue("-"), std::nullopt);
    // Qt's own number parsing accepts "inf", but a spreadsheet cell cannot hold it as a number, so
    // it has to be turned away explicitly.
    EXPECT_EQ(spreadsheet::numericValue("inf"), std::nullopt);
}
