#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/net_position_footer.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/users/presentation/desktop/user_activity_tabs.h"
#include "features/users/presentation/user_accounting_bloc.h"
#include "features/users/presentation/user_pending_order_bloc.h"
#include "features/users/presentation/user_position_bloc.h"
#include "features/users/presentation/user_rejection_log_bloc.h"
#include "features/users/presentation/user_trades_bloc.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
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
    std::optional<QString> failure;
    QList<UserRejectionLog> rejections;
    QList<UserPendingOrder> pending;
    QList<GetUserRejectionLogParams> rejectionReads;
    int pendingReads = 0;
    UserPositionsResult positions;
    QList<ImportUserPositionsParams> imports;
    Result<TradeImportResult> importAnswer = TradeImportResult{};
    bool importReleased = true;

    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams) override {
        ++pendingReads;
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserPendingOrder>(pending);
    }
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return UserTradesPage{};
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
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList(); }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList(); }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams params) override {
        imports.append(params);
        while (!importReleased)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return importAnswer;
    }
};

class UserActivityTabsTest : public ::testing::Test {
protected:
    UserActivityTabServices services() {
        UserActivityTabServices s;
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
        s.pages = &pages;
        s.broadcasts = &broadcasts;
        return s;
    }
    static QString messageOf(QWidget& tab) {
        auto* label = tab.findChild<QLabel*>(QStringLiteral("activityTabMessage"));
        return label && label->isVisibleTo(&tab) ? label->text() : QString();
    }
    static QString countOf(QWidget& tab) {
        return tab.findChild<QLabel*>(QStringLiteral("activityTabRecordCount"))->text();
    }

    std::shared_ptr<FakeActivityRepository> repository = std::make_shared<FakeActivityRepository>();
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
    const UserDetailsStreamUser user{QStringLiteral("5"), QStringLiteral("77"), QStringLiteral("ann")};
};

TEST_F(UserActivityTabsTest, AFailedLoadSaysErrorAndItsMessageOnEveryTab) {
    repository->failure = QStringLiteral("Failed to fetch orders.");
    for (UserActivityTab kind :
         {UserActivityTab::trades, UserActivityTab::pendingOrders, UserActivityTab::rejectionLog}) {
        std::unique_ptr<QWidget> tab(createUserActivityTab(kind, user, services()));
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(waitUntil([&] { return messageOf(*tab).startsWith(u"Error: "); }));
        EXPECT_EQ(messageOf(*tab), QStringLiteral("Error: Failed to fetch orders."));
    }
    EXPECT_EQ(createUserActivityTab(UserActivityTab::trades, user, UserActivityTabServices{}), nullptr);
}

TEST_F(UserActivityTabsTest, TheRejectionTabListsThisWeeksRowsAndTakesLiveOnesUntilItCloses) {
    UserRejectionLog row;
    row.id = QStringLiteral("1");
    row.dateTime = QDateTime::currentDateTime();
    repository->rejections = {row};
    std::unique_ptr<QWidget> tab(createUserActivityTab(UserActivityTab::rejectionLog, user, services()));
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    EXPECT_TRUE(messageOf(*tab).isEmpty());
    ASSERT_EQ(repository->rejectionReads.size(), 1);
    const DateRange week = DateFilterDefaults::currentWeekRange();
    EXPECT_EQ(repository->rejectionReads.first().fromDate->date(), week.start);
    EXPECT_EQ(repository->rejectionReads.first().toDate->date(), week.end);

    RejectionLogStreamMessage live;
    live.profileId = 5;
    live.userRejection.id = QStringLiteral("2");
    live.userRejection.dateTime = QDateTime::currentDateTime();
    pages.dispatchRejectionLog(live);
    Q_EMIT broadcasts.rejectionLogMessages(live);
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 2"));

    tab.reset();
    EXPECT_FALSE(pages.userDetailsRejectionLogHandler.isFilled()); // released with the tab
}

// The bulk cancel the tab sends: every call is kept and answered when the test says.
struct HeldCancels {
    QList<QList<qint64>> sent;
    Result<QJsonObject> answer = QJsonObject{{"message", "ok"}, {"data", QJsonObject{{"cancelled", 2}}}};
    bool released = false;

    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64>)> cancel() {
        return [this](QList<qint64> ids) -> QCoro::Task<Result<QJsonObject>> {
            sent.append(ids);
            while (!released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return answer;
        };
    }
};

