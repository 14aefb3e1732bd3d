// The audit reports as a person meets them against the sandbox: a client's open credit history
// takes an administrator's transfer at its top with the total in words moving, a modified order
// shows its before and after in the trade logs, the ban script tabs by role, a month's contracts
// in the expiry report, a master's spread report loading on its exchange, and the exports of the
// credit history and the trade logs opened and read back.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// Adds steps for the report pages and their exports to the shared journey harness. Several tests
// also reach into the sandbox directly, to book money or place orders behind the app's back and to
// count the requests that the app made.
class AuditReportsJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        // The empty owner makes this a pointer that never deletes the exporter, which stays a
        // member of the fixture.
        sl.registerInstance<TableExportService>(
            std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &m_exports.exporter));
    }

    // Null until the scope shows a table, so polling conditions test it before they read rows.
    // Where there are several tables, the first visible one is taken.
    QAbstractItemView* tableOf(QWidget* scope) const {
        const QList<QAbstractItemView*> tables = visibleTables(scope);
        return tables.isEmpty() ? nullptr : tables.first();
    }
    // Both exports of the page on top, read back: each holds `cells` in one row.
    void exportsHold(const QString& stem, const QStringList& header, const QStringList& cells) {
        // Writes and reads the workbook first, then the PDF. The helper returns void so that the
        // fatal assertions can be used, but they leave only this helper and not the test that
        // called it.
        const QString sheetFile = m_downloads.filePath(stem + QStringLiteral(".xlsx"));
        ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
        const SavedSheet sheet = readSavedSheet(sheetFile);
        EXPECT_GE(sheet.findRow(header), 0) << stem.toStdString();
        // A cell has to equal the text in full, and all the texts must share one row, in any
        // order. For "client" and "GOLD", one row with the first and another with the second would
        // not do.
        const bool held = std::any_of(sheet.rows.begin(), sheet.rows.end(), [&](const QStringList& row) {
            return std::all_of(cells.begin(), cells.end(), [&](const QString& c) { return row.contains(c); });
        });
        EXPECT_TRUE(held) << stem.toStdString() << ": no row holds " << cells.join(u',').toStdString();
        const QString pdfFile = m_downloads.filePath(stem + QStringLiteral(".pdf"));
        ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdfFile));
        const QString text = readSavedPdfText(pdfFile);
        // The PDF comes back as running text without rows, so each value is looked for on its own.
        // The first 300 characters go into the failure message.
        for (const QString& c : cells)
            EXPECT_TRUE(text.contains(c)) << c.toStdString() << " in " << text.left(300).toStdString();
    }
    QString tabsShown() {
        // The tab names are read from the bar's accessible name, where they are joined by commas.
        // A missing bar gives an empty text, and the comparison then fails with a readable
        // difference.
        QWidget* tabs = waitForNamed(QStringLiteral("banScriptTabs"));
        return tabs ? tabs->accessibleName() : QString();
    }
    // The report frame folds its filter bar under the header's filter button.
    void openFilters() {
        // Returns early so that a second call does not press the button on a bar that is already
        // open.
        if (visibleNamed(QStringLiteral("filters_open")))
            return;
        if (QWidget* button = waitForNamed(QStringLiteral("FilterCornerButton")))
            click(button);
        // Holds the caller until the bar is up, since the tests look for its dropdowns and its
        // View button straight afterwards.
        waitForNamed(QStringLiteral("filters_open"));
    }

    // The record count the page shows (-1 when none is shown).
    int recordCountShown() {
        // Hidden counters, which other views may keep in the same window, are passed over.
        for (const ViewRecordCount* c : window().findChildren<ViewRecordCount*>())
            if (c->isVisible())
                return c->count();
        return -1;
    }

    // The files of these tests go here; the folder and its contents are removed with the fixture.
    QTemporaryDir m_downloads;
    ScriptedTableExports m_exports;
};

