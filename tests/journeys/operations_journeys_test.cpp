// The Operations pages as a super administrator meets them against the sandbox's trade
// settings: margins and leverage for chosen exchanges (their symbols follow), the CF time
// confirmed in India and UTC time, and the equity brokerage and interest with symbol overrides.
#include "tests/journeys/journey_files.h"
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"

#include "sandbox/user_details_routes.h"
#include "tests/core/export/export_test_support.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// Fixture for the Operations pages. It swaps the file picker and the export saver for test doubles
// and adds helpers over the harness's table, dialog and text functions. Most helpers hand back an
// AssertionResult, so a test can stop at the failing step with its reason by wrapping the call in
// ASSERT_TRUE.
class OperationsJourney : public JourneyTest {
protected:
    // Puts the doubles in the registry under the types they stand in for. The fixture keeps its
    // own handles to them, so a test can set the picked bytes beforehand and read the suggested
    // name and the opened paths afterwards.
    void registerBeforeStart(ServiceRegistry& sl) override {
        sl.registerInstance<FilePickerDialog>(m_picker);
        // The save dialog's answer is a path inside the temporary directory. The CSV test reads
        // the same path back to open the exported file.
        m_saveDialog.answer = m_downloads.filePath(QStringLiteral("group.csv"));
        sl.registerInstance<ExportFileSaver>(m_saver);
    }

    // The picked file's name is fixed here, but its bytes are not: a test that really imports sets
    // them before it presses "Import".
    std::shared_ptr<PickedFileAnswer> m_picker = std::make_shared<PickedFileAnswer>(QStringLiteral("limits.csv"));
    // QTemporaryDir removes its directory when destroyed, so an exported file lasts only as long
    // as its test.
    QTemporaryDir m_downloads;
    FakeSaveDialog m_saveDialog;
    FakeOpener m_opener;
    // Declared after the dialog and the opener because its initializer uses both, and members are
    // initialized in declaration order.
    std::shared_ptr<ExportFileSaver> m_saver = std::make_shared<ExportFileSaver>(m_saveDialog, m_opener);

