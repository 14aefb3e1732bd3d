// The books' exports as a trader reads them beside the screen: the client's spreadsheet and PDF
// of every book carry the screen's columns and the texts its cells show, under the book's title
// and its period; the staff's come from the server, under a title and the period asked for, with
// the trades book's order id, comment and brokerage.
#include "tests/journeys/journey_files.h"
#include "tests/journeys/journey_harness.h"

#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractItemView>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

class BookExportJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override { registerScriptedExports(sl, m_exports); }

    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }
    void placeForClient(sandbox::EngineOrderSide side, sandbox::EngineOrderType type, double price,
                        const QString& symbol) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
        request.symbol = symbol;
        request.side = side;
        request.type = type;
        request.lots = 1;
        request.price = price;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }
    // The client's trades (a closed Crude deal and an open Gold position) and a resting order.
    void seedTheClientsBooks() {
        placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, QStringLiteral("CRUDEOIL"));
        placeForClient(sandbox::EngineOrderSide::sell, sandbox::EngineOrderType::market, 0, QStringLiteral("CRUDEOIL"));
        placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, QStringLiteral("GOLD"));
        placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, QStringLiteral("SILVER"));
        // The feed holds still, so that the live figures (CMP, M2M) read the same on the screen
        // and in the files.
        sandbox::MarketStream::of(sandbox())->setTicking(false);
    }

    static QString plain(QString text) { return text.remove(u',').simplified(); }
    // Whether a cell of the sheet reads as the screen's text: the same text, or the same number
    // (a spreadsheet keeps numbers as numbers, in the decimals the screen shows them with).
    static bool sameCell(const QString& sheet, const QString& screen) {
        if (plain(sheet) == plain(screen))
            return true;
        bool a = false, b = false;
        const double x = plain(sheet).toDouble(&a), y = plain(screen).toDouble(&b);
        return a && b && std::fabs(x - y) < 0.0005;
    }

    // Exports the shown book in `format` ("PDF" or "XLS") into `file` through the top bar's
    // control, or the list's own where the top bar has none.
    ::testing::AssertionResult exportBook(const QString& format, const QString& file) {
        if (visibleNamed(QStringLiteral("nav_export_button")) || visibleNamed(QStringLiteral("nav_export_pdf")))
            return exportFromTopBar(m_exports.saveDialog, format, file);
        QWidget* list = visibleNamed(QStringLiteral("list_export"));
        if (!list)
            return ::testing::AssertionFailure() << "no export control";
        m_exports.saveDialog.answer = file;
        const int before = m_exports.saveDialog.calls;
        click(list);
        QWidget* choice = waitForNamed(format == u"PDF" ? QStringLiteral("export_pdf") : QStringLiteral("export_xls"));
        if (!choice || !waitUntil([&] { return choice->width() > 10; }))
            return ::testing::AssertionFailure() << "the list's export offers no " << format.toStdString();
        waitForStill();
        click(choice);
        if (!waitUntil([&] { return m_exports.saveDialog.calls > before && QFileInfo::exists(file); }))
            return ::testing::AssertionFailure() << "no file saved; " << toastText().toStdString();
        waitForStill();
        return ::testing::AssertionSuccess();
    }

    ScriptedTableExports m_exports;
};