TEST_F(AuditReportsJourney, AClientsOpenCreditHistoryShowsATransferAtTheTopWithinASecond) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Credit History")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Credit History")));
    QWidget* dialog = dialogTitled(QStringLiteral("Credit History"));
    ASSERT_NE(dialog, nullptr);
    // The starting point of three rows matters twice: it shows that the first read is done, and
    // the transfer must later make it four.
    ASSERT_TRUE(waitUntil([&] { return tableOf(dialog) && tableRows(tableOf(dialog)).size() == 3; }))
        << "the client's three movements";
    QAbstractItemView* table = tableOf(dialog);
    EXPECT_EQ(columnOf(table, QStringLiteral("U.NAME")), -1) << "a client has no user column";
    EXPECT_FALSE(visibleNamed(QStringLiteral("filter_userType"), dialog)) << "nor a filter bar";
    auto* words = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("creditHistoryTotalWords"), dialog));
    ASSERT_NE(words, nullptr);
    // The words are filled in after the dialog opens. Taking `before` while they were still empty
    // would let the first filling pass for the change caused by the transfer.
    ASSERT_TRUE(waitUntil([&] { return !words->text().isEmpty(); }));
    const QString before = words->text();

    // The administrator transfers 250 to the client; the stream carries it.
    sandbox::WalletLedger* ledger = sandbox::walletLedger(sandbox());
    ASSERT_NE(ledger, nullptr);
    // The transfer comes by the stream, in the moment it is made: the list is not read again for it.
    const auto listReads = [&] {
        int reads = 0;
        for (const sandbox::SandboxRequest& request : sandbox().captured())
            reads += request.path.endsWith(QStringLiteral("/wallet/transactions"));
        return reads;
    };
    const int readsBefore = listReads();
    // Without this check a path that never matched would give 0 both times, and the comparison
    // below would pass while proving nothing.
    ASSERT_GT(readsBefore, 0) << "the list was read from the sandbox";
    // Booking puts the entry in the ledger and returns its number; publishing then sends that
    // entry to the open app. The row is expected only after the second call.
    const qint64 entry = ledger->book(2, 5, 250, QStringLiteral("FUTURES"), QStringLiteral("Top up"),
                                      QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"));
    ledger->publishEntry(sandbox(), entry);
    // Row 0 is checked, so the transfer has to arrive above the older movements and not merely
    // somewhere in the list.
    ASSERT_TRUE(waitUntil([&] { return cell(tableOf(dialog), 0, QStringLiteral("AMOUNT")) == u"250"; }))
        << cell(tableOf(dialog), 0, QStringLiteral("AMOUNT")).toStdString();
    EXPECT_EQ(listReads(), readsBefore) << "the row came with the stream's message, not with a read of the list";
    EXPECT_EQ(cell(tableOf(dialog), 0, QStringLiteral("TYPE")), QStringLiteral("Credit"));
    EXPECT_EQ(cell(tableOf(dialog), 0, QStringLiteral("COMMENT")), QStringLiteral("Top up"));
    EXPECT_EQ(tableRows(tableOf(dialog)).size(), 4) << "one row for the message's two deliveries";
    EXPECT_TRUE(waitUntil([&] { return words->text() != before; })) << words->text().toStdString();
    // 50 lakh and 20,000 received, 5,000 withdrawn, and the 250 just sent.
    EXPECT_TRUE(waitUntil([&] { return words->text() == u"Fifty lakhs fifteen thousand two hundred fifty"; }))
        << words->text().toStdString();
    // The dialog is a window of its own: it is drawn by itself, as it stands now.
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(dialog, QStringLiteral("journey_credit_history_dialog")));
}

