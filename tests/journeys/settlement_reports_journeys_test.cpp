// The settlement reports as a person meets them against the sandbox: an administrator's
// statement of a closed period with its cards and summary bar, a master's chip stacking the
// master's own statement, both exports of the page saved, opened and read back, and the periods
// the statement and bill pages were left on kept for the session.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"
#include "features/settlement_reports/presentation/desktop/settlement_card_columns.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/test_controls.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/seeded_fill.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include <algorithm>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class SettlementReportsJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        sl.registerInstance<TableExportService>(
            std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &m_exports.exporter));
        sl.registerInstance<ExportFileSaver>(
            std::shared_ptr<ExportFileSaver>(std::shared_ptr<void>(), &m_exports.saver));
        sl.registerInstance<FileOpener>(std::shared_ptr<FileOpener>(std::shared_ptr<void>(), &m_exports.opener));
    }
    QStringList openedBills() const {
        QStringList out;
        for (const QString& path : m_exports.opener.opened)
            if (path.endsWith(QStringLiteral(".html")))
                out << path;
        return out;
    }

    // The text of the bill the page shows in the window; empty while none is shown.
    QString billShown() {
        const auto* view = visibleNamedAs<QTextBrowser>(QStringLiteral("bill_html_view"));
        return view ? view->toPlainText() : QString();
    }

    // The settlement desk's latest closed period, settled for the master's client.
    qint64 settleLastWeek() {
        qint64 closed = 0;
        for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(sandbox()))
            if (p.status == u"CLOSED" && p.id > closed)
                closed = p.id;
        EXPECT_FALSE(sandbox::ledgerSeedSettledPeriod(sandbox(), closed, {5}).isEmpty());
        return closed;
    }
    // On Bill Generate: the master's bill of last week chosen as a person chooses it, then Generate.
    ::testing::AssertionResult generateMastersBill() {
        QWidget* userType = waitForNamed(QStringLiteral("bill_user_type"));
        if (!userType)
            return ::testing::AssertionFailure() << "no user type";
        if (auto chosen = chooseFromDropdown(userType, QStringLiteral("Master")); !chosen)
            return chosen;
        QWidget* username = waitForNamed(QStringLiteral("bill_username"));
        if (!username || !waitUntil([&] { return username->isVisible() && username->isEnabled(); }))
            return ::testing::AssertionFailure() << "no username to choose";
        if (auto chosen = chooseFromDropdown(username, QStringLiteral("master")); !chosen)
            return chosen;
        if (auto chosen = chooseFromDropdown(visibleNamed(QStringLiteral("bill_period")), closedPeriodLabel(1));
            !chosen)
            return chosen;
        return clickButton(QStringLiteral("Generate"));
    }

    // The label of the settlement desk's closed period `weeksBack` weeks before this one (its weeks
    // are India's).
    static QString closedPeriodLabel(int weeksBack) {
        const QDate today = QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date();
        const QDate start = today.addDays(1 - today.dayOfWeek()).addDays(-7 * weeksBack);
        return start.toString(Qt::ISODate) + QStringLiteral(" → ") + start.addDays(6).toString(Qt::ISODate) +
               QStringLiteral("  (CLOSED)");
    }
    // The visible table (of `scope`) with a row holding `cell`, and that row.
    std::pair<QAbstractItemView*, int> tableWith(const QString& cell, QWidget* scope) const {
        for (QAbstractItemView* view : visibleTables(scope))
            if (const int row = findRow(view, {cell}); row >= 0)
                return {view, row};
        return {nullptr, -1};
    }

    QTemporaryDir m_downloads;
    ScriptedTableExports m_exports;
    FakeSaveDialog& m_saveDialog = m_exports.saveDialog;
};

