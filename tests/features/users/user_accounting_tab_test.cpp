// The accounting tab: payments recorded and corrected, and the balance that follows them.
#include "core/network/api_type.h"
#include "features/user_activity/presentation/desktop/user_accounting_columns.h"
#include "tests/features/users/user_activity_tabs_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A root master's payments kept as the server would: a new one goes on top, a correction replaces
// the amount, and the balance is the sum.
struct BookedPayments : UserAccountingRepository, SettlementRootSummaryRepository {
    // Filled before the failure check, so its size counts attempts, failed ones included, and not
    // booked payments.
    QList<SubmitSettlementPaymentParams> submitted;
    QList<ModifySettlementPaymentParams> modified;
    // Newest first: this order is the row order the table shows, so row 0 is the latest payment.
    QList<SettlementPayment> payments;
    // The next save fails with this message and books nothing.
    std::optional<QString> failNext;

    // Worked out afresh from the whole list at each call, so a corrected amount replaces the old
    // one in the sum with no running total to repair. An empty book gives the default amount,
    // which the tab shows as "0.0000".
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
        // The exchange takes the message and clears it in one step, so one setting fails one save
        // and the next press is booked as usual.
        if (std::optional<QString> failure = std::exchange(failNext, std::nullopt))
            co_return ServerFailure(*failure);
        SettlementPayment p;
        // The list has already grown by this call, so the first payment gets "1". A failed save
        // uses up a number too: after two failures the first booked payment is "3". Ids never
        // repeat because the list never shrinks.
        p.id = QString::number(submitted.size());
        (params.entryType == SettlementPaymentEntryType::debit ? p.debitAmount : p.creditAmount) = params.amount;
        p.comment = params.note;
        payments.prepend(p);
        co_return QStringLiteral("Settlement payment saved.");
    }
    QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params) override {
        modified.append(params);
        // Ids are compared as text, and one that matches nothing changes no payment. The side not
        // named by isDebit keeps its amount.
        for (SettlementPayment& p : payments)
            if (p.id == QString::number(params.paymentId))
                (params.isDebit ? p.debitAmount : p.creditAmount) = params.amount;
        co_return QStringLiteral("Settlement payment updated.");
    }
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams) override {
        SettlementRootSummaryPage page;
        // The balance is taken when the summary is asked for, so a summary read after a save or a
        // correction already includes it.
        page.rows = {SettlementRootSummaryModel{5, balance()}};
        co_return page;
    }
};

// The Accounting tab over a book of payments, shown in the window, with the fields the tests use.
struct AccountingTab {
    // The fields below are found among this widget's descendants, so deleting the tab leaves all
    // five pointers dangling.
    QWidget* tab = nullptr;
    QLabel* balance = nullptr;
    QLineEdit* amount = nullptr;
    QLineEdit* comment = nullptr;
    QPushButton* save = nullptr;
};

// A tab that could not be made, or a field not found, comes back as null for the caller to assert
// on; ASSERT macros can't be used here, as they return from a void function.
AccountingTab openAccountingTab(const UserDetailsStreamUser& user, const std::shared_ptr<BookedPayments>& book,
                                QWidget* window) {
    UserActivityTabServices s;
    // The lambda holds its own reference to the book, and the four use cases share that one book.
    // That is what lets a payment saved through one of them turn up in the list and the balance
    // read through the others.
    s.accounting = [book] {
        return std::make_shared<UserAccountingBloc>(
            std::make_shared<GetSettlementPayments>(book), std::make_shared<SubmitSettlementPayment>(book),
            std::make_shared<ModifySettlementPayment>(book), std::make_shared<GetSettlementRootSummaries>(book));
    };
    AccountingTab opened;
    opened.tab = createUserAccountingTab(user, s, window);
    if (!opened.tab)
        return opened;
    opened.tab->setGeometry(0, 0, 1400, 900);
    opened.tab->show();
    opened.balance = opened.tab->findChild<QLabel*>(QStringLiteral("accountingBalance"));
    opened.amount = opened.tab->findChild<QLineEdit*>(QStringLiteral("accountingAmount"));
    opened.comment = opened.tab->findChild<QLineEdit*>(QStringLiteral("accountingComment"));
    opened.save = opened.tab->findChild<QPushButton*>(QStringLiteral("accountingSave"));
    return opened;
}