// Every book of the client's View menu, exported both ways: the sheet's header is the screen's
// (columns with a title) and each of its rows reads as the screen's row, cell by cell; the PDF
// holds the title, every header and every cell's text; both name the book and its period.
TEST_F(BookExportJourney, TheClientsBooksExportTheScreensColumnsAndTextsUnderTheirTitleAndPeriod) {
    seedTheClientsBooks();
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    const struct Book {
        const char* entry;
        const char* title;
        const char* symbol;
        bool period;
    } books[] = {{"Trades", "Trades", "GOLD", true},
                 {"Pending Orders", "Pending Orders", "SILVER", false},
                 {"Deals", "Deals", "CRUDEOIL", true},
                 {"Net Position", "Net Position", "GOLD", false}};
    for (const Book& book : books) {
        SCOPED_TRACE(book.entry);
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QLatin1String(book.entry)}));
        ASSERT_GE(waitForRow({QLatin1String(book.symbol)}), 0);
        waitForStill();
        QAbstractItemView* view = pageTable();
        const QStringList header = tableHeader(view);
        const TableRows shown = tableRows(view);

        const QString sheetFile = m_exports.dir.filePath(QLatin1String(book.entry) + QStringLiteral(".xlsx"));
        ASSERT_TRUE(exportBook(QStringLiteral("XLS"), sheetFile));
        const SavedSheet sheet = readSavedSheet(sheetFile);
        ASSERT_FALSE(sheet.rows.isEmpty());
        const QString title = sheet.rows.first().value(0);
        EXPECT_TRUE(title.startsWith(QLatin1String(book.title))) << title.toStdString();
        if (book.period) {
            EXPECT_TRUE(title.contains(QStringLiteral(" to ") + today)) << "the period: " << title.toStdString();
        }
        // The sheet's header: the screen's titled columns, in the screen's order.
        QStringList titled;
        for (const QString& h : header)
            if (!h.trimmed().isEmpty())
                titled << h.trimmed().toUpper();
        int headerRow = -1;
        for (int r = 0; r < sheet.rows.size() && headerRow < 0; ++r) {
            QStringList upper;
            for (const QString& h : sheet.rows[r])
                upper << h.trimmed().toUpper();
            if (upper == titled)
                headerRow = r;
        }
        ASSERT_GE(headerRow, 0) << "the screen's columns " << titled.join(u'|').toStdString() << "; the sheet's "
                                << sheet.rows.value(1).join(u'|').toStdString();
        ASSERT_EQ(sheet.rows.size() - headerRow - 1, shown.size()) << "every row of the screen, once";
        for (int r = 0; r < shown.size(); ++r) {
            const QStringList& row = sheet.rows[headerRow + 1 + r];
            for (int c = 0, s = 0; c < header.size(); ++c) {
                if (header[c].trimmed().isEmpty())
                    continue;
                EXPECT_TRUE(sameCell(row.value(s), shown[r].value(c)))
                    << "row " << r << ", " << header[c].toStdString() << ": the sheet reads "
                    << row.value(s).toStdString() << ", the screen " << shown[r].value(c).toStdString();
                ++s;
            }
        }

        const QString pdfFile = m_exports.dir.filePath(QLatin1String(book.entry) + QStringLiteral(".pdf"));
        ASSERT_TRUE(exportBook(QStringLiteral("PDF"), pdfFile));
        const QString pdf = readSavedPdfText(pdfFile);
        EXPECT_TRUE(pdf.contains(title)) << "the PDF's title";
        for (const QStringList& row : shown) {
            for (const QString& cell : row) {
                if (!cell.trimmed().isEmpty()) {
                    EXPECT_TRUE(pdf.contains(cell.trimmed())) << "the PDF shows " << cell.toStdString();
                }
            }
        }
    }
}

// The administrator's trades come from the server: its spreadsheet and PDF open with the book's
// title and the period asked for, and carry the order id, the comment and the brokerage of every
// trade the screen lists.
TEST_F(BookExportJourney, TheStaffsServerExportOfTradesHasItsTitlePeriodAndTheBooksColumns) {
    seedTheClientsBooks();
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    ASSERT_GE(waitForRow({QStringLiteral("GOLD")}), 0);
    waitForStill();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    const QString sheetFile = m_exports.dir.filePath(QStringLiteral("trades.xlsx"));
    ASSERT_TRUE(exportBook(QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    ASSERT_GE(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows.value(0).value(0), QStringLiteral("Trades"));
    EXPECT_TRUE(sheet.rows.value(1).value(0).contains(QStringLiteral(" to ") + today))
        << sheet.rows.value(1).value(0).toStdString();
    const int header = sheet.findRow({QStringLiteral("ORDER ID")});
    ASSERT_GE(header, 0);
    for (const char* column : {"ORDER ID", "COMMENT", "BRK", "U. NAME", "SYMBOL", "QTY"})
        EXPECT_GE(sheet.column(header, QLatin1String(column)), 0) << column;
    const int client = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    for (const sandbox::EngineOrder& order : trading().orders(client)) {
        if (order.status != sandbox::EngineOrderStatus::filled)
            continue;
        const int row = sheet.findRow({QString::number(order.id)});
        ASSERT_GT(row, header) << "trade " << order.id;
        EXPECT_EQ(sheet.rows[row].value(sheet.column(header, QStringLiteral("BRK"))),
                  QString::number(order.brokerage, 'f', 2));
    }

    const QString pdfFile = m_exports.dir.filePath(QStringLiteral("trades.pdf"));
    ASSERT_TRUE(exportBook(QStringLiteral("PDF"), pdfFile));
    const QString pdf = readSavedPdfText(pdfFile);
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("Trades")) ||
                pdf.contains(QRegularExpression(QStringLiteral("^\\s*Trades"))))
        << pdf.left(200).toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("ORDER ID")) && pdf.contains(QStringLiteral("COMMENT")));
}

} // namespace
} // namespace brakenvale::test