// A history longer than the page it shows: the export reads the rest and writes every movement.
// The rail's XLS pressed while the Credit History dialog is open over the market watch saves the
// credit history the person is looking at, never the market watch behind it.
TEST_F(AuditReportsJourney, TheRailsExportUnderTheCreditHistoryDialogSavesTheCreditHistory) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Credit History")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Credit History")));
    QWidget* dialog = dialogTitled(QStringLiteral("Credit History"));
    // The rows must be loaded before the export, as the file is later compared with this number of
    // movements.
    ASSERT_TRUE(waitUntil([&] { return tableOf(dialog) && tableRows(tableOf(dialog)).size() == 3; }));
    const QString sheetFile = m_downloads.filePath(QStringLiteral("credit_dialog.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    // The suggested file name already tells which view is being exported, before the contents are
    // read.
    EXPECT_TRUE(m_exports.saveDialog.suggested.startsWith(QStringLiteral("Credit_History")))
        << m_exports.saveDialog.suggested.toStdString();
    const SavedSheet sheet = readSavedSheet(sheetFile);
    const int header = sheet.findRow({QStringLiteral("DATE TIME"), QStringLiteral("TYPE"), QStringLiteral("AMOUNT")});
    ASSERT_GE(header, 0) << "the credit history's columns, not the market watch's: "
                         << sheet.rows.value(1).join(u'|').toStdString();
    // Counts what follows the header row: with the header at index 1, five rows in all leave 5 - 1
    // - 1 = 3. Anything written below the movements would be counted too.
    EXPECT_EQ(int(sheet.rows.size()) - header - 1, 3) << "its three movements";
    EXPECT_TRUE(visibleNamed(QStringLiteral("credit_history_dialog"))) << "the dialog stays open";
}

TEST_F(AuditReportsJourney, TheCreditHistoryExportWritesTheMovementsNotLoadedYet) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    sandbox::WalletLedger* ledger = sandbox::walletLedger(sandbox());
    ASSERT_NE(ledger, nullptr);
    constexpr int kBooked = 150;
    // Booked before the page is opened, so the entries arrive by the page's own read and need no
    // publishing. The numbered comments tell them apart: 149 is the newest and shows at the top,
    // while 0 is the oldest of them.
    for (int i = 0; i < kBooked; ++i)
        ledger->book(3, 5, 1, QStringLiteral("FUTURES"), QStringLiteral("Journey credit %1").arg(i),
                     QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"));
    openRoute(QStringLiteral("/credit-history"));
    ASSERT_GE(waitForRow({QStringLiteral("Journey credit 149")}), 0) << "the newest first";
    // Strictly more than 150, because the account already had movements such as "Opening credit".
    // The count is taken only once it covers these as well.
    ASSERT_TRUE(waitUntil([&] { return recordCountShown() > kBooked; }));
    const int records = recordCountShown();

    const QString sheetFile = m_downloads.filePath(QStringLiteral("credit_all.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    const int header = sheet.findRow({QStringLiteral("U.NAME"), QStringLiteral("P.USER")});
    ASSERT_GE(header, 0);
    EXPECT_EQ(int(sheet.rows.size()) - header - 1, records) << "every movement the RECORD count names";
    // The column is found through the header row's index, since that row need not be the first of
    // the sheet.
    const int comment = sheet.column(header, QStringLiteral("COMMENT"));
    ASSERT_GE(comment, 0);
    QSet<QString> comments;
    // Starts below the header. `value` gives an empty text for a row that is too short, where a
    // plain index would be out of range.
    for (int r = header + 1; r < sheet.rows.size(); ++r)
        comments.insert(sheet.rows[r].value(comment));
    EXPECT_TRUE(comments.contains(QStringLiteral("Journey credit 0"))) << "the oldest, on a page not loaded";
    EXPECT_TRUE(comments.contains(QStringLiteral("Opening credit")));
}

TEST_F(AuditReportsJourney, TheCreditHistoryPageExportsWhatItShows) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    openRoute(QStringLiteral("/credit-history"));
    const int opening = waitForRow({QStringLiteral("Opening credit")});
    ASSERT_GE(opening, 0);
    ASSERT_TRUE(waitForNamed(QStringLiteral("creditHistoryTotalWords")));
    EXPECT_EQ(cell(pageTable(), opening, QStringLiteral("U.NAME")), QStringLiteral("master"));
    EXPECT_EQ(cell(pageTable(), opening, QStringLiteral("P.U.NAME")), QStringLiteral("admin"));
    // The parent column is headed "P.U.NAME" on the page but "P.USER" in the file, so the header
    // asked for here differs from the one read above.
    exportsHold(QStringLiteral("credit"), {QStringLiteral("U.NAME"), QStringLiteral("P.USER")},
                {QStringLiteral("Opening credit")});
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_credit_history_page")));
}

// "View" with a user type but no username reads nothing and says what is missing; with the
// username it reads that user's history.
TEST_F(AuditReportsJourney, TheCreditHistoryPageAsksForAUsernameBeforeItReads) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    openRoute(QStringLiteral("/credit-history"));
    ASSERT_GE(waitForRow({QStringLiteral("Opening credit")}), 0);
    openFilters();
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("filter_userType")), QStringLiteral("Client")));
    // Counted after the user type is chosen, so a read that the choice itself may cause is not
    // blamed on View.
    const qsizetype asked = sandbox().captured(QStringLiteral("/api/v1/wallet/transactions")).size();
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filters_open"))));
    EXPECT_TRUE(waitForToast(QStringLiteral("Please select a username, then click View.")));
    // The toast shows that the click has been dealt with, which gives the unchanged number of
    // requests its meaning.
    EXPECT_EQ(sandbox().captured(QStringLiteral("/api/v1/wallet/transactions")).size(), asked) << "nothing read";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_credit_history_needs_username")));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("filter_user")), QStringLiteral("client")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filters_open"))));
    ASSERT_TRUE(
        waitUntil([&] { return sandbox().captured(QStringLiteral("/api/v1/wallet/transactions")).size() > asked; }));
    // One more request is not enough: the last one must carry a search term, or it would be the
    // unfiltered list again.
    EXPECT_TRUE(sandbox()
                    .captured(QStringLiteral("/api/v1/wallet/transactions"))
                    .last()
                    .query.hasQueryItem(QStringLiteral("search")));
}

