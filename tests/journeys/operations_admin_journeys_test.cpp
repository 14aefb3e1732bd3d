// The Operations administration as a super administrator meets it against the sandbox: a server
// added with its logo and switched off, the external settings, an announcement to everyone,
// administrator messages in two languages and the inactivity days saved; an administrator
// without the Operations right and a master who open such a page land on the market watch.
#include "tests/journeys/journey_harness.h"
#include "tests/journeys/lossy_link_journey.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"
#include "sandbox/master_sharing_routes.h"
#include "sandbox/operations_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/user_details_routes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// The open-file dialog of the logo: answers with a small PNG read into memory.
class LogoFilePicker final : public FilePickerDialog {
public:
    // The arguments (parent, filters, flags) are ignored and nothing is awaited, so a click on a
    // picker that reaches this class gets the same small file at once, with no window opened.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        QImage image(8, 8, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels; filling it first keeps the encoded PNG the same
        // from run to run.
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        // The buffer writes into `bytes` through a pointer, so `bytes` is declared first and
        // outlives it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Size and content are taken only after the save, since `bytes` is empty until the PNG has
        // been written into it. No media type is given here.
        PickedFile file{.name = QStringLiteral("orbit.png"), .size = bytes.size(), .bytes = bytes};
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(file));
    }
};

// Base of the Operations journeys: it puts the in-memory picker in place of the desktop dialog and
// shares the step that answers a confirmation. Journeys that need the real dialog derive from it
// and undo the registration.
class OperationsAdminJourney : public JourneyTest {
protected:
    // Has to happen before the program starts, so that whatever asks the registry for a
    // FilePickerDialog finds this one.
    void registerBeforeStart(ServiceRegistry& sl) override { sl.registerInstance<FilePickerDialog>(m_picker); }

    ::testing::AssertionResult confirmYes() {
        // Matches on the start of the title, so a plain "Confirm" and a longer title beginning
        // with that word both count. The titles are read again at each poll, because the question
        // may open some time after the click that asks it.
        const bool shown = waitUntil([&] {
            for (const QString& title : dialogTitles())
                if (title.startsWith(u"Confirm"))
                    return true;
            return false;
        });
        // Listing the open dialogs in the failure tells a question that never came from one that
        // came under another title.
        if (!shown)
            return ::testing::AssertionFailure()
                   << "no confirmation (open: " << dialogTitles().join(u',').toStdString() << ")";
        // "Yes" is looked for in the topmost dialog only, as the question can lie over another
        // dialog such as Add Server. Success means the button was pressed, not that the work is
        // done: callers go on to wait for a toast or a text.
        return clickButton(QStringLiteral("Yes"), topDialog());
    }

    // Built together with the fixture, so it exists by the time registerBeforeStart hands it to
    // the registry.
    std::shared_ptr<LogoFilePicker> m_picker = std::make_shared<LogoFilePicker>();
};

TEST_F(OperationsAdminJourney, AServerIsAddedWithItsLogoAndSwitchedOff) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Server")}));
    // The row is there before the test adds anything; waiting for it shows that the list has
    // loaded before the dialog is opened over it.
    ASSERT_GE(waitForRow({QStringLiteral("Sandbox Primary")}), 0);
    ASSERT_TRUE(clickButton(QStringLiteral("Add New Server")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Server")));
    ASSERT_TRUE(typeInto(QStringLiteral("serverNameField"), QStringLiteral("Orbit Exchange"), topDialog()));
    auto* logo = visibleNamedAs<AppFilePicker>(QStringLiteral("serverLogoPicker"), topDialog());
    ASSERT_NE(logo, nullptr);
    click(logo);
    // The pick is a coroutine whose result reaches the widget through the event loop, so the test
    // polls for the file instead of reading it straight after the click. Pressing Add earlier
    // could send the server without its logo.
    ASSERT_TRUE(waitUntil([&] { return logo->pickedFile().has_value(); }));
    ASSERT_TRUE(clickButton(QStringLiteral("Add"), topDialog()));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Server Orbit Exchange created.")));
    // Name and status must stand in the same row. The index is kept for the click on the STATUS
    // cell below, so nothing that reorders the table may come in between.
    const int row = waitForRow({QStringLiteral("Orbit Exchange"), QStringLiteral("Active")});
    ASSERT_GE(row, 0);
    // The desk is the sandbox's own record of the Operations data; reading it checks what reached
    // the server and not just what the page shows.
    sandbox::OperationsDesk* desk = sandbox::operationsDesk(server());
    ASSERT_NE(desk, nullptr);
    // Asserted, not expected: the next line dereferences begin(), which is not allowed on an empty
    // container.
    ASSERT_EQ(desk->logos.size(), 1) << "the logo was uploaded";
    EXPECT_EQ(desk->logos.begin()->mediaType, u"image/png");
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_operations_servers")));

    // Clicking the cell switches the status directly; unlike adding a server, no confirmation is
    // answered here.
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("STATUS")));
    ASSERT_GE(waitForRow({QStringLiteral("Orbit Exchange"), QStringLiteral("Inactive")}), 0)
        << "the switch shows the new status after the reload";
}