TEST_F(SettlementReportsJourney, AClosedPeriodsStatementStacksAMastersDialogAndExportsBothWays) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    // The open period is chosen and loaded at once.
    ASSERT_TRUE(waitUntil([&] { return tableWith(QStringLiteral("master [M - 40]"), &window()).first; }))
        << "no statement of the open period";
    // A closed period shows nothing until View.
    QWidget* period = waitForNamed(QStringLiteral("settlement_period"));
    ASSERT_NE(period, nullptr);
    ASSERT_TRUE(chooseFromDropdown(period, closedPeriodLabel(1)));
    ASSERT_TRUE(waitForText(QStringLiteral("Select a settlement period and click View to load the report.")));
    EXPECT_FALSE(tableWith(QStringLiteral("master [M - 40]"), &window()).first);
    QWidget* page = visibleNamed(QStringLiteral("settlement_statement_page"));
    ASSERT_NE(page, nullptr);
    click(visibleNamed(QStringLiteral("viewButton"), page));
    ASSERT_TRUE(waitUntil([&] { return tableWith(QStringLiteral("master [M - 40]"), &window()).first; }));
    EXPECT_NE(visibleNamed(QStringLiteral("settlement_record_count")), nullptr);
    for (const char* text : {"PROFIT", "LOSS", "TOTAL", "Interest", "Broker Fee"})
        EXPECT_TRUE(showsText(QString::fromLatin1(text))) << text;
    auto* pill = visibleNamedAs<QLabel>(QStringLiteral("settlement_total_pill"));
    ASSERT_NE(pill, nullptr) << "the summary bar";
    EXPECT_FALSE(pill->text().isEmpty());
    const QStringList plain = tableHeader(tableWith(QStringLiteral("master [M - 40]"), &window()).first);
    EXPECT_FALSE(plain.join(QLatin1Char('|')).contains(QStringLiteral("INT"), Qt::CaseInsensitive));
    click(visibleNamed(QStringLiteral("settlement_interest_toggle")));
    EXPECT_TRUE(waitUntil([&] {
        auto [view, row] = tableWith(QStringLiteral("master [M - 40]"), &window());
        return view && tableHeader(view).contains(QStringLiteral("INT"), Qt::CaseInsensitive);
    })) << "the interest switch adds its column";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_statement")));

    // Switching the theme keeps the page, its closed period and what it shows.
    const auto periodShown = [this] {
        const auto* chosen = visibleNamedAs<AppDropdown>(QStringLiteral("settlement_period"));
        return chosen ? chosen->displayText() : QString();
    };
    ASSERT_EQ(periodShown(), closedPeriodLabel(1));
    QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
    ASSERT_TRUE(toggle);
    click(toggle);
    waitForStill();
    EXPECT_EQ(topRoute(), QStringLiteral("/settlement"));
    EXPECT_EQ(periodShown(), closedPeriodLabel(1)) << "the closed period stays chosen";
    EXPECT_EQ(visibleNamed(QStringLiteral("settlement_statement_page")), page) << "the same page, not a new one";
    {
        auto [view, row] = tableWith(QStringLiteral("master [M - 40]"), &window());
        EXPECT_TRUE(view && tableHeader(view).contains(QStringLiteral("INT"), Qt::CaseInsensitive))
            << "the statement and its interest column stay";
    }

    // Leaving the page for Market Watch and coming back by its chip builds the page again, on the
    // closed period the person left it on, with that period's figures and the interest column.
    const auto statementShown = [this] {
        auto [view, row] = tableWith(QStringLiteral("master [M - 40]"), &window());
        const auto* pillShown = visibleNamedAs<QLabel>(QStringLiteral("settlement_total_pill"));
        if (!view || !pillShown)
            return QStringList();
        return QStringList{pillShown->text(), cell(view, row, QStringLiteral("P&L")),
                           cell(view, row, QStringLiteral("TOTAL")), tableHeader(view).join(QLatin1Char('|'))};
    };
    const QStringList closedWeek = statementShown();
    ASSERT_FALSE(closedWeek.isEmpty());
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }));
    QWidget* chip = waitForNamed(QStringLiteral("open_page_chip_/settlement"));
    ASSERT_NE(chip, nullptr) << "the page's chip in the open-pages strip";
    click(chip);
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/settlement" && !statementShown().isEmpty(); }))
        << "the statement back";
    EXPECT_EQ(periodShown(), closedPeriodLabel(1)) << "the closed period the page was left on";
    EXPECT_EQ(statementShown(), closedWeek) << "the closed period's figures and columns";
    page = visibleNamed(QStringLiteral("settlement_statement_page"));

    // The master's chip opens the master's own statement in a dialog over the page.
    auto [cards, masterRow] = tableWith(QStringLiteral("master [M - 40]"), &window());
    ASSERT_TRUE(clickCell(cards, masterRow, QStringLiteral("Username"), Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement User: master [M - 40]")));
    QWidget* dialog = topDialog();
    ASSERT_TRUE(waitUntil([&] { return tableWith(QStringLiteral("client [C]"), dialog).first; }))
        << "the master's clients";
    EXPECT_TRUE(showsText(QStringLiteral("master [M - 40]"), dialog)) << "the user's card";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_user_dialog")));
    click(visibleNamed(QStringLiteral("dialog_close"), dialog));
    EXPECT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));

    // Both exports of the page are saved and opened.
    const QString sheetFile = m_downloads.filePath(QStringLiteral("settlement.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    // The file is named after the period it settles.
    const QString weekStart = closedPeriodLabel(1).left(10);
    EXPECT_TRUE(m_saveDialog.suggested.startsWith(QStringLiteral("Settlement_") + weekStart + QStringLiteral("_to_")))
        << m_saveDialog.suggested.toStdString();
    EXPECT_TRUE(waitForToast(QStringLiteral("Spreadsheet exported successfully.")));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    // The statement's own columns, the interest and broker fee while their switches are off, and
    // the master's amounts number cells equal to the screen's.
    const int header =
        sheet.findRow({QStringLiteral("U.NAME"), QStringLiteral("TYPE"), QStringLiteral("P&L"), QStringLiteral("BROK"),
                       QStringLiteral("INT"), QStringLiteral("Broker Fee"), QStringLiteral("TOTAL")});
    ASSERT_GE(header, 0);
    const int masterAt = sheet.findRow({QStringLiteral("master")});
    ASSERT_GT(masterAt, header);
    const auto screenAmount = [](QString text) { return DecimalAmount::fromText(text.remove(u',')); };
    for (const auto& [title, shownText] :
         {std::pair(QStringLiteral("P&L"), closedWeek[1]), std::pair(QStringLiteral("TOTAL"), closedWeek[2])}) {
        const int column = sheet.column(header, title);
        ASSERT_GE(column, 0);
        EXPECT_TRUE(sheet.numericCells.contains(QChar(u'A' + column) + QString::number(masterAt + 1)))
            << title.toStdString();
        EXPECT_EQ(DecimalAmount::fromText(sheet.rows[masterAt].value(column)), screenAmount(shownText))
            << title.toStdString() << ": " << sheet.rows[masterAt].value(column).toStdString() << " against "
            << shownText.toStdString();
    }
    waitForStill();
    const QString pdfFile = m_downloads.filePath(QStringLiteral("settlement.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdfFile));
    EXPECT_TRUE(readSavedPdfText(pdfFile).contains(QStringLiteral("Settlement")));
    EXPECT_TRUE(waitUntil([&] { return m_exports.opener.opened.size() >= 2; })) << "both files opened";

    // Bill Generate keeps its period the same way.
    const auto billPeriodShown = [this] {
        const auto* chosen = visibleNamedAs<AppDropdown>(QStringLiteral("bill_period"));
        return chosen && chosen->isEnabled() ? chosen->displayText() : QString();
    };
    // The Report tab reads the entry last chosen from it.
    ASSERT_TRUE(openMenu({QStringLiteral("Settlement"), QStringLiteral("Bill Generate")}));
    ASSERT_TRUE(waitUntil([&] { return !billPeriodShown().isEmpty(); })) << "the bill's periods";
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("bill_period")), closedPeriodLabel(1)));
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }));
    QWidget* billChip = waitForNamed(QStringLiteral("open_page_chip_/bill-generate"));
    ASSERT_NE(billChip, nullptr);
    click(billChip);
    EXPECT_TRUE(waitUntil([&] { return billPeriodShown() == closedPeriodLabel(1); }))
        << billPeriodShown().toStdString();

    // The choices went with the session: the next one opens on the open period.
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    ASSERT_TRUE(waitUntil([&] { return !statementShown().isEmpty(); })) << "the open period's statement";
    EXPECT_TRUE(periodShown().endsWith(QStringLiteral("(OPEN)"))) << periodShown().toStdString();
    EXPECT_FALSE(statementShown().last().contains(QStringLiteral("INT"), Qt::CaseInsensitive))
        << "the interest switch off again";
    ASSERT_TRUE(openMenu({QStringLiteral("Settlement"), QStringLiteral("Bill Generate")}));
    EXPECT_TRUE(waitUntil([&] { return billPeriodShown().endsWith(QStringLiteral("(OPEN)")); }))
        << billPeriodShown().toStdString();
}