UserPendingOrder pendingRow(const char* id) {
    UserPendingOrder order;
    order.id = QString::fromLatin1(id);
    order.symbol = QStringLiteral("RELIANCE");
    order.status = QStringLiteral("Pending");
    return order;
}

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
        EXPECT_EQ(refused->findChild<QPushButton*>(QStringLiteral("userPendingCancelAll")), nullptr);
    }
    s.mayCancel = [] { return true; };
    repository->pendingReads = 0;
    repository->pending = {};
    auto* tab = createUserActivityTab(UserActivityTab::pendingOrders, user, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    auto* cancelAll = tab->findChild<QPushButton*>(QStringLiteral("userPendingCancelAll"));
    ASSERT_TRUE(cancelAll);
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 0" && repository->pendingReads == 1; }));
    EXPECT_FALSE(cancelAll->isEnabled()) << "nothing to cancel";

    repository->pending = {pendingRow("11"), pendingRow("12"), pendingRow("x")};
    delete tab;
    tab = createUserActivityTab(UserActivityTab::pendingOrders, user, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    cancelAll = tab->findChild<QPushButton*>(QStringLiteral("userPendingCancelAll"));
    ASSERT_TRUE(waitUntil([&] { return cancelAll->isEnabled(); }));
    const int readsBefore = repository->pendingReads;
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return confirmYes(window.get()) != nullptr; }));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1) << "one question";
    QAbstractButton* yes = confirmYes(window.get());
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cancels.sent.size() == 1; }));
    EXPECT_EQ(cancels.sent.first(), (QList<qint64>{11, 12})) << "ids that are not numbers are left out";
    EXPECT_FALSE(cancelAll->isEnabled()) << "no second cancel while one is in flight";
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

// Quotes a test sets by symbol, announced like the market watch's.
struct SetQuotes : PositionQuoteSource {
    PositionQuoteBook book;
    PositionQuoteBook quotes() const override { return book; }
    void set(const QString& symbol, double bid) {
        PositionQuote quote;
        quote.bid = bid;
        quote.ask = bid;
        quote.last = bid;
        book = PositionQuoteBook{};
        book.quotes.insert(PositionQuoteBook::normalizeSymbol(symbol), quote);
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
    row.net.buyQty = 10;
    row.net.netQty = 10;
    row.net.lots = 10;
    row.net.netAvgPrice = 100;
    row.net.cmp = 100;
    row.net.realizedPnl = 100;
    row.net.brokerage = 20;
    repository->positions.positions = {row};
    repository->positions.totalBrokerage = 20;
    repository->positions.realisedPnl = 100;
    repository->positions.credit = 1000;

    SetQuotes quotes;
    quotes.set(QStringLiteral("RELIANCE"), 74.95);
    QStringList held;
    QStringList released;
    UserActivityTabServices s = services();
    s.quotes = &quotes;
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
    const QList<Case> cases{
        {74.95, {"100.00", "-250.50", "20.00", "0.00", "-170.50"}, true, true},
        {130, {"100.00", "300.00", "20.00", "0.00", "380.00"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        quotes.set(QStringLiteral("RELIANCE"), c.bid);
        EXPECT_EQ(footer->formulaTexts(), c.texts);
        EXPECT_EQ(footer->formulaValueNegative(1), c.m2mNegative);
        EXPECT_EQ(footer->formulaValueNegative(4), c.netNegative);
    }
    EXPECT_EQ(footer->marginFigures().credit, QStringLiteral("1,000.00"));
    EXPECT_EQ(footer->marginFigures().equity, QStringLiteral("1,380.00")) << "credit plus the live net";

    EXPECT_FALSE(held.isEmpty());
    EXPECT_TRUE(released.isEmpty());
    tab.reset();
    EXPECT_EQ(released, held) << "the quotes are let go with the tab";
}

// The open-file dialog: answers with the file the test names.
struct NamedFilePicker : FilePickerDialog {
    PickedFile file;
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
    s.filePicker = &picker;
    int imported = 0;
    CommonDialog* dialog = showUserTradeUploadDialog(window.get(), user, true, s, [&] { ++imported; });
    ASSERT_TRUE(dialog);
    auto* file = dialog->findChild<AppFilePicker*>(QStringLiteral("tradeUploadFile"));
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("tradeUploadButton"));
    ASSERT_TRUE(file && upload);
    const auto pick = [&](const char* name) {
        picker.file = PickedFile{.name = QString::fromLatin1(name), .size = 4, .bytes = QByteArray("a,b\n")};
        file->pickFile();
        return waitUntil([&] { return file->pickedFile() && file->pickedFile()->name == QLatin1String(name); });
    };

    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return shownToast(window.get()) == u"Choose a file first."; }));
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
    QTest::qWait(50);
    EXPECT_EQ(imported, 1) << "the reload after the import tells nothing again";

    repository->importAnswer = ServerFailure(QStringLiteral("Row 3 has no symbol."));
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownToast(window.get()) == u"Row 3 has no symbol."; }));
    EXPECT_TRUE(
        dialog->findChild<QLabel*>(QStringLiteral("tradeUploadError"))->text().contains(u"Row 3 has no symbol."));
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(file->pickedFile()) << "the file stays for a retry";
    CommonDialog::closeAll(window.get());
}

