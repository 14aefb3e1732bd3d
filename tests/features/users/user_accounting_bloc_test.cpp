/*
 * Drives UserAccountingBloc against two in-memory fakes and checks what it sends and which states
 * it shows. A test sets the fakes' replies, adds events, waits for the state it expects and then
 * reads what the fakes recorded. The fixture shares both fakes with the blocs it builds, so a
 * reply changed after the load applies to the bloc's next request. AccountingGate stops payment
 * calls midway, which lets a test look at the state between a request and its reply; summary reads
 * have no gate.
 */
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "tests/support/decimal_text.h"
#include "tests/support/run_task.h"

#include <QCoroSignal>

#include <algorithm>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Replies released by the test: while `held`, every call waits for release(); so do the next
// `holdNext` calls.
class AccountingGate : public QObject {
    Q_OBJECT
public:
    bool held = false;
    int holdNext = 0;
    // The signal is not stored: it resumes the calls waiting at that moment and is lost when none
    // wait. While `held` stays set, a later call needs another release().
    void release() { Q_EMIT released(); }
    // Decides on entry, before it suspends. With holdNext = 1 and `held` false, the first call
    // sees 1, sets it to 0 and waits; the second sees 0 and passes at once. The max keeps the
    // count from going below zero.
    QCoro::Task<> pass() {
        const bool wait = held || holdNext > 0;
        holdNext = std::max(0, holdNext - 1);
        if (wait) {
            auto released = qCoro(this, &AccountingGate::released);
            co_await released;
        }
    }
Q_SIGNALS:
    void released();
};

struct FakeAccountingRepository : UserAccountingRepository {
    AccountingGate gate;
    QList<Result<SettlementPaymentList>> lists; // taken in turn; the last one repeats
    Result<QString> saveReply = QStringLiteral("Settlement payment saved.");
    QList<GetSettlementPaymentsParams> listed;
    QList<SubmitSettlementPaymentParams> submitted;
    QList<ModifySettlementPaymentParams> modified;

    QCoro::Task<Result<SettlementPaymentList>> getSettlementPayments(GetSettlementPaymentsParams params) override {
        listed.append(params);
        // The reply is picked before the wait, so the order of the calls decides who gets which
        // entry, not the order of release. `lists` must hold at least one entry by then.
        const Result<SettlementPaymentList> reply = lists.size() > 1 ? lists.takeFirst() : lists.first();
        auto passing = gate.pass();
        co_await passing;
        co_return Result<SettlementPaymentList>(reply);
    }
    QCoro::Task<Result<QString>> submitSettlementPayment(SubmitSettlementPaymentParams params) override {
        submitted.append(params);
        auto passing = gate.pass();
        co_await passing;
        // Read after the gate, unlike the list replies: a saveReply changed while the call waits
        // is the one returned.
        co_return Result<QString>(saveReply);
    }
    QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params) override {
        modified.append(params);
        auto passing = gate.pass();
        co_await passing;
        co_return Result<QString>(saveReply);
    }
};

struct FakeRootSummaries : SettlementRootSummaryRepository {
    QList<Result<SettlementRootSummaryPage>> pages; // taken in turn; the last one repeats
    QList<GetSettlementRootSummariesParams> asked;
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams params) override {
        asked.append(params);
        const Result<SettlementRootSummaryPage> reply = pages.size() > 1 ? pages.takeFirst() : pages.first();
        co_return Result<SettlementRootSummaryPage>(reply);
    }
};

SettlementPaymentList paymentsWithIds(std::initializer_list<const char*> ids) {
    SettlementPaymentList list;
    for (const char* id : ids) {
        SettlementPayment payment;
        payment.id = QString::fromLatin1(id);
        list.payments.append(payment);
    }
    return list;
}

SettlementRootSummaryPage balancePage(const char* balance) {
    return SettlementRootSummaryPage{{SettlementRootSummaryModel{42, decimalAmount(balance)}}};
}

class UserAccountingBlocTest : public ::testing::Test {
protected:
    // A single entry repeats, so the reload after a save gets the same two payments and the same
    // 1000.5 unless a test replaces them.
    void SetUp() override {
        repository->lists = {paymentsWithIds({"1", "2"})};
        summaries->pages = {balancePage("1000.5")};
    }
    std::unique_ptr<UserAccountingBloc> makeBloc() {
        return std::make_unique<UserAccountingBloc>(std::make_shared<GetSettlementPayments>(repository),
                                                    std::make_shared<SubmitSettlementPayment>(repository),
                                                    std::make_shared<ModifySettlementPayment>(repository),
                                                    std::make_shared<GetSettlementRootSummaries>(summaries));
    }
    // Points into the bloc's own state and is null while it is not loaded. The tests call it
    // afresh for each look and mostly dereference it unchecked, so they rely on the bloc staying
    // loaded through saves and failed reloads.
    static const UserAccountingState* loadedOf(const UserAccountingBloc& bloc) {
        return bloc.state().status == LoadStatus::loaded ? &bloc.state() : nullptr;
    }
    // Uses EXPECT because googletest's ASSERT macros return without a value and so fit only void
    // functions. A load that fails is reported, and the bloc is still returned.
    std::unique_ptr<UserAccountingBloc> loadedBloc() {
        auto bloc = makeBloc();
        bloc->add(LoadUserAccounting{{42}});
        EXPECT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));
        return bloc;
    }

    std::shared_ptr<FakeAccountingRepository> repository = std::make_shared<FakeAccountingRepository>();
    std::shared_ptr<FakeRootSummaries> summaries = std::make_shared<FakeRootSummaries>();
};