TEST_F(SettlementReportsJourney, AMastersBillIsReadInTheWindowWithItsTradesAndItsPdfAndSpreadsheetAreSaved) {
    // Last week's run settled the master's client's trades.
    const qint64 closed = settleLastWeek();
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Select a settlement period and username, then click Generate")));
    ASSERT_TRUE(clickButton(QStringLiteral("Generate")));
    EXPECT_TRUE(waitForToast(QStringLiteral("Please select User Type first.")));
    ASSERT_TRUE(generateMastersBill());
    // The bill is read in the window: its figures and every trade of the master's tree that the
    // week's run settled, with its quantity and price to the paisa.
    ASSERT_TRUE(waitUntil([&] { return billShown().contains(QStringLiteral("User: master")); }))
        << billShown().toStdString();
    const QString shown = billShown();
    EXPECT_FALSE(showsText(QStringLiteral("HTML bills cannot be previewed inside the app.")));
    const QSet<int> tree = sandbox::userDirectory(sandbox())->scopeOf(3);
    const sandbox::LedgerSettledPeriod week = sandbox::ledgerSettlements(sandbox()).periods.value(closed);
    int trades = 0;
    for (const sandbox::EngineOrder& o : sandbox::TradingEngine::of(sandbox())->orders()) {
        if (!week.orders.contains(o.id) || !tree.contains(o.profileId) || o.settlementClose || o.settlementCarry)
            continue;
        ++trades;
        const QString line = o.symbol + u'\n' + (o.side == sandbox::EngineOrderSide::buy ? u"BUY" : u"SELL") + u'\n' +
                             QString::number(o.quantity) + u'\n' +
                             QString::number(sandbox::ledgerMoney(sandbox::ledgerAmount(o.executionPrice)), 'f', 2);
        EXPECT_TRUE(shown.contains(line)) << "trade " << o.id << ": " << line.toStdString();
    }
    EXPECT_GT(trades, 0) << "the week has trades below the master";
    EXPECT_TRUE(openedBills().isEmpty()) << "nothing opens outside by itself";
    ASSERT_TRUE(clickButton(QStringLiteral("Open in Browser")));
    ASSERT_TRUE(waitUntil([&] { return openedBills().size() == 1; })) << "the bill opened once";
    EXPECT_TRUE(waitForText(QStringLiteral("Settlement bill opened in your browser.")));
    const QString bill = openedBills().first();
    QFile file(bill);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("User: master"));
    file.close();
    EXPECT_EQ(QFileInfo(bill).permissions().toInt() & (QFileDevice::ReadGroup | QFileDevice::ReadOther).toInt(), 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_bill")));

    const QString pdf = m_downloads.filePath(QStringLiteral("bill.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdf)) << toastText().toStdString();
    EXPECT_TRUE(m_saveDialog.suggested.startsWith(QStringLiteral("Settlement_Bill_Regular_")))
        << m_saveDialog.suggested.toStdString();
    EXPECT_TRUE(m_saveDialog.suggested.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(m_saveDialog.title, QStringLiteral("Save Settlement Bill"));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(4) == "%PDF");
    {
        // The saved bill carries its trades too, in a table that takes as many pages as they do.
        const QString pdfText = readSavedPdfText(pdf);
        EXPECT_TRUE(pdfText.contains(QStringLiteral("User: master")));
        EXPECT_TRUE(pdfText.contains(QStringLiteral("Trades: ") + QString::number(trades))) << pdfText.toStdString();
        EXPECT_TRUE(pdfText.contains(QStringLiteral("GOLD")));
    }
    EXPECT_TRUE(waitForToast(QStringLiteral("PDF bill saved.")));
    waitForStill();
    const QString sheetFile = m_downloads.filePath(QStringLiteral("bill.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    EXPECT_GE(sheet.findRow({QStringLiteral("User"), QStringLiteral("master")}), 0);
    EXPECT_TRUE(waitUntil([&] {
        return m_exports.opener.opened.contains(pdf) && m_exports.opener.opened.contains(sheetFile);
    })) << "both saved files opened";

    // The bill's file goes with the session (once the session's calls are back).
    ASSERT_TRUE(signOut());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(bill); }));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bill).absolutePath()));
}