// A root master's payments kept as the server would: a new one goes on top, a correction replaces
// the amount, and the balance is the sum.
struct BookedPayments : UserAccountingRepository, SettlementRootSummaryRepository {
    QList<SubmitSettlementPaymentParams> submitted;
    QList<ModifySettlementPaymentParams> modified;
    QList<SettlementPayment> payments;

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
        p.id = QString::number(submitted.size());
        (params.entryType == SettlementPaymentEntryType::debit ? p.debitAmount : p.creditAmount) = params.amount;
        p.comment = params.note;
        payments.prepend(p);
        co_return QStringLiteral("Settlement payment saved.");
    }
    QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params) override {
        modified.append(params);
        for (SettlementPayment& p : payments)
            if (p.id == QString::number(params.paymentId))
                (params.isDebit ? p.debitAmount : p.creditAmount) = params.amount;
        co_return QStringLiteral("Settlement payment updated.");
    }
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams) override {
        SettlementRootSummaryPage page;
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
    ASSERT_TRUE(waitUntil([&] { return balance->isVisibleTo(tab) && balance->text() == u"0.0000"; }));

    struct Entry {
        const char* amount;
        bool debit;
        const char* balanceAfter;
    };
    for (const Entry& e : {Entry{"1500", false, "1500.0000"}, Entry{"20.505", true, "1479.4900"}}) {
        SCOPED_TRACE(e.amount);
        if (e.debit)
            QTest::mouseClick(tab->findChild<QRadioButton*>(QStringLiteral("accountingDebit")), Qt::LeftButton, {},
                              QPoint(5, 5));
        QTest::keyClicks(amount, QString::fromLatin1(e.amount));
        QTest::keyClicks(comment, QStringLiteral("cash"));
        const qsizetype before = book->submitted.size();
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return balance->text() == QLatin1String(e.balanceAfter); }))
            << balance->text().toStdString();
        EXPECT_EQ(book->submitted.size(), before + 1) << "a double click books once";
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
    const int action = 7;
    CellContent edit = table->model().rows()->cell(0, table->model().columns().at(action));
    ASSERT_TRUE(edit.onTap);
    edit.onTap();
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    CommonDialog* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* editAmount = dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditAmount"));
    ASSERT_TRUE(editAmount);
    EXPECT_EQ(editAmount->text(), QStringLiteral("20.51"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditComment"))->text(), QStringLiteral("cash"));
    editAmount->selectAll();
    QTest::keyClicks(editAmount, QStringLiteral("30"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditReason")), QStringLiteral("typo"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("accountingEditUpdate")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return balance->text() == u"1470.0000"; })) << balance->text().toStdString();
    ASSERT_EQ(book->modified.size(), 1);
    EXPECT_TRUE(book->modified.first().isDebit);
    EXPECT_TRUE(book->modified.first().reason == u"typo");
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); })) << "closed once updated";

    // An edit dialog left open goes with its tab.
    edit = table->model().rows()->cell(0, table->model().columns().at(action));
    edit.onTap();
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    delete tab;
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
}

} // namespace
} // namespace brakenvale