TEST_F(AuditReportsJourney, AModifiedOrderShowsItsBeforeAndAfterInTradeLogs) {
    // The order is placed and changed in the sandbox's engine before anyone signs in, so the log
    // entry exists by the time the page first reads. Quantity goes from 100 to 300 and price from
    // 1 to 2.5.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    ASSERT_NE(engine, nullptr);
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.type = sandbox::EngineOrderType::limit;
    order.quantity = 100; // a lot
    order.price = 1;
    const sandbox::EngineResult placed = engine->place(order);
    // Both parts are needed, because the next line reads the order's id through `placed.order`.
    ASSERT_TRUE(placed.ok() && placed.order);
    ASSERT_TRUE(engine->modify(placed.order->id, {.quantity = 300, .price = 2.5}).ok());

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Trade Logs")}));
    const int row = waitForRow({QStringLiteral("client"), QStringLiteral("GOLD")});
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(pageTable(), row, QStringLiteral("OLD QTY")), QStringLiteral("100"));
    EXPECT_EQ(cell(pageTable(), row, QStringLiteral("QTY")), QStringLiteral("300"));
    EXPECT_EQ(cell(pageTable(), row, QStringLiteral("PRICE")), QStringLiteral("2.50"));
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("VIEW"),
                              [&] { return dialogTitled(QStringLiteral("Trade Log Details")) != nullptr; }));
    QWidget* details = dialogTitled(QStringLiteral("Trade Log Details"));
    ASSERT_TRUE(waitForText(QStringLiteral("Before"), details));
    EXPECT_TRUE(showsText(QStringLiteral("After"), details));
    EXPECT_TRUE(showsText(QStringLiteral("Changes"), details));
    // The details write the same figures differently from the table: 100 is "100.0" here, and the
    // price that the table shows as "2.50" is "2.5".
    EXPECT_TRUE(showsText(QStringLiteral("100.0"), details)) << "the quantity before";
    EXPECT_TRUE(showsText(QStringLiteral("300.0"), details)) << "and after";
    EXPECT_TRUE(showsText(QStringLiteral("2.5"), details)) << "the price after";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_trade_logs")));
    waitForStill(); // the dialog's fade-in, for the shot
    EXPECT_TRUE(shots.save(details, QStringLiteral("journey_trade_log_details")));
    pressKey(Qt::Key_Escape);
    // The export below is meant for the page, so the details have to be gone first.
    EXPECT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Trade Log Details")) == nullptr; }));
    exportsHold(QStringLiteral("trade_logs"), {QStringLiteral("U. NAME"), QStringLiteral("EXCH")},
                {QStringLiteral("client"), QStringLiteral("GOLD")});
}

