// The books' exports as a trader reads them beside the screen: the client's spreadsheet and PDF
// of every book carry the screen's columns and the texts its cells show, under the book's title
// and its period; the staff's come from the server, under a title and the period asked for, with
// the trades book's order id, comment, brokerage and what each trade realised.
#include "tests/journeys/journey_files.h"
#include "tests/journeys/journey_harness.h"

#include "core/utils/decimal_amount.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractItemView>
#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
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
        // The feed ticks every symbol of the books at a price held still, so that the live
        // figures (CMP, M2M) read the same on the screen and in the files, and every session
        // signed in later hears them.
        sandbox::MarketStream* feed = sandbox::MarketStream::of(sandbox());
        for (const char* symbol : {"CRUDEOIL", "GOLD", "SILVER", "NIFTY"})
            if (const std::optional<sandbox::EngineQuote> now = trading().quote(QLatin1String(symbol)))
                feed->hold(QLatin1String(symbol), now->bid);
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

    // An amount as a screen shows it: a figure with places, grouped or not.
    static bool shownAsAmount(const QString& screen) {
        static const QRegularExpression amount(QStringLiteral("^-?[0-9,]+\\.[0-9]+$"));
        return amount.match(screen.trimmed()).hasMatch();
    }
    // A sheet's cell against the screen's: it reads as the screen's, and an amount is a number
    // cell (one a spreadsheet adds up), not text.
    static ::testing::AssertionResult sheetCellIs(const SavedSheet& sheet, int row, int column, const QString& screen) {
        const QString cell = sheet.rows.value(row).value(column);
        if (!sameCell(cell, screen))
            return ::testing::AssertionFailure()
                   << "the sheet reads " << cell.toStdString() << ", the screen " << screen.toStdString();
        if (shownAsAmount(screen) && !sheet.numberAt(row, column))
            return ::testing::AssertionFailure()
                   << "the amount " << cell.toStdString() << " is text, row " << row << ", column " << column;
        return ::testing::AssertionSuccess();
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

    // The entries of a rail tab's menu, as it lists them when opened.
    QStringList menuEntries(const QString& tabName) {
        QWidget* tab = nullptr;
        waitUntil([&] {
            for (QWidget* w : window().findChildren<QWidget*>())
                if (w->isVisible() && w->objectName().startsWith(QLatin1String("nav_tab_")) &&
                    w->accessibleName() == tabName)
                    return (tab = w) != nullptr;
            return false;
        });
        if (!tab)
            return {};
        QStringList entries;
        const auto read = [&] {
            entries.clear();
            for (QWidget* w : window().findChildren<QWidget*>())
                if (w->isVisible() && w->objectName().startsWith(QLatin1String("nav_menu_")))
                    entries << w->accessibleName();
            return !entries.isEmpty();
        };
        click(tab);
        waitUntil(read, 3s);
        pressKey(Qt::Key_Escape);
        settle();
        return entries;
    }

    // A file of its own columns (`columns`) against the screen: one row a shown row, in order, its
    // name the screen's name without the type and its P&L and TOTAL the screen's amounts.
    static void expectOwnFileHoldsTheScreensRows(const SavedSheet& sheet, const QStringList& columns,
                                                 const QStringList& header, const TableRows& shown) {
        const int headerRow = sheet.findRow(columns);
        ASSERT_GE(headerRow, 0) << sheet.rows.value(1).join(u'|').toStdString();
        ASSERT_EQ(sheet.rows.size() - headerRow - 1, shown.size()) << "every row of the screen, once";
        const auto amount = [](QString text) {
            const std::optional<DecimalAmount> read = DecimalAmount::fromText(text.remove(u','));
            return read ? read->toFixed(2) : QStringLiteral("(none)");
        };
        const auto screenColumn = [&header](const QStringList& titles) {
            for (const QString& title : titles)
                for (qsizetype c = 0; c < header.size(); ++c)
                    if (header[c].trimmed().compare(title, Qt::CaseInsensitive) == 0)
                        return c;
            return qsizetype(-1);
        };
        const qsizetype screenPnl = screenColumn({QStringLiteral("P&L"), QStringLiteral("Net P&L")});
        const qsizetype screenTotal = screenColumn({QStringLiteral("Total")});
        ASSERT_TRUE(screenPnl >= 0 && screenTotal >= 0) << header.join(u'|').toStdString();
        for (qsizetype r = 0; r < shown.size(); ++r) {
            const QStringList& cells = sheet.rows[headerRow + 1 + int(r)];
            SCOPED_TRACE(cells.join(u'|').toStdString());
            EXPECT_TRUE(shown[r].value(0).startsWith(cells.value(0))) << shown[r].value(0).toStdString();
            EXPECT_EQ(amount(cells.value(columns.indexOf(QStringLiteral("P&L")))), amount(shown[r].value(screenPnl)));
            EXPECT_EQ(amount(cells.value(columns.indexOf(QStringLiteral("TOTAL")))),
                      amount(shown[r].value(screenTotal)));
            for (const QString& figure : columns.mid(2)) // every column after the name and type
                EXPECT_TRUE(sheet.numberAt(headerRow + 1 + int(r), int(columns.indexOf(figure))))
                    << figure.toStdString() << " is not a number cell";
        }
    }

    // The sheet against the screen: a header row that is the screen's titled columns in its order,
    // then the screen's rows, each cell reading as the screen's. `allRows`: the sheet holds the
    // shown rows and no more (a local export); else the shown rows lead (a server export of every
    // page).
    static void expectSheetReadsAsScreen(const SavedSheet& sheet, const QStringList& header, const TableRows& shown,
                                         bool allRows) {
        QStringList titled;
        for (const QString& h : header)
            if (exported(h))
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
                                << sheet.rows.value(2).join(u'|').toStdString() << " / "
                                << sheet.rows.value(1).join(u'|').toStdString();
        const qsizetype below = sheet.rows.size() - headerRow - 1;
        if (allRows) {
            ASSERT_EQ(below, shown.size()) << "every row of the screen, once";
        } else {
            ASSERT_GE(below, shown.size()) << "every row of the screen";
        }
        for (int r = 0; r < shown.size(); ++r) {
            for (int c = 0, s = 0; c < header.size(); ++c) {
                if (!exported(header[c]))
                    continue;
                EXPECT_TRUE(sheetCellIs(sheet, headerRow + 1 + r, s, shown[r].value(c)))
                    << "row " << r << ", " << header[c].toStdString();
                ++s;
            }
        }
    }
    // The server's document of every page against the screen: its header row (the row naming
    // the most of the screen's columns) and, for each row shown, every column of the screen
    // with the text the screen shows.
    static void expectServerSheetReadsAsScreen(const SavedSheet& sheet, const QStringList& header,
                                               const TableRows& shown, const QString& book) {
        int headerRow = -1, most = 0;
        for (int r = 0; r < sheet.rows.size(); ++r) {
            int named = 0;
            for (const QString& h : header)
                named += exported(h) && sheet.column(r, h.trimmed()) >= 0;
            if (named > most)
                most = named, headerRow = r;
        }
        ASSERT_GE(headerRow, 0) << "a header row naming the screen's columns";
        ASSERT_GE(sheet.rows.size() - headerRow - 1, shown.size()) << "every row of the screen";
        QStringList missing;
        for (int c = 0; c < header.size(); ++c) {
            if (!exported(header[c]))
                continue;
            const int at = sheet.column(headerRow, header[c].trimmed());
            if (at < 0) {
                missing << header[c].trimmed();
                continue;
            }
            for (int r = 0; r < shown.size(); ++r)
                EXPECT_TRUE(sheetCellIs(sheet, headerRow + 1 + r, at, shown[r].value(c)))
                    << "row " << r << ", " << header[c].toStdString();
        }
        EXPECT_TRUE(missing.isEmpty()) << book.toStdString() << "'s server document leaves out "
                                       << missing.join(u'|').toStdString();
    }

    // A column a file carries: one with a title that holds values, not the row's buttons.
    static bool exported(const QString& title) {
        const QString t = title.trimmed().toUpper();
        return !t.isEmpty() && t != u"ACTION" && t != u"VIEW";
    }

    // Every entry of the rail tab `menu` that shows a list with an export control, exported both
    // ways for the administrator and a client and read back against the screen; `surely` (when
    // given) is among them.
    void exportEveryBookOf(const QString& menu, const QString& surely);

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
        expectSheetReadsAsScreen(sheet, header, shown, true);
        if (HasFatalFailure())
            return;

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

// Every book of the View menu, as the menu lists it for the administrator and for a client,
// exported through its export control both ways (the administrator's trading books through the
// server's export of every page): the sheet has the screen's columns and, for every row shown, the
// texts its cells show; the PDF carries its title. An entry without an export
// control (a dialog, a settings screen) is passed by.
TEST_F(BookExportJourney, EveryBookOfTheViewMenuExportsTheScreensColumnsAndTextsForStaffAndClient) {
    seedTheClientsBooks();
    exportEveryBookOf(QStringLiteral("View"), QStringLiteral("Trades"));
}

// Every report of the Report menu, as the menu lists it for the administrator and for a client,
// exported both ways through the top bar: the same reading as the books' (the administrator's
// user-wise report through the server's document of every page).
TEST_F(BookExportJourney, EveryReportOfTheReportMenuExportsTheScreensColumnsAndTextsForStaffAndClient) {
    seedTheClientsBooks();
    exportEveryBookOf(QStringLiteral("Report"), QString());
}

void BookExportJourney::exportEveryBookOf(const QString& menu, const QString& surely) {
    for (const QString& user : {QStringLiteral("admin"), QStringLiteral("client")}) {
        SCOPED_TRACE(user.toStdString());
        ASSERT_TRUE(signIn(user));
        const QStringList entries = menuEntries(menu);
        ASSERT_FALSE(entries.isEmpty()) << "the " << menu.toStdString() << " menu";
        QStringList books;
        for (const QString& entry : entries) {
            SCOPED_TRACE(entry.toStdString());
            ASSERT_TRUE(openMenu({menu, entry}));
            waitForStill();
            if (topDialog()) { // a tool's dialog, over the page left behind
                while (topDialog())
                    pressKey(Qt::Key_Escape);
                continue;
            }
            const bool topBar =
                visibleNamed(QStringLiteral("nav_export_button")) || visibleNamed(QStringLiteral("nav_export_pdf"));
            QAbstractItemView* view = pageTable();
            if ((!topBar && !visibleNamed(QStringLiteral("list_export"))) || !view) {
                while (topDialog())
                    pressKey(Qt::Key_Escape);
                continue;
            }
            const QStringList header = tableHeader(view);
            // A page of cards side by side under one header (the settlement's profit and loss)
            // is one list: its cards' rows in their order.
            TableRows shown;
            for (QAbstractItemView* card : visibleTables(&window()))
                if (card == view || tableHeader(card) == header)
                    shown << tableRows(card);
            const QString base = m_exports.dir.filePath(user + u'_' + QString(entry).replace(u' ', u'_'));
            const qsizetype asked = sandbox().captured(QStringLiteral("/api/v1/admin/trading/export")).size();
            if (!exportBook(QStringLiteral("XLS"), base + QStringLiteral(".xlsx"))) {
                ADD_FAILURE() << "the spreadsheet was not saved; " << toastText().toStdString();
                continue;
            }
            // The staff's trading books come as the server's document of every page; the rest
            // are written from the table.
            const bool serverExport = sandbox().captured(QStringLiteral("/api/v1/admin/trading/export")).size() > asked;
            const SavedSheet sheet = readSavedSheet(base + QStringLiteral(".xlsx"));
            ASSERT_FALSE(sheet.rows.isEmpty());
            EXPECT_TRUE(sheet.rows.first().value(0).startsWith(entry, Qt::CaseInsensitive) ||
                        sheet.rows.first().value(0).startsWith(QString(entry).remove(u' '), Qt::CaseInsensitive))
                << "the title: " << sheet.rows.first().value(0).toStdString();
            // The settlement statement and its sharing write files of their own columns (the
            // switched-off ones too): their rows are the screen's, name by name and amount by
            // amount.
            static const QHash<QString, QStringList> ownFiles{
                {QStringLiteral("Settlement"), {"U.NAME", "TYPE", "P&L", "BROK", "INT", "Broker Fee", "TOTAL"}},
                {QStringLiteral("Settlement With % Sharing"), {"U.NAME", "TYPE", "P&L", "% WISE", "TOTAL"}}};
            if (ownFiles.contains(entry))
                expectOwnFileHoldsTheScreensRows(sheet, ownFiles.value(entry), header, shown);
            else if (serverExport)
                expectServerSheetReadsAsScreen(sheet, header, shown, entry);
            else
                expectSheetReadsAsScreen(sheet, header, shown, true);

            // The PDF of the same rows names the book.
            ASSERT_TRUE(exportBook(QStringLiteral("PDF"), base + QStringLiteral(".pdf")));
            const QString pdf = readSavedPdfText(base + QStringLiteral(".pdf"));
            EXPECT_TRUE(pdf.contains(sheet.rows.first().value(0)))
                << "the PDF's title " << sheet.rows.first().value(0).toStdString() << "; it begins "
                << pdf.left(200).toStdString();
            books << entry;
        }
        if (!surely.isEmpty()) {
            EXPECT_TRUE(books.contains(surely)) << "exported: " << books.join(u',').toStdString();
        }
        ASSERT_TRUE(signOut());
    }
}

// The administrator's trades come from the server: its spreadsheet and PDF open with the book's
// title and the period asked for, and carry the order id, the comment, the brokerage and the P/L
// of every trade the screen lists.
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
    // Every trade's P/L reads the same on the screen, in the sheet and in the sandbox's book of
    // the fill; the Crude sell closes a position, so one of them is not 0.
    const QStringList screenHeader = tableHeader(pageTable());
    const TableRows shown = tableRows(pageTable());
    const auto screenColumn = [&screenHeader](const QString& title) {
        for (int c = 0; c < screenHeader.size(); ++c)
            if (screenHeader[c].trimmed() == title)
                return c;
        return -1;
    };
    const int screenId = screenColumn(QStringLiteral("ORDER ID")), screenPl = screenColumn(QStringLiteral("P/L"));
    ASSERT_GE(screenId, 0);
    ASSERT_GE(screenPl, 0);
    const int client = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    bool closing = false;
    for (const sandbox::EngineOrder& order : trading().orders(client)) {
        if (order.status != sandbox::EngineOrderStatus::filled)
            continue;
        const int row = sheet.findRow({QString::number(order.id)});
        ASSERT_GT(row, header) << "trade " << order.id;
        EXPECT_EQ(sheet.rows[row].value(sheet.column(header, QStringLiteral("BRK"))),
                  QString::number(order.brokerage, 'f', 2));
        const QString sheetPl = sheet.rows[row].value(sheet.column(header, QStringLiteral("P/L")));
        EXPECT_TRUE(sameCell(sheetPl, order.realisedPnl.toFixed(2)))
            << "trade " << order.id << ": the sheet's P/L " << sheetPl.toStdString() << ", booked "
            << order.realisedPnl.toFixed(2).toStdString();
        const auto onScreen = std::find_if(shown.cbegin(), shown.cend(), [&](const QStringList& r) {
            return plain(r.value(screenId)) == QString::number(order.id);
        });
        ASSERT_NE(onScreen, shown.cend()) << "trade " << order.id << " on the screen";
        EXPECT_TRUE(sameCell(sheetPl, onScreen->value(screenPl)))
            << "trade " << order.id << ": the sheet's P/L " << sheetPl.toStdString() << ", the screen's "
            << onScreen->value(screenPl).toStdString();
        closing = closing || !order.realisedPnl.isZero();
    }
    EXPECT_TRUE(closing) << "a trade that realised something";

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
