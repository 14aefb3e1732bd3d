// Trade surveillance as an administrator meets it in the sandbox: live alerts pushed by the
// sandbox's test control pop up over the surveillance pages only, the inbox follows them live
// and marks them read, an alert is investigated and its trades exported; a master has no
// Surveillance tab, and a surveillance page it reaches all the same sends it to the market watch.
#include "tests/journeys/journey_files.h"
#include "tests/journeys/journey_harness.h"
#include "tests/journeys/lossy_link_journey.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "sandbox/surveillance_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// Fixture shared by the tests below. Before the program starts it puts a scripted file picker and
// a scripted table export in the service registry, so picking or saving a file is answered from
// the members here. The tests work the program through the harness helpers, then check the screen,
// the requests the sandbox captured, or the settings the sandbox holds.
class SurveillanceJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        // The registry gets the same object that m_picker points at, so a test can still set
        // m_picker->bytes after the program has started, as long as it does so before the file is
        // picked.
        sl.registerInstance<FilePickerDialog>(m_picker);
        // The scripted answer is a path inside the fixture's own export directory. The export test
        // reads this same answer back to know where the written workbook should be.
        m_exports.saveDialog.answer = m_exports.dir.filePath(QStringLiteral("trades.xlsx"));
        // The exporter is a part of m_exports, not a heap object of its own, so the shared pointer
        // carries a deleter that does nothing. With the default deleter, the release of the last
        // reference would delete a member of the fixture.
        sl.registerInstance<TableExportService>(
            std::shared_ptr<TableExportService>(&m_exports.exporter, [](TableExportService*) {}));
    }

    // The sandbox's test control: stores `count` alerts of `type` and pushes them live, in the
    // stream's `form` ("dedup": with a dedupKey and no id).
    void pushAlerts(const QString& type, int count = 1, const QString& form = {}) {
        // A network manager of the test's own, apart from the program's requests. It lives to the
        // end of the function, so the reply stays valid while it is waited for.
        QNetworkAccessManager network;
        QUrl url = baseUrl();
        url.setPath(QStringLiteral("/api/v1/test/surveillance/alerts"));
        // With type HIGH_FREQUENCY, count 1 and form "dedup" the query reads
        // type=HIGH_FREQUENCY&count=1&form=dedup. Without a form the last parameter is present but
        // empty. All the input is in the query, so the body of the POST is empty.
        url.setQuery(QStringLiteral("type=%1&count=%2&form=%3").arg(type).arg(count).arg(form));
        QNetworkReply* reply = network.post(QNetworkRequest(url), QByteArray());
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
        // The alert reaches the program on its stream, apart from this reply. Settling gives it
        // time to arrive, and callers still wait for the effect they expect on the screen.
        settle();
    }
    // Looks the button up anew on each call and gives null while it isn't visible, so it serves
    // for clicking as well as for checks that the button is absent.
    QWidget* alertButton() const { return visibleNamed(QStringLiteral("surveillance_alert_button")); }

    // A click on the left ("Edit") or right ("Delete") half of a settings row's actions cell.
    void clickRowAction(int row, bool edit) {
        QAbstractItemView* view = pageTable();
        ASSERT_NE(view, nullptr);
        // The actions cell is taken to be the last column, whatever the number of columns before
        // it. A column added after it would send the click to the wrong cell.
        const QModelIndex index = view->model()->index(row, view->model()->columnCount() - 1);
        // The two fractions are the middles of the cell's halves: 0.25 lies in the left one, 0.75
        // in the right one.
        EXPECT_TRUE(clickIndex(view, index, edit ? 0.25 : 0.75));
    }

    // Holds the exporter that the registry points at without owning, the scripted save dialog with
    // its count of calls, and the directory the workbook is written to.
    ScriptedTableExports m_exports;
    // Shared with the registry. The name given here is the one the import dialog's field must show
    // after a pick; the content is set by each test that imports.
    std::shared_ptr<PickedFileAnswer> m_picker = std::make_shared<PickedFileAnswer>(QStringLiteral("same_ip.csv"));
};