// On a 1920×1080 screen the empty Messages and Announcement feeds say so in two lines, each shown
// whole and one under the other.
// The desktop's own open-file dialog, answered as a person answers it: the file's path typed into
// the field that has the focus, then Enter.
class HandPickedFileJourney : public OperationsAdminJourney {
protected:
    // Deliberately empty: leaving out the base class's registration keeps the in-memory picker
    // away, so the program opens its own file dialog.
    void registerBeforeStart(ServiceRegistry&) override {}

    ::testing::AssertionResult pickInFileDialog(const QString& path) {
        // A QPointer turns null when the dialog is deleted, which may happen while the keys below
        // are handled. A plain pointer would dangle in the checks that follow.
        QPointer<QFileDialog> dialog;
        // Visible is not enough: keys go to the widget with the focus, so typing starts only once
        // that widget lies inside the dialog. This relies on Qt's widget-based file dialog, as a
        // native one has no Qt focus widget inside it.
        const bool focused = waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QFileDialog*>(top); shown && shown->isVisible())
                    dialog = shown;
            QWidget* focus = QApplication::focusWidget();
            return dialog && focus && dialog->isAncestorOf(focus);
        });
        if (!focused)
            return ::testing::AssertionFailure() << "no open-file dialog with the focus";
        typeKeys(path);
        // The first Enter may only take the completer's suggestion, which is the same path.
        for (int press = 0; press < 2 && dialog && dialog->isVisible(); ++press) {
            pressKey(Qt::Key_Return);
            settle();
        }
        // A deleted dialog and a hidden one both count as closed.
        if (!waitUntil([&] { return !dialog || !dialog->isVisible(); }))
            return ::testing::AssertionFailure() << "the open-file dialog stays open";
        return ::testing::AssertionSuccess();
    }

    // Holds the files the test writes; the directory and its content are removed when the fixture
    // is destroyed.
    QTemporaryDir m_files;
};

