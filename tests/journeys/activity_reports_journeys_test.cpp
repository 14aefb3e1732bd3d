// The activity reports as an administrator meets them against the sandbox: a client's brokerage
// and margin changed in the user details list in the client's Activity Report with their old
// and new values; an exchange's market timing and a trade setting changed in the operations
// pages list in the Back Office Activity Report, whose change log pages through every change;
// the exports of both pages open and read back.
#include "tests/journeys/journey_harness.h"

#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// The tabs of a client's user details, in order.
const QStringList kActivityReportClientTabs{
    "Position",     "Trades",          "Pending Orders",  "Group Settings",
    "Brk",          "Equity",          "Credit",          "Rejection Log",
    "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt"};

// Adds dialog and filter steps to the shared journey harness. The helpers find widgets by title or
// object name at the time of use and keep no pointers, so they can be polled while the app builds,
// replaces or closes its views.
class ActivityReportsJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        // The shared pointer is built on an empty owner, so it points at the fixture's exporter
        // without owning it and never deletes it. Exports thereby go through m_exports, whose
        // scripted save dialog takes the target path from the test.
        sl.registerInstance<TableExportService>(
            std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &m_exports.exporter));
    }

    // Gives the first visible table of the dialog, or null while the dialog or its table is not
    // there yet. In a dialog with tabs this is the table of the tab on show, so callers ask again
    // after a tab change.
    QAbstractItemView* dialogTable(const QString& title) const {
        QWidget* dialog = dialogTitled(title);
        const QList<QAbstractItemView*> tables = dialog ? visibleTables(dialog) : QList<QAbstractItemView*>();
        return tables.isEmpty() ? nullptr : tables.first();
    }
    // Reads the dialog's visible record count, which can be larger than the number of rows loaded
    // so far. The answer -1 means no count is shown, which keeps it apart from a real count of 0.
    int dialogCount(const QString& title) const {
        QWidget* dialog = dialogTitled(title);
        for (ViewRecordCount* count : dialog ? dialog->findChildren<ViewRecordCount*>() : QList<ViewRecordCount*>())
            if (count->isVisible())
                return count->count();
        return -1;
    }
    // Opens Search User and the details of `userName`.
    ::testing::AssertionResult openDetails(const QString& userName) {
        if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("Search User")}); !opened)
            return opened;
        int row = -1;
        // Matches the user name as a delimited part of the label: for "otpclient" either
        // "(otpclient)" anywhere or " - otpclient" at the end. A bare substring test would also
        // take a longer name that contains it. The row number is left in `row` for the click
        // below.
        const auto find = [&] {
            auto* view = qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows")));
            for (int r = 0; view && r < view->model()->rowCount(); ++r) {
                const QString label = view->model()->index(r, 0).data().toString();
                if (label.contains(QStringLiteral("(") + userName + QStringLiteral(")"), Qt::CaseInsensitive) ||
                    label.endsWith(QStringLiteral(" - ") + userName, Qt::CaseInsensitive)) {
                    row = r;
                    return true;
                }
            }
            return false;
        };
        if (!waitUntil(find))
            return ::testing::AssertionFailure() << "no row for " << userName.toStdString();
        // Looked up again because the pointer inside `find` lived for one poll only.
        auto* view = qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows")));
        // A non-fatal check, since the fatal assertions need a function that returns void; the
        // dialog wait below then decides the result.
        EXPECT_TRUE(clickIndex(view, view->model()->index(row, 0)));
        return waitForDialog(QStringLiteral("User Details"));
    }
    ::testing::AssertionResult detailsTab(const QString& text) {
        const auto tabBar = [this] {
            return qobject_cast<AppTabBar*>(
                visibleNamed(QStringLiteral("user_details_tabs"), dialogTitled(QStringLiteral("User Details"))));
        };
        // The Equity tab joins the row once the equity check has answered.
        const int last = int(kActivityReportClientTabs.size()) - 1;
        if (!waitUntil([&] { return tabBar() && tabBar()->tabRect(last).width() > 60; }))
            return ::testing::AssertionFailure() << "no full tab row";
        // The text must be spelled as in kActivityReportClientTabs; an unknown one gives index -1.
        return clickTabOf(tabBar(), int(kActivityReportClientTabs.indexOf(text)));
    }
    ::testing::AssertionResult chooseMode(const QString& modes, int option) {
        // `modes` is the object name of the radio group and `option` counts from 0, so 1 picks the
        // second choice. The click lands in the middle of that option's rectangle, as a person's
        // would.
        auto* group = qobject_cast<AppRadioGroup*>(waitForNamed(modes));
        if (!group)
            return ::testing::AssertionFailure() << "no " << modes.toStdString();
        EXPECT_TRUE(clickAt(group, group->optionRect(option).center().toPoint()));
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult confirmYes() {
        // The wait comes first because topDialog() would otherwise still be the dialog that asked
        // for the confirmation, and "Yes" would be looked for in the wrong place.
        if (auto shown = waitForDialog(QStringLiteral("Confirm")); !shown)
            return shown;
        return clickButton(QStringLiteral("Yes"), topDialog());
    }
    // Scrolls the table to its end until it holds `rows` rows.
    ::testing::AssertionResult pageThrough(const QString& title, int rows) {
        // Each poll scrolls to the current end, which prompts the next page, and then compares the
        // row count. The table is fetched anew each time and may be missing for a while. The limit
        // is 30 seconds because many pages may have to arrive one after another.
        const bool all = waitUntil(
            [&] {
                QAbstractItemView* view = dialogTable(title);
                if (!view)
                    return false;
                wheelToEnd(view);
                return view->model()->rowCount() >= rows;
            },
            30s);
        // Fetched once more for the failure text, where -1 says that the table was gone rather
        // than short. More rows than asked for also count as success, so an exact number is the
        // caller's to check.
        QAbstractItemView* view = dialogTable(title);
        if (!all)
            return ::testing::AssertionFailure() << "rows: " << (view ? view->model()->rowCount() : -1);
        return ::testing::AssertionSuccess();
    }

    // Holds the exporter that the service registry merely points to, so it has to stay a member of
    // the fixture and not become a local of one test.
    ScriptedTableExports m_exports;
};