// Two alerts take different ways: the first arrives while the market watch is open and must stay
// unseen until the section is entered, the second arrives inside the section and must pop up. Both
// must then be in the panel.
TEST_F(SurveillanceJourney, ToastsShowOnTheSurveillancePagesOnlyAndThePanelListsThem) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // A live push needs an open stream. Without this wait the alert could be sent before the
    // program listens, and the checks below would test nothing.
    ASSERT_TRUE(waitUntil([this] { return !sandbox().sockets(QStringLiteral("/ws/v1/surveillance")).isEmpty(); }));
    pushAlerts(QStringLiteral("OPPOSITE_TRADES"));
    // The two checks that follow expect something to be absent, which would also hold a moment
    // before a toast appears. They count only once the screen has stopped changing.
    waitForStill();
    EXPECT_EQ(alertButton(), nullptr) << "nothing is drawn over the market watch";
    EXPECT_EQ(visibleNamed(QStringLiteral("surveillance_alert_toast")), nullptr);

    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Same IP Address")}));
    QWidget* button = waitForNamed(QStringLiteral("surveillance_alert_button"));
    ASSERT_NE(button, nullptr) << "the alert collected outside shows behind the button";
    // The badge counts the alert that came in over the market watch, so alerts are collected
    // outside the section too, though nothing is drawn there.
    ASSERT_TRUE(waitForText(QStringLiteral("1"), visibleNamed(QStringLiteral("surveillance_alert_badge"))));

    pushAlerts(QStringLiteral("SAME_DEVICE"));
    QWidget* toast = waitForNamed(QStringLiteral("surveillance_alert_toast"));
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(showsText(QStringLiteral("Same Device"), toast));
    const QRect onWindow(toast->mapTo(&window(), QPoint()), toast->size());
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width. In a
    // window 1920 wide with a margin of 20 the toast ends at pixel 1899, and 1920 - 1899 gives 21.
    // The tolerance of 8 admits 13 to 29.
    EXPECT_NEAR(window().width() - onWindow.right(), 21, 8) << "bottom right, 20 units in";
    EXPECT_GT(onWindow.top(), window().height() / 2);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_surveillance_toast")));

    click(alertButton());
    QWidget* panel = waitForNamed(QStringLiteral("surveillance_alert_panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(showsText(QStringLiteral("Surveillance Alerts"), panel));
    EXPECT_TRUE(showsText(QStringLiteral("Opposite Trades"), panel));
    EXPECT_TRUE(showsText(QStringLiteral("Same Device"), panel));
    EXPECT_EQ(visibleNamed(QStringLiteral("surveillance_alert_badge")), nullptr) << "opening marks them read";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_surveillance_panel")));

    // A row opens its module page and leaves the list.
    QWidget* row = nullptr;
    // The rows share one object name, so the wanted one is told by its text. Hidden rows are
    // passed over, since findChildren returns them too.
    for (QWidget* candidate : panel->findChildren<QWidget*>(QStringLiteral("surveillance_alert_row")))
        if (candidate->isVisible() && showsText(QStringLiteral("Opposite Trades"), candidate))
            row = candidate;
    ASSERT_NE(row, nullptr);
    click(row);
    EXPECT_TRUE(waitUntil([this] { return topRoute() == u"/surveillance/opposite-trades"; }))
        << topRoute().toStdString();

    // Leaving the section takes everything away.
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    // The button goes some time after the route changes, so its absence is waited for rather than
    // checked at once.
    EXPECT_TRUE(waitUntil([this] { return alertButton() == nullptr; }));
}

TEST_F(SurveillanceJourney, TheInboxFollowsAlertsLiveReadAllAndARowOpensItsModulePage) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Notification")}));
    // A row the sandbox holds from the start shows that the page has finished its first read.
    // Pushing before that would leave open whether the new alert came live or with the read.
    ASSERT_GE(waitForRow({QStringLiteral("Two accounts traded from one IP address")}), 0);
    ASSERT_TRUE(waitUntil([this] { return !sandbox().sockets(QStringLiteral("/ws/v1/surveillance")).isEmpty(); }));
    pushAlerts(QStringLiteral("HIGH_FREQUENCY"));
    // Both texts must stand in one row: the alert's type and its state. The state matters because
    // the next step has to turn it to read.
    const int live = waitForRow({QStringLiteral("High Frequency Trading"), QStringLiteral("Unread")});
    ASSERT_GE(live, 0) << "the live alert is on the list";
    ASSERT_TRUE(clickButton(QStringLiteral("Read All")));
    // The 3 is made of the two alerts that are unread at the start and the one pushed above.
    // Without a push the count is 2, as the lossy link test below expects.
    ASSERT_TRUE(waitForToast(QStringLiteral("All alerts marked read (3).")));
    // The table is redrawn after the toast, so the rows are polled. QStringList::contains compares
    // whole cells, so a message that merely has the word in it would not count.
    EXPECT_TRUE(waitUntil([this] {
        for (const QStringList& row : tableRows(pageTable()))
            if (row.contains(QStringLiteral("Unread")))
                return false;
        return true;
    })) << "every row reads Read";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_surveillance_inbox")));
    const int row = waitForRow({QStringLiteral("Same IP Address")});
    ASSERT_GE(row, 0);
    // The click goes to the message text, not to a link cell: the row as a whole leads to the page
    // of its alert's type.
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("MESSAGE")));
    EXPECT_TRUE(waitUntil([this] { return topRoute() == u"/surveillance/same-ip-address"; }))
        << topRoute().toStdString();
}