TEST_F(HandPickedFileJourney, APriceFileAndAServerLogoPickedInTheFileDialogAreImported) {
    const QString prices = m_files.filePath(QStringLiteral("nse.csv"));
    const QString logoPath = m_files.filePath(QStringLiteral("orbit.png"));
    {
        // The surrounding block matters: leaving it destroys the QFile, which flushes and closes
        // it, so the price file is complete on disk before the program opens it.
        QFile file(prices);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One header line and one data line, which is why the import is expected to report exactly
        // 1 price updated.
        file.write("symbol,exchange,close,open,high,low,volume\r\nNIFTY,NSE,22000.35,21950,22100,21900,120000\r\n");
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(logoPath, "PNG"));
    }
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));

    // A price file on the Bhav Copy page.
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Bhav Copy")}));
    QWidget* page = waitForNamed(QStringLiteral("bhavCopyPage"));
    ASSERT_NE(page, nullptr);
    // The panel reads its exchanges after its first frame and lays its choices out again then:
    // the exchange choice opens once they are in.
    ASSERT_TRUE(waitUntil([&] {
        // The choice is looked up afresh at each poll, since a pointer taken before the panel lays
        // itself out again might no longer be the one on screen.
        QWidget* choice = visibleNamed(QStringLiteral("bhavCopyManualExchange"), page);
        return choice && choice->isEnabled();
    }));
    ASSERT_TRUE(
        chooseFromDropdown(waitForNamed(QStringLiteral("bhavCopyManualExchange"), page), QStringLiteral("NSE")));
    auto* file = qobject_cast<AppFilePicker*>(waitForNamed(QStringLiteral("bhavCopyFile"), page));
    ASSERT_NE(file, nullptr);
    click(file);
    ASSERT_TRUE(pickInFileDialog(prices));
    ASSERT_TRUE(waitUntil([&] { return file->pickedFile().has_value(); })) << "the picked file was not taken";
    // The widget reports the bare file name, without the temporary directory that was typed into
    // the dialog.
    EXPECT_EQ(file->pickedFile()->name, QStringLiteral("nse.csv"));
    click(waitForNamed(QStringLiteral("bhavCopyImport"), page));
    // The import is given up to 15 seconds. The count in the text shows that the data line was
    // read as a price and the header was not.
    ASSERT_TRUE(waitForText(QStringLiteral("Bhavcopy imported: 1 prices updated."), page, 15s));

    // A logo for a new server.
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Server")}));
    ASSERT_GE(waitForRow({QStringLiteral("Sandbox Primary")}), 0);
    ASSERT_TRUE(clickButton(QStringLiteral("Add New Server")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Server")));
    ASSERT_TRUE(typeInto(QStringLiteral("serverNameField"), QStringLiteral("Orbit Exchange"), topDialog()));
    // From here the steps are those of the in-memory logo test, so a failure in this one alone
    // points to the file dialog or to reading from disk.
    auto* logo = visibleNamedAs<AppFilePicker>(QStringLiteral("serverLogoPicker"), topDialog());
    ASSERT_NE(logo, nullptr);
    click(logo);
    ASSERT_TRUE(pickInFileDialog(logoPath));
    ASSERT_TRUE(waitUntil([&] { return logo->pickedFile().has_value(); })) << "the picked logo was not taken";
    ASSERT_TRUE(clickButton(QStringLiteral("Add"), topDialog()));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Server Orbit Exchange created.")));
    sandbox::OperationsDesk* desk = sandbox::operationsDesk(server());
    ASSERT_NE(desk, nullptr);
    ASSERT_EQ(desk->logos.size(), 1) << "the logo was uploaded";
    EXPECT_EQ(desk->logos.begin()->mediaType, u"image/png");
}

TEST_F(OperationsAdminJourney, EmptyMessagesAndAnnouncementsSaySoWithoutOverlapping) {
    // Resized before signing in, so that the pages and dialogs are laid out at this size from the
    // start.
    window().resize(1920, 1080); // the person's screen
    settle();
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    // Menu entry and dialog title are kept apart because they differ for the first feed: the entry
    // "Message" opens the dialog "Messages".
    const std::pair<QString, QString> feeds[] = {{QStringLiteral("Message"), QStringLiteral("Messages")},
                                                 {QStringLiteral("Announcement"), QStringLiteral("Announcement")}};
    for (const auto& [entry, feedName] : feeds) {
        SCOPED_TRACE(feedName.toStdString());
        ASSERT_TRUE(openMenu({QStringLiteral("Tools"), entry}));
        ASSERT_TRUE(waitForDialog(feedName));
        QWidget* feed = dialogTitled(feedName);
        auto* empty = qobject_cast<QLabel*>(waitForNamed(QStringLiteral("toolsFeedEmpty"), feed));
        ASSERT_NE(empty, nullptr);
        QLabel* heading = nullptr;
        // The heading is found by its text, not by an object name. Hidden labels are skipped, so a
        // copy on a page not shown is not measured.
        for (QLabel* label : feed->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == u"Nothing to show yet")
                heading = label;
        ASSERT_NE(heading, nullptr);
        // Lets pending layout work finish; sizes and positions read earlier could still change.
        settle();
        EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_empty_") + feedName.toLower()));
        for (QLabel* label : {heading, empty}) {
            // visibleRegion leaves out what parent widgets clip, so it equals the label's full
            // rectangle only when no edge is cut off.
            EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << label->text().toStdString();
            // A wrapping line needs the height of its lines at the width it was given.
            const int needed =
                label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            // Catches a label that is fully visible yet too low for its text. A text that wraps to
            // two lines at the given width needs the height of both, whatever its one-line size
            // hint says.
            EXPECT_GE(label->height(), needed) << label->text().toStdString() << " is squashed";
        }
        // Both rectangles are mapped into the dialog, because positions relative to different
        // parents cannot be compared.
        const QRect headingAt(heading->mapTo(feed, QPoint(0, 0)), heading->size());
        const QRect emptyAt(empty->mapTo(feed, QPoint(0, 0)), empty->size());
        EXPECT_FALSE(headingAt.intersects(emptyAt)) << "the two lines overlap";
        // QRect::bottom() is the last row inside the rectangle: a heading at 100 with height 20
        // ends at 119. A line starting at 119 would pass here, but it shares that row with the
        // heading and is caught by the intersects check above.
        EXPECT_LE(headingAt.bottom(), emptyAt.top()) << "the heading stands above the line under it";
        // The dialog must be gone before the next round, or it would still lie over the window
        // when the next menu entry is chosen.
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(feedName); }));
    }
}