TEST_F(AuditReportsJourney, BanScriptShowsTwoTabsToAnAdministratorAndThreeToAMaster) {
    // Fills the sandbox before the sign-in, so that the ban list has its row when the page opens.
    // The data belongs to the sandbox and not to the session, and one call serves both sign-ins.
    sandbox::seedSymbolSettingsDesk(sandbox());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Ban Script")}));
    EXPECT_EQ(tabsShown(), QStringLiteral("Ban by Exchange, Ban by Admin"));
    ASSERT_GE(waitForRow({QStringLiteral("Exchange")}), 0) << "the exchange's own ban";
    // Waited for separately, since the count may be updated after the row is drawn.
    EXPECT_TRUE(waitUntil([&] { return recordCountShown() == 1; })) << "the record count follows the row";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_ban_script_admin")));
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Ban Script")}));
    EXPECT_EQ(tabsShown(), QStringLiteral("Ban by Exchange, Ban by Admin, Ban by Master"));
}

// The report's "View" is the filter bar's: the app bar has a "View" tab of its own.
TEST_F(AuditReportsJourney, ExpiryReportListsAMonthsContracts) {
    sandbox::seedSymbolSettingsDesk(sandbox());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Expiry Report")}));
    ASSERT_TRUE(waitForText(QStringLiteral("No data found")));
    openFilters();
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("filter_exchange")), QStringLiteral("MCX")));
    // The same path may be read for other purposes, so requests to it are allowed here. What must
    // not have happened yet is a last request with an expiry month, which marks the report's own.
    EXPECT_TRUE(sandbox().captured(QStringLiteral("/api/v1/admin/symbol")).isEmpty() ||
                !sandbox()
                     .captured(QStringLiteral("/api/v1/admin/symbol"))
                     .last()
                     .query.hasQueryItem(QStringLiteral("expire_month")))
        << "nothing is read before View";
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filters_open"))));
    // The message is built by a function called on the spot, and only when the assertion fails. It
    // lists the queries sent, which tells a wrong question from a missing answer.
    ASSERT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); })) << [&] {
        QStringList asked;
        for (const auto& r : sandbox().captured(QStringLiteral("/api/v1/admin/symbol")))
            asked << r.query.toString();
        return asked.join(u' ').toStdString();
    }();
    const TableRows rows = tableRows(pageTable());
    // No month is chosen in this test, so the report has to use the current one. The expiry cells
    // must end in this month and year, whatever the day in front.
    const QString month = QDate::currentDate().toString(QStringLiteral("MM/yyyy"));
    for (const QStringList& r : rows) {
        EXPECT_EQ(r.value(columnOf(pageTable(), QStringLiteral("EXCHANGE"))), QStringLiteral("MCX"));
        EXPECT_TRUE(r.value(columnOf(pageTable(), QStringLiteral("EXPIRY"))).endsWith(month))
            << r.join(u' ').toStdString();
    }
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_expiry_report")));
}

TEST_F(AuditReportsJourney, AMastersSpreadReportLoadsOnChoosingAnExchange) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Spread Report")}));
    ASSERT_TRUE(waitForNamed(QStringLiteral("spread_report")));
    openFilters();
    EXPECT_FALSE(visibleNamed(QStringLiteral("filter_user"))) << "a master reads its own";
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("filter_exchange")), QStringLiteral("MCX")));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0) << "loaded without View";
    // The server's total, which counts the pages still to come.
    EXPECT_TRUE(waitUntil([&] { return recordCountShown() >= int(tableRows(pageTable()).size()); }));
    const QUrlQuery asked = sandbox().captured(QStringLiteral("/api/v1/admin/spread-report")).last().query;
    // With no user filter on the page, the app itself has to send the signed-in master's profile,
    // which is 3 in the sandbox.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("profile_id")), QStringLiteral("3"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_spread_report")));
}

} // namespace
} // namespace brakenvale::test