// A master opens the statement of its tree and its own bill (its list leads with itself), a client
// its own bill (its report menu has no statement): the period list is theirs to read too.
// The page is built again on every visit; while its tab stays open it comes back with what it was
// left with: its choices, the bill it showed and a bill still on its way.
TEST_F(SettlementReportsJourney, BillGenerateKeepsItsChoicesItsBillAndItsProgressWhenItsTabIsVisitedAgain) {
    settleLastWeek();
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}));
    ASSERT_TRUE(generateMastersBill());
    ASSERT_TRUE(waitUntil([&] { return billShown().contains(QStringLiteral("User: master")); }))
        << billShown().toStdString();
    const QString bill = billShown();

    const auto shown = [this](const char* name) {
        QWidget* box = visibleNamed(QLatin1String(name));
        auto* dropdown = qobject_cast<AppDropdown*>(box);
        if (!dropdown && box)
            dropdown = box->findChild<AppDropdown*>();
        return dropdown ? dropdown->displayText() : QString();
    };
    const auto visitAgain = [this]() -> ::testing::AssertionResult {
        if (auto opened = openMenu({QStringLiteral("Market Watch")}); !opened)
            return opened;
        if (!waitUntil([&] { return topRoute() == u"/market-watch"; }))
            return ::testing::AssertionFailure() << "the market watch did not show";
        QWidget* chip = waitForNamed(QStringLiteral("open_page_chip_/bill-generate"));
        if (!chip)
            return ::testing::AssertionFailure() << "no chip of the page";
        click(chip);
        if (!waitUntil([&] { return topRoute() == u"/bill-generate"; }))
            return ::testing::AssertionFailure() << "the page did not come back";
        waitForStill();
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(visitAgain());
    EXPECT_EQ(shown("bill_user_type"), QStringLiteral("Master"));
    EXPECT_EQ(shown("bill_username"), QStringLiteral("master"));
    EXPECT_EQ(shown("bill_period"), closedPeriodLabel(1));
    EXPECT_EQ(billShown(), bill) << "the bill the page showed";

    // A bill still on its way when the page is left is still on its way when it comes back.
    sandbox::TestControls(sandbox()).stall(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/bill"), 1);
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("bill_type")), QStringLiteral("Advance")));
    ASSERT_TRUE(clickButton(QStringLiteral("Generate")));
    ASSERT_TRUE(waitForText(QStringLiteral("Generating bill, please wait...")));
    ASSERT_TRUE(visitAgain());
    EXPECT_TRUE(showsText(QStringLiteral("Generating bill, please wait..."))) << "the bill on its way";
    EXPECT_TRUE(showsText(QStringLiteral("Generating..."))) << "the Generate button at work";
    EXPECT_EQ(shown("bill_type"), QStringLiteral("Advance"));
    EXPECT_EQ(shown("bill_username"), QStringLiteral("master"));

    // The bill's user stays the page's own: a book opened next starts on "All".
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Pending Orders")}));
    ASSERT_TRUE(waitUntil(
        [&] { return topRoute() == u"/pending_order-orders" && visibleNamed(QStringLiteral("filter_user")); }));
    waitForStill();
    EXPECT_EQ(shown("filter_user"), QStringLiteral("All"));
}