TEST_F(OperationsAdminJourney, AnAnnouncementToAllAndMessagesInTwoLanguagesAreSaved) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Message")}));
    auto* roll = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("announcementRollType")));
    ASSERT_NE(roll, nullptr);
    // The first option addresses everyone; the saved record confirms it below with the audience
    // type "all".
    EXPECT_TRUE(clickAt(roll, roll->optionRect(0).center().toPoint()));
    ASSERT_TRUE(typeInto(QStringLiteral("announcementTitle"), QStringLiteral("Maintenance tonight")));
    auto* body = visibleNamedAs<QPlainTextEdit>(QStringLiteral("editorText"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(typeInto(body, QStringLiteral("Trading stops at ten.")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update")));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Message setting created.")));
    sandbox::OperationsDesk* desk = sandbox::operationsDesk(server());
    // Exactly one record, checked before at(0) is read. The two messages saved later go into the
    // same list, so this count holds only at this point.
    ASSERT_EQ(desk->messageSettings.size(), 1);
    EXPECT_EQ(desk->messageSettings.at(0).value("audience_type").toString(), u"all");
    EXPECT_EQ(desk->messageSettings.at(0).value("message_type").toString(), u"announcement");

    // Heard live, it shows over the window; a person closes it before going on.
    if (QWidget* close = waitForNamed(QStringLiteral("announcementClose"), nullptr, 5s))
        click(close);
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("announcementClose")); }));

    // Tools → Announcement shows it once: published, and heard live with the same id.
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Announcement")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Announcement")));
    QWidget* feed = dialogTitled(QStringLiteral("Announcement"));
    ASSERT_TRUE(waitForText(QStringLiteral("Maintenance tonight"), feed));
    // Counting waits until loading has ended. Before that the feed might hold only the copy heard
    // live, and a second card from the fetched list would go unnoticed.
    ASSERT_TRUE(waitUntil([&] { return !showsText(QStringLiteral("Loading..."), feed); }));
    int cards = 0;
    // Each visible card with this title adds one, as true counts as 1. The published copy and the
    // live one must merge, so two cards would mean the shared id was not used.
    for (QLabel* label : feed->findChildren<QLabel*>(QStringLiteral("toolsFeedTitle")))
        cards += label->isVisible() && label->text() == u"Maintenance tonight";
    EXPECT_EQ(cards, 1);
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_announcement")));
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(QStringLiteral("Announcement")); }));
    // Back to the Message page, which was left for the feed under Tools.
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Message")}));

    auto* tabs = visibleNamedAs<AppTabBar>(QStringLiteral("operationsMessageTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(clickAt(tabs, tabs->tabRect(2).center().toPoint()));
    ASSERT_TRUE(waitForText(QStringLiteral("Add message (ENGLISH)")));
    // Each pair holds a language tab and the title typed under it. Tab 0 is already chosen when
    // the page opens, so only tab 1 is clicked.
    for (const auto& [tab, title] : {std::pair{0, "Welcome"}, std::pair{1, "Swagat"}}) {
        // The language tabs and the editor are looked up again in each round, so the loop does not
        // depend on the page keeping the same widgets after a save.
        auto* languages = visibleNamedAs<AppTabBar>(QStringLiteral("adminMessageLanguages"));
        ASSERT_NE(languages, nullptr);
        if (tab != 0) {
            EXPECT_TRUE(clickAt(languages, languages->tabRect(tab).center().toPoint()));
        }
        ASSERT_TRUE(typeInto(QStringLiteral("adminMessageTitle"), QLatin1String(title)));
        auto* content = visibleNamedAs<QPlainTextEdit>(QStringLiteral("editorText"));
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(typeInto(content, QStringLiteral("Glad to have you.")));
        // The press is limited to this page because other tabs of the Message page have an
        // "Update" button of their own.
        ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("adminMessagesPage"))));
        ASSERT_TRUE(confirmYes());
        // Seeing the title in the list shows that this save has come back before the next language
        // is started.
        ASSERT_TRUE(waitForText(QLatin1String(title), visibleNamed(QStringLiteral("adminMessageList"))));
    }
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_operations_messages")));
    int messages = 0;
    // Filtered by type because the announcement saved earlier is in the same list: three records
    // in all, two of them messages.
    for (const QJsonObject& record : desk->messageSettings)
        if (record.value("message_type").toString() == u"message")
            ++messages;
    EXPECT_EQ(messages, 2);
}

