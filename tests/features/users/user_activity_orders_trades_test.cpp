// The activity tabs' loads, the trades' export and upload, the rejections and the pending orders'
// cancel all.
#include "tests/features/users/user_activity_tabs_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST_F(UserActivityTabsTest, AFailedLoadSaysErrorAndItsMessageOnEveryTab) {
    // Set before any tab is made, because a tab loads as soon as it is created and the first load
    // is the one that has to fail.
    repository->failure = QStringLiteral("Failed to fetch orders.");
    for (UserActivityTab kind :
         {UserActivityTab::trades, UserActivityTab::pendingOrders, UserActivityTab::rejectionLog}) {
        std::unique_ptr<QWidget> tab(createUserActivityTab(kind, user, services()));
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(waitUntil([&] { return messageOf(*tab).startsWith(u"Error: "); }));
        EXPECT_EQ(messageOf(*tab), QStringLiteral("Error: Failed to fetch orders."));
    }
    // With no services to load from, the factory gives null instead of an empty tab, so callers
    // have to check the result.
    EXPECT_EQ(createUserActivityTab(UserActivityTab::trades, user, UserActivityTabServices{}), nullptr);
}

// Taps the tab's export control and its "XLS" choice.
void activityExportXls(QWidget& tab, const QString& control) {
    auto* button = tab.findChild<QWidget*>(control);
    // A failed ASSERT leaves this helper but not the test that called it; the test then stops at
    // its own next wait.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    QWidget* xls = nullptr;
    // The choice is looked up anew at each poll since it may not exist until the control opens,
    // and the width test skips the moments when it is still too narrow to hit.
    ASSERT_TRUE(waitUntil([&] {
        xls = tab.findChild<QWidget*>(QStringLiteral("export_xls"));
        return xls && xls->isVisible() && xls->width() > 10;
    }));
    // The width test can pass while the choice is still growing. Its centre is worked out after
    // this pause, so the click lands where the choice has come to rest.
    QTest::qWait(350); // the control's opening
    QTest::mouseClick(xls, Qt::LeftButton, {}, QPoint(xls->width() / 2, xls->height() / 2));
}

// A staff session's trades are the server's file over the range, filters and user in force; any
// other session's are written here.
TEST_F(UserActivityTabsTest, TradesExportAsksTheServerOrWritesTheRowsHere) {
    UserTrade trade;
    trade.orderId = "9";
    trade.userName = "ann";
    trade.exchange = "MCX";
    trade.symbol = "GOLD";
    trade.buySell = "BUY";
    trade.qty = 1;
    trade.lot = 1;
    repository->trades = {trade};
    test::ScriptedTableExports exports;
    UserActivityTabServices s = services();
    // A shared_ptr with an empty owner points at the exporter without owning it, so nothing is
    // deleted through it. The exports object must therefore outlive the services and the tabs;
    // being declared before the window, it is destroyed after it.
    s.exporter = std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &exports.exporter);
    QList<UserTradesServerExport> asked;
    // Stands in for the server's export: it notes the request and finishes at once, never calling
    // the function passed as its last argument.
    s.exportTrades = [&](QPointer<QWidget>, UserTradesServerExport request,
                         std::function<QCoro::Task<>()>) -> QCoro::Task<> {
        asked << request;
        co_return;
    };
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 700});
    {
        QWidget* tab = createUserActivityTab(UserActivityTab::trades, user, s, window.get());
        tab->setGeometry(window->rect());
        tab->show();
        ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
        activityExportXls(*tab, QStringLiteral("userTradesExport"));
        ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
        // No filter was touched, so the range in force is the tab's default, today at both ends.
        const QDate today = QDate::currentDate();
        EXPECT_EQ(asked[0].start, today);
        EXPECT_EQ(asked[0].end, today);
        EXPECT_EQ(asked[0].profileId, 5);
        EXPECT_EQ(asked[0].exchange, std::nullopt) << "\"All\" asks for every exchange";
        EXPECT_EQ(asked[0].format, "xlsx");
        EXPECT_EQ(asked[0].title, "Trades_ann");
        EXPECT_EQ(exports.saveDialog.calls, 0) << "the server's file, not the rows";
        delete tab;
    }
    // An empty function is how the services say that this session has no server export. The second
    // tab is made after the change so that it is built without one.
    s.exportTrades = {};
    // The scripted save dialog answers with a path in the exports' own directory, where the rows
    // are then written.
    exports.saveDialog.answer = exports.dir.filePath(QStringLiteral("trades.xlsx"));
    QWidget* tab = createUserActivityTab(UserActivityTab::trades, user, s, window.get());
    tab->setGeometry(window->rect());
    tab->show();
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    activityExportXls(*tab, QStringLiteral("userTradesExport"));
    ASSERT_TRUE(waitUntil([&] { return exports.opener.opened.size() == 1; }));
    EXPECT_TRUE(exports.saveDialog.suggested.startsWith(u"Trades_")) << exports.saveDialog.suggested.toStdString();
}

