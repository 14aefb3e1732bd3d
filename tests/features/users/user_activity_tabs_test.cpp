/*
 * Opens the tabs of a user's activity (trades, pending orders, rejection log, positions,
 * accounting, credit) and the trade upload dialog as real widgets over in-memory repositories. A
 * test fills a fake, builds the tab from a set of services whose factories make blocs over that
 * fake, then works the controls and reads labels, table models, toasts and dialogs. Answers come
 * through coroutines, so results are mostly awaited, and some fakes hold an answer back to show
 * what happens meanwhile. Live quotes and stream messages are emitted by the test itself. The
 * services keep bare pointers to those sources, so the sources must outlive the tab.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/net_position_footer.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/user_activity/user_activity_tabs.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Every tab's reads answered at once, from rows the test sets, or with a failure.
struct FakeActivityRepository : UserOrderTabsRepository, UserRejectionLogRepository, UserPositionRepository {
    // While set, the reads of pending orders, trades, rejections and positions fail with this
    // text. The filter lists and the import do not look at it.
    std::optional<QString> failure;
    QList<UserRejectionLog> rejections;
    QList<UserPendingOrder> pending;
    QList<UserTrade> trades;
    // The parameters are kept, not just counted, so a test can check the range that was asked for.
    QList<GetUserRejectionLogParams> rejectionReads;
    int pendingReads = 0;
    UserPositionsResult positions;
    QList<ImportUserPositionsParams> imports;
    // Independent of failure: an import that should fail gets a ServerFailure here.
    Result<TradeImportResult> importAnswer = TradeImportResult{};
    // Set to false, this keeps an import waiting until the test sets it again; left alone, an
    // import is answered at once.
    bool importReleased = true;

    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams) override {
        // Counted before the failure check, so a failed read counts too.
        ++pendingReads;
        // The text is copied into the failure, so the same setting serves the reads of several
        // tabs in turn.
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserPendingOrder>(pending);
    }
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        UserTradesPage page;
        page.trades = trades;
        // The whole list goes out as a single page, so the total is simply its size.
        page.totalRecords = int(trades.size());
        co_return page;
    }
    QCoro::Task<Result<QList<UserRejectionLog>>> getUserRejectionLogs(GetUserRejectionLogParams params) override {
        rejectionReads.append(params);
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserRejectionLog>(rejections);
    }
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return UserPositionsResult(positions);
    }
    // Empty lists let the filters finish loading without offering a name beyond their own choices.
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList(); }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList(); }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams params) override {
        imports.append(params);
        // Looks at the flag again every 5 ms through the event loop, so the window goes on working
        // while the import is in flight. The answer is read after the wait, so it may still be
        // changed until the release.
        while (!importReleased)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return importAnswer;
    }
};

// The shared ground of the tab tests: one fake repository, the two stream sources and the viewed
// user. Locals of a test body are destroyed before these members, so a tab held there goes before
// the sources it listens to.
class UserActivityTabsTest : public ::testing::Test {
protected:
    // Fills in the factories and the streams that the tabs have in common. Quotes, exports,
    // cancelling and the file picker stay unset, and a test that needs one adds it to the returned
    // copy.
    UserActivityTabServices services() {
        UserActivityTabServices s;
        // The factories capture this shared pointer and not the fixture, so a bloc keeps the
        // repository alive for as long as it needs it. Each call makes a new bloc over the same
        // rows.
        auto repo = repository;
        s.trades = [repo] {
            return std::make_shared<UserTradesBloc>(std::make_shared<GetUserTrades>(repo),
                                                    std::make_shared<GetUserPositionFilterExchanges>(repo),
                                                    std::make_shared<GetUserPositionFilterSymbols>(repo));
        };
        s.pendingOrders = [repo] {
            return std::make_shared<UserPendingOrderBloc>(std::make_shared<GetUserPendingOrders>(repo),
                                                          std::make_shared<GetUserPositionFilterExchanges>(repo),
                                                          std::make_shared<GetUserPositionFilterSymbols>(repo));
        };
        s.rejectionLog = [repo] {
            return std::make_shared<UserRejectionLogBloc>(std::make_shared<GetUserRejectionLog>(repo),
                                                          std::make_shared<GetUserPositionFilterExchanges>(repo),
                                                          std::make_shared<GetUserPositionFilterSymbols>(repo));
        };
        s.positions = [repo] {
            return std::make_shared<UserPositionBloc>(
                std::make_shared<GetUserPositions>(repo), std::make_shared<GetUserPositionFilterExchanges>(repo),
                std::make_shared<GetUserPositionFilterSymbols>(repo), std::make_shared<ImportUserPositions>(repo));
        };
        // Bare pointers to the fixture's members: nothing here keeps them alive for the tab.
        s.pages = &pages;
        s.broadcasts = &broadcasts;
        return s;
    }
    // Gives an empty text when the label is missing or hidden. isVisibleTo() is used because
    // several tests never show the tab, and isVisible() would then be false whatever the tab had
    // decided.
    static QString messageOf(QWidget& tab) {
        auto* label = tab.findChild<QLabel*>(QStringLiteral("activityTabMessage"));
        return label && label->isVisibleTo(&tab) ? label->text() : QString();
    }
    // The label must exist, since its text is read without a check. The tests use the "RECORD n"
    // text as the sign that the rows have arrived.
    static QString countOf(QWidget& tab) {
        return tab.findChild<QLabel*>(QStringLiteral("activityTabRecordCount"))->text();
    }

    std::shared_ptr<FakeActivityRepository> repository = std::make_shared<FakeActivityRepository>();
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
    // The first value, 5, is the profile that exports and live messages have to name to concern
    // this user.
    const UserDetailsStreamUser user{QStringLiteral("5"), QStringLiteral("77"), QStringLiteral("ann")};
};

// The failure is set before the tabs are made, because a tab starts loading without being asked.
TEST_F(UserActivityTabsTest, AFailedLoadSaysErrorAndItsMessageOnEveryTab) {
    repository->failure = QStringLiteral("Failed to fetch orders.");
    for (UserActivityTab kind :
         {UserActivityTab::trades, UserActivityTab::pendingOrders, UserActivityTab::rejectionLog}) {
        std::unique_ptr<QWidget> tab(createUserActivityTab(kind, user, services()));
        ASSERT_NE(tab, nullptr);
        // Waiting for the prefix and comparing the whole text afterwards makes a wrong message
        // show up as a difference and not as a timeout.
        ASSERT_TRUE(waitUntil([&] { return messageOf(*tab).startsWith(u"Error: "); }));
        EXPECT_EQ(messageOf(*tab), QStringLiteral("Error: Failed to fetch orders."));
    }
    // Services without a trades factory give no tab at all, not an empty one.
    EXPECT_EQ(createUserActivityTab(UserActivityTab::trades, user, UserActivityTabServices{}), nullptr);
}

// Taps the tab's export control and its "XLS" choice.
void activityExportXls(QWidget& tab, const QString& control) {
    auto* button = tab.findChild<QWidget*>(control);
    // A failed assertion leaves this helper but not the test that called it; the caller then stops
    // at its own wait for the export.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    QWidget* xls = nullptr;
    // The choice appears as the control opens, so it must exist, be visible and have gained some
    // width before it can be clicked.
    ASSERT_TRUE(waitUntil([&] {
        xls = tab.findChild<QWidget*>(QStringLiteral("export_xls"));
        return xls && xls->isVisible() && xls->width() > 10;
    }));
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
    // A shared pointer with no owner behind it: it points at the exporter inside exports and does
    // not delete it. exports is declared before the window, so it outlives the tabs.
    s.exporter = std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &exports.exporter);
    QList<UserTradesServerExport> asked;
    // Stands in for the server's export: it notes the request and finishes without producing a
    // file.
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
        // No range was chosen, so both ends are expected to be today.
        const QDate today = QDate::currentDate();
        EXPECT_EQ(asked[0].start, today);
        EXPECT_EQ(asked[0].end, today);
        EXPECT_EQ(asked[0].profileId, 5);
        EXPECT_EQ(asked[0].exchange, std::nullopt) << "\"All\" asks for every exchange";
        // The choice named "export_xls" asks for the xlsx format.
        EXPECT_EQ(asked[0].format, "xlsx");
        EXPECT_EQ(asked[0].title, "Trades_ann");
        EXPECT_EQ(exports.saveDialog.calls, 0) << "the server's file, not the rows";
        // The window is the parent and would keep this tab beside the next one, so it is deleted
        // by hand.
        delete tab;
    }
    // Having no server export is what sends the same button down the local path.
    s.exportTrades = {};
    // The save dialog answers with a path in the test's own folder, so nothing has to be chosen by
    // hand.
    exports.saveDialog.answer = exports.dir.filePath(QStringLiteral("trades.xlsx"));
    QWidget* tab = createUserActivityTab(UserActivityTab::trades, user, s, window.get());
    tab->setGeometry(window->rect());
    tab->show();
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    activityExportXls(*tab, QStringLiteral("userTradesExport"));
    // The opener gets the file at the end of the export, which makes it the sign that the whole
    // path was run.
    ASSERT_TRUE(waitUntil([&] { return exports.opener.opened.size() == 1; }));
    EXPECT_TRUE(exports.saveDialog.suggested.startsWith(u"Trades_")) << exports.saveDialog.suggested.toStdString();
}

TEST_F(UserActivityTabsTest, TheRejectionTabListsThisWeeksRowsAndTakesLiveOnesUntilItCloses) {
    UserRejectionLog row;
    row.id = QStringLiteral("1");
    // Dated now, so that the row lies within the current week that the tab asks for.
    row.dateTime = QDateTime::currentDateTime();
    repository->rejections = {row};
    std::unique_ptr<QWidget> tab(createUserActivityTab(UserActivityTab::rejectionLog, user, services()));
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    EXPECT_TRUE(messageOf(*tab).isEmpty());
    // One read is expected, and its bounds are compared by date, which leaves the times of day
    // open.
    ASSERT_EQ(repository->rejectionReads.size(), 1);
    const DateRange week = DateFilterDefaults::currentWeekRange();
    EXPECT_EQ(repository->rejectionReads.first().fromDate->date(), week.start);
    EXPECT_EQ(repository->rejectionReads.first().toDate->date(), week.end);

    // The same message goes through the page registry and through the broadcast, as two deliveries
    // of one rejection. With the stored row that makes 2 and not 3.
    RejectionLogStreamMessage live;
    live.profileId = 5;
    live.userRejection.id = QStringLiteral("2");
    live.userRejection.dateTime = QDateTime::currentDateTime();
    pages.dispatchRejectionLog(live);
    Q_EMIT broadcasts.rejectionLogMessages(live);
    // There is no wait here: the live row has to be in the table by the time the emit returns.
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 2"));

    // Destroying the tab has to empty the registry's slot, or a later message would be handed to a
    // tab that is gone.
    tab.reset();
    EXPECT_FALSE(pages.userDetailsRejectionLogHandler.isFilled()); // released with the tab
}

// The bulk cancel the tab sends: every call is kept and answered when the test says.
struct HeldCancels {
    // One inner list for each request, so a test can check both how many requests were sent and
    // which ids went together.
    QList<QList<qint64>> sent;
    // The default answer reports two cancelled orders, matching the two numeric ids the test
    // sends.
    Result<QJsonObject> answer = QJsonObject{{"message", "ok"}, {"data", QJsonObject{{"cancelled", 2}}}};
    bool released = false;

    // The returned action works on this object through a bare pointer, so the object has to
    // outlive the tabs. The coroutine reaches that pointer through the lambda, so the stored
    // function must also stay alive until the answer is given.
    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64>)> cancel() {
        return [this](QList<qint64> ids) -> QCoro::Task<Result<QJsonObject>> {
            // Noted before the wait, so a test sees the request while its answer is still held.
            sent.append(ids);
            while (!released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return answer;
        };
    }
};

// An order with just enough to be listed; the other fields keep their defaults. The id is free
// text, so a test can also pass one that is not a number.
UserPendingOrder pendingRow(const char* id) {
    UserPendingOrder order;
    order.id = QString::fromLatin1(id);
    order.symbol = QStringLiteral("RELIANCE");
    order.status = QStringLiteral("Pending");
    return order;
}

// Finds the confirming button in the first open dialog that has one. It returns null while no
// question is open, so the tests also use it as the condition to wait for.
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
        std::unique_ptr<QWidget> refused(createUserActivityTab(UserActivityTab::pendingOrders, user, s));
        // findChild() finds hidden children too, so null means that the button was not made at
        // all.
        EXPECT_EQ(refused->findChild<QAbstractButton*>(QStringLiteral("userPendingCancelAll")), nullptr);
    }
    s.mayCancel = [] { return true; };
    // The refused tab above may already have read the orders, so the count starts again for the
    // next one.
    repository->pendingReads = 0;
    repository->pending = {};
    auto* tab = createUserActivityTab(UserActivityTab::pendingOrders, user, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    auto* cancelAll = tab->findChild<QAbstractButton*>(QStringLiteral("userPendingCancelAll"));
    ASSERT_TRUE(cancelAll);
    // Waiting for "RECORD 0" alone could pass before the load, so the finished read is awaited as
    // well.
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 0" && repository->pendingReads == 1; }));
    EXPECT_FALSE(cancelAll->isEnabled()) << "nothing to cancel";

    // The orders are replaced first and the tab is then made anew, so that its first load finds
    // them. The id "x" is there to be left out.
    repository->pending = {pendingRow("11"), pendingRow("12"), pendingRow("x")};
    delete tab;
    tab = createUserActivityTab(UserActivityTab::pendingOrders, user, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    cancelAll = tab->findChild<QAbstractButton*>(QStringLiteral("userPendingCancelAll"));
    ASSERT_TRUE(waitUntil([&] { return cancelAll->isEnabled(); }));
    // A baseline: the reload after the cancel has to add exactly one read to it.
    const int readsBefore = repository->pendingReads;
    // The second press comes before the first question has been answered and must not open
    // another.
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmYes(window.get()) != nullptr; }));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1) << "one question";
    QAbstractButton* yes = confirmYes(window.get());
    QTest::mouseClick(yes, Qt::LeftButton);
    // The request is on its way but its answer is held, which gives time to look at the button in
    // between.
    ASSERT_TRUE(waitUntil([&] { return cancels.sent.size() == 1; }));
    EXPECT_EQ(cancels.sent.first(), (QList<qint64>{11, 12})) << "ids that are not numbers are left out";
    EXPECT_FALSE(cancelAll->isEnabled()) << "no second cancel while one is in flight";
    // A press on the disabled button must be lost: the count of requests is checked again once the
    // reload is through.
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
    // The button comes back some time after the reload, and a click before then would be lost.
    ASSERT_TRUE(waitUntil([&] { return cancelAll->isEnabled(); }));
    // Taken after the successful cancel's reload, so any further read would come from the refusal.
    const int readsAfter = repository->pendingReads;
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmYes(window.get()) != nullptr; }));
    QTest::mouseClick(confirmYes(window.get()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cancels.sent.size() == 2; }));
    cancels.released = true;
    // The toast marks the end of the refused cancel, so the button and the read count are checked
    // after it.
    ASSERT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"Market is closed.";
    }));
    EXPECT_TRUE(cancelAll->isEnabled());
    EXPECT_EQ(repository->pendingReads, readsAfter);
    CommonDialog::closeAll(window.get());
}

// Quotes a test sets by symbol, announced like the market watch's.
struct SetQuotes : PositionQuoteSource {
    // Replaced as a whole by set(); quotes() hands out a copy.
    PositionQuoteBook book;
    PositionQuoteBook quotes() const override { return book; }
    // One price serves as bid, ask and last, so an order or a position is priced the same
    // whichever side the tab takes.
    void set(const QString& symbol, double bid) {
        PositionQuote quote;
        quote.bid = bid;
        quote.ask = bid;
        quote.last = bid;
        // The earlier quotes are dropped here. A test that needs two symbols priced at once cannot
        // get there with two calls.
        book = PositionQuoteBook{};
        book.quotes.insert(PositionQuoteBook::normalizeSymbol(symbol), quote);
        // The listeners read quotes() in answer to this signal, so the new book has to be in place
        // first.
        Q_EMIT quotesChanged();
    }
};

// The Position tab prices its rows and its footer from the live quotes, as the net positions
// page does (realised + M2M - brokerage - interest, by sign), holds the rows' symbols while it
// shows them and lets go of them when it closes.
TEST_F(UserActivityTabsTest, PositionsFollowTheQuotesInTheFooterAndReleaseTheirSymbols) {
    UserPosition row;
    row.id = 1;
    row.net.id = QStringLiteral("1");
    row.net.exchange = QStringLiteral("NSE");
    row.net.symbol = QStringLiteral("RELIANCE");
    // With 10 open at an average of 100, the M2M is ten times the distance of the price from 100.
    row.net.buyQty = 10;
    row.net.netQty = 10;
    row.net.lots = 10;
    row.net.netAvgPrice = 100;
    row.net.cmp = 100;
    row.net.realizedPnl = 100;
    row.net.brokerage = 20;
    repository->positions.positions = {row};
    // These totals match the one row, so the row's formula and the account's equity lead to the
    // same net of 380 at the last price.
    repository->positions.totalBrokerage = 20;
    repository->positions.realisedPnl = 100;
    repository->positions.credit = 1000;

    // Made before the tab, as are the two lists, so they still exist when the tab is destroyed and
    // reports its releases.
    SetQuotes quotes;
    quotes.set(QStringLiteral("RELIANCE"), 74.95);
    QStringList held;
    QStringList released;
    UserActivityTabServices s = services();
    s.quotes = &quotes;
    // Appended and not replaced, so holding the same symbols a second time would show up as a
    // longer list.
    s.holdQuotes = [&](const QStringList& symbols) { held << symbols; };
    s.releaseQuotes = [&](const QStringList& symbols) { released << symbols; };
    std::unique_ptr<QWidget> tab(createUserPositionsTab(user, true, s));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    auto* footer = tab->findChild<NetPositionFooterRow*>();
    ASSERT_TRUE(footer);

    struct Case {
        double bid;
        QStringList texts;
        bool m2mNegative;
        bool netNegative;
    };
    // Worked through for 74.95: the M2M is -25.05 * 10 = -250.50, and 100 - 250.50 - 20 - 0 =
    // -170.50. For 130 the M2M is 300, and 100 + 300 - 20 - 0 = 380.
    const QList<Case> cases{
        {74.95, {"100.00", "-250.50", "20.00", "0.00", "-170.50"}, true, true},
        {130, {"100.00", "300.00", "20.00", "0.00", "380.00"}, false, false},
    };
    // The first case repeats the price that was set before the tab was made, and the second moves
    // it, so both signs of the M2M and the net are seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        quotes.set(QStringLiteral("RELIANCE"), c.bid);
        EXPECT_EQ(footer->formulaTexts(), c.texts);
        EXPECT_EQ(footer->formulaValueNegative(1), c.m2mNegative);
        EXPECT_EQ(footer->formulaValueNegative(4), c.netNegative);
    }
    EXPECT_EQ(footer->marginFigures().credit, QStringLiteral("1,000.00"));
    // Measured at 130, the last price of the loop: 1000 of credit plus 380.
    EXPECT_EQ(footer->marginFigures().equity, QStringLiteral("1,380.00")) << "credit plus the live net";

    EXPECT_FALSE(held.isEmpty());
    // Nothing may be released before the tab goes, not even after the price changes above.
    EXPECT_TRUE(released.isEmpty());
    tab.reset();
    EXPECT_EQ(released, held) << "the quotes are let go with the tab";
}

// A filter of the Position tab changes its P&L formula, never the account's equity and margins:
// they are priced over every row with the account's totals.
TEST_F(UserActivityTabsTest, APositionFilterLeavesTheAccountsEquity) {
    // Quantity, average, price and brokerage are the same in each row, so exchange, symbol and
    // realised profit are what sets them apart.
    const auto positionRow = [](qint64 id, const char* exchange, const char* symbol, double realised) {
        UserPosition row;
        row.id = id;
        row.net.id = QString::number(id);
        row.net.exchange = QString::fromLatin1(exchange);
        row.net.symbol = QString::fromLatin1(symbol);
        row.net.buyQty = row.net.netQty = row.net.lots = 10;
        row.net.netAvgPrice = row.net.cmp = 100;
        row.net.realizedPnl = realised;
        row.net.brokerage = 10;
        return row;
    };
    repository->positions.positions = {positionRow(1, "NSE", "RELIANCE", 100), positionRow(2, "MCX", "GOLD", -40)};
    // The account's own totals are the sums over both rows. They stay as they are when the filter
    // leaves one row.
    repository->positions.totalBrokerage = 20;
    repository->positions.realisedPnl = 60;
    repository->positions.credit = 1000;
    SetQuotes quotes;
    quotes.set(QStringLiteral("RELIANCE"), 100);
    UserActivityTabServices s = services();
    s.quotes = &quotes;
    std::unique_ptr<QWidget> tab(createUserPositionsTab(user, true, s));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 2"; }));
    auto* footer = tab->findChild<NetPositionFooterRow*>();
    ASSERT_TRUE(footer);
    // Realised 60 less brokerage 20 at the average: equity 1,040.
    const NetPositionMarginFigures all = footer->marginFigures();
    EXPECT_EQ(all.equity, QStringLiteral("1,040.00"));

    auto* exchange = tab->findChild<AppDropdown*>(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(exchange);
    // The value, the dropdown's change signal and the request to view are given separately, as the
    // test works without an open list to click in.
    exchange->setValue(QStringLiteral("NSE"));
    Q_EMIT exchange->changed(QStringLiteral("NSE"));
    Q_EMIT tab->findChild<ScreenFilterBar*>()->viewRequested();
    // The count going from 2 to 1 shows that the filter has taken hold, so the footer is read
    // after it.
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    // Filtered, the formula takes the row's brokerage of 10 and not the account's 20: 100 + 0 - 10
    // - 0 = 90.
    EXPECT_EQ(footer->formulaTexts(), (QStringList{"100.00", "0.00", "10.00", "0.00", "90.00"})) << "the rows' own";
    const NetPositionMarginFigures filtered = footer->marginFigures();
    EXPECT_EQ(filtered.equity, all.equity);
    EXPECT_EQ(filtered.freeMargin, all.freeMargin);
    EXPECT_EQ(filtered.margin, all.margin);
}

// The Pending Orders tab shows each order's market price from the live quotes (a buy at the ask),
// follows them, holds the orders' symbols while it lists them and lets go of them when it closes.
TEST_F(UserActivityTabsTest, PendingOrdersShowTheirLiveMarketPriceAndReleaseTheirSymbols) {
    UserPendingOrder order = pendingRow("7");
    order.exchange = QStringLiteral("NSE");
    order.symbolCode = QStringLiteral("RELIANCE");
    order.type = QStringLiteral("BUY - LIMIT");
    order.lot = QStringLiteral("1");
    // An order price of 70 cannot be mistaken for a market price of 74.95 or 80.
    order.price = 70;
    repository->pending = {order};
    SetQuotes quotes;
    quotes.set(QStringLiteral("RELIANCE"), 74.95);
    QStringList held;
    QStringList released;
    UserActivityTabServices s = services();
    s.quotes = &quotes;
    s.holdQuotes = [&](const QStringList& symbols) { held << symbols; };
    s.releaseQuotes = [&](const QStringList& symbols) { released << symbols; };
    std::unique_ptr<QWidget> tab(createUserActivityTab(UserActivityTab::pendingOrders, user, s));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    auto* view = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"))->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    // Starts at -1 so that a missing title is told apart from the first column.
    int cmp = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == u"CMP")
            cmp = c;
    ASSERT_GE(cmp, 0) << "a CMP column";
    EXPECT_EQ(view->model()->index(0, cmp).data().toString(), QStringLiteral("74.95"));
    // The cell is read through the model at once, so the new price has to arrive within the
    // signal.
    quotes.set(QStringLiteral("RELIANCE"), 80);
    EXPECT_EQ(view->model()->index(0, cmp).data().toString(), QStringLiteral("80.00")) << "it follows the quotes";

    // An exact match: one order holds its symbol once, and the price change adds nothing.
    EXPECT_EQ(held, QStringList{"RELIANCE"});
    EXPECT_TRUE(released.isEmpty());
    tab.reset();
    EXPECT_EQ(released, held) << "the quotes are let go with the tab";
}

// A right-click or a double-click on a position row reaches the viewed user's pending orders of
// its exchange and symbol: none gives a toast, one opens its details at once, two are listed in a
// picker in the tab's order, and picking one closes the picker before its details open. A change
// made there reads the pending orders and the positions again.
TEST_F(UserActivityTabsTest, APositionRowReachesItsPendingOrders) {
    // The exchange is the same in each row, so the orders are told apart by their symbols.
    const auto position = [](qint64 id, const char* symbol) {
        UserPosition row;
        row.id = id;
        row.net.id = QString::number(id);
        row.net.exchange = QStringLiteral("MCX");
        row.net.symbol = QString::fromLatin1(symbol);
        row.net.symbolTitle = QString::fromLatin1(symbol);
        row.net.netQty = 1;
        return row;
    };
    repository->positions.positions = {position(1, "GOLD"), position(2, "SILVER"), position(3, "CRUDE")};
    const auto pending = [](const char* id, const char* symbol, const char* type, double price) {
        UserPendingOrder o;
        o.id = QString::fromLatin1(id);
        // The blank at the end, and "gold" and "Gold" further down, check that an order is matched
        // to its position whatever the spacing and case.
        o.exchange = QStringLiteral("MCX ");
        o.symbolCode = QString::fromLatin1(symbol);
        o.type = QString::fromLatin1(type);
        o.lot = QStringLiteral("2");
        o.price = price;
        o.time = QDateTime(QDate(2026, 12, 16), QTime(9, 15, 5));
        return o;
    };
    // The GOLD orders stand at both ends of the list with the SILVER one between them, so the
    // picker has to select by symbol and still keep their order.
    const QList<UserPendingOrder> orders{pending("11", "gold", "BUY - LIMIT", 71000),
                                         pending("12", "silver", "SELL - LIMIT", 88500.5),
                                         pending("13", "Gold", "SELL - STOP", 70500.25)};
    int reads = 0;
    QStringList opened;
    std::function<void()> done;
    UserActivityTabServices s = services();
    // Answers at once with a copy of the fixed list. The counter lets the test tell the first load
    // from the reload at the end.
    s.readPendingOrders = [&](QString) -> QCoro::Task<Result<QList<UserPendingOrder>>> {
        ++reads;
        co_return QList<UserPendingOrder>(orders);
    };
    // Each call replaces the kept callback, so done belongs to the order opened last.
    s.openPendingOrder = [&](QWidget*, const UserPendingOrder& order, const UserDetailsStreamUser&,
                             std::function<void()> finished) {
        opened << order.id;
        done = std::move(finished);
    };
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = createUserPositionsTab(user, false, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    // A click before the pending orders are in could not find the orders of its row, so the read
    // is awaited together with the rows.
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 3" && reads == 1; }));
    auto* table = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"));
    auto* view = table->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    // The symbol is the second column, after the exchange.
    const auto rowOf = [&](const char* symbol) {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 1).data().toString() == QLatin1String(symbol))
                return r;
        return -1;
    };
    // The middle of the symbol cell, in the viewport's coordinates.
    const auto pointOf = [&](const char* symbol) {
        return view->visualRect(view->model()->index(rowOf(symbol), 1)).center();
    };

    // CRUDE has no order, so the right-click is answered with a toast and opens nothing.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf("CRUDE"));
    EXPECT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"No pending orders found for CRUDE.";
    }));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pointOf("SILVER"));
    EXPECT_EQ(opened, QStringList{"12"}) << "one order opens its details at once";
    // A single match must skip the picker, so no dialog may be open at this point.
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());

    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf("GOLD"));
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    CommonDialog* picker = CommonDialog::openDialogs(window.get()).first();
    EXPECT_TRUE(picker->findChild<QWidget*>(QStringLiteral("pendingOrderPicker")));
    const QList<QPushButton*> entries = picker->findChildren<QPushButton*>(QStringLiteral("pendingOrderPickerEntry"));
    ASSERT_EQ(entries.size(), 2);
    QStringList texts;
    for (QLabel* label : entries.at(0)->findChildren<QLabel*>())
        texts << label->text();
    // The price keeps at least one decimal: 71000 is shown as 71000.0. The year is cut to two
    // digits, and the time uses a twelve-hour clock.
    EXPECT_EQ(texts, (QStringList{"BUY - LIMIT", "2 lot · 71000.0", "16/12/26 | 09:15:05 AM"}));
    EXPECT_EQ(entries.at(1)->findChildren<QLabel*>().at(1)->text(), QStringLiteral("2 lot · 70500.25"));
    QTest::mouseClick(entries.at(1), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); })) << "the picker closes";
    // Order 12 was opened by the double-click before, so 13 is the one that the picker added.
    EXPECT_EQ(opened, (QStringList{"12", "13"}));

    ASSERT_TRUE(done);
    // Plays the end of a change in the details; the read count has to go from 1 to 2.
    done();
    EXPECT_TRUE(waitUntil([&] { return reads == 2; })) << "the pending orders are read again";
}

// The open-file dialog: answers with the file the test names.
struct NamedFilePicker : FilePickerDialog {
    PickedFile file;
    // Gives the named file whatever types were asked for, so a file of the wrong kind still
    // reaches the upload dialog's own check.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(file));
    }
};

// Empty when no toast is shown, so the result can be compared without a null check.
QString shownToast(QWidget* window) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
    return card ? card->options().message : QString();
}

// "Upload Trade": a file not named ".csv" (any case) never reaches the server; a CSV is sent once
// however often Upload is pressed while it is sent, and its result is told by one toast and one
// call of the imported action; a failure shows its message and keeps the file for a retry.
TEST_F(UserActivityTabsTest, TradeUploadChecksTheFileSendsItOnceAndTellsEachResultOnce) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    // The services hold a bare pointer to this picker, which is destroyed before the window
    // declared above it. The dialog is therefore closed at the end of the test.
    NamedFilePicker picker;
    UserActivityTabServices s = services();
    s.filePicker = &picker;
    int imported = 0;
    CommonDialog* dialog = showUserTradeUploadDialog(window.get(), user, true, s, [&] { ++imported; });
    ASSERT_TRUE(dialog);
    auto* file = dialog->findChild<AppFilePicker*>(QStringLiteral("tradeUploadFile"));
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("tradeUploadButton"));
    ASSERT_TRUE(file && upload);
    // Sets the file that the picker will answer with, runs the pick and waits until the control
    // shows that name. The size of 4 matches the four bytes.
    const auto pick = [&](const char* name) {
        picker.file = PickedFile{.name = QString::fromLatin1(name), .size = 4, .bytes = QByteArray("a,b\n")};
        file->pickFile();
        return waitUntil([&] { return file->pickedFile() && file->pickedFile()->name == QLatin1String(name); });
    };

    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return shownToast(window.get()) == u"Choose a file first."; }));
    // The name contains ".csv" but does not end with it, so looking for the letters anywhere would
    // let it through.
    ASSERT_TRUE(pick("trades.csv.txt"));
    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return shownToast(window.get()) == u"Only .csv files are accepted for trade import."; }));
    EXPECT_TRUE(repository->imports.isEmpty()) << "refused files never reach the server";

    // The extension in capitals has to be accepted just as well.
    ASSERT_TRUE(pick("trades.CSV"));
    TradeImportResult result;
    result.message = QStringLiteral("Trades imported.");
    result.importedCount = 2;
    repository->importAnswer = result;
    // Held back, so that the second press below falls while the first request is still in flight.
    repository->importReleased = false;
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repository->imports.size() == 1; }));
    // The changed caption shows that the dialog knows an upload is running.
    EXPECT_EQ(upload->text(), QStringLiteral("Uploading..."));
    QTest::mouseClick(upload, Qt::LeftButton);
    repository->importReleased = true;
    // The action is called when the import's result is in, so this wait covers the whole upload.
    ASSERT_TRUE(waitUntil([&] { return imported == 1; }));
    EXPECT_EQ(repository->imports.size(), 1) << "one request however often Upload was pressed";
    EXPECT_EQ(repository->imports.first().profileId, user.userId);
    EXPECT_EQ(repository->imports.first().fileBytes, QByteArray("a,b\n"));
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("tradeUploadResult"))->text().contains(u"Imported: 2"));
    EXPECT_TRUE(waitUntil([&] { return shownToast(window.get()).startsWith(u"Trades imported."); }));
    // A second call would come later, from the event loop. Nothing signals that it did not happen,
    // so the loop gets 50 ms to show it.
    QTest::qWait(50);
    EXPECT_EQ(imported, 1) << "the reload after the import tells nothing again";

    // No new file is picked here: this upload works only if the successful one left the file in
    // place.
    repository->importAnswer = ServerFailure(QStringLiteral("Row 3 has no symbol."));
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownToast(window.get()) == u"Row 3 has no symbol."; }));
    EXPECT_TRUE(
        dialog->findChild<QLabel*>(QStringLiteral("tradeUploadError"))->text().contains(u"Row 3 has no symbol."));
    // Still 1 from the import before: a failure does not call the imported action.
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(file->pickedFile()) << "the file stays for a retry";
    CommonDialog::closeAll(window.get());
}

// A root master's payments kept as the server would: a new one goes on top, a correction replaces
// the amount, and the balance is the sum.
struct BookedPayments : UserAccountingRepository, SettlementRootSummaryRepository {
    QList<SubmitSettlementPaymentParams> submitted;
    QList<ModifySettlementPaymentParams> modified;
    // Newest first, because a submitted payment is put in front.
    QList<SettlementPayment> payments;

    // Credits less debits, worked out anew at each call. A correction therefore shows in the
    // balance without being booked as a difference.
    DecimalAmount balance() const {
        DecimalAmount sum;
        for (const SettlementPayment& p : payments)
            sum = sum + p.creditAmount - p.debitAmount;
        return sum;
    }
    QCoro::Task<Result<SettlementPaymentList>> getSettlementPayments(GetSettlementPaymentsParams) override {
        co_return SettlementPaymentList{payments, false};
    }
    QCoro::Task<Result<QString>> submitSettlementPayment(SubmitSettlementPaymentParams params) override {
        submitted.append(params);
        SettlementPayment p;
        // The count of submissions so far gives the ids "1", "2" and so on. They have to be
        // numbers, as a correction names its payment by a numeric id.
        p.id = QString::number(submitted.size());
        (params.entryType == SettlementPaymentEntryType::debit ? p.debitAmount : p.creditAmount) = params.amount;
        p.comment = params.note;
        // In front, so the latest payment is row 0 of the table, the one that the test corrects.
        payments.prepend(p);
        co_return QStringLiteral("Settlement payment saved.");
    }
    QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params) override {
        modified.append(params);
        // The numeric id is turned into text for the comparison. The new amount overwrites the old
        // one on the side that isDebit names.
        for (SettlementPayment& p : payments)
            if (p.id == QString::number(params.paymentId))
                (params.isDebit ? p.debitAmount : p.creditAmount) = params.amount;
        co_return QStringLiteral("Settlement payment updated.");
    }
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams) override {
        SettlementRootSummaryPage page;
        // One summary row for profile 5, the fixture's user, with the balance as it is at the time
        // of the call.
        page.rows = {SettlementRootSummaryModel{5, balance()}};
        co_return page;
    }
};

// The Accounting tab: a typed credit and a debit are each booked once and the balance follows; a
// correction in "Edit Entry" (prefilled with the payment) changes the balance and closes the
// dialog, which also goes with the tab.
TEST_F(UserActivityTabsTest, AccountingRecordsAndCorrectsPaymentsAndTheBalanceFollows) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    auto book = std::make_shared<BookedPayments>();
    // Starts from empty services and not from the fixture's: this tab is given nothing but its own
    // bloc.
    UserActivityTabServices s;
    s.accounting = [book] {
        return std::make_shared<UserAccountingBloc>(
            std::make_shared<GetSettlementPayments>(book), std::make_shared<SubmitSettlementPayment>(book),
            std::make_shared<ModifySettlementPayment>(book), std::make_shared<GetSettlementRootSummaries>(book));
    };
    auto* tab = createUserAccountingTab(user, s, window.get());
    ASSERT_TRUE(tab);
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    auto* balance = tab->findChild<QLabel*>(QStringLiteral("accountingBalance"));
    auto* amount = tab->findChild<QLineEdit*>(QStringLiteral("accountingAmount"));
    auto* comment = tab->findChild<QLineEdit*>(QStringLiteral("accountingComment"));
    auto* save = tab->findChild<QPushButton*>(QStringLiteral("accountingSave"));
    ASSERT_TRUE(balance && amount && comment && save);
    // A visible "0.0000" means that the summary has been read, and it shows that the balance is
    // written with four decimals.
    ASSERT_TRUE(waitUntil([&] { return balance->isVisibleTo(tab) && balance->text() == u"0.0000"; }));

    struct Entry {
        const char* amount;
        bool debit;
        const char* balanceAfter;
    };
    // The second amount has three decimals and is booked as 20.51, so the balance goes from 1500
    // to 1500 - 20.51 = 1479.49.
    for (const Entry& e : {Entry{"1500", false, "1500.0000"}, Entry{"20.505", true, "1479.4900"}}) {
        SCOPED_TRACE(e.amount);
        // The entry type starts as a credit. The click goes near the left edge, because the middle
        // of a stretched radio button can lie outside the part that takes clicks.
        if (e.debit)
            QTest::mouseClick(tab->findChild<QRadioButton*>(QStringLiteral("accountingDebit")), Qt::LeftButton, {},
                              QPoint(5, 5));
        QTest::keyClicks(amount, QString::fromLatin1(e.amount));
        QTest::keyClicks(comment, QStringLiteral("cash"));
        // Remembered for each round, as the list keeps the entries of the round before.
        const qsizetype before = book->submitted.size();
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return balance->text() == QLatin1String(e.balanceAfter); }))
            << balance->text().toStdString();
        EXPECT_EQ(book->submitted.size(), before + 1) << "a double click books once";
        // The cleared field matters to the loop itself: the next amount is typed and would
        // otherwise be added to this one.
        EXPECT_TRUE(amount->text().isEmpty());
    }
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 2"));

    // Nothing typed: refused before anything is sent.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"Enter a valid amount";
    }));
    EXPECT_EQ(book->submitted.size(), 2);

    // The debit (the newest row) corrected from 20.51 to 30.
    auto* table = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"));
    ASSERT_TRUE(table);
    // The place of the column whose cell opens the edit dialog.
    const int action = 7;
    // Row 0 is the latest payment, the debit. The cell's own action is called in place of a click
    // on the table.
    CellContent edit = table->model().rows()->cell(0, table->model().columns().at(action));
    ASSERT_TRUE(edit.onTap);
    edit.onTap();
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    CommonDialog* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* editAmount = dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditAmount"));
    ASSERT_TRUE(editAmount);
    // The field shows the amount as booked, 20.51, and not the 20.505 that was typed.
    EXPECT_EQ(editAmount->text(), QStringLiteral("20.51"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditComment"))->text(), QStringLiteral("cash"));
    // Selected first, so that typing replaces the prefilled amount.
    editAmount->selectAll();
    QTest::keyClicks(editAmount, QStringLiteral("30"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditReason")), QStringLiteral("typo"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("accountingEditUpdate")), Qt::LeftButton);
    // The debit is replaced and not added to: 1500 - 30 = 1470.
    ASSERT_TRUE(waitUntil([&] { return balance->text() == u"1470.0000"; })) << balance->text().toStdString();
    ASSERT_EQ(book->modified.size(), 1);
    EXPECT_TRUE(book->modified.first().isDebit);
    EXPECT_TRUE(book->modified.first().reason == u"typo");
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); })) << "closed once updated";

    // An edit dialog left open goes with its tab.
    edit = table->model().rows()->cell(0, table->model().columns().at(action));
    edit.onTap();
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    // Only the tab is deleted and the window stays, so the dialog has to close because its tab
    // went.
    delete tab;
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
}

// A credit wallet kept as the server would: an entry goes on top with the book's balance after it.
struct BookedCredits : UserCreditRepository, UserDetailsRepository {
    QList<SubmitUserCreditParams> submitted;
    // Both books share this list, and a row's creditBook tells them apart.
    QList<UserCreditTransaction> rows;
    // Decides whether the user's details include an equity exchange, on which the tab's second
    // book depends.
    bool equityExchange = false;
    bool answerHeld = false; // an entry's answer waits while this is set
    int reads = 0;

    // Uses the bloc's own rule for a book's balance, so the stored balances follow the same rule
    // as the tab.
    DecimalAmount balanceOf(const QString& book) const { return UserCreditBloc::bookBalance(rows, book); }
    void add(const QString& id, const QString& type, qint64 amount, const QString& book, const QString& comment) {
        UserCreditTransaction row;
        row.id = id;
        row.dateTime = QDateTime::currentDateTime();
        row.type = type;
        row.amount = DecimalAmount::fromInteger(amount);
        // Worked out before the row is put in, so balanceOf() still sees the book without it: a
        // debit of 5000 on 50000 stores 45000. Another book's rows do not count.
        row.balance = balanceOf(book) + (type == u"Debit" ? -row.amount : row.amount);
        row.comment = comment;
        row.creditBook = book;
        // Newest first, the order in which the tests expect the table.
        rows.prepend(row);
    }
    QCoro::Task<Result<UserCreditHistoryResult>> getUserCreditHistory(GetUserCreditParams) override {
        ++reads;
        co_return UserCreditHistoryResult{rows, {}};
    }
    QCoro::Task<Result<QString>> submitUserCredit(SubmitUserCreditParams params) override {
        // Recorded before the wait, so a request shows up here even while its answer is held.
        submitted.append(params);
        while (answerHeld)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        const bool debit = params.action == UserCreditActionType::debit;
        // Ids start at 101 and so stay clear of the three that the fixture adds. The amount is
        // booked as a whole number, or as 0 if it has no such form.
        add(QString::number(100 + submitted.size()), debit ? QStringLiteral("Debit") : QStringLiteral("Credit"),
            params.amount.roundedWhole().value_or(0), params.book, params.comment);
        co_return QStringLiteral("Credit deposited successfully.");
    }
    // Gives the limits that the tab shows, 90000 for Futures and 40000 for Equity, whichever user
    // is asked for.
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString, bool) override {
        UserDetailsForEdit details;
        UserDetailsPersonalDetails personal;
        personal.creditLimitPerClient = 90000;
        personal.equityCreditLimitPerClient = 40000;
        personal.equityCredit = 7000;
        details.details.sections.personalDetails = personal;
        // Without this entry the user has no equity exchange, and the tab shows the Futures rows
        // alone.
        if (equityExchange) {
            UserDetailsExchangeAllowEntry entry;
            entry.exchangeId = 4;
            entry.exchangeName = QStringLiteral("NSE EQUITY");
            entry.isAllowed = true;
            details.details.sections.exchangeAllow = {entry};
        }
        co_return std::optional<UserDetailsForEdit>(details);
    }
    // The credit tests do not depend on this call or on those below. They are here because the
    // interface requires them, and they answer with a failure.
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString, bool) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<Unit>> updateSection(QString, UserSectionUpdate) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString, QJsonObject) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<RentalQuota>> getRentalQuota(QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<Unit>> updateRentalQuota(QString, UpdateRentalQuotaRequest) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>> importSpreadSettingsCsv(QString, QString,
                                                                                       QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
};

// Adds a booked wallet to the tab fixture and keeps its user and streams, so live credits can be
// sent to an opened tab.
class UserCreditTabTest : public UserActivityTabsTest {
protected:
    // mayAdd stands for the session's right to add entries, and master turns on the credit limit.
    // Both are fixed when the services are made.
    UserActivityTabServices creditServices(bool mayAdd, bool master) {
        UserActivityTabServices s = services();
        auto booked = credits;
        s.credit = [booked] {
            return std::make_shared<UserCreditBloc>(std::make_shared<GetUserCredit>(booked),
                                                    std::make_shared<SubmitUserCredit>(booked),
                                                    std::make_shared<GetUserDetailsForEdit>(booked));
        };
        s.mayAddCredit = [mayAdd] { return mayAdd; };
        s.enforceCreditLimit = master;
        return s;
    }
    // By default the session may add entries and no limit is enforced. The window owns the tab, so
    // callers get a bare pointer that lasts as long as the window unless they delete it.
    QWidget* openTab(QWidget* window, bool mayAdd = true, bool master = false) {
        QWidget* tab = createUserCreditTab(user, creditServices(mayAdd, master), window);
        tab->setGeometry(0, 0, 1400, 900);
        tab->show();
        return tab;
    }
    template <class T>
    static T* named(QWidget* tab, const char* name) {
        return tab->findChild<T*>(QString::fromLatin1(name));
    }
    // False for a child that was not made as well as for a hidden one, so the tests do not fix
    // which way the tab leaves something out.
    static bool shows(QWidget* tab, const char* name) {
        QWidget* widget = named<QWidget>(tab, name);
        return widget && widget->isVisibleTo(tab);
    }
    static QString toastOf(QWidget* window) {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
        return card ? card->options().message : QString();
    }
    // The texts of one column from the top row down, taken from the model, so rows outside the
    // visible part count too. Without a row source the list is empty.
    static QStringList column(QWidget* tab, int index) {
        auto* table = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"));
        QStringList out;
        const auto rows = table->model().rows();
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            out << rows->cell(r, table->model().columns().at(index)).displayText();
        return out;
    }

    // Three entries made anew for each test. The Futures book holds 50000 - 5000 = 45000 in two
    // rows and the Equity book 20000 in one, so count and balance both tell which book is shown.
    std::shared_ptr<BookedCredits> credits = [] {
        auto booked = std::make_shared<BookedCredits>();
        booked->add(QStringLiteral("1"), QStringLiteral("Credit"), 50000, QStringLiteral("FUTURES"),
                    QStringLiteral("Weekly"));
        booked->add(QStringLiteral("2"), QStringLiteral("Credit"), 20000, QStringLiteral("EQUITY"),
                    QStringLiteral("Equity"));
        booked->add(QStringLiteral("3"), QStringLiteral("Debit"), 5000, QStringLiteral("FUTURES"),
                    QStringLiteral("Settle"));
        return booked;
    }();
};

// What the tab offers follows the session and the user: entries only for a session that may add
// them, the limit only for a master's, the two books only for a user with an equity exchange
// (otherwise the Futures rows alone).
TEST_F(UserCreditTabTest, TheTabOffersEntriesLimitAndBooksAsTheSessionAndTheUserAllow) {
    struct Case {
        const char* name;
        bool mayAdd;
        bool master;
        bool equity;
    };
    for (const Case& c :
         {Case{"administrator without the right", false, false, false}, Case{"administrator", true, false, false},
          Case{"master", true, true, false}, Case{"master, equity user", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // Set before the tab is opened, as the tab learns about the exchange from the user's
        // details.
        credits->equityExchange = c.equity;
        std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
        QWidget* tab = openTab(window.get(), c.mayAdd, c.master);
        // Two rows in each case, the equity user's included: the tab opens on the Futures book and
        // leaves the Equity row out.
        ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 2"; })) << countOf(*tab).toStdString();
        EXPECT_EQ(column(tab, 2), (QStringList{"5000", "50000"})) << "the Futures rows, newest first";
        EXPECT_EQ(shows(tab, "creditSave"), c.mayAdd);
        EXPECT_EQ(shows(tab, "creditEntryDebit"), c.mayAdd);
        // The limit belongs to the entry form, so it takes the right to add entries as well as a
        // master's session.
        EXPECT_EQ(shows(tab, "creditLimit"), c.mayAdd && c.master);
        EXPECT_EQ(shows(tab, "creditBookTabs"), c.equity);
        // The balance is part of the entry form too, so its text is read only where the form is
        // offered.
        if (c.mayAdd) {
            EXPECT_EQ(named<QLabel>(tab, "creditBalance")->text(), QStringLiteral("Balance 45000"));
        }
        if (c.mayAdd && c.master) {
            EXPECT_EQ(named<QLabel>(tab, "creditLimit")->text(), QStringLiteral("| Limit 90000"));
        }
    }
}

// Switching to the Equity book shows its rows, balance and limit, and starts the entry afresh.
TEST_F(UserCreditTabTest, SwitchingBooksShowsTheOtherBookAndClearsTheEntry) {
    credits->equityExchange = true;
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get(), true, true);
    // The books appear once the user's details are in, which may be after the tab is shown.
    ASSERT_TRUE(waitUntil([&] { return shows(tab, "creditBookTabs"); }));
    // The entry is moved away from its starting state in all three parts, type, amount and
    // comment, so that each reset can be seen.
    QTest::mouseClick(named<QRadioButton>(tab, "creditEntryDebit"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(named<QLineEdit>(tab, "creditAmount"), QStringLiteral("300"));
    QTest::keyClicks(named<QLineEdit>(tab, "creditComment"), QStringLiteral("note"));
    auto* books = named<AppTabBar>(tab, "creditBookTabs");
    // Tab 1 is the Equity book. Its rectangle is in fractions of a pixel, so the centre is turned
    // into a whole point for the click.
    QTest::mouseClick(books, Qt::LeftButton, {}, books->tabRect(1).center().toPoint());
    // Read without a wait: both books came with the one history, so switching needs no new load.
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 1"));
    // Column 4 holds the comment, and "Equity" is the comment of the one Equity entry.
    EXPECT_EQ(column(tab, 4), QStringList{"Equity"});
    EXPECT_EQ(named<QLabel>(tab, "creditBalance")->text(), QStringLiteral("Balance 20000"));
    EXPECT_EQ(named<QLabel>(tab, "creditLimit")->text(), QStringLiteral("| Limit 40000"));
    EXPECT_TRUE(named<QLineEdit>(tab, "creditAmount")->text().isEmpty());
    EXPECT_TRUE(named<QLineEdit>(tab, "creditComment")->text().isEmpty());
    EXPECT_TRUE(named<QRadioButton>(tab, "creditEntryCredit")->isChecked());
}

// An entry is checked (digits only, at least 1, a comment) before anything is sent, goes out once
// for a double click into the shown book, clears the fields and is told by one toast.
TEST_F(UserCreditTabTest, AnEntryIsCheckedThenSentOnceAndTheBookFollows) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get());
    auto* amount = named<QLineEdit>(tab, "creditAmount");
    auto* comment = named<QLineEdit>(tab, "creditComment");
    auto* save = named<QPushButton>(tab, "creditSave");
    ASSERT_TRUE(waitUntil([&] { return save->isVisibleTo(tab); }));

    // Typed key by key, so the field's filter sees each character; the digits 1, 2 and 5 are what
    // is left.
    QTest::keyClicks(amount, QStringLiteral("1a-2.5"));
    EXPECT_EQ(amount->text(), QStringLiteral("125")) << "letters and signs cannot be typed";
    amount->clear();
    struct Refusal {
        const char* amount;
        const char* comment;
        const char* message;
    };
    // The three cases are an amount below 1, no amount, and a comment of blanks alone, which
    // counts as none.
    for (const Refusal& r : {Refusal{"0", "note", "Amount must be a whole number of at least 1"},
                             Refusal{"", "note", "Amount must be a whole number of at least 1"},
                             Refusal{"40", " ", "Please enter a comment"}}) {
        SCOPED_TRACE(r.message);
        // The first two cases expect the same message, so a toast left over from one would satisfy
        // the wait of the next.
        AppToast::dismiss(window.get());
        amount->setText(QString::fromLatin1(r.amount));
        comment->setText(QString::fromLatin1(r.comment));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return toastOf(window.get()) == QLatin1String(r.message); }));
        EXPECT_EQ(amount->text(), QString::fromLatin1(r.amount)) << "the fields keep their text";
    }
    EXPECT_TRUE(credits->submitted.isEmpty());

    amount->clear();
    comment->clear();
    QTest::mouseClick(named<QRadioButton>(tab, "creditEntryDebit"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(amount, QStringLiteral("700"));
    // The blanks around the comment have to be gone by the time it is sent.
    QTest::keyClicks(comment, QStringLiteral(" cash out "));
    AppToast::dismiss(window.get());
    // With the answer held, the next two presses fall while the entry is still on its way.
    credits->answerHeld = true;
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    // The fields are emptied by the press itself and do not wait for the answer.
    EXPECT_TRUE(amount->text().isEmpty());
    QTest::qWait(20);
    // Pressed again after the event loop has run, with both fields empty. Taken as a new entry, it
    // would be refused for its missing amount.
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(toastOf(window.get()), QString()) << "no warning about the fields the entry cleared";
    credits->answerHeld = false;
    EXPECT_TRUE(amount->text().isEmpty());
    EXPECT_TRUE(comment->text().isEmpty());
    // The debit comes off the Futures balance: 45000 - 700 = 44300.
    ASSERT_TRUE(waitUntil([&] { return named<QLabel>(tab, "creditBalance")->text() == u"Balance 44300"; }))
        << named<QLabel>(tab, "creditBalance")->text().toStdString();
    ASSERT_EQ(credits->submitted.size(), 1) << "a double click books once";
    const SubmitUserCreditParams& sent = credits->submitted.first();
    EXPECT_EQ(sent.action, UserCreditActionType::debit);
    EXPECT_EQ(sent.amount, DecimalAmount::fromInteger(700));
    EXPECT_EQ(sent.comment, QStringLiteral("cash out"));
    EXPECT_EQ(sent.book, QStringLiteral("FUTURES"));
    EXPECT_EQ(sent.profileId, user.userId);
    EXPECT_TRUE(waitUntil([&] { return toastOf(window.get()) == u"Credit deposited successfully."; }))
        << "presses while the entry is on its way are part of it: " << toastOf(window.get()).toStdString();
    EXPECT_EQ(column(tab, 1).first(), QStringLiteral("Debit"));
}

// The amount's words float under the field while it has focus and text, and go when it is
// cleared, on Enter and when the field loses focus.
TEST_F(UserCreditTabTest, TheAmountInWordsFloatsUnderTheFieldWhileTyping) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get());
    auto* amount = named<QLineEdit>(tab, "creditAmount");
    auto* words = named<QLabel>(tab, "creditAmountWords");
    ASSERT_TRUE(waitUntil([&] { return amount->isVisibleTo(tab); }));
    // A field has keyboard focus only in the active window, and the words depend on that focus.
    window->activateWindow();
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("150000"));
    ASSERT_TRUE(waitUntil([&] { return words->isVisibleTo(tab); }));
    // The words follow the Indian grouping: 150000 is one lakh (100000) and fifty thousand.
    EXPECT_EQ(words->text(), QStringLiteral("One lakh fifty thousand"));
    // The field's lower edge is mapped into the tab, so the two heights can be compared even if
    // the field sits in a nested layout.
    EXPECT_GE(words->y(), amount->mapTo(tab, QPoint(0, amount->height())).y()) << "under the field";
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_FALSE(words->isVisibleTo(tab));
    QTest::keyClicks(amount, QStringLiteral("25"));
    EXPECT_TRUE(words->isVisibleTo(tab));
    // The field still has its focus and the text 25 here, so Enter alone is what hides the words.
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_FALSE(words->isVisibleTo(tab));
    // Typing on after Enter brings the words back, so the hiding lasts no longer than the next
    // change.
    QTest::keyClicks(amount, QStringLiteral("0"));
    ASSERT_TRUE(words->isVisibleTo(tab));
    // Moving to the comment takes the focus away while the amount keeps its text.
    named<QLineEdit>(tab, "creditComment")->setFocus();
    EXPECT_FALSE(words->isVisibleTo(tab));
}

// Live credits reach only the tab of the profile they name, through the page slot and the
// broadcast alike: a message delivered twice (and the stored row it repeats) leaves one row, and
// the balance follows. Two tabs of two users, 200 rounds.
TEST_F(UserCreditTabTest, EachTabTakesItsOwnUsersLiveCreditsOnce) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* first = openTab(window.get());
    const UserDetailsStreamUser other{QStringLiteral("8"), QStringLiteral("88"), QStringLiteral("bob")};
    // Both tabs read the same wallet and start with the same two Futures rows, so whatever sets
    // them apart later comes from the live messages.
    QWidget* second = createUserCreditTab(other, creditServices(true, false), window.get());
    ASSERT_TRUE(waitUntil([&] { return countOf(*first) == u"RECORD 2" && countOf(*second) == u"RECORD 2"; }));
    const int reads = credits->reads;
    for (int round = 0; round < 200; ++round) {
        WalletCreditStreamMessage m;
        // A new id for each round, well clear of the stored ids, so no round can replace another's
        // row.
        m.transactionId = QString::number(1000 + round);
        // Profile 3 is viewed by neither tab, so the sender's side adds no row to them.
        m.fromProfileId = 3;
        // Even rounds go to the first tab's profile and odd ones to the second's, 100 each.
        m.toProfileId = round % 2 == 0 ? 5 : 8;
        m.amount = 10;
        // The whole division gives rounds 0 and 1 the same step, so each profile climbs by 10 a
        // message from 45010 to 45000 + 10 * 100 = 46000.
        m.toBalanceAfter = 45000 + 10 * (round / 2 + 1);
        m.txnType = QStringLiteral("CREDIT_TRANSFER");
        // Sent twice on purpose: 2 stored rows and 100 live ones make 102, where counting both
        // deliveries would make 202.
        pages.dispatchWalletCredit(m);
        Q_EMIT broadcasts.walletCreditMessages(m);
    }
    ASSERT_TRUE(waitUntil([&] { return countOf(*first) == u"RECORD 102" && countOf(*second) == u"RECORD 102"; }))
        << countOf(*first).toStdString() << " " << countOf(*second).toStdString();
    EXPECT_EQ(named<QLabel>(first, "creditBalance")->text(), QStringLiteral("Balance 46000"));
    EXPECT_EQ(column(first, 1).first(), QStringLiteral("Credit"));
    EXPECT_EQ(credits->reads, reads) << "live rows come without a reload";

    // The stream's copy of a stored entry (its id and "-c") replaces it in place.
    WalletCreditStreamMessage again;
    // Id 3 is the stored Futures debit of 5000. The message tells it from the sender's side, with
    // profile 5 paying and the same 45000 left afterwards.
    again.transactionId = QStringLiteral("3");
    again.fromProfileId = 5;
    again.toProfileId = 3;
    again.amount = 5000;
    again.fromBalanceAfter = 45000;
    again.txnType = QStringLiteral("CLIENT_CREDIT_WITHDRAW");
    Q_EMIT broadcasts.walletCreditMessages(again);
    // The count is expected to stay as it is, so there is no change to wait for; the pause gives a
    // late row the chance to appear.
    QTest::qWait(20);
    EXPECT_EQ(countOf(*first), QStringLiteral("RECORD 102"));
    // With the second tab gone, the message is sent through the page registry too. It must not
    // reach the deleted tab or add a row to the first.
    delete second;
    pages.dispatchWalletCredit(again);
    EXPECT_EQ(countOf(*first), QStringLiteral("RECORD 102"));

    // A movement below 0.0001 is no entry; a wallet snapshot of the viewed profile that says
    // credit was received becomes one for the difference, a snapshot of another profile nothing.
    WalletCreditStreamMessage dust = again;
    dust.transactionId = QStringLiteral("dust");
    // Half of the smallest amount that counts. The rest is copied from the message before, so it
    // still names the viewed profile under a new id.
    dust.amount = 0.00005;
    Q_EMIT broadcasts.walletCreditMessages(dust);
    WalletUpdatedStreamMessage snapshot;
    // Profile 8 is not the user of the tab that is still open, so its balance of 99999 must leave
    // no trace there.
    snapshot.profileId = 8;
    snapshot.creditBalance = QStringLiteral("99999");
    snapshot.reason = QStringLiteral("credit_received");
    Q_EMIT broadcasts.walletUpdatedMessages(snapshot);
    EXPECT_EQ(countOf(*first), QStringLiteral("RECORD 102"));
    snapshot.profileId = 5;
    // A snapshot carries a balance and no amount, so the entry is the difference from the balance
    // shown: 46500 - 46000 = 500. The reason is still the one set above.
    snapshot.creditBalance = QStringLiteral("46500");
    Q_EMIT broadcasts.walletUpdatedMessages(snapshot);
    ASSERT_TRUE(waitUntil([&] { return countOf(*first) == u"RECORD 103"; })) << countOf(*first).toStdString();
    EXPECT_EQ(column(first, 2).first(), QStringLiteral("500"));
    EXPECT_EQ(named<QLabel>(first, "creditBalance")->text(), QStringLiteral("Balance 46500"));
}

} // namespace
} // namespace brakenvale