TEST_F(OperationsAdminJourney, ARuleAddedOnTheMessagePageIsListedUnderTools) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Message")}));
    auto* tabs = qobject_cast<AppTabBar*>(waitForNamed(QStringLiteral("operationsMessageTabs")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(clickAt(tabs, tabs->tabRect(1).center().toPoint()));
    // The empty text shows that the list was read and holds no English rule, so the one found
    // later is the one added here.
    ASSERT_TRUE(waitForText(QStringLiteral("No rules found for ENGLISH.")));
    QWidget* manage = visibleNamed(QStringLiteral("rulesManagePage"));
    ASSERT_NE(manage, nullptr);
    // This lookup and those after it stay inside the managing page, as names such as "editorText"
    // are used on other tabs too.
    ASSERT_TRUE(typeInto(QStringLiteral("rulesTitle"), QStringLiteral("Settlement hours"), manage));
    auto* content = visibleNamedAs<QPlainTextEdit>(QStringLiteral("editorText"), manage);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(typeInto(content, QStringLiteral("Trades settle by noon.")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), manage));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Rule created.")));
    ASSERT_TRUE(waitForText(QStringLiteral("Settlement hours"), visibleNamed(QStringLiteral("rulesList"), manage)));

    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Rules & Regulations")}));
    // The reader under Tools is a different page from the managing one. Its text is checked, not
    // just the title, to show that the content was saved as well.
    QWidget* reader = waitForNamed(QStringLiteral("rulesPage"));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(waitForText(QStringLiteral("Trades settle by noon."), reader));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_rules")));
}