TEST_F(SurveillanceJourney, AnAlertWithoutAnIdIsOneRowAfterTheQuietRefresh) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Notification")}));
    ASSERT_GE(waitForRow({QStringLiteral("Two accounts traded from one IP address")}), 0);
    ASSERT_TRUE(waitUntil([this] { return !sandbox().sockets(QStringLiteral("/ws/v1/surveillance")).isEmpty(); }));
    // Counts the reads of the inbox that the sandbox has received, to tell a refresh by the
    // program from a row that came over the stream.
    const auto inboxReads = [this] { return sandbox().captured(QStringLiteral("/api/v1/surveillance/alerts")).size(); };
    // Taken before the push. Taken after it, the count might already include the refresh, and the
    // wait for a higher number could run out although the refresh took place.
    const qsizetype readsBefore = inboxReads();
    pushAlerts(QStringLiteral("HIGH_FREQUENCY"), 1, QStringLiteral("dedup"));
    ASSERT_GE(waitForRow({QStringLiteral("High Frequency Trading")}), 0) << "the live alert is on the list";
    ASSERT_TRUE(waitUntil([&] { return inboxReads() > readsBefore; })) << "the quiet refresh follows";
    // The stand-in shows the id made from its key; the stored copy the server's short id.
    const auto rowsOfTheAlert = [this](bool stored) {
        int n = 0;
        const int alertId = columnOf(pageTable(), QStringLiteral("ALERT ID"));
        for (const QStringList& row : tableRows(pageTable()))
            if (row.contains(QStringLiteral("High Frequency Trading")) && alertId >= 0 && row.size() > alertId)
                n += (row.at(alertId).size() < 10) == stored ? 1 : 0;
        return n;
    };
    // The stored row alone does not prove a replacement, since the live row could stand beside it.
    // So the test first waits for exactly one stored copy, lets the table settle, and then expects
    // no live copy.
    ASSERT_TRUE(waitUntil([&] { return rowsOfTheAlert(true) == 1; })) << "the refresh brings the stored copy";
    settle();
    EXPECT_EQ(rowsOfTheAlert(false), 0) << "the stored copy replaced the live one";
}

// A module's columns run wider than a full screen: the Investigate link of an alert is on screen
// as the page opens, in a full-screen window and in a half-screen one, with no sideways scroll.
TEST_F(SurveillanceJourney, TheInvestigateLinkIsOnScreenAtEveryWidth) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    for (const QSize size : {QSize(1920, 1000), QSize(960, 1000)}) {
        SCOPED_TRACE(size.width());
        // The window gets its size before the page is opened, because the link must be in view
        // from the opening on, not after a later layout.
        window().resize(size);
        settle();
        ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Same IP Address")}));
        const int row = waitForRow({QStringLiteral("RELIANCE"), QStringLiteral("10.0.0.7")});
        ASSERT_GE(row, 0);
        QAbstractItemView* view = pageTable();
        ASSERT_TRUE(view);
        // The column is found by its header, in any letter case, so the test doesn't depend on the
        // order of the columns. -1 stands for not found and is refused below, before an index is
        // made from it.
        int action = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString().compare(u"ACTION", Qt::CaseInsensitive) == 0)
                action = c;
        ASSERT_GE(action, 0);
        const QModelIndex cell = view->model()->index(row, action);
        EXPECT_EQ(cell.data().toString(), QStringLiteral("Investigate"));
        // visualRect gives the cell in the viewport's coordinates, with the scroll position
        // already counted in. A cell scrolled partly out of view is therefore not contained in the
        // viewport's rectangle.
        const QRect at = view->visualRect(cell);
        EXPECT_TRUE(view->viewport()->rect().contains(at))
            << "the link's cell runs to " << at.right() << " of a view " << view->viewport()->width() << " wide";
        // The check above would also pass in a table wider than the window. Mapped to the window,
        // the cell's last pixel may be at most 959 in a window 960 wide.
        EXPECT_LE(QRect(view->viewport()->mapTo(&window(), at.topLeft()), at.size()).right(), size.width() - 1);
    }
}