TEST_F(ActivityReportsJourney, AClientsBrokerageAndMarginChangesListInItsActivityReport) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    const GalleryShots shots;

    // The client's MCX lot brokerage and intraday margin amount, changed in its user details.
    ASSERT_TRUE(openDetails(QStringLiteral("otpclient")));
    ASSERT_TRUE(detailsTab(QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    ASSERT_TRUE(chooseMode(QStringLiteral("brk_view_modes"), 1));
    // Waited for after the mode change, because the per-exchange fields belong to the view that
    // the second radio option brings up.
    QWidget* lot = waitForNamed(QStringLiteral("ex_lo_ex-2-LOT_WISE"));
    ASSERT_TRUE(lot);
    ASSERT_TRUE(typeInto(lot, QStringLiteral("45")));
    ASSERT_TRUE(clickButton(QStringLiteral("Apply"), visibleNamed(QStringLiteral("user_brokerage_tab"))));
    // The toast is the sign that the save was answered. Leaving the tab before it could lose the
    // change that the report is later expected to list.
    ASSERT_TRUE(waitForToast(QStringLiteral("Brokerage updated for otpclient.")));
    ASSERT_TRUE(detailsTab(QStringLiteral("Trade Margin")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_trade_margin_tab")));
    ASSERT_TRUE(chooseMode(QStringLiteral("margin_view_modes"), 1));
    QWidget* margin = waitForNamed(QStringLiteral("ex_amt_exchange_2"));
    ASSERT_TRUE(margin);
    ASSERT_TRUE(typeInto(margin, QStringLiteral("6000")));
    ASSERT_TRUE(clickButton(QStringLiteral("Apply"), visibleNamed(QStringLiteral("user_trade_margin_tab"))));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));
    ASSERT_TRUE(closeTopDialog());
    // The dialog has to be gone before the menu is used, so that the next steps act on the main
    // window.
    ASSERT_TRUE(waitUntil([&] { return !dialogTitled(QStringLiteral("User Details")); }));

    // The report: a user type and a user, then View.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Activity Report")}));
    QWidget* page = waitForNamed(QStringLiteral("profile_activity_report"));
    ASSERT_NE(page, nullptr);
    // The filter bar sits under the top bar, shown by its corner button.
    if (!visibleNamed(QStringLiteral("filter_userType")))
        click(waitForNamed(QStringLiteral("FilterCornerButton")));
    QWidget* userType = waitForNamed(QStringLiteral("filter_userType"));
    ASSERT_NE(userType, nullptr);
    ASSERT_TRUE(chooseFromDropdown(userType, QStringLiteral("Client")));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_user")), QStringLiteral("otpclient")));
    QWidget* bar = userType;
    // Climbs from the dropdown to the nearest ancestor that also holds a view button, which makes
    // it the button of this filter bar and not one elsewhere in the window. If no ancestor has
    // one, the loop ends on null and the assertion below stops the test.
    while (bar && !bar->findChild<QWidget*>(QStringLiteral("viewButton")))
        bar = bar->parentWidget();
    ASSERT_NE(bar, nullptr);
    click(bar->findChild<QWidget*>(QStringLiteral("viewButton")));
    // A row must hold both texts, the category and the account that made the change. This also
    // waits for the report to load before the picture is taken.
    ASSERT_GE(waitForRow({QStringLiteral("Brokerage"), QStringLiteral("superadmin")}), 0);
    ASSERT_GE(waitForRow({QStringLiteral("Trade Margin"), QStringLiteral("superadmin")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_activity_report")));

    // Each category's dialog shows the old and new values.
    const auto report = [&] {
        const QList<QAbstractItemView*> t = visibleTables(visibleNamed(QStringLiteral("profile_activity_report")));
        return t.isEmpty() ? nullptr : t.first();
    };
    ASSERT_TRUE(clickLinkCell(report(), findRow(report(), {QStringLiteral("Brokerage")}), QStringLiteral("ACTIVITY"),
                              [&] { return dialogTitled(QStringLiteral("Brokerage")); }));
    const auto brokerage = [&] { return dialogTable(QStringLiteral("Brokerage")); };
    // The 45 typed above has to stand in the same row as the earlier 30, which ties the old and
    // new values to one change of MCX.
    EXPECT_GE(waitForRowIn(brokerage, {QStringLiteral("MCX"), QStringLiteral("30"), QStringLiteral("45")}), 0);
    EXPECT_TRUE(tableHeader(brokerage()).contains(QStringLiteral("OLD TUNOVER/LOT WISE")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_activity_report_brokerage")));
    // A second click raises the open dialog instead of opening another.
    ASSERT_TRUE(clickLinkCell(report(), findRow(report(), {QStringLiteral("Brokerage")}), QStringLiteral("ACTIVITY"),
                              [&] { return true; }));
    EXPECT_EQ(dialogTitles().count(QStringLiteral("Brokerage")), 1);

    ASSERT_TRUE(clickLinkCell(report(), findRow(report(), {QStringLiteral("Trade Margin")}), QStringLiteral("ACTIVITY"),
                              [&] { return dialogTitled(QStringLiteral("Trade Margin")); }));
    const auto margins = [&] { return dialogTable(QStringLiteral("Trade Margin")); };
    // Only the new amount, 6000, is looked for here, next to its exchange.
    EXPECT_GE(waitForRowIn(margins, {QStringLiteral("MCX"), QStringLiteral("6000")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_activity_report_trade_margin")));
    // The carry-forward tab of the same change has no values.
    ASSERT_TRUE(clickTabOf(visibleNamedAs<AppTabBar>(QStringLiteral("margin_tabs"), dialogTitled("Trade Margin")), 1));
    EXPECT_TRUE(waitUntil([&] {
        // `contains` on the header list compares whole entries, line break included. Joining the
        // entries first accepts "CF MARGIN" as a part of any of them.
        return tableHeader(margins()).contains(QStringLiteral("OLD\nCF MARGIN (A)")) ||
               tableHeader(margins()).join(u' ').contains(QStringLiteral("CF MARGIN"));
    }));
    EXPECT_GE(waitForRowIn(margins, {QStringLiteral("MCX")}), 0);
    // Two closes, since the Brokerage dialog is still open beneath the Trade Margin one. Both must
    // go before the exports, which are meant to be of the page.
    ASSERT_TRUE(closeTopDialog());
    ASSERT_TRUE(closeTopDialog());

    // Both exports of the page open and read back.
    const QString sheetFile = m_exports.dir.filePath(QStringLiteral("activity.xlsx"));
    // The path is handed to the scripted save dialog, so the file lands in the fixture's own
    // folder and can be read back from there.
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    EXPECT_GE(sheet.findRow({QStringLiteral("Brokerage"), QStringLiteral("superadmin")}), 0);
    const QString pdfFile = m_exports.dir.filePath(QStringLiteral("activity.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdfFile));
    const QString pdf = readSavedPdfText(pdfFile);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Trade Margin")));
}

TEST_F(ActivityReportsJourney, BackOfficeActivityListsTimingAndTradeSettingChangesAndPagesThroughThem) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    const GalleryShots shots;

    // NSE's session slot ends at 15:00 now.
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Exchange Settings")}));
    ASSERT_GE(waitForRow({QStringLiteral("NSE")}), 0);
    ASSERT_TRUE(clickCell(pageTable(), findRow(pageTable(), {QStringLiteral("NSE")}), QStringLiteral("ACTION"),
                          Qt::LeftButton, 0.2));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit Exchange")));
    // The title being up does not prove that the slot's field is there, so the field gets a wait
    // of its own before anything is typed.
    ASSERT_TRUE(waitForNamed(QStringLiteral("exchangeSlotEndEdit"), topDialog()));
    ASSERT_TRUE(typeInto(QStringLiteral("exchangeSlotEndEdit"), QStringLiteral("15:00"), topDialog()));
    // The search for "Update" stays inside the slot card, so a button of the same text elsewhere
    // in the dialog can't be pressed instead.
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("exchangeSlotCard"), topDialog())));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Session slot updated.")));
    ASSERT_TRUE(closeTopDialog());
    // Waits for every dialog to close, the confirmation included, before the menu opens the next
    // page.
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));

    // The margins of MCX and COMEX go to 25 %.
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Trade Settings")}));
    // Each row is found by its exchange text, so the test does not depend on the table's order.
    // Both rows are clicked before the form is filled, and the single Update further down applies
    // to the two together.
    for (const char* exchange : {"MCX", "COMEX"}) {
        const int row = waitForRow({QLatin1String(exchange)});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("MARGIN TYPE")));
    }
    ASSERT_TRUE(typeInto(QStringLiteral("marginPctEdit"), QStringLiteral("25")));
    ASSERT_TRUE(typeInto(QStringLiteral("cfMarginPctEdit"), QStringLiteral("30")));
    // Typed as four digits without a colon, unlike the 15:00 of the session slot.
    ASSERT_TRUE(typeInto(QStringLiteral("cfExecutedAtEdit"), QStringLiteral("0915")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); })) << "the save is told";

    // The report lists both categories.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Back Office Activity Report")}));
    // Both changes made above must be listed under the signed-in account, which also gives the
    // later clicks rows to find.
    ASSERT_GE(waitForRow({QStringLiteral("Exchange Settings"), QStringLiteral("superadmin")}), 0);
    ASSERT_GE(waitForRow({QStringLiteral("Trade Setting"), QStringLiteral("superadmin")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_backoffice_activity_report")));

    // The trade-setting change log: today's changes first, then every change page by page.
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("Trade Setting")}),
                              QStringLiteral("ACTIVITY"),
                              [&] { return dialogTitled(QStringLiteral("Trade Setting")); }));
    const auto trade = [&] { return dialogTable(QStringLiteral("Trade Setting")); };
    EXPECT_GE(waitForRowIn(trade, {QStringLiteral("MCX"), QStringLiteral("25"), QStringLiteral("superadmin")}), 0);
    // This is the record count, not the number of loaded rows. The dialog opens limited to today,
    // with 27 changes; Reset lifts the limit and the count must rise to 252.
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Trade Setting")) == 27; }))
        << dialogCount(QStringLiteral("Trade Setting"));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_backoffice_trade_setting_today")));
    ASSERT_TRUE(clickButton(QStringLiteral("Reset"), dialogTitled(QStringLiteral("Trade Setting"))));
    ASSERT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Trade Setting")) == 252; }))
        << dialogCount(QStringLiteral("Trade Setting"));
    // The count of 252 is known before the rows are, so the table is now scrolled until it has
    // really loaded them.
    EXPECT_TRUE(pageThrough(QStringLiteral("Trade Setting"), 252));
    // The paging helper stops at 252 or more; equality also rules out extra rows, such as a page
    // appended twice.
    EXPECT_EQ(trade()->model()->rowCount(), 252);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_backoffice_trade_setting_all")));
    // "Amount Wise" relabels the margin columns.
    ASSERT_TRUE(chooseMode(QStringLiteral("margin_mode"), 1));
    // The header is read on every poll, because the labels change some time after the click.
    // Joined with bars, it can be searched for part of a label and printed on failure.
    EXPECT_TRUE(waitUntil([&] { return tableHeader(trade()).join(u'|').contains(QStringLiteral("OLD INT AMT")); }))
        << tableHeader(trade()).join(u'|').toStdString();
    ASSERT_TRUE(closeTopDialog());

    // The exchange settings dialog: the timing change on its tab.
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("Exchange Settings")}),
                              QStringLiteral("ACTIVITY"),
                              [&] { return dialogTitled(QStringLiteral("Exchange Settings")); }));
    // Searched within the dialog, and waited for, since the tabs may come after the title.
    auto* tabs = qobject_cast<AppTabBar*>(
        waitForNamed(QStringLiteral("exchange_settings_tabs"), dialogTitled(QStringLiteral("Exchange Settings"))));
    ASSERT_TRUE(clickTabOf(tabs, 6)); // "Market Timing", the server's seventh subcategory
    const auto timing = [&] { return dialogTable(QStringLiteral("Exchange Settings")); };
    const int slot = waitForRowIn(timing, {QStringLiteral("NSE"), QStringLiteral("superadmin")});
    // Needed before the read below: `at` must not be given the -1 that stands for a row not found.
    ASSERT_GE(slot, 0);
    const QStringList cells = tableRows(timing()).at(slot);
    // Any cell of the row may hold the new end time, and a prefix is enough, so "15:00:00" would
    // pass as well. The test thus does not rely on the column's place or on whether seconds are
    // shown.
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const QString& c) { return c.startsWith(u"15:00"); }))
        << cells.join(u'|').toStdString();
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_backoffice_exchange_settings")));
    ASSERT_TRUE(closeTopDialog());

    const QString sheetFile = m_exports.dir.filePath(QStringLiteral("backoffice.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    // Both categories have to be in the workbook, each in one row with the account, as they were
    // on the page.
    EXPECT_GE(sheet.findRow({QStringLiteral("Trade Setting"), QStringLiteral("superadmin")}), 0);
    EXPECT_GE(sheet.findRow({QStringLiteral("Exchange Settings"), QStringLiteral("superadmin")}), 0);
    const QString pdfFile = m_exports.dir.filePath(QStringLiteral("backoffice.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdfFile));
    EXPECT_TRUE(readSavedPdfText(pdfFile).contains(QStringLiteral("Trade Setting")));
}

} // namespace
} // namespace brakenvale::test