TEST_F(SettlementReportsJourney, AMasterAndAClientOpenTheirOwnStatementAndBill) {
    for (const QString& user : {QStringLiteral("master"), QStringLiteral("client")}) {
        SCOPED_TRACE(user.toStdString());
        ASSERT_TRUE(signIn(user));
        if (user == u"master") {
            ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
            QWidget* page = waitForNamed(QStringLiteral("settlement_statement_page"));
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(waitUntil([&] { return !visibleTables(page).isEmpty(); })) << "no statement";
            EXPECT_FALSE(showsText(QStringLiteral("Only administrators may do this.")));
        }

        ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}));
        // A client has no username box, and the hint asks for none.
        ASSERT_TRUE(waitForText(user == u"client"
                                    ? QStringLiteral("Select a settlement period, then click Generate")
                                    : QStringLiteral("Select a settlement period and username, then click Generate")));
        EXPECT_EQ(visibleNamed(QStringLiteral("bill_username")) != nullptr, user != u"client");
        EXPECT_FALSE(showsText(QStringLiteral("Only administrators may do this.")));
        if (user == u"master") {
            QWidget* username = waitForNamed(QStringLiteral("bill_username"));
            ASSERT_NE(username, nullptr);
            ASSERT_TRUE(waitUntil([&] { return username->isVisible() && username->isEnabled(); }));
            // Its own entry reads as the server writes its name, as its clients' entries do, not
            // as the sign-in upper-cased it.
            auto* names = username->findChild<AppDropdown*>();
            ASSERT_NE(names, nullptr);
            EXPECT_EQ(names->options().items.value(0), QStringLiteral("master"))
                << names->options().items.join(u'|').toStdString();
            ASSERT_TRUE(chooseFromDropdown(username, QStringLiteral("master")));
            EXPECT_EQ(names->displayText(), QStringLiteral("master"));
        }
        const qsizetype opened = openedBills().size();
        // The client's desktop has no program for the bill: the page says where it was saved.
        m_exports.opener.fail = user == u"client";
        ASSERT_TRUE(clickButton(QStringLiteral("Generate")));
        ASSERT_TRUE(waitUntil([&] { return billShown().contains(QStringLiteral("User: ") + user); }))
            << billShown().toStdString() << toastText().toStdString();
        ASSERT_TRUE(clickButton(QStringLiteral("Open in Browser")));
        QString bill;
        if (user == u"client") {
            QLabel* heading = nullptr;
            const QString saved = QStringLiteral("Settlement bill saved to ");
            ASSERT_TRUE(waitUntil([&] {
                heading = visibleNamedAs<QLabel>(QStringLiteral("bill_panel_heading"));
                return heading && heading->text().startsWith(saved);
            })) << (heading ? heading->text().toStdString() : std::string("no heading"));
            EXPECT_FALSE(showsText(QStringLiteral("Settlement bill opened in your browser.")));
            EXPECT_TRUE(waitForText(QStringLiteral("It could not be opened in the browser: no program")));
            bill = QDir::fromNativeSeparators(heading->text().mid(saved.size()).chopped(1));
            EXPECT_EQ(openedBills().size(), opened);
        } else {
            ASSERT_TRUE(waitUntil([&] { return openedBills().size() == opened + 1; })) << toastText().toStdString();
            bill = openedBills().last();
        }
        QFile file(bill);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << bill.toStdString();
        EXPECT_TRUE(file.readAll().contains((QStringLiteral("User: ") + user).toUtf8()));
        m_exports.opener.fail = false;
        ASSERT_TRUE(signOut());
    }
}