TEST_F(SurveillanceJourney, AnAlertIsInvestigatedAndItsTradesExported) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Same IP Address")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Same IP alerts across multiple user accounts")));
    // This row number is used again for the click on ACTION further down, after the trades dialogs
    // have closed. It is looked up anew only after the investigation has been saved.
    int row = waitForRow({QStringLiteral("RELIANCE"), QStringLiteral("10.0.0.7"), QStringLiteral("NEW")});
    ASSERT_GE(row, 0);
    // The condition passed along says when the click has done its work: the dialog of this alert's
    // trades is up.
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("TRADES"),
                              [this] { return dialogTitles().contains(QStringLiteral("Trades — Alert #1")); }));
    QWidget* trades = dialogTitled(QStringLiteral("Trades — Alert #1"));
    ASSERT_NE(trades, nullptr);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_surveillance_trades")));
    QWidget* exportButton = visibleNamed(QStringLiteral("surveillance_trades_export"), trades);
    ASSERT_NE(exportButton, nullptr);
    click(exportButton);
    settle();
    QWidget* xls = waitForNamed(QStringLiteral("export_xls"), trades);
    ASSERT_NE(xls, nullptr);
    // The format buttons exist while the pill is still folded and may then have no width, so being
    // found by name is not enough to be clicked.
    ASSERT_TRUE(waitUntil([xls] { return xls->width() > 0 && xls->isVisible(); })) << "the pill unfolds";
    waitForStill(); // the pill's unfolding: its buttons stop moving
    click(xls);
    const QString saved = m_exports.saveDialog.answer.value_or(QString());
    // The dialog being asked and the file being there are two separate moments. Waiting for both
    // keeps the test from unpacking a workbook that isn't written yet.
    ASSERT_TRUE(waitUntil([this, saved] { return m_exports.saveDialog.calls > 0 && QFileInfo::exists(saved); }))
        << "save dialog asked " << m_exports.saveDialog.calls << " times";
    // An xlsx file is a zip archive that keeps the text of its cells in xl/sharedStrings.xml;
    // "unzip -p" prints that entry. The tool must be installed where the test runs. Finding the
    // price 2450.5 there means it was written as text, since numeric cells stand in the sheet's
    // own XML.
    const QString sheet =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), saved, QStringLiteral("xl/sharedStrings.xml")});
    EXPECT_TRUE(sheet.contains(QStringLiteral("EXECUTION ID")) || sheet.contains(QStringLiteral("Execution")))
        << sheet.left(400).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("client1")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("2450.5")));
    // The trades as the alert came; then back to the list.
    // Escape closes the top dialog each time, as a person closes them one by one.
    for (int open = 0; open < 4 && !dialogTitles().isEmpty(); ++open) {
        const qsizetype shown = dialogTitles().size();
        pressKey(Qt::Key_Escape);
        waitUntil([&] { return dialogTitles().size() < shown; });
    }
    ASSERT_TRUE(dialogTitles().isEmpty()) << dialogTitles().join(u',').toStdString();
    ASSERT_TRUE(
        clickLinkCell(pageTable(), row, QStringLiteral("ACTION"), [this] { return !dialogTitles().isEmpty(); }));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Investigate Alert #1")));
    QWidget* dialog = dialogTitled(QStringLiteral("Investigate Alert #1"));
    // The keyboard starts on the status box: Down steps it from NEW to the next statuses.
    auto* status = visibleNamedAs<AppDropdown>(QStringLiteral("investigation_status"), dialog);
    ASSERT_NE(status, nullptr);
    // Key presses go to the widget with the focus, so they must wait until the dialog has given it
    // to the status box.
    ASSERT_TRUE(waitUntil([status] { return status->hasFocus(); })) << focusName().toStdString();
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down);
    // Two steps down from NEW reach RESOLVED, with the list staying closed: the arrow keys change
    // the value directly.
    ASSERT_TRUE(waitUntil([status] { return status->displayText() == u"RESOLVED"; }))
        << status->displayText().toStdString();
    EXPECT_FALSE(status->isOpen());
    // The first try is made without a comment and must be refused in the dialog. The dialog stays
    // open with the chosen status, and the same form is then completed and sent.
    ASSERT_TRUE(clickButton(QStringLiteral("Update Investigation"), dialog));
    ASSERT_TRUE(waitForText(QStringLiteral("Please enter an investigation comment."), dialog));
    ASSERT_TRUE(
        typeInto(visibleNamed(QStringLiteral("investigation_comment"), dialog), QStringLiteral("Known household")));
    // Saved by keyboard: Tab out of the comment to the button, then Enter.
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitForToast(QStringLiteral("Alert investigation updated.")));
    // The table is read again after the save, so the row is searched anew. It must carry the new
    // status and the name of the administrator who made the change.
    row = waitForRow({QStringLiteral("RELIANCE"), QStringLiteral("RESOLVED"), QStringLiteral("admin")});
    ASSERT_GE(row, 0) << "the row shows the stored investigation";
}