    ::testing::AssertionResult openTradeSettings() {
        // On failure the harness's own result is returned unchanged, so the message tells which
        // menu step went wrong.
        if (auto opened = openMenu({QStringLiteral("Operations"), QStringLiteral("Trade Settings")}); !opened)
            return opened;
        // An opened menu entry does not yet mean loaded rows. Waiting for MCX lets the callers
        // read cells straight away.
        if (waitForRow({QStringLiteral("MCX")}) < 0)
            return ::testing::AssertionFailure() << "the exchanges did not show";
        return ::testing::AssertionSuccess();
    }
    // Ticks a row by a click on one of its plain cells.
    ::testing::AssertionResult tickRow(const QStringList& cells, const QString& column) {
        // Waits for the row, so it can follow a page or tab change directly. The column must hold
        // plain text: a click on EXCHANGE would open the exchange instead of ticking it, which is
        // why callers pass columns such as "UPDATED BY".
        const int row = waitForRow(cells);
        if (row < 0)
            return ::testing::AssertionFailure() << "no row " << cells.join(u',').toStdString();
        return clickCell(pageTable(), row, column);
    }
    // Returns void because the fatal ASSERT macros need that. A failure here leaves only this
    // helper and the test runs on, so callers follow it with a wait for something the new tab
    // shows.
    void chooseTab(const QString& barName, int index) {
        auto* bar = visibleNamedAs<AppTabBar>(barName);
        ASSERT_NE(bar, nullptr) << barName.toStdString();
        // The index counts from zero. The tab is hit at the centre of its rectangle, in the bar's
        // own coordinates.
        EXPECT_TRUE(clickAt(bar, bar->tabRect(index).center().toPoint()));
    }
    // The column of a title as the header shows it (upper-cased).
    int columnOf(const QString& title) const {
        // Compares without regard to case, so a title such as "MARGIN (Amt.)" is found under its
        // upper-cased header. Gives -1 when no column matches.
        const QStringList header = tableHeader(pageTable());
        for (int c = 0; c < header.size(); ++c)
            if (header.at(c).compare(title, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // Reads one cell as the table stands now, without waiting. A missing row or column gives an
    // empty string rather than a failure, so it can be polled inside waitUntil while a table
    // reloads. The row cells given must not include the value that is about to change, or the row
    // is lost once it does.
    QString cellOf(const QStringList& rowCells, const QString& column) {
        QAbstractItemView* view = pageTable();
        const int row = findRow(view, rowCells);
        const int c = columnOf(column);
        if (row < 0 || c < 0)
            return {};
        return tableRows(view).at(row).at(c);
    }
    ::testing::AssertionResult confirmYes(const QString& expectedMessage) {
        // Answers the question on top of any other dialog, so the search is limited to
        // topDialog(): an edit dialog may still be open beneath it. An empty expected message
        // skips only the wording check. It does not wait for the save, so callers wait for a toast
        // or a changed cell next.
        if (auto shown = waitForDialog(QStringLiteral("Confirm")); !shown)
            return shown;
        if (!showsText(QStringLiteral("Confirm Update"), topDialog()))
            return ::testing::AssertionFailure() << "the question is not headed \"Confirm Update\"";
        if (!expectedMessage.isEmpty() && !showsText(expectedMessage, topDialog()))
            return ::testing::AssertionFailure() << "the question does not say " << expectedMessage.toStdString();
        return clickButton(QStringLiteral("Yes"), topDialog());
    }
};

// Ticks two exchanges, changes them with one "Update", then follows MCX down to its symbols and
// back. The values are read from the table after saving, not from the entry fields.
TEST_F(OperationsJourney, MarginsOfTwoExchangesReachTheirSymbolsWithTheCfTimeConfirmedInUtc) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openTradeSettings());
    // The starting value matters: the later "Percentage Wise" proves a change only because the row
    // began as "Amount Wise".
    EXPECT_EQ(cellOf({QStringLiteral("MCX")}, QStringLiteral("MARGIN TYPE")), QStringLiteral("Amount Wise"));

    ASSERT_TRUE(tickRow({QStringLiteral("MCX")}, QStringLiteral("MARGIN TYPE")));
    ASSERT_TRUE(tickRow({QStringLiteral("COMEX")}, QStringLiteral("MARGIN TYPE")));
    ASSERT_TRUE(typeInto(QStringLiteral("marginPctEdit"), QStringLiteral("25")));
    ASSERT_TRUE(typeInto(QStringLiteral("cfMarginPctEdit"), QStringLiteral("30")));
    // The time is typed as bare digits and read as 09:15. India is five and a half hours ahead of
    // UTC, so 09:15 becomes 03:45, which the page shows before anything is saved.
    ASSERT_TRUE(typeInto(QStringLiteral("cfExecutedAtEdit"), QStringLiteral("0915")));
    EXPECT_TRUE(waitForText(QStringLiteral("UTC: 03:45:00")));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_trade_settings_margin")));

    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    // The question has to repeat both times, so the administrator confirms the converted value and
    // not just the typed one.
    ASSERT_TRUE(confirmYes(QStringLiteral("CF executed at 09:15 IST will be saved as 03:45:00 UTC.")));
    ASSERT_TRUE(waitForToast(QStringLiteral("updated")));
    // Polls the table because the toast alone does not show that the rows have been refreshed.
    // COMEX was ticked second, so its new margin also shows that the update went beyond the first
    // row.
    ASSERT_TRUE(waitUntil([&] { return cellOf({QStringLiteral("COMEX")}, QStringLiteral("MARGIN (%)")) == u"25"; }));
    EXPECT_EQ(cellOf({QStringLiteral("MCX")}, QStringLiteral("MARGIN TYPE")), QStringLiteral("Percentage Wise"));
    EXPECT_EQ(cellOf({QStringLiteral("MCX")}, QStringLiteral("CF EXECUTED AT (IST)")), QStringLiteral("09:15:00"));
    // With a percentage margin the amount column holds a dash, not the old amount.
    EXPECT_EQ(cellOf({QStringLiteral("MCX")}, QStringLiteral("MARGIN (Amt.)")), QStringLiteral("-"));

    // The exchange's name opens its symbols, which carry the new margins.
    const int mcx = findRow(pageTable(), {QStringLiteral("MCX")});
    // The lambda is the sign that the click worked: the heading of the symbols view is on screen.
    ASSERT_TRUE(clickLinkCell(pageTable(), mcx, QStringLiteral("EXCHANGE"),
                              [&] { return showsText(QStringLiteral("Margin Settings (MCX)")); }));
    ASSERT_TRUE(waitUntil([&] {
        const TableRows rows = tableRows(pageTable());
        const int c = tableHeader(pageTable()).indexOf(QStringLiteral("MARGIN (%)"));
        // An empty table would pass the loop below without checking a single symbol, and a column
        // of -1 cannot be used as an index, so both count as not ready yet.
        if (rows.isEmpty() || c < 0)
            return false;
        for (const QStringList& row : rows)
            if (row.at(c) != u"25")
                return false;
        return true;
    })) << "every symbol of MCX follows its exchange";
    // The CF time belongs to the exchange, and the symbols view has no column for it.
    EXPECT_FALSE(tableHeader(pageTable()).contains(QStringLiteral("CF EXECUTED AT (IST)")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_trade_settings_symbols")));
    // With an exchange open the search asks for that exchange's symbols.
    ASSERT_TRUE(typeInto(QStringLiteral("tradeSettingsSearchEdit"), QStringLiteral("gold")));
    // The size check shows that the search has narrowed the list; a GOLD row alone could also be
    // found in the full one.
    ASSERT_TRUE(waitUntil([&] {
        const TableRows rows = tableRows(pageTable());
        return rows.size() == 1 && rows.at(0).join(u'|').contains(QStringLiteral("GOLD"));
    }));
    // The heading with its left arrow is also the way back. COMEX in the table again shows that
    // the exchanges have replaced the symbols.
    ASSERT_TRUE(clickButton(QStringLiteral("\u2190 Margin Settings (MCX)")));
    EXPECT_GE(waitForRow({QStringLiteral("COMEX")}), 0);
}

// Covers a refused and an accepted leverage on the same exchange. The format is checked only after
// "Yes", unlike the missing exchange in the equity test, which is reported before any question.
TEST_F(OperationsJourney, LeverageIsCheckedAfterTheQuestionAndSaved) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openTradeSettings());
    chooseTab(QStringLiteral("tradeSettingsTabs"), 2);
    // COMEX is listed on the other tab as well, so waiting for its row would not prove the switch.
    // The LEVERAGE header does.
    ASSERT_TRUE(waitUntil([&] { return tableHeader(pageTable()).contains(QStringLiteral("LEVERAGE")); }));
    ASSERT_TRUE(tickRow({QStringLiteral("COMEX")}, QStringLiteral("LEVERAGE")));

    // A single digit reads as "05": refused after "Yes", and nothing is saved.
    ASSERT_TRUE(typeInto(QStringLiteral("leverageEdit"), QStringLiteral("5")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes(QStringLiteral("Are you sure you want to update?")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Enter leverage as 01:10 (max 01:1000).")));
    // The old ratio is still there, so the refused entry did not reach the table.
    EXPECT_EQ(cellOf({QStringLiteral("COMEX")}, QStringLiteral("LEVERAGE")), QStringLiteral("01:50"));

    // The first two digits go before the colon and the rest after it: "01500" becomes 01:500,
    // within the maximum of 01:1000. The earlier "5" filled only the first part, leaving no ratio
    // to save.
    ASSERT_TRUE(typeInto(QStringLiteral("leverageEdit"), QStringLiteral("01500")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes({}));
    ASSERT_TRUE(waitUntil([&] { return cellOf({QStringLiteral("COMEX")}, QStringLiteral("LEVERAGE")) == u"01:500"; }));
}

// Walks the equity view through brokerage, then interest on the exchange, then interest on one
// symbol. Each stage builds on the values saved by the one before, so their order matters.
TEST_F(OperationsJourney, EquityBrokerageAndInterestWithASymbolsOwnInterest) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openTradeSettings());
    click(visibleNamed(QStringLiteral("tradeSettingsIsEquity")));
    settle();
    // The streamed lambda runs only when the assertion fails, and then lists the rows that were
    // there instead of NSE.
    ASSERT_GE(waitForRow({QStringLiteral("NSE")}), 0) << [&] {
        QStringList out;
        for (const QStringList& row : tableRows(pageTable()))
            out << row.join(u'|');
        return out.join(u'\n').toStdString();
    }();
    // Checked after NSE has appeared, since an empty table would also lack MCX.
    EXPECT_LT(findRow(pageTable(), {QStringLiteral("MCX")}), 0) << "only the equity exchanges";

    // Nothing chosen: the view says so before any question.
    ASSERT_TRUE(typeInto(QStringLiteral("equityIntradayEdit"), QStringLiteral("150")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Please select at least one exchange.")));
    // No dialog is open, so the refusal came without a question.
    EXPECT_TRUE(dialogTitles().isEmpty());

    // The 150 typed before the refusal is still in its field and is what gets saved now, so it is
    // not typed again.
    ASSERT_TRUE(tickRow({QStringLiteral("NSE")}, QStringLiteral("UPDATED BY")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes(QStringLiteral("Are you sure you want to update?")));
    ASSERT_TRUE(waitUntil([&] {
        return cellOf({QStringLiteral("NSE")}, QStringLiteral("INTRADAY (RS/1 CR)")) == u"150";
    })) << cellOf({QStringLiteral("NSE")}, QStringLiteral("INTRADAY (RS/1 CR)")).toStdString();

    chooseTab(QStringLiteral("equityTabs"), 1);
    // NSE is a row on both tabs, so the interest column is what shows that the second tab has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return columnOf(QStringLiteral("INTEREST START DAY")) >= 0; }));
    ASSERT_TRUE(tickRow({QStringLiteral("NSE")}, QStringLiteral("UPDATED BY")));
    ASSERT_TRUE(typeInto(QStringLiteral("equityInterestPctEdit"), QStringLiteral("2.5")));
    ASSERT_TRUE(typeInto(QStringLiteral("equityInterestStartDayEdit"), QStringLiteral("5")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes({}));
    ASSERT_TRUE(
        waitUntil([&] { return cellOf({QStringLiteral("NSE")}, QStringLiteral("INTEREST START DAY")) == u"5"; }));
    EXPECT_EQ(cellOf({QStringLiteral("NSE")}, QStringLiteral("INTEREST % (PER MONTH)")), QStringLiteral("2.5"));

    // One symbol gets an interest of its own; the others show the exchange's.
    const int nse = findRow(pageTable(), {QStringLiteral("NSE")});
    ASSERT_TRUE(clickLinkCell(pageTable(), nse, QStringLiteral("EXCHANGE"),
                              [&] { return showsText(QStringLiteral("Interest Settings (NSE)")); }));
    // Rows must be present before the first one is read below, as at(0) on an empty list is an
    // error.
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() >= 2; }));
    const QString first = tableRows(pageTable()).at(0).at(columnOf(QStringLiteral("SYMBOL")));
    // The suffix "(exchange)" marks a value the symbol takes from its exchange; a value of its own
    // shows as the bare number.
    EXPECT_EQ(tableRows(pageTable()).at(0).at(columnOf(QStringLiteral("INTEREST % (PER MONTH)"))),
              QStringLiteral("2.5 (exchange)"));
    ASSERT_TRUE(tickRow({first}, QStringLiteral("UPDATED BY")));
    ASSERT_TRUE(typeInto(QStringLiteral("equityInterestPctEdit"), QStringLiteral("3")));
    // Only the rate is overridden. The start day is left empty, so each field falls back by
    // itself: the row ends with its own 3 beside "5 (exchange)".
    ASSERT_TRUE(typeInto(QStringLiteral("equityInterestStartDayEdit"), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes({}));
    ASSERT_TRUE(waitUntil([&] { return cellOf({first}, QStringLiteral("INTEREST % (PER MONTH)")) == u"3"; }));
    EXPECT_EQ(cellOf({first}, QStringLiteral("INTEREST START DAY")), QStringLiteral("5 (exchange)"));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_trade_settings_equity_symbols")));

    // Off and on again: a fresh view on its first tab with empty entries.
    click(visibleNamed(QStringLiteral("tradeSettingsIsEquity")));
    settle();
    // The ordinary tabs must be back before the second click. Otherwise the field looked for
    // afterwards could still be the one from the old equity view.
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("tradeSettingsTabs")) != nullptr; }));
    click(visibleNamed(QStringLiteral("tradeSettingsIsEquity")));
    settle();
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("equityIntradayEdit")) != nullptr; }));
    EXPECT_EQ(visibleNamedAs<QLineEdit>(QStringLiteral("equityIntradayEdit"))->text(), QString());
    EXPECT_EQ(visibleNamedAs<AppTabBar>(QStringLiteral("equityTabs"))->selectedIndex(), 0);
    EXPECT_GE(waitForRow({QStringLiteral("NSE")}), 0);
}