// A client's bill is checked from its own page: the position brought forward, the week's fills
// with their own dates inside the printed period, the square-off at the settlement price, each
// line's P&L against that price, and the lines adding up to the bill's P&L and brokerage.
TEST_F(SettlementReportsJourney, AClientsBillIsRebuiltLineByLineFromItsPage) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    qint64 closed = 0;
    for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(sandbox()))
        if (p.status == u"CLOSED" && p.id > closed)
            closed = p.id;
    const auto fill = [clientId](bool buy, qint64 quantity, double price, const QDateTime& at) {
        return test::seededFill(clientId, QStringLiteral("GOLD"), buy, quantity, price, 7.25, at);
    };
    const QDateTime now = engine->currentTime();
    const auto price = [](const char* text) { return *DecimalAmount::fromText(QString::fromLatin1(text)); };
    ASSERT_EQ(engine->seedFilled({fill(true, 30, 71000.5, now.addSecs(-7200))}), 1);
    ASSERT_FALSE(sandbox::ledgerSettle(sandbox(), closed - 1, {QStringLiteral("MCX")},
                                       {{QStringLiteral("GOLD"), price("86000")}})
                     .isEmpty());
    ASSERT_EQ(
        engine->seedFilled({fill(false, 12, 86400.25, now.addSecs(-3600)), fill(true, 5, 85990, now.addSecs(-60))}), 2);
    ASSERT_FALSE(sandbox::ledgerSettle(sandbox(), closed, {QStringLiteral("MCX")},
                                       {{QStringLiteral("GOLD"), price("87500")}}, false)
                     .isEmpty());

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Bill Generate")}));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("bill_period")), closedPeriodLabel(1)));
    ASSERT_TRUE(clickButton(QStringLiteral("Generate")));
    ASSERT_TRUE(waitUntil([&] { return billShown().contains(QStringLiteral("User: client")); }))
        << billShown().toStdString();
    const QStringList text = billShown().split(u'\n');
    // The figures' table: "P&L", "Brokerage" and "Net" over their amounts.
    const qsizetype figures = text.indexOf(QStringLiteral("P&L"));
    ASSERT_TRUE(figures >= 0 && text.value(figures + 1) == u"Brokerage" && text.value(figures + 2) == u"Net")
        << billShown().toStdString();
    const auto figure = [&text, figures](const QString& label) {
        return DecimalAmount::fromText(text.value(figures + 3 + (label == u"P&L" ? 0 : label == u"Brokerage" ? 1 : 2)));
    };
    QString from, to;
    for (const QString& line : text)
        if (line.startsWith(u"Period: ")) {
            const QStringList days = line.mid(8).split(QStringLiteral(" to "));
            from = days.value(0);
            to = days.value(1);
        }
    // The lines' table, cell by cell: ten headings, then ten cells a line up to "Total".
    const qsizetype head = text.indexOf(QStringLiteral("Time (UTC)"));
    ASSERT_GE(head, 0) << billShown().toStdString();
    QList<QStringList> lines;
    for (qsizetype at = head + 10; at + 10 <= text.size() && text[at] != u"Total"; at += 10)
        lines.append(text.mid(at, 10));
    QStringList kinds;
    DecimalAmount pnl, brokerage;
    for (const QStringList& l : std::as_const(lines)) {
        SCOPED_TRACE(l.join(u'|').toStdString());
        kinds << l[2] + u' ' + l[4] + u' ' + l[5];
        const std::optional<DecimalAmount> at = DecimalAmount::fromText(l[6]);
        const std::optional<DecimalAmount> settle = DecimalAmount::fromText(l[7]);
        ASSERT_TRUE(at && settle);
        const DecimalAmount move = *(*settle - *at).times(l[5].toLongLong());
        EXPECT_EQ(DecimalAmount::fromText(l[8]), l[4] == u"BUY" ? move : -move) << "the line's P&L from its own cells";
        if (l[2] == u"Trade") {
            // The line's time is in UTC; the period's days are the market's (India).
            const QDateTime shown = QDateTime::fromString(l[0].left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString day =
                QDateTime(shown.date(), shown.time(), Qt::UTC).toOffsetFromUtc(19'800).date().toString(Qt::ISODate);
            EXPECT_TRUE(day >= from && day <= to)
                << day.toStdString() << " outside " << from.toStdString() << " to " << to.toStdString();
        }
        pnl += *DecimalAmount::fromText(l[8]);
        brokerage += *DecimalAmount::fromText(l[9]);
    }
    EXPECT_EQ(kinds, (QStringList{"B/F BUY 30", "Trade SELL 12", "Trade BUY 5", "Square-off SELL 23"}));
    // 30 x 1,500.00 - 12 x 1,099.75 + 5 x 1,510.00 = 45,000.00 - 13,197.00 + 7,550.00.
    EXPECT_EQ(pnl, price("39353"));
    EXPECT_EQ(figure(QStringLiteral("P&L")), pnl) << "the lines add up to the bill";
    EXPECT_EQ(figure(QStringLiteral("Brokerage")), brokerage);
    EXPECT_EQ(brokerage, price("14.5"));
    EXPECT_EQ(figure(QStringLiteral("Net")), pnl - brokerage);
}

TEST_F(SettlementReportsJourney, TheUsersBillSummaryPagesThroughTheBills) {
    // The latest closed period was settled with a GOLD round trip of 150 clients of the demo
    // master: the client and 149 others.
    sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
    ASSERT_NE(directory, nullptr);
    QList<int> clients = directory->seedClients(sandbox::SandboxAccounts::byUserName(QStringLiteral("master"))->id, 149,
                                                QStringLiteral("bill"));
    clients.prepend(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id);
    qint64 closed = 0;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"CLOSED")
            closed = period.id;
    ASSERT_EQ(sandbox::ledgerSeedSettledPeriod(sandbox(), closed, clients).size(), 150);

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User's Bill Summary")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("User's Bill Summary")));
    QWidget* dialog = topDialog();
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return tables.isEmpty() ? nullptr : tables.first();
    };
    ASSERT_GE(waitForRowIn(table, {QStringLiteral("client")}), 0) << "the first page of the latest closed period";
    EXPECT_TRUE(showsText(QStringLiteral("150"), dialog)) << "the record count";
    // Scrolling to the end asks for the next page until all 150 bills are listed.
    EXPECT_TRUE(waitUntil(
        [&] {
            QAbstractItemView* view = table();
            if (!view)
                return false;
            wheelToEnd(view);
            return tableRows(view).size() >= 150;
        },
        15s))
        << "rows: " << (table() ? tableRows(table()).size() : -1);
    EXPECT_GE(findRow(table(), {directory->byId(clients.last())->userName}), 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_users_bill_summary")));
}