// The Accounting tab: a typed credit and a debit are each booked once and the balance follows; a
// correction in "Edit Entry" (prefilled with the payment) changes the balance and closes the
// dialog, which also goes with the tab.
TEST_F(UserActivityTabsTest, AccountingRecordsAndCorrectsPaymentsAndTheBalanceFollows) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    auto book = std::make_shared<BookedPayments>();
    const AccountingTab opened = openAccountingTab(user, book, window.get());
    ASSERT_TRUE(opened.tab && opened.balance && opened.amount && opened.comment && opened.save);
    auto [tab, balance, amount, comment, save] = opened;
    // Waits for the starting balance, so that the later change to 1500.0000 can be put down to the
    // save. isVisibleTo asks about the label within the tab, whether or not the window itself is
    // on screen.
    ASSERT_TRUE(waitUntil([&] { return balance->isVisibleTo(tab) && balance->text() == u"0.0000"; }));

    // balanceAfter is a running figure, so the entries must stay in this order.
    struct Entry {
        const char* amount;
        bool debit;
        const char* balanceAfter;
    };
    // The second entry also covers rounding: 20.505 is booked as 20.51, and 1500 - 20.51 =
    // 1479.49. Unrounded it would leave 1479.495.
    for (const Entry& e : {Entry{"1500", false, "1500.0000"}, Entry{"20.505", true, "1479.4900"}}) {
        SCOPED_TRACE(e.amount);
        // The credit entry relies on the form's initial choice. The click goes near the left edge,
        // where the indicator is, because the centre of a wide radio button can lie outside the
        // part that reacts.
        if (e.debit)
            QTest::mouseClick(tab->findChild<QRadioButton*>(QStringLiteral("accountingDebit")), Qt::LeftButton, {},
                              QPoint(5, 5));
        // Keys are added to what the field holds, so the second round needs the form emptied by
        // the first save.
        QTest::keyClicks(amount, QString::fromLatin1(e.amount));
        QTest::keyClicks(comment, QStringLiteral("cash"));
        const qsizetype before = book->submitted.size();
        // No wait between the two presses: the second must find the first save under way or the
        // form already empty, and book nothing in either case.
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
    // The column number looked up next comes from userAccountingColumns(), so it fits this table's
    // cells just as long as both have the same columns.
    EXPECT_EQ(table->model().columns(), userAccountingColumns().columns());
    const ViewTableColumn action = userAccountingColumns().find(QStringLiteral("action"))->column;
    CellContent edit = table->model().rows()->cell(0, action);
    ASSERT_TRUE(edit.onTap);
    // Runs the cell's action directly, which spares the test from working out where the cell is
    // painted.
    edit.onTap();
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    CommonDialog* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* editAmount = dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditAmount"));
    ASSERT_TRUE(editAmount);
    EXPECT_EQ(editAmount->text(), QStringLiteral("20.51"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditComment"))->text(), QStringLiteral("cash"));
    // Without the selection the typed 30 would join the 20.51 already there.
    editAmount->selectAll();
    QTest::keyClicks(editAmount, QStringLiteral("30"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("accountingEditReason")), QStringLiteral("typo"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("accountingEditUpdate")), Qt::LeftButton);
    // 1500 - 30 = 1470: the new amount replaces the old debit. Added to it, the balance would be
    // 1449.49.
    ASSERT_TRUE(waitUntil([&] { return balance->text() == u"1470.0000"; })) << balance->text().toStdString();
    ASSERT_EQ(book->modified.size(), 1);
    EXPECT_TRUE(book->modified.first().isDebit);
    EXPECT_TRUE(book->modified.first().reason == u"typo");
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); })) << "closed once updated";

    // An edit dialog left open goes with its tab.
    edit = table->model().rows()->cell(0, action);
    edit.onTap();
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    // The window stays, and the dialogs are looked up on it, so an empty list afterwards shows
    // that the tab's end closed the dialog. The table and the fields must not be touched from here
    // on.
    delete tab;
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
}

// A save that failed, or whose outcome is not known, keeps what was typed for the next press;
// only a saved payment empties the form.
TEST_F(UserActivityTabsTest, AccountingKeepsTheTypedPaymentUntilItIsSaved) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    auto book = std::make_shared<BookedPayments>();
    const AccountingTab opened = openAccountingTab(user, book, window.get());
    ASSERT_TRUE(opened.tab && opened.balance && opened.amount && opened.comment && opened.save);
    auto [tab, balance, amount, comment, save] = opened;
    ASSERT_TRUE(waitUntil([&] { return balance->isVisibleTo(tab) && balance->text() == u"0.0000"; }));
    QTest::keyClicks(amount, QStringLiteral("500"));
    QTest::keyClicks(comment, QStringLiteral("cash"));
    const auto toast = [&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    };
    for (const QString& failure :
         {QString(ApiType::kOutcomeUnknownMessage), QStringLiteral("Failed to save settlement payment.")}) {
        SCOPED_TRACE(failure.toStdString());
        // Clears the toast of the round before, so the text awaited below comes from this press.
        AppToast::dismiss(window.get());
        // Set in each round, since a save uses it up.
        book->failNext = failure;
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return toast() == failure; })) << toast().toStdString();
        EXPECT_EQ(amount->text(), QStringLiteral("500"));
        EXPECT_EQ(comment->text(), QStringLiteral("cash"));
    }
    // Nothing is typed again: reaching 500.0000 shows that the text kept through both failures is
    // what gets sent.
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return balance->text() == u"500.0000"; })) << balance->text().toStdString();
    EXPECT_TRUE(amount->text().isEmpty());
    EXPECT_TRUE(comment->text().isEmpty());
    // Two failed attempts and one booked. Had the failed ones been booked as well, the balance
    // would have read 1500.0000.
    EXPECT_EQ(book->submitted.size(), 3);
}

} // namespace
} // namespace brakenvale