TEST_F(UserActivityTabsTest, TheRejectionTabListsThisWeeksRowsAndTakesLiveOnesUntilItCloses) {
    UserRejectionLog row;
    row.id = QStringLiteral("1");
    // The current time puts the row inside this week's range.
    row.dateTime = QDateTime::currentDateTime();
    repository->rejections = {row};
    std::unique_ptr<QWidget> tab(createUserActivityTab(UserActivityTab::rejectionLog, user, services()));
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    EXPECT_TRUE(messageOf(*tab).isEmpty());
    // Asserted before first() is used below, which needs a list that is not empty. One read also
    // shows that opening the tab loads once.
    ASSERT_EQ(repository->rejectionReads.size(), 1);
    const DateRange week = DateFilterDefaults::currentWeekRange();
    EXPECT_EQ(repository->rejectionReads.first().fromDate->date(), week.start);
    EXPECT_EQ(repository->rejectionReads.first().toDate->date(), week.end);

    // The profile id matches the user whose tab is open, and the row id differs from the loaded
    // "1", so this counts as a new row.
    RejectionLogStreamMessage live;
    live.profileId = 5;
    live.userRejection.id = QStringLiteral("2");
    live.userRejection.dateTime = QDateTime::currentDateTime();
    // The same message is delivered both through the page handlers and as a broadcast. The count
    // must go from 1 to 2, not to 3: one rejection adds one row. It is checked with no wait, so
    // the row has to be in by the time delivery returns.
    pages.dispatchRejectionLog(live);
    Q_EMIT broadcasts.rejectionLogMessages(live);
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 2"));

    // A handler still filled after this would leave the next message aimed at a destroyed tab.
    tab.reset();
    EXPECT_FALSE(pages.userDetailsRejectionLogHandler.isFilled()); // released with the tab
}

// The bulk cancel the tab sends: every call is kept and answered when the test says.
struct HeldCancels {
    QList<QList<qint64>> sent;
    // Read when a held call finishes, not when it starts, so a test may change it up to the
    // release.
    Result<QJsonObject> answer = QJsonObject{{"message", "ok"}, {"data", QJsonObject{{"cancelled", 2}}}};
    // Stays true once set. A test that wants to hold a second call has to put it back to false
    // before that call is made.
    bool released = false;

    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64>)> cancel() {
        // The ids are taken by value and so live with the coroutine, but the captured pointer
        // lives in the lambda object. Both that object and this struct must outlast a call that is
        // still waiting.
        return [this](QList<qint64> ids) -> QCoro::Task<Result<QJsonObject>> {
            // Noted before the wait, so a test can see that a request is in flight while its
            // answer is held back.
            sent.append(ids);
            while (!released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return answer;
        };
    }
};

// Null while no open dialog has the button, which lets the tests poll it until the question
// appears.
QAbstractButton* confirmYes(QWidget* window) {
    for (CommonDialog* dialog : CommonDialog::openDialogs(window))
        if (auto* yes = dialog->findChild<QAbstractButton*>(QStringLiteral("dialog_save")))
            return yes;
    return nullptr;
}