TEST_F(OperationsAdminJourney, InactivityDaysAreSavedForOneRole) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Inactivity Management")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Inactivity Management")));
    // Waiting for 30 shows that the stored policies have arrived before a new number is typed, and
    // gives the value that must change.
    ASSERT_TRUE(waitForText(QStringLiteral("For Master set number of days: 30"), topDialog()));
    // No role is chosen first: the dialog opens with Master selected, which is why the 45 ends up
    // under MASTER below.
    ASSERT_TRUE(typeInto(QStringLiteral("inactivityDays"), QStringLiteral("45"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Set"), topDialog()));
    ASSERT_TRUE(waitForToast(QStringLiteral("Inactivity policies updated.")));
    ASSERT_TRUE(waitForText(QStringLiteral("For Master set number of days: 45"), topDialog()));
    // Client reads 60 and not 45, so the save changed one role and left this one alone.
    EXPECT_TRUE(waitForText(QStringLiteral("For Client set number of days: 60"), topDialog()));
    EXPECT_EQ(sandbox::operationsDesk(server())->inactivityDays.value(QStringLiteral("MASTER")), 45);
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_operations_inactivity")));
}

// Three searched rows get one trade SL/limit, masters are barred from VPNs, and the spot index
// gains a symbol and loses one: the market watch's ticker shows the saved selection.
TEST_F(OperationsAdminJourney, ExternalSettingsUpdateSearchedRowsTheVpnChoiceAndTheSpotIndexTheTickerShows) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("External Setting")}));
    // No rows are listed until an exchange is chosen.
    ASSERT_TRUE(waitForText(QStringLiteral("RECORD : 0")));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("externalSettingExchange")), QStringLiteral("NSE")));
    ASSERT_TRUE(waitForText(QStringLiteral("RECORD : 100"))) << "the first page of 100";
    QAbstractItemView* table = pageTable();
    ASSERT_NE(table, nullptr);
    // The rows are the exchange's own symbols, by their titles.
    for (const char* title : {"Nifty 50", "Reliance Industries"})
        EXPECT_GE(findRow(table, {QString::fromLatin1(title)}), 0) << title;
    // The search goes by symbol code, not by the title in the table: "Symbol 1 70" does not
    // contain "sym1_07", yet it is among the 10 rows found.
    ASSERT_TRUE(typeInto(QStringLiteral("externalSettingSearch"), QStringLiteral("sym1_07")));
    ASSERT_TRUE(waitForText(QStringLiteral("RECORD : 10")));
    // Written in sorted order, because the saved titles are sorted before they are compared with
    // this list.
    const QStringList picked{QStringLiteral("Symbol 1 70"), QStringLiteral("Symbol 1 71"),
                             QStringLiteral("Symbol 1 77")};
    for (const QString& symbol : picked) {
        // The row is searched for by title before each click, so the test does not depend on
        // positions staying put after the previous tick.
        const int row = findRow(table, {symbol});
        ASSERT_GE(row, 0) << symbol.toStdString();
        ASSERT_TRUE(clickCell(table, row, QStringLiteral("SYMBOL")));
    }
    // The third decimal is dropped, not rounded up: 4.755 is typed, and 4.75 is what the table
    // shows and the sandbox stores.
    ASSERT_TRUE(typeInto(QStringLiteral("externalSettingPercentage"), QStringLiteral("4.755")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("externalSettingPage"))));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade SL/Limit saved.")));
    for (const QString& symbol : picked)
        EXPECT_GE(waitForRow({symbol, QStringLiteral("4.75")}), 0) << symbol.toStdString();
    sandbox::OperationsDesk* desk = sandbox::operationsDesk(server());
    ASSERT_NE(desk, nullptr);
    QStringList saved;
    // Comparing doubles with == works here because 4.75 is exact in binary (19/4). A value such as
    // 4.7 would be less certain to match after a calculation.
    for (const QJsonObject& row : desk->tradeLimits)
        if (row.value("trade_sl_limit_pct").toDouble() == 4.75) {
            saved.append(row.value("symbol_title").toString());
            EXPECT_EQ(row.value("updated_by_name").toString(), QStringLiteral("superadmin")) << "who saved it";
        }
    // The desk's order need not be the order of ticking, so sorting makes the comparison depend
    // only on which rows were saved.
    saved.sort();
    EXPECT_EQ(saved, picked) << "only the three ticked rows";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_operations_external_trade_limits")));

    auto* tabs = visibleNamedAs<AppTabBar>(QStringLiteral("externalSettingTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(clickAt(tabs, tabs->tabRect(1).center().toPoint()));
    auto* master = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("vpnForMaster")));
    ASSERT_NE(master, nullptr);
    // Option 0 means restricted, as the flag checked below shows. Only the master's choice is
    // touched, so the client flag must come through the save unchanged.
    EXPECT_TRUE(clickAt(master, master->optionRect(0).center().toPoint()));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("externalSettingPage"))));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("VPN restriction updated.")));
    EXPECT_TRUE(desk->vpnMasterRestricted);
    EXPECT_TRUE(desk->vpnClientRestricted) << "the client choice is kept as it was";

    EXPECT_TRUE(clickAt(tabs, tabs->tabRect(2).center().toPoint()));
    // MCX Gold is already in the selection; seeing it shows that the saved list has loaded before
    // it is edited.
    ASSERT_TRUE(waitForText(QStringLiteral("MCX Gold")));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("spotIndexExchange")), QStringLiteral("NSE")));
    auto* symbols = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("spotIndexSymbols")));
    ASSERT_NE(symbols, nullptr);
    QString reliance;
    ASSERT_TRUE(waitUntil([&] {
        // The offered text is read from the list itself, so the test need not know its exact
        // wording, only that it contains "Reliance" in some letter case. The list fills after the
        // exchange is chosen, hence the polling.
        for (const QString& item : symbols->options().items)
            if (item.contains(QLatin1String("Reliance"), Qt::CaseInsensitive))
                reliance = item;
        return !reliance.isEmpty();
    })) << "the NSE symbols are offered";
    ASSERT_TRUE(chooseFromDropdown(symbols, reliance));
    // Puts the choice list away first, so that the click on Update is not taken by an open popup.
    pressKey(Qt::Key_Escape);
    settle();
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("externalSettingPage"))));
    ASSERT_TRUE(confirmYes());
    ASSERT_TRUE(waitForToast(QStringLiteral("Spot Index selection saved.")));
    ASSERT_TRUE(waitForText(QStringLiteral("NSE Reliance Industries")));
    // Removing a symbol takes effect on the click: no question is answered and no Update follows,
    // unlike adding one.
    ASSERT_TRUE(clickButton(QStringLiteral("Remove MCX Gold")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol removed from Spot Index.")));
    ASSERT_TRUE(waitUntil([&] { return !showsText(QStringLiteral("MCX Gold")); }));
    // The desk keeps ids, so they are turned into symbols for the comparison. Order counts: NIFTY
    // was there before and the added RELIANCE comes after it, with MCX Gold gone.
    QStringList kept;
    for (qint64 id : desk->spotIndexSymbolIds)
        kept.append(sandbox::catalogueSymbolById(id)->symbol);
    EXPECT_EQ(kept, (QStringList{"NIFTY", "RELIANCE"}));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_operations_external_spot_index")));

    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    QStringList labels;
    // The labels are cleared at each poll so that attempts do not pile up, and the last set read
    // is what a failure prints. Only visible strips count, and their quotes must come in the order
    // of the saved selection.
    EXPECT_TRUE(waitUntil([&] {
        labels.clear();
        for (auto* strip : window().findChildren<MarketWatchTickerStrip*>())
            if (strip->isVisible())
                for (const MarketTickerQuote& quote : strip->quotes())
                    labels.append(quote.label);
        return labels == QStringList{"Nifty 50", "Reliance Industries"};
    })) << labels.join(u',').toStdString();
}

// The confirmations of External Setting answer the keyboard: Enter on the focused "Yes" acts once,
// and Tab moves the focus to "No", where Enter only closes the question.
TEST_F(OperationsAdminJourney, ExternalSettingConfirmationsAnswerEnterOnTheFocusedButton) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("External Setting")}));
    ASSERT_TRUE(waitForText(QStringLiteral("RECORD : 0")));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("externalSettingExchange")), QStringLiteral("NSE")));
    ASSERT_TRUE(waitForText(QStringLiteral("RECORD : 100")));
    QAbstractItemView* table = pageTable();
    ASSERT_NE(table, nullptr);
    const int row = findRow(table, {QStringLiteral("Reliance Industries")});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(table, row, QStringLiteral("SYMBOL")));
    ASSERT_TRUE(typeInto(QStringLiteral("externalSettingPercentage"), QStringLiteral("3.5")));
    sandbox::OperationsDesk* desk = sandbox::operationsDesk(server());
    ASSERT_NE(desk, nullptr);
    // Reads the desk afresh on each call, so the same count serves before and after a save. The
    // comparison is exact, as 3.5 has an exact binary form.
    const auto savedAt = [&] {
        int count = 0;
        for (const QJsonObject& saved : desk->tradeLimits)
            count += saved.value("trade_sl_limit_pct").toDouble() == 3.5 ? 1 : 0;
        return count;
    };

    // Tab moves the keyboard to another of its buttons, and Enter presses that one: nothing is saved.
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("externalSettingPage"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    // The focus is read without clicking anything: the question itself has to put it on Yes, or a
    // bare Enter would not answer it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("dialog_save")) << "the question opens on its Yes";
    pressKey(Qt::Key_Tab);
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Either the No button or the close button may come next in the tab order; both leave the
    // question without saving.
    EXPECT_TRUE(focused->objectName() == u"dialog_cancel" || focused->objectName() == u"dialog_close")
        << focused->objectName().toStdString();
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(QStringLiteral("Confirm")); }));
    // Gives a save sent by mistake the time to reach the sandbox; a count taken at once could read
    // 0 too early.
    settle();
    EXPECT_EQ(savedAt(), 0);

    // Update again and Enter: saved once.
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), visibleNamed(QStringLiteral("externalSettingPage"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade SL/Limit saved.")));
    // One row was ticked, so one saved limit is expected; a second record from the same Enter
    // would make it 2.
    EXPECT_EQ(savedAt(), 1);
}

// Sessions that may not open the Operations pages: an administrator without "operation_allowed"
// and a master. Each page's route moves to the market watch without building the page.
TEST_F(OperationsAdminJourney, AnAdministratorWithoutTheRightAndAMasterLandOnTheMarketWatch) {
    for (const char* account : {"admin", "master"}) {
        SCOPED_TRACE(account);
        // Set before signing in, so that the session starts without the right. Only the
        // administrator needs it: the master is kept out with no setting changed.
        if (QLatin1String(account) == u"admin")
            sandbox::setTriggerSettingOverride(sandbox(), 2, QStringLiteral("operation_allowed"), false);
        ASSERT_TRUE(signIn(QLatin1String(account)));
        for (const char* route : {"/server", "/external-setting", "/operations-message"}) {
            SCOPED_TRACE(route);
            // Goes straight to the route instead of through the menu, so what is tested is the
            // guard of the route and not merely a hidden menu entry.
            openRoute(QLatin1String(route));
            ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
            // Being on the right route is not enough: none of the guarded pages may be on screen,
            // and the market watch has to be there in their place.
            EXPECT_FALSE(visibleNamed(QStringLiteral("serverPage")));
            EXPECT_FALSE(visibleNamed(QStringLiteral("externalSettingPage")));
            EXPECT_FALSE(showsText(QStringLiteral("Add New Server")));
            EXPECT_TRUE(waitUntil([&] { return marketWatchTable() != nullptr; })) << "the market watch is on screen";
        }
        // Ends the session so that the next account starts from the sign-in page.
        ASSERT_TRUE(signOut());
    }
}

// The program's requests go through a link that can lose the answer of a request the server
// carried out (its streams go straight to the sandbox).
using OperationsAdminJourneyOverALossyLink = OverALossyLink<OperationsAdminJourney>;

// On the Settlement Master % Sharing page, a third party added, then a master assigned to it, each with its answer and
// the look-ups of its outcome lost after the server acted: the dialog stays with what was typed; pressed again it asks
// under the same key, and the toast tells what the earlier press did, not a new action.
TEST_F(OperationsAdminJourneyOverALossyLink,
       AThirdPartyAddOrAssignPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Settlement Master % Sharing")}));
    ASSERT_GE(waitForRow({QStringLiteral("01"), QStringLiteral("Introducer One"), QStringLiteral("1 Master")}, 15s), 0);
    // Presses `button` of `dialog` with the answer to `method` `path` lost, then again.
    const auto pressTwice = [&](QWidget* dialog, const QString& button, const QString& method, const QString& path,
                                const QString& earlier) -> ::testing::AssertionResult {
        // Only the answer is lost: the request still reaches the sandbox and is carried out, which
        // is what makes the second press a repeat.
        link->dropAnswers(method, path);
        // Twice: the transport asks a look-up again once when its kept-alive connection closes.
        link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        click(visibleNamed(button, dialog));
        if (!waitForToast(QStringLiteral("is not known")))
            return ::testing::AssertionFailure() << "not told the outcome is not known: " << toastText().toStdString();
        // From here answers come through again. It must be done before the second press, or its
        // answer could be lost as well.
        link->clearDrops();
        // The button is looked up again at each poll: finding none means the dialog closed,
        // finding it disabled means the first press is still running.
        if (!waitUntil([&] {
                QWidget* again = visibleNamed(button, dialog);
                return again && again->isEnabled();
            }))
            return ::testing::AssertionFailure() << "the dialog closed or stays busy";
        click(visibleNamed(button, dialog));
        // The wording separates the two outcomes: a toast for a new action here would mean that
        // the repeat was not recognised.
        if (!waitForToast(earlier))
            return ::testing::AssertionFailure() << "told " << toastText().toStdString();
        QList<sandbox::SandboxRequest> sent;
        // The same path can also be read with other methods, a list for instance, so only requests
        // with the pressed method are counted.
        for (const sandbox::SandboxRequest& request : sandbox().captured(path))
            if (request.method == method)
                sent.append(request);
        // The size is tested first, so the two entries are read only when both exist. Equal keys
        // are what let the server see the second send as the same action.
        if (sent.size() != 2 ||
            sent[0].header(QStringLiteral("idempotency-key")) != sent[1].header(QStringLiteral("idempotency-key")))
            return ::testing::AssertionFailure() << sent.size() << " sends, not two under one key";
        return ::testing::AssertionSuccess();
    };

    click(visibleNamed(QStringLiteral("masterSharingAddThirdParty")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Add Third Party")));
    QWidget* add = dialogTitled(QStringLiteral("Add Third Party"));
    // Taken before the first press, so the check afterwards measures only what this test added,
    // whatever the sandbox held at the start.
    const int creations = sandbox::masterSharingCreations(sandbox());
    ASSERT_TRUE(typeInto(QStringLiteral("thirdPartyUsername"), QStringLiteral("lossytp"), add));
    ASSERT_TRUE(typeInto(QStringLiteral("thirdPartyPassword"), QStringLiteral("tp-pass1"), add));
    ASSERT_TRUE(typeInto(QStringLiteral("thirdPartyDisplayName"), QStringLiteral("Lossy TP"), add));
    EXPECT_TRUE(pressTwice(add, QStringLiteral("thirdPartyAdd"), QStringLiteral("POST"),
                           QStringLiteral("/api/v1/root-introducers"),
                           QStringLiteral("Your earlier press created this root introducer.")));
    // Two POSTs were sent but the count rises by one: the second was answered from the first and
    // made nothing new.
    EXPECT_EQ(sandbox::masterSharingCreations(sandbox()), creations + 1) << "one introducer made";
    const int row = waitForRow({QStringLiteral("Lossy TP"), QStringLiteral("No Master Assigned")});
    ASSERT_GE(row, 0);

    // The last argument tells the helper when the link has worked: once the Assign master dialog
    // is open.
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("ACTION"),
                              [&] { return dialogTitled(QStringLiteral("Assign master")) != nullptr; }));
    QWidget* assign = dialogTitled(QStringLiteral("Assign master"));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("assignMasterRow0"), assign),
                                   QStringLiteral("rootmaster1 (M)")));
    ASSERT_TRUE(typeInto(QStringLiteral("assignMasterShare0"), QStringLiteral("12.5"), assign));
    EXPECT_TRUE(pressTwice(assign, QStringLiteral("assignMasterUpdate"), QStringLiteral("PUT"),
                           QStringLiteral("/api/v1/root-masters/7001/introducer"),
                           QStringLiteral("Your earlier press saved this master assignment.")));
    // The row has gone from "No Master Assigned" to "1 Master", so the assignment sent twice was
    // applied and counted once.
    EXPECT_GE(waitForRow({QStringLiteral("Lossy TP"), QStringLiteral("1 Master")}), 0);
}

} // namespace
} // namespace brakenvale::test