// The sharing report of the closed week, row by row from the ledger: each row's P&L and total as
// its tree's bills sum them, and its "% Wise" the part of that P&L the viewer keeps by the run's
// sharing; a master's chip opens its own sharing, and a week with no sharing says why.
TEST_F(SettlementReportsJourney, TheSharingReportShowsTheLedgersShareOfEachRow) {
    const sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    const auto idOf = [&directory](const QString& name) {
        for (const sandbox::DirectoryUser& u : directory.users())
            if (u.userName == name)
                return u.id;
        return 0;
    };
    qint64 closed = 0;
    for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(sandbox()))
        if (p.status == u"CLOSED" && p.id > closed)
            closed = p.id;
    // The master's client traded in the closed week.
    ASSERT_FALSE(sandbox::ledgerSeedSettledPeriod(sandbox(), closed, {idOf(QStringLiteral("client"))}).isEmpty());
    const sandbox::LedgerSettledPeriod week = sandbox::ledgerSettlements(sandbox()).periods.value(closed);
    // What `viewer`'s sharing shows of `row`'s tree: P&L, % Wise and Total in the card's text.
    const auto expectedIn = [&](const sandbox::LedgerSettledPeriod& week, int viewer, int row) {
        QHash<int, sandbox::LedgerUserResult> results;
        const QSet<int> tree = directory.scopeOf(row);
        for (const sandbox::LedgerBill& bill : week.bills)
            if (tree.contains(bill.profileId)) {
                results[bill.profileId].pnl += bill.pnl;
                results[bill.profileId].brokerage += bill.brokerage;
            }
        DecimalAmount pnl, brokerage;
        for (const sandbox::LedgerUserResult& r : results) {
            pnl += r.pnl;
            brokerage += r.brokerage;
        }
        const DecimalAmount kept = sandbox::ledgerSharesAt(directory, viewer, results, &week.sharing).pnl.kept;
        return QStringList{settlementCardAmount(sandbox::ledgerMoney(pnl)),
                           settlementCardAmount(sandbox::ledgerMoney(kept)),
                           settlementCardAmount(sandbox::ledgerMoney(pnl - brokerage))};
    };
    const auto expected = [&](int viewer, int row) { return expectedIn(week, viewer, row); };
    const auto shownRow = [this](const QString& label, QWidget* scope) {
        auto [view, row] = tableWith(label, scope);
        return view ? QStringList{cell(view, row, QStringLiteral("Net P&L")), cell(view, row, QStringLiteral("% Wise")),
                                  cell(view, row, QStringLiteral("Total"))}
                    : QStringList();
    };

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement With % Sharing")}));
    QWidget* page = waitForNamed(QStringLiteral("settlement_sharing_page"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !shownRow(QStringLiteral("master [M]"), page).isEmpty(); }))
        << "this week's sharing";
    EXPECT_FALSE(showsText(QStringLiteral("Settlement sharing is not available from the server yet.")));
    ASSERT_TRUE(
        chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page), QStringLiteral("Previous Week")));
    const int admin = idOf(QStringLiteral("admin"));
    const int master = idOf(QStringLiteral("master"));
    ASSERT_TRUE(waitUntil([&] { return shownRow(QStringLiteral("master [M]"), page) == expected(admin, master); }))
        << shownRow(QStringLiteral("master [M]"), page).join(" | ").toStdString() << " against "
        << expected(admin, master).join(" | ").toStdString();
    // Every row of both cards, against the ledger.
    int rows = 0;
    for (int child : directory.childrenOf(admin)) {
        const sandbox::DirectoryUser* u = directory.byId(child);
        if (!u || (u->role != u"MASTER" && u->role != u"CLIENT"))
            continue;
        const QString label = u->userName + (u->role == u"MASTER" ? QStringLiteral(" [M]") : QStringLiteral(" [C]"));
        EXPECT_EQ(shownRow(label, page), expected(admin, child)) << label.toStdString();
        ++rows;
    }
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(visibleNamed(QStringLiteral("sharing_summary"), page)) << "the P&L summary";

    // The master's chip opens its own sharing, its clients' rows shared from its level.
    auto [cards, masterRow] = tableWith(QStringLiteral("master [M]"), page);
    ASSERT_TRUE(clickCell(cards, masterRow, QStringLiteral("Username"), Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Settlement Sharing User: master")));
    QWidget* dialog = topDialog();
    // The dialog opens on the page's week.
    QWidget* inner = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inner = visibleNamed(QStringLiteral("settlement_sharing_dialog"), dialog)); }));
    const int client = idOf(QStringLiteral("client"));
    const QString clientLabel = QStringLiteral("client [C]");
    EXPECT_TRUE(waitUntil([&] {
        const QStringList shown = shownRow(clientLabel, inner);
        return !shown.isEmpty() && shown == expected(master, client);
    })) << shownRow(clientLabel, inner).join(" | ").toStdString()
        << " against " << expected(master, client).join(" | ").toStdString();
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_settlement_sharing")));
    click(visibleNamed(QStringLiteral("dialog_close"), dialog));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));

    // The chooser reads the week shown and the page names its dates; an earlier settled week is
    // chosen by its name, and reads and names its own.
    const auto weekOf = [this](qint64 id) { return sandbox::settlementDeskPeriodOf(sandbox(), id); };
    const auto named = [page](const QString& text) {
        auto* label = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("sharing_period_shown"), page));
        return label && label->text() == text;
    };
    auto* chooser = qobject_cast<AppDropdown*>(visibleNamed(QStringLiteral("sharing_period"), page));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->options().value.value_or(QString()), QStringLiteral("Previous Week")) << "reads the choice";
    EXPECT_TRUE(waitUntil([&] {
        return named(QStringLiteral("Period: ") + weekOf(closed).start + QStringLiteral(" to ") + weekOf(closed).end);
    }));
    const sandbox::SettlementDeskPeriod earlier = weekOf(closed - 1);
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page),
                                   settlementWeekName(earlier.start, earlier.end)));
    ASSERT_TRUE(waitUntil([&] {
        return named(QStringLiteral("Period: ") + earlier.start + QStringLiteral(" to ") + earlier.end);
    })) << "the earlier week, named";
    const sandbox::LedgerSettledPeriod earlierWeek = sandbox::ledgerSettlements(sandbox()).periods.value(closed - 1);
    EXPECT_TRUE(waitUntil([&] {
        return shownRow(QStringLiteral("master [M]"), page) == expectedIn(earlierWeek, admin, master);
    })) << shownRow(QStringLiteral("master [M]"), page).join(" | ").toStdString();
    EXPECT_NE(expectedIn(earlierWeek, admin, master), expected(admin, master)) << "the weeks differ";
    ASSERT_TRUE(
        chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page), QStringLiteral("Previous Week")));
    EXPECT_TRUE(waitUntil([&] { return shownRow(QStringLiteral("master [M]"), page) == expected(admin, master); }));
}