// "Cancel All Orders": shown only to a session that may cancel, enabled only with orders, asks
// once, sends the shown orders' ids in one request however often it is pressed, then reads the
// orders again; a refused cancel says why and sends nothing more.
TEST_F(UserActivityTabsTest, CancelAllAsksOnceSendsOneRequestAndReloads) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    HeldCancels cancels;
    UserActivityTabServices s = services();
    s.cancelOrders = cancels.cancel();
    s.mayCancel = [] { return false; };
    {
        // The button is missing, not merely disabled, and that is settled while the tab is being
        // built: no load is awaited before the check.
        std::unique_ptr<QWidget> refused(createUserActivityTab(UserActivityTab::pendingOrders, user, s));
        EXPECT_EQ(refused->findChild<QAbstractButton*>(QStringLiteral("userPendingCancelAll")), nullptr);
    }
    s.mayCancel = [] { return true; };
    // The refused tab may already have read the orders, so the count starts again for the tab made
    // next.
    repository->pendingReads = 0;
    repository->pending = {};
    auto* tab = createUserActivityTab(UserActivityTab::pendingOrders, user, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    auto* cancelAll = tab->findChild<QAbstractButton*>(QStringLiteral("userPendingCancelAll"));
    ASSERT_TRUE(cancelAll);
    // "RECORD 0" alone could be the state before the load; together with the one read it means the
    // orders came back empty.
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 0" && repository->pendingReads == 1; }));
    EXPECT_FALSE(cancelAll->isEnabled()) << "nothing to cancel";

    repository->pending = {pendingRow("11"), pendingRow("12"), pendingRow("x")};
    // A new tab is needed to load the new orders. Deleting the old one also ends its button, hence
    // the second lookup of cancelAll below.
    delete tab;
    tab = createUserActivityTab(UserActivityTab::pendingOrders, user, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    cancelAll = tab->findChild<QAbstractButton*>(QStringLiteral("userPendingCancelAll"));
    ASSERT_TRUE(waitUntil([&] { return cancelAll->isEnabled(); }));
    const int readsBefore = repository->pendingReads;
    // The second press comes before the test has waited for the question, the moment when two
    // dialogs could open.
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmYes(window.get()) != nullptr; }));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1) << "one question";
    QAbstractButton* yes = confirmYes(window.get());
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cancels.sent.size() == 1; }));
    EXPECT_EQ(cancels.sent.first(), (QList<qint64>{11, 12})) << "ids that are not numbers are left out";
    EXPECT_FALSE(cancelAll->isEnabled()) << "no second cancel while one is in flight";
    // Pressed while the first cancel is still held; the count checked after the release shows that
    // this press sent nothing.
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    cancels.released = true;
    ASSERT_TRUE(waitUntil([&] { return repository->pendingReads == readsBefore + 1; }));
    EXPECT_EQ(cancels.sent.size(), 1);
    ASSERT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().kind == toastKindFor(SnackBarTone::success);
    }));

    // A refusal: the server's message, the button back, no reload.
    cancels.released = false;
    cancels.answer = ServerFailure(QStringLiteral("Market is closed."));
    ASSERT_TRUE(waitUntil([&] { return cancelAll->isEnabled(); }));
    // Taken after the button is enabled again, so the reload that followed the first cancel is
    // already counted and any further read would show.
    const int readsAfter = repository->pendingReads;
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmYes(window.get()) != nullptr; }));
    QTest::mouseClick(confirmYes(window.get()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cancels.sent.size() == 2; }));
    cancels.released = true;
    ASSERT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"Market is closed.";
    }));
    EXPECT_TRUE(cancelAll->isEnabled());
    EXPECT_EQ(repository->pendingReads, readsAfter);
    CommonDialog::closeAll(window.get());
}