TEST_F(SurveillanceJourney, ASettingsCsvIsImportedACellEditedAndSaved) {
    // One row under the header, with an empty symbol: a setting for the whole exchange COMEX. This
    // is why the toast further down counts 1.
    m_picker->bytes = "exchangeName,symbolName,tradeFrequencyLimit,isActive\nCOMEX,,5,true\n";
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Surveillance Setting")}));
    ASSERT_GE(waitForRow({QStringLiteral("NSE")}), 0);
    ASSERT_TRUE(clickButton(QStringLiteral("Import Data")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Import Data")));
    QWidget* dialog = dialogTitled(QStringLiteral("Import Data"));
    ASSERT_TRUE(waitForText(QStringLiteral("Upload a CSV file for SAME IP settings."), dialog));
    click(visibleNamed(QStringLiteral("surveillance_import_file"), dialog));
    // The field is fetched by name on each poll and may be absent for a moment, which counts as
    // not yet.
    ASSERT_TRUE(waitUntil([&] {
        auto* picker = visibleNamedAs<AppFilePicker>(QStringLiteral("surveillance_import_file"), dialog);
        return picker && picker->displayText().contains(QStringLiteral("same_ip.csv"));
    })) << "the picked file's name shows in the field";
    ASSERT_TRUE(clickButton(QStringLiteral("Import"), dialog));
    ASSERT_TRUE(waitForToast(QStringLiteral("Imported 1 settings.")));
    ASSERT_GE(waitForRow({QStringLiteral("COMEX")}), 0) << "the imported row is listed";

    // The editor is looked up for each use. The table may build its cells anew after a save or a
    // reload, and a pointer kept across that could point at a deleted widget.
    const auto field = [this] { return visibleNamedAs<QLineEdit>(QStringLiteral("setting_tradeFrequencyLimit_NSE")); };
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    // An emptied cell must hold back the whole save, and the toast names the column that lacks a
    // value.
    ASSERT_TRUE(typeInto(field(), QString()));
    ASSERT_TRUE(clickButton(QStringLiteral("Save Settings")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Enter a value for MIN ACCOUNTS.")));
    // Every keystroke stays in the cell, a letter among the digits is refused.
    ASSERT_TRUE(typeInto(field(), QStringLiteral("60a00")));
    // Typed as 60a00: the letter is dropped and the digits around it are kept, which leaves 6000.
    EXPECT_EQ(field()->text(), QStringLiteral("6000"));
    ASSERT_TRUE(clickButton(QStringLiteral("Save Settings")));
    // The 3 counts the settings sent, not the cells changed: two there from the start and the
    // imported one, though a single cell was edited. Before an import the count is 2, as in the
    // lossy link test.
    ASSERT_TRUE(waitForToast(QStringLiteral("Surveillance settings saved (3 updated).")));
    EXPECT_TRUE(waitUntil([&] { return field() && field()->text() == u"6000"; })) << "the saved value is shown again";
    // Reads the sandbox's own store, so a value that is merely kept on the screen can't pass.
    bool stored = false;
    for (const QJsonObject& s : sandbox::surveillanceDesk(sandbox())->settings)
        stored = stored || (s.value(QLatin1String("exchangeName")).toString() == u"NSE" &&
                            s.value(QLatin1String("tradeFrequencyLimit")).toInteger() == 6000);
    EXPECT_TRUE(stored) << "the server holds the edited value";
    // Opened again, the page reads the saved value back.
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Surveillance Setting")}));
    EXPECT_TRUE(waitUntil([&] { return field() && field()->text() == u"6000"; })) << "the saved value after reopening";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_surveillance_settings")));
}

TEST_F(SurveillanceJourney, AnExchangesDetailAddsAndEditsSettingsAndTheTimePickerFillsATime) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Surveillance Setting")}));
    int row = waitForRow({QStringLiteral("NSE")});
    ASSERT_GE(row, 0);
    // The exchange's name is a link that swaps the list for the settings of that exchange. The
    // heading that appears tells that the swap is done.
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("EXCHANGE"),
                              [this] { return showsText(QStringLiteral("Same Ip Settings (NSE)")); }));
    // The dash in the symbol's place marks the setting that covers the exchange as a whole.
    ASSERT_GE(waitForRow({QStringLiteral("-"), QStringLiteral("superadmin")}), 0) << "the exchange's own setting";

    // A setting of one symbol, added in the exchange's detail.
    ASSERT_TRUE(clickButton(QStringLiteral("Add Setting")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Setting")));
    QWidget* dialog = dialogTitled(QStringLiteral("Add Setting"));
    ASSERT_TRUE(waitForText(QStringLiteral("Create a new SAME IP setting."), dialog));
    // The symbol box stays disabled until its list has loaded, and choosing from it earlier would
    // find nothing to choose.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* symbol = visibleNamed(QStringLiteral("surveillance_setting_symbol"), dialog);
        return symbol && symbol->isEnabled();
    })) << "the exchange's symbols load";
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("surveillance_setting_symbol"), dialog),
                                   QStringLiteral("Reliance Industries")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Setting"), dialog));
    ASSERT_TRUE(waitForToast(QStringLiteral("Enter a value for MIN ACCOUNTS."))) << "an empty count is refused";
    ASSERT_TRUE(typeInto(visibleNamed(QStringLiteral("surveillance_setting_tradeFrequencyLimit"), dialog),
                         QStringLiteral("5x")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Setting"), dialog));
    // The dialog stays open when a value is refused, as in the step before, so its closing is the
    // sign that the setting was accepted.
    ASSERT_TRUE(waitUntil([this] { return !dialogTitles().contains(QStringLiteral("Add Setting")); }));
    row = waitForRow({QStringLiteral("RELIANCE")});
    ASSERT_GE(row, 0) << "the new setting is listed in the detail";
    bool stored = false;
    // The symbol, the exchange and the limit must match in one setting. The typed "5x" has to
    // arrive as the number 5.
    for (const QJsonObject& s : sandbox::surveillanceDesk(sandbox())->settings)
        stored = stored || (s.value(QLatin1String("symbolName")).toString() == u"RELIANCE" &&
                            s.value(QLatin1String("exchangeName")).toString() == u"NSE" &&
                            s.value(QLatin1String("tradeFrequencyLimit")).toInteger() == 5);
    EXPECT_TRUE(stored) << "the server holds the setting with the digits typed";

    // Edited in its dialog: switched off.
    clickRowAction(row, true);
    ASSERT_TRUE(waitForDialog(QStringLiteral("Edit Setting")));
    dialog = dialogTitled(QStringLiteral("Edit Setting"));
    ASSERT_TRUE(waitForText(QStringLiteral("Update SAME IP setting."), dialog));
    click(visibleNamed(QStringLiteral("surveillance_setting_active"), dialog));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialog));
    ASSERT_TRUE(waitUntil([this] { return !dialogTitles().contains(QStringLiteral("Edit Setting")); }));
    bool off = false;
    // A setting without the isActive field is read as switched on, through the default of true. So
    // the check passes for an explicit false and not for a field that was left out.
    for (const QJsonObject& s : sandbox::surveillanceDesk(sandbox())->settings)
        off = off || (s.value(QLatin1String("symbolName")).toString() == u"RELIANCE" &&
                      !s.value(QLatin1String("isActive")).toBool(true));
    EXPECT_TRUE(off) << "the edit reached the server";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_surveillance_settings_detail")));

    // Back to the exchange list; the time-based tab picks its times with the clock.
    ASSERT_TRUE(clickButton(QStringLiteral("Same Ip Settings (NSE)")));
    ASSERT_TRUE(waitUntil([this] { return !showsText(QStringLiteral("Same Ip Settings (NSE)")); }));
    auto* tabs = visibleNamedAs<AppTabBar>(QStringLiteral("surveillance_settings_tabs"));
    ASSERT_NE(tabs, nullptr);
    // Tabs are counted by position. The text awaited in the dialog below, which names BTST STBT,
    // confirms that position 9 was the right one.
    ASSERT_TRUE(clickTabOf(tabs, 9));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Setting")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Setting")));
    dialog = dialogTitled(QStringLiteral("Add Setting"));
    ASSERT_TRUE(waitForText(QStringLiteral("Create a new BTST STBT setting."), dialog));
    click(visibleNamed(QStringLiteral("surveillance_setting_btstStartTime_clock"), dialog));
    ASSERT_TRUE(waitUntil([this] { return visibleNamed(QStringLiteral("manualTradeTimePicker")) != nullptr; }))
        << "the manual trade's time picker opens";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_surveillance_btst_time_picker")));
    // Confirmed without touching the picker, so the field gets the time the picker opened with.
    // The checks below look at the form of that text, a 12-hour time ending in AM or PM, and not
    // at its value.
    ASSERT_TRUE(clickButton(QStringLiteral("OK"), visibleNamed(QStringLiteral("manualTradeTimePicker"))));
    auto* start = visibleNamedAs<QLineEdit>(QStringLiteral("surveillance_setting_btstStartTime"), dialog);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(waitUntil([start] { return !start->text().isEmpty(); }));
    EXPECT_TRUE(start->text().endsWith(u"AM") || start->text().endsWith(u"PM")) << start->text().toStdString();
}