// A press and release of the left button at `at` (window coordinates) with the window system's
// `timestamp`, delivered to the window, which hands it to the widget under the point.
void pressThroughWindow(QWidget& top, const QPoint& at, ulong timestamp) {
    QWindow* window = top.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF global = window->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window, &event);
    }
}

// A double press of each button that acts, in the reports and surveillance screens: the second
// press repeats the first and sends nothing, however fast the sandbox answered the first.
TEST_F(SettlementReportsJourney, ADoublePressOfAnActingButtonSendsOneRequest) {
    struct Case {
        const char* what;
        QStringList menu;
        std::function<void()> prepare;
        QString button;
        QString path;
    };
    const Case cases[] = {
        {"bill generate",
         {QStringLiteral("Report"), QStringLiteral("Bill Generate")},
         [this] {
             QWidget* userType = waitForNamed(QStringLiteral("bill_user_type"));
             ASSERT_NE(userType, nullptr);
             ASSERT_TRUE(chooseFromDropdown(userType, QStringLiteral("Master")));
             QWidget* username = waitForNamed(QStringLiteral("bill_username"));
             ASSERT_NE(username, nullptr);
             ASSERT_TRUE(waitUntil([&] { return username->isVisible() && username->isEnabled(); }));
             ASSERT_TRUE(chooseFromDropdown(username, QStringLiteral("master")));
         },
         QStringLiteral("Generate"),
         QStringLiteral("/api/v1/reports/settlement/bill")},
        {"surveillance settings",
         {QStringLiteral("Surveillance"), QStringLiteral("Surveillance Setting")},
         [this] { ASSERT_GE(waitForRow({QStringLiteral("NSE")}), 0); },
         QStringLiteral("Save Settings"),
         QStringLiteral("/api/v1/surveillance/settings")},
        {"read all alerts",
         {QStringLiteral("Surveillance"), QStringLiteral("Notification")},
         [this] { ASSERT_GE(waitForRow({QStringLiteral("Unread")}), 0); },
         QStringLiteral("Read All"),
         QStringLiteral("/api/v1/surveillance/alerts/read-all")},
    };
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openMenu(c.menu));
        c.prepare();
        if (HasFatalFailure())
            return;
        QAbstractButton* button = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QAbstractButton* b : window().findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() && b->text() == c.button)
                    return (button = b) != nullptr;
            return false;
        })) << "a button "
            << c.button.toStdString();
        const QPoint centre = button->rect().center();
        // The window hands the press to whatever is under the point: a covered button fails below.
        // A person's double press: the second press 150 ms after the first, by when the sandbox
        // has answered the first (the button is no longer busy).
        const QPoint at = button->mapTo(&window(), centre);
        const int first = QTest::lastMouseTimestamp + 1000;
        const qsizetype before = sandbox().captured(c.path).size();
        pressThroughWindow(window(), at, ulong(first));
        ASSERT_TRUE(waitUntil([&] { return sandbox().captured(c.path).size() > before; })) << "the press acts";
        settle();
        pressThroughWindow(window(), at, ulong(first + 150));
        QTest::lastMouseTimestamp = first + 1000;
        settle();
        EXPECT_EQ(sandbox().captured(c.path).size(), before + 1) << "one request for the double press";
    }
}

} // namespace
} // namespace brakenvale::test