// The open-file dialog: answers with the file the test names.
struct NamedFilePicker : FilePickerDialog {
    // Read each time the dialog is asked, so a test names the next file by changing this before it
    // calls pickFile().
    PickedFile file;
    // The optional is always filled, so this picker never plays a user who closes the dialog
    // without choosing.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(file));
    }
};

QString shownToast(QWidget* window) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
    return card ? card->options().message : QString();
}

// "Upload Trade": a file not named ".csv" (any case) never reaches the server; a CSV is sent once
// however often Upload is pressed while it is sent, and its result is told by one toast and one
// call of the imported action; a failure shows its message and keeps the file for a retry.
TEST_F(UserActivityTabsTest, TradeUploadChecksTheFileSendsItOnceAndTellsEachResultOnce) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    NamedFilePicker picker;
    UserActivityTabServices s = services();
    // The services hold a plain pointer, so the picker must live for as long as the upload dialog
    // can ask it for a file.
    s.filePicker = &picker;
    int imported = 0;
    CommonDialog* dialog = showUserTradeUploadDialog(window.get(), user, true, s, [&] { ++imported; });
    ASSERT_TRUE(dialog);
    auto* file = dialog->findChild<AppFilePicker*>(QStringLiteral("tradeUploadFile"));
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("tradeUploadButton"));
    ASSERT_TRUE(file && upload);
    // Waits for the name and not just for some file, since the one picked before may still be
    // there. The bytes are the same for every name ("a,b\n", four of them), so the name alone
    // decides whether a file is refused.
    const auto pick = [&](const char* name) {
        picker.file = PickedFile{.name = QString::fromLatin1(name), .size = 4, .bytes = QByteArray("a,b\n")};
        file->pickFile();
        return waitUntil([&] { return file->pickedFile() && file->pickedFile()->name == QLatin1String(name); });
    };

    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return shownToast(window.get()) == u"Choose a file first."; }));
    // The name contains ".csv" but doesn't end with it, so a check that merely searched the name
    // would let it through.
    ASSERT_TRUE(pick("trades.csv.txt"));
    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return shownToast(window.get()) == u"Only .csv files are accepted for trade import."; }));
    EXPECT_TRUE(repository->imports.isEmpty()) << "refused files never reach the server";

    ASSERT_TRUE(pick("trades.CSV"));
    TradeImportResult result;
    result.message = QStringLiteral("Trades imported.");
    result.importedCount = 2;
    repository->importAnswer = result;
    // Holds the answer back so that the "Uploading..." state and the second press can be seen
    // while the request is in flight.
    repository->importReleased = false;
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repository->imports.size() == 1; }));
    EXPECT_EQ(upload->text(), QStringLiteral("Uploading..."));
    QTest::mouseClick(upload, Qt::LeftButton);
    repository->importReleased = true;
    ASSERT_TRUE(waitUntil([&] { return imported == 1; }));
    EXPECT_EQ(repository->imports.size(), 1) << "one request however often Upload was pressed";
    EXPECT_EQ(repository->imports.first().profileId, user.userId);
    EXPECT_EQ(repository->imports.first().fileBytes, QByteArray("a,b\n"));
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("tradeUploadResult"))->text().contains(u"Imported: 2"));
    EXPECT_TRUE(waitUntil([&] { return shownToast(window.get()).startsWith(u"Trades imported."); }));
    // Lets the event loop run for a moment, so a second call of the imported action would have
    // time to show before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(imported, 1) << "the reload after the import tells nothing again";

    // The release from the first import is still in force, so this answer comes without a hold. No
    // file is picked again either: the one just imported is still chosen.
    repository->importAnswer = ServerFailure(QStringLiteral("Row 3 has no symbol."));
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownToast(window.get()) == u"Row 3 has no symbol."; }));
    EXPECT_TRUE(
        dialog->findChild<QLabel*>(QStringLiteral("tradeUploadError"))->text().contains(u"Row 3 has no symbol."));
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(file->pickedFile()) << "the file stays for a retry";
    CommonDialog::closeAll(window.get());
}

} // namespace
} // namespace brakenvale