TEST_F(UserAccountingBlocTest, EntriesAreCheckedInTheTabsOrderAndNothingIsSentForABadOne) {
    auto bloc = loadedBloc();
    // The two forms check in different orders, and the first bad field decides the message. A new
    // payment of 0 with a blank comment is told about the comment; a correction of 0.005 with
    // comment and reason empty is told about the amount. A correction's reason comes last.
    struct Case {
        bool correction;
        const char* amount;
        const char* note;
        const char* reason;
        const char* message;
    } cases[] = {
        {false, "0", " ", "", "Please enter a comment"},         {false, "0.005", "cash", "", "Enter a valid amount"},
        {false, "1,234.50", "cash", "", "Enter a valid amount"}, {false, "NaN", "cash", "", "Enter a valid amount"},
        {false, "-5", "cash", "", "Enter a valid amount"},       {false, "", "cash", "", "Enter a valid amount"},
        {true, "0.005", "", "", "Enter a valid amount"},         {true, "5", " ", "", "Please enter a comment"},
        {true, "5", "cash", "  ", "Please enter a reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + "|" + c.note + "|" + c.reason);
        if (c.correction)
            bloc->add(ModifyUserAccountingPayment{1, QString::fromLatin1(c.amount), false, QString::fromLatin1(c.note),
                                                  QString::fromLatin1(c.reason)});
        else
            bloc->add(SubmitUserAccountingPayment{QString::fromLatin1(c.amount), SettlementPaymentEntryType::credit,
                                                  QString::fromLatin1(c.note)});
        ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->feedbackMessage.has_value(); }));
        EXPECT_EQ(loadedOf(*bloc)->feedbackMessage, QString::fromLatin1(c.message));
        EXPECT_EQ(loadedOf(*bloc)->feedbackTone, UserAccountingFeedbackTone::warning);
        // Otherwise the next wait could end on this case's message, and six rows in a row expect
        // the same text.
        bloc->add(ClearUserAccountingFeedback{});
    }
    EXPECT_TRUE(repository->submitted.isEmpty());
    EXPECT_TRUE(repository->modified.isEmpty());
}

TEST_F(UserAccountingBlocTest, ASaveSendsTheExactAmountThenTheReloadKeepsTheBalance) {
    auto bloc = loadedBloc();
    EXPECT_EQ(userAccountingBalanceText(loadedOf(*bloc)->currentBalance), QStringLiteral("1000.5000"));
    EXPECT_EQ(summaries->asked.first(), (GetSettlementRootSummariesParams{QString(), 42, 1, 1}));

    // The reload lists three payments, and its balance read fails: the balance stays.
    repository->lists = {paymentsWithIds({"3", "1", "2"})};
    summaries->pages = {ServerFailure(QStringLiteral("down"))};
    // Held through the save and the reload that follows it, hence the two releases below. The stop
    // between them keeps the success message in view before the reload clears it.
    repository->gate.held = true;
    // The texts are trimmed and the amount is rounded to two decimals: 1.005 goes out as 1.01. As
    // a binary double it would sit just under 1.005 and round to 1.00.
    bloc->add(SubmitUserAccountingPayment{QStringLiteral(" 1.005 "), SettlementPaymentEntryType::debit,
                                          QStringLiteral(" cash ")});
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->isSubmitting; }));
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->feedbackMessage.has_value(); }));
    EXPECT_EQ(loadedOf(*bloc)->feedbackMessage, QStringLiteral("Settlement payment saved."));
    EXPECT_EQ(loadedOf(*bloc)->feedbackTone, UserAccountingFeedbackTone::success);
    EXPECT_FALSE(loadedOf(*bloc)->isSubmitting);
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->payments.size() == 3; }));

    ASSERT_EQ(repository->submitted.size(), 1);
    EXPECT_EQ(repository->submitted.first(),
              (SubmitSettlementPaymentParams{42, decimalAmount("1.01"), SettlementPaymentEntryType::debit,
                                             QStringLiteral("cash")}));
    EXPECT_EQ(loadedOf(*bloc)->feedbackMessage, std::nullopt);
    EXPECT_EQ(loadedOf(*bloc)->currentBalance, decimalAmount("1000.5"));
}