// The administrator lowers the trade frequency of MCX in the settings, then trades GOLD for the
// client from the market watch twice within a minute: the sandbox's detector raises a High Frequency Trading
// alert from those fills, which the panel over the surveillance pages lists.
TEST_F(SurveillanceJourney, TradesUnderAnEditedSettingRaiseAHighFrequencyAlertInThePanel) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // The stream must be open before the trades are made, since the alert they raise is expected
    // to reach the button live.
    ASSERT_TRUE(waitUntil([this] { return !sandbox().sockets(QStringLiteral("/ws/v1/surveillance")).isEmpty(); }));
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Surveillance Setting")}));
    auto* tabs = qobject_cast<AppTabBar*>(waitForNamed(QStringLiteral("surveillance_settings_tabs")));
    ASSERT_NE(tabs, nullptr);
    // Position 6 is confirmed by the dialog text below, which names HIGH FREQUENCY.
    ASSERT_TRUE(clickTabOf(tabs, 6));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Setting")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Setting")));
    QWidget* dialog = dialogTitled(QStringLiteral("Add Setting"));
    ASSERT_TRUE(waitForText(QStringLiteral("Create a new HIGH FREQUENCY setting."), dialog));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("surveillance_setting_exchange"), dialog),
                                   QStringLiteral("MCX")));
    // With a limit of 2 the second trade completes the count, and the alert's message reads "2
    // trades of GOLD within 60 seconds". Both trades must therefore fall within that minute; slow
    // steps added between them could keep the alert from being raised.
    ASSERT_TRUE(typeInto(visibleNamed(QStringLiteral("surveillance_setting_tradeFrequencyLimit"), dialog),
                         QStringLiteral("2")));
    ASSERT_TRUE(clickButton(QStringLiteral("Add Setting"), dialog));
    ASSERT_TRUE(waitUntil([this] { return !dialogTitles().contains(QStringLiteral("Add Setting")); }));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0) << "the new setting is listed";

    // Two trades of GOLD for the client from the market watch's order ticket.
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    for (int trade = 0; trade < 2; ++trade) {
        ASSERT_TRUE(openRowMenu(QStringLiteral("GOLD")));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Place Order")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog")));
        ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("order_client_picker")), QStringLiteral("client")));
        QWidget* place = nullptr;
        // The button is ready when it is enabled and its accessible name starts with "Buy" and
        // contains " @ ", which comes with the quoted price. The pointer found by the last poll is
        // the one clicked after the wait. The longer limit of 10 s leaves time for the quote.
        ASSERT_TRUE(waitUntil(
            [&] {
                place = visibleNamed(QStringLiteral("order_submit_button"));
                return place && place->isEnabled() && place->accessibleName().startsWith(u"Buy") &&
                       place->accessibleName().contains(QLatin1String(" @ "));
            },
            10s))
            << "the ticket quotes the order";
        click(place);
        // The fill closes the ticket (a refused order keeps it open); the result card goes by
        // itself and takes no click.
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }))
            << toastText().toStdString();
    }

    // Back in the section, the alert gathered meanwhile is behind the button and in the panel.
    // The ticket's popups are gone before the rail's menu opens.
    ASSERT_TRUE(waitUntil([this] { return !QApplication::activePopupWidget() && dialogTitles().isEmpty(); }));
    settle();
    // If something still on the screen takes the first attempt, Escape closes it and the menu is
    // tried once more. The second attempt must succeed.
    if (!openMenu({QStringLiteral("Surveillance"), QStringLiteral("Notification")})) {
        pressKey(Qt::Key_Escape);
        settle();
        ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Notification")}));
    }
    const int row = waitForRow({QStringLiteral("High Frequency Trading"), QStringLiteral("GOLD")});
    ASSERT_GE(row, 0) << "the inbox lists it";
    QWidget* button = waitForNamed(QStringLiteral("surveillance_alert_button"));
    ASSERT_NE(button, nullptr) << "the detected alert reached the client";
    // Marked read in the inbox, and the button pressed at once: the toast that says so lies over
    // the button in the window's corner for its 4 s, and the press waits for it to go.
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("ACTION"),
                              [&] { return toastText().contains(QStringLiteral("Alert marked read.")); }));
    click(button);
    QWidget* panel = waitForNamed(QStringLiteral("surveillance_alert_panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(waitForText(QStringLiteral("High Frequency Trading"), panel));
    EXPECT_TRUE(waitForText(QStringLiteral("2 trades of GOLD within 60 seconds"), panel));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_surveillance_detected_alert")));

    // The alert's page names the client's parent beside the client.
    ASSERT_TRUE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Notification")}));
    const int listed = waitForRow({QStringLiteral("High Frequency Trading"), QStringLiteral("GOLD")});
    ASSERT_GE(listed, 0);
    ASSERT_TRUE(clickCell(pageTable(), listed, QStringLiteral("MESSAGE")));
    ASSERT_TRUE(waitUntil([this] { return topRoute() == u"/surveillance/high-frequency-trading"; }))
        << topRoute().toStdString();
    const int alert = waitForRow({QStringLiteral("GOLD"), QStringLiteral("client")});
    ASSERT_GE(alert, 0);
    // The client's row must name its parent in a column of its own, next to the client it was
    // found by.
    EXPECT_EQ(cell(pageTable(), alert, QStringLiteral("PARENT USERS")), QStringLiteral("master"));
}

TEST_F(SurveillanceJourney, AMasterHasNoSurveillanceTabAndItsRememberedPageLandsOnTheMarketWatch) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    // openMenu returns false when the entry can't be reached, and here that is the expected
    // result.
    EXPECT_FALSE(openMenu({QStringLiteral("Surveillance"), QStringLiteral("Notification")}))
        << "the rail offers no Surveillance tab";
    pressKey(Qt::Key_Escape);
    settle();
    // With no tab to click, the page is opened by its route, which is how a remembered page would
    // be reached.
    openRoute(QStringLiteral("/surveillance/notification"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
    waitForStill();
    // Checked after the screen is still, so that a late error toast would be caught. None may
    // show, since the redirect should happen without the server refusing a request.
    EXPECT_EQ(toastText(), QString()) << "no refusal from the server shows";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_surveillance_master_refused")));
}

// The program's requests go through a link that can lose the answer of a request the server
// carried out (its streams go straight to the sandbox).
using SurveillanceJourneyOverALossyLink = OverALossyLink<SurveillanceJourney>;

// A page's press whose answer, and the look-ups of its outcome, are lost after the server acted:
// the page says it is not known; pressed again on the same page it asks under the same key, and
// the toast tells the server's answer as the earlier press's, not as a new action.
TEST_F(SurveillanceJourneyOverALossyLink, APressAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    // One kind of press: how to reach its page, how to tell that the page has loaded, which button
    // sends the request to which path, and the words expected for the repeated press.
    struct Case {
        const char* name;
        QStringList menu;
        QString row; // a row the page lists once it has read
        QString button;
        QString path;
        QString earlier;
    };
    // The counts are those of the untouched sandbox: two unread alerts and two settings. They
    // belong to the first press, which the server carried out, and the second press must repeat
    // them.
    const Case cases[] = {
        {"read all",
         {QStringLiteral("Surveillance"), QStringLiteral("Notification")},
         QStringLiteral("Two accounts traded from one IP address"),
         QStringLiteral("Read All"),
         QStringLiteral("/api/v1/surveillance/alerts/read-all"),
         QStringLiteral("Your earlier press marked all alerts read (2).")},
        {"save settings",
         {QStringLiteral("Surveillance"), QStringLiteral("Surveillance Setting")},
         QStringLiteral("NSE"),
         QStringLiteral("Save Settings"),
         QStringLiteral("/api/v1/surveillance/settings"),
         QStringLiteral("Your earlier press saved these settings (2 updated).")},
    };
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openMenu(c.menu));
        // The page must have finished reading before answers are dropped, so that the loss hits
        // the press and its look-ups.
        ASSERT_GE(waitForRow({c.row}), 0);
        link->dropAnswers(QStringLiteral("POST"), c.path);
        // Twice: the transport asks a look-up again once when its kept-alive connection closes.
        link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        ASSERT_TRUE(clickButton(c.button));
        ASSERT_TRUE(waitUntil([this] { return toastText().contains(u"is not known"); })) << toastText().toStdString();
        // Dropping ends once the toast has appeared. Ended sooner, a look-up could get through and
        // tell the outcome; ended later, the answer to the second press could be lost as well.
        link->clearDrops();
        // The button may be disabled while the first press is still being dealt with, and a click
        // then would do nothing. If no widget is found under this name there is nothing to wait
        // for, and clickButton finds the button by itself.
        ASSERT_TRUE(waitUntil([&] {
            QWidget* button = visibleNamed(c.button);
            return !button || button->isEnabled();
        }));
        ASSERT_TRUE(clickButton(c.button));
        EXPECT_TRUE(waitForToast(c.earlier)) << toastText().toStdString();
        // The same path may also be read with GET, so the POST requests are picked out. The first
        // press is among them, because the sandbox received it and just its answer was lost.
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& request : sandbox().captured(c.path))
            if (request.method == u"POST")
                sent.append(request);
        // This has to stop the test on a wrong count, since the next line indexes both entries.
        // Equal keys let the server see the second press as a repeat of the first.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }

    // A settings file imported from its dialog, which stays open with the file picked.
    m_picker->bytes = "exchangeName,symbolName,tradeFrequencyLimit,isActive\nCOMEX,,5,true\n";
    const QString importPath = QStringLiteral("/api/v1/surveillance/settings/type/SAME_IP/import");
    // No menu is opened here: the last case of the loop has left the program on the settings page,
    // so the order of the cases matters.
    ASSERT_TRUE(clickButton(QStringLiteral("Import Data")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Import Data")));
    QWidget* dialog = dialogTitled(QStringLiteral("Import Data"));
    click(visibleNamed(QStringLiteral("surveillance_import_file"), dialog));
    ASSERT_TRUE(waitUntil([&] {
        auto* picker = visibleNamedAs<AppFilePicker>(QStringLiteral("surveillance_import_file"), dialog);
        return picker && picker->displayText().contains(QStringLiteral("same_ip.csv"));
    }));
    link->dropAnswers(QStringLiteral("POST"), importPath);
    link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    ASSERT_TRUE(clickButton(QStringLiteral("Import"), dialog));
    ASSERT_TRUE(waitUntil([this] { return toastText().contains(u"is not known"); })) << toastText().toStdString();
    link->clearDrops();
    // The very same widget must still be up. A dialog opened anew would have lost the picked file,
    // and its next press would not be a repeat of this one.
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Import Data")) == dialog; })) << "the dialog stays";
    ASSERT_TRUE(waitUntil([&] {
        QWidget* button = visibleNamed(QStringLiteral("Import"), dialog);
        return !button || button->isEnabled();
    }));
    ASSERT_TRUE(clickButton(QStringLiteral("Import"), dialog));
    EXPECT_TRUE(waitForToast(QStringLiteral("Your earlier press imported this file."))) << toastText().toStdString();
    int imports = 0;
    // The path is compared by its beginning, and each match adds 1 to the count. Two imports
    // reached the sandbox, the second answered as a repeat of the first.
    for (const sandbox::SandboxRequest& request : sandbox().captured())
        imports += request.method == u"POST" && request.path.startsWith(importPath);
    EXPECT_EQ(imports, 2);
}

} // namespace
} // namespace brakenvale::test