// Takes one group through creation, renaming and deletion, so each step needs the name left by the
// step before. It then changes a symbol's limit in MCX_2X, which is there from the start.
TEST_F(OperationsJourney, GroupsAreCreatedEditedAndDeletedAndASymbolsLimitsChange) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Group")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    const int mcx = findRow(pageTable(), {QStringLiteral("MCX")});
    ASSERT_TRUE(clickLinkCell(pageTable(), mcx, QStringLiteral("EXCHANGE"),
                              [&] { return showsText(QStringLiteral("Group Settings (MCX)")); }));
    ASSERT_GE(waitForRow({QStringLiteral("MCX_2X")}), 0);

    // Created inside the exchange: the exchange is fixed and its list comes back with the group.
    ASSERT_TRUE(clickButton(QStringLiteral("Add New Group")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Group")));
    // The name is typed with spaces around it, and the row is then looked for without them.
    ASSERT_TRUE(typeInto(QStringLiteral("groupNameEdit"), QStringLiteral("  MCX_WEEKLY "), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Add"), topDialog()));
    ASSERT_GE(waitForRow({QStringLiteral("MCX_WEEKLY")}), 0);
    EXPECT_TRUE(dialogTitles().isEmpty());

    // Edited: "Update" asks first.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX_WEEKLY")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.2));
    // The place of the click within the ACTION cell picks the action: at 0.2 it opens the edit
    // dialog, at 0.8, further down, it asks about deleting.
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit Group")));
    ASSERT_TRUE(typeInto(QStringLiteral("groupNameEdit"), QStringLiteral("MCX_MONTHLY"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), topDialog()));
    ASSERT_TRUE(confirmYes(QStringLiteral("Are you sure you want to update?")));
    ASSERT_GE(waitForRow({QStringLiteral("MCX_MONTHLY")}), 0);
    // The old name has to be gone, which tells a rename from a second group.
    EXPECT_LT(findRow(pageTable(), {QStringLiteral("MCX_WEEKLY")}), 0);

    // Deleted after its question.
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX_MONTHLY")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.8));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    EXPECT_TRUE(showsText(QStringLiteral("Are you sure you want to delete this group?"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    // Both conditions are needed: a table that is empty while reloading would also lack
    // MCX_MONTHLY, so MCX_2X has to be listed at the same moment.
    ASSERT_TRUE(waitUntil([&] {
        return findRow(pageTable(), {QStringLiteral("MCX_2X")}) >= 0 &&
               findRow(pageTable(), {QStringLiteral("MCX_MONTHLY")}) < 0;
    }));

    // A symbol's limits, edited in its group.
    const int group = findRow(pageTable(), {QStringLiteral("MCX_2X")});
    ASSERT_TRUE(clickLinkCell(pageTable(), group, QStringLiteral("GROUP NAME"),
                              [&] { return showsText(QStringLiteral("Group Settings (MCX_2X)")); }));
    ASSERT_TRUE(
        waitUntil([&] { return columnOf(QStringLiteral("LOT MAX")) >= 0 && !tableRows(pageTable()).isEmpty(); }));
    // The symbol's name is kept so that its row can be found again after the save, wherever it
    // then stands.
    const QString symbol = tableRows(pageTable()).at(0).at(columnOf(QStringLiteral("SYMBOL")));
    ASSERT_TRUE(clickCell(pageTable(), 0, QStringLiteral("ACTION")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit symbol")));
    ASSERT_TRUE(typeInto(QStringLiteral("lotMaxEdit"), QStringLiteral("1.5"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), topDialog()));
    // A lot limit of 1.5 is refused straight from the edit dialog, before any question. The dialog
    // stays open, so the next entry goes into the same field.
    ASSERT_TRUE(waitForToast(QStringLiteral("Enter valid numbers for all fields.")));
    ASSERT_TRUE(typeInto(QStringLiteral("lotMaxEdit"), QStringLiteral("40"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), topDialog()));
    ASSERT_TRUE(confirmYes({}));
    ASSERT_TRUE(waitUntil([&] { return cellOf({symbol}, QStringLiteral("LOT MAX")) == u"40"; }))
        << cellOf({symbol}, QStringLiteral("LOT MAX")).toStdString();
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_group_symbols")));
}

// Imports limits for one symbol and exports the group again, so the two CSV layouts are held to
// each other.
TEST_F(OperationsJourney, AGroupsSymbolsComeFromACsvAndGoBackToOne) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Group")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("EXCHANGE"),
                              [&] { return showsText(QStringLiteral("Group Settings (MCX)")); }));
    ASSERT_GE(waitForRow({QStringLiteral("MCX_2X")}), 0);
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX_2X")}),
                              QStringLiteral("GROUP NAME"),
                              [&] { return showsText(QStringLiteral("Group Settings (MCX_2X)")); }));
    ASSERT_GE(waitForRow({QStringLiteral("GOLD")}), 0);

    // Set before the field is clicked, as these bytes are what the picker will hand over. The
    // columns follow the header: for GOLD, 2000 is the maximum quantity and 60 the lot maximum,
    // the two values checked in the table later.
    m_picker->bytes = QByteArrayLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\nGOLD,2000,60,100,5\n");
    ASSERT_TRUE(clickButton(QStringLiteral("Import Data")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Import Group Data \u2014 MCX / MCX_2X")));
    EXPECT_TRUE(showsText(QStringLiteral("Uploading CSV for: MCX / MCX_2X"), topDialog()));
    const GalleryShots shots;
    waitForStill(); // the dialog's entrance
    const QWidget* dialog = topDialog();
    // The extra rectangle is the dialog's area in window coordinates, hence the mapping of its
    // corner. It is measured once the dialog is still, as a moving one would give a passing
    // position.
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_group_import"),
                           {QRect(dialog->mapTo(&window(), QPoint(0, 0)), dialog->size())}));
    // Pressed with no file chosen: the import is refused and the dialog stays open for the pick
    // that follows.
    ASSERT_TRUE(clickButton(QStringLiteral("Import"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Choose a file first.")));
    click(visibleNamed(QStringLiteral("groupImportFile"), topDialog()));
    // The field is looked up on each try and may not be found, so the pointer is checked before
    // its text is read.
    ASSERT_TRUE(waitUntil([&] {
        auto* picker = visibleNamedAs<AppFilePicker>(QStringLiteral("groupImportFile"), topDialog());
        return picker && picker->displayText().contains(QStringLiteral("limits.csv"));
    })) << "the picked file's name shows in the field";
    ASSERT_TRUE(clickButton(QStringLiteral("Import"), topDialog()));
    ASSERT_TRUE(waitUntil([&] { return cellOf({QStringLiteral("GOLD")}, QStringLiteral("LOT MAX")) == u"60"; }));
    EXPECT_EQ(cellOf({QStringLiteral("GOLD")}, QStringLiteral("MAX QUANTITY")), QStringLiteral("2000"));

    // Downloaded: the whole group, even with a search narrowing the rows.
    ASSERT_TRUE(typeInto(QStringLiteral("groupSearchEdit"), QStringLiteral("gold")));
    // The wait makes sure the filter is in force before the download; without it the export could
    // pass with the full list still showing.
    ASSERT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 1; }));
    ASSERT_TRUE(clickButton(QStringLiteral("Download CSV")));
    ASSERT_TRUE(waitForToast(QStringLiteral("CSV exported.")));
    QFile file(*m_saveDialog.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // An export of the filtered rows would hold two lines, the header and GOLD. More than two
    // means that symbols hidden by the search were written too.
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot"));
    // The exported line equals the imported one character for character, so a downloaded file can
    // serve as the next import.
    EXPECT_TRUE(lines.contains(QStringLiteral("GOLD,2000,60,100,5")));
    // Only the start of the suggested name is fixed, the group's name; what follows it is left
    // open.
    EXPECT_TRUE(m_saveDialog.suggested.startsWith(QStringLiteral("MCX_2X_"))) << m_saveDialog.suggested.toStdString();
    // Comparing the whole list also shows that the file was opened exactly once.
    EXPECT_EQ(m_opener.opened, QStringList{*m_saveDialog.answer});
}

// The import's file field without a mouse: Tab reaches it in the import dialog, Space picks the
// file, whose name then shows, and Delete clears it again.
TEST_F(OperationsJourney, TheImportsFileIsPickedAndClearedByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Group")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("EXCHANGE"),
                              [&] { return showsText(QStringLiteral("Group Settings (MCX)")); }));
    ASSERT_GE(waitForRow({QStringLiteral("MCX_2X")}), 0);
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX_2X")}),
                              QStringLiteral("GROUP NAME"),
                              [&] { return showsText(QStringLiteral("Group Settings (MCX_2X)")); }));
    ASSERT_TRUE(clickButton(QStringLiteral("Import Data")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Import Group Data \u2014 MCX / MCX_2X")));
    auto* picker = visibleNamedAs<AppFilePicker>(QStringLiteral("groupImportFile"), topDialog());
    ASSERT_TRUE(picker);
    // Twenty presses is the limit, so a field that Tab cannot reach ends in the assertion below
    // and not in an endless loop.
    for (int press = 0; press < 20 && QApplication::focusWidget() != picker; ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker) << "Tab reaches the file field";
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return picker->displayText().contains(QStringLiteral("limits.csv")); }))
        << "Space picks the file: " << picker->displayText().toStdString();
    // Relies on the field still having the focus after the pick, since the key goes to no named
    // widget.
    pressKey(Qt::Key_Delete);
    EXPECT_FALSE(picker->pickedFile().has_value()) << "Delete clears it";
    // Clearing keeps the focus in place, so a keyboard user can pick again at once.
    EXPECT_EQ(QApplication::focusWidget(), picker);
}