TEST_F(UserAccountingBlocTest, AFailedSaveOrReloadKeepsThePaymentsAndSaysWhy) {
    auto bloc = loadedBloc();
    repository->saveReply = ServerFailure(QStringLiteral("Profile is outside your hierarchy."));
    bloc->add(
        ModifyUserAccountingPayment{2, QStringLiteral("20.5"), true, QStringLiteral("n"), QStringLiteral("typo")});
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->feedbackTone == UserAccountingFeedbackTone::error; }));
    EXPECT_EQ(loadedOf(*bloc)->feedbackMessage, QStringLiteral("Profile is outside your hierarchy."));
    // Must be cleared on failure too: a correction pressed while one runs is dropped, and the same
    // correction is pressed again below.
    EXPECT_EQ(loadedOf(*bloc)->modifyingPaymentId, std::nullopt);
    EXPECT_EQ(loadedOf(*bloc)->payments.size(), 2);
    EXPECT_EQ(repository->modified.first().amount, decimalAmount("20.5"));

    repository->saveReply = QStringLiteral("Settlement payment updated.");
    repository->lists = {ServerFailure(QStringLiteral("Failed to fetch settlement payments."))};
    bloc->add(
        ModifyUserAccountingPayment{2, QStringLiteral("20.5"), true, QStringLiteral("n"), QStringLiteral("typo")});
    // This time the save works and its reload fails, so the reload's message comes last. The wait
    // names the text because the test did not clear the earlier failure's message.
    ASSERT_TRUE(waitUntil(
        [&] { return loadedOf(*bloc)->feedbackMessage == QStringLiteral("Failed to fetch settlement payments."); }));
    EXPECT_EQ(loadedOf(*bloc)->payments.size(), 2);
    EXPECT_EQ(loadedOf(*bloc)->currentBalance, decimalAmount("1000.5"));
}

TEST_F(UserAccountingBlocTest, APressWhileItsRequestRunsIsDropped) {
    auto bloc = loadedBloc();
    repository->gate.held = true;
    // Six presses lead to two requests, one save and one correction. The two kinds do not block
    // each other: both are awaited as running together.
    for (int i = 0; i < 3; ++i) {
        bloc->add(
            SubmitUserAccountingPayment{QStringLiteral("10"), SettlementPaymentEntryType::credit, QStringLiteral("n")});
        bloc->add(ModifyUserAccountingPayment{1, QStringLiteral("5"), false, QStringLiteral("n"), QStringLiteral("r")});
    }
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->isSubmitting && loadedOf(*bloc)->modifyingPaymentId == 1; }));
    EXPECT_EQ(repository->submitted.size(), 1);
    EXPECT_EQ(repository->modified.size(), 1);
    // Cleared before the release, so that the reloads after the two replies pass without a release
    // of their own.
    repository->gate.held = false;
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !loadedOf(*bloc)->isSubmitting && !loadedOf(*bloc)->modifyingPaymentId; }));
    // Counted again once both are done, which shows that the extra presses were dropped and not
    // queued for later.
    EXPECT_EQ(repository->submitted.size(), 1);
    EXPECT_EQ(repository->modified.size(), 1);
}

TEST_F(UserAccountingBlocTest, ALoadSupersededByANewerOneIsDropped) {
    auto bloc = makeBloc();
    // The first load takes `old` and waits; the second takes `new`, finds the count at 0 and
    // finishes first.
    repository->gate.holdNext = 1;
    repository->lists = {paymentsWithIds({"old"}), paymentsWithIds({"new"})};
    bloc->add(LoadUserAccounting{{42}});
    bloc->add(LoadUserAccounting{{42}});
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));
    ASSERT_EQ(repository->listed.size(), 2);
    repository->gate.release(); // the older reply arrives last and must not land
    // The condition cannot become true: this waits out 20 ms so that the late reply has time to do
    // damage if it is going to.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
    ASSERT_EQ(loadedOf(*bloc)->payments.size(), 1);
    EXPECT_EQ(loadedOf(*bloc)->payments.first().id, QStringLiteral("new"));
}

TEST_F(UserAccountingBlocTest, ARootMasterWithoutASummaryHasNoBalance) {
    summaries->pages = {SettlementRootSummaryPage{}};
    auto bloc = loadedBloc();
    EXPECT_EQ(loadedOf(*bloc)->currentBalance, std::nullopt);
    EXPECT_EQ(userAccountingBalanceText(std::nullopt), QStringLiteral("--"));

    // Not loadedBloc(), which waits for a loaded state that a failed list read does not give.
    auto unreadable = makeBloc();
    repository->lists = {ServerFailure(QStringLiteral("Invalid profile id."))};
    summaries->asked.clear();
    unreadable->add(LoadUserAccounting{{0}});
    ASSERT_TRUE(waitUntil([&] { return unreadable->state().status == LoadStatus::failure; }));
    EXPECT_EQ(unreadable->state().errorMessage, QStringLiteral("Invalid profile id."));
    // The balance is not asked for when the list read fails. The first bloc's request was cleared
    // above.
    EXPECT_TRUE(summaries->asked.isEmpty());
}

} // namespace
} // namespace brakenvale

#include "user_accounting_bloc_test.moc"