// An administrator whose account lacks "operation_allowed" has no Operations tab on the rail, and
// an Operations page reached by its route is never built: the window moves to the market watch
// and stays there.
TEST_F(OperationsJourney, AnAdministratorWithoutTheOperationsRightIsMovedToTheMarketWatch) {
    // Set before signing in, so the session begins without the right.
    sandbox::setTriggerSettingOverride(sandbox(), 2, QStringLiteral("operation_allowed"), false);
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    EXPECT_FALSE(openMenu({QStringLiteral("Operations"), QStringLiteral("Trade Settings")}))
        << "the rail offers no Operations tab";
    pressKey(Qt::Key_Escape);
    settle();
    // Both pages are tried, since each route has to be refused. The trace adds the route to any
    // failure message.
    for (const char* route : {"/trade-settings", "/group"}) {
        SCOPED_TRACE(route);
        openRoute(QString::fromLatin1(route));
        EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
        // The second look comes after the window has settled, and would catch a page that first
        // moved away and then came back. It counts most for the second route, which starts with
        // the market watch already on top.
        waitForStill();
        EXPECT_EQ(topRoute(), QStringLiteral("/market-watch")) << "moved once, and it stays";
        EXPECT_FALSE(showsText(QStringLiteral("Trade Setting"))) << "the page's body was never built";
        EXPECT_TRUE(marketWatchTable()) << "the market watch is on screen";
    }
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_operations_refused")));
}

} // namespace
} // namespace brakenvale::test
