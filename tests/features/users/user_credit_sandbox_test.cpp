/*
 * Runs the credit wallet's client code against a sandbox server and checks what the server's
 * ledger holds afterwards. Reads and writes start at the bloc, or directly at the repository, and
 * pass through the request layer to the sandbox, whose ledger, captured requests and reply timing
 * the tests control. Each entry carries an idempotency key, which decides whether a repeat after a
 * late answer is booked again. Tests sign in before they read or write, and those that change the
 * timeouts build the layer and then the repository again.
 */
#include "core/network/acting_form.h"
#include "features/user_activity/data/user_credit_data_source.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

DecimalAmount walletAmount(qint64 whole) {
    return DecimalAmount::fromInteger(whole);
}

// A user's credit wallet read and written through the sandbox's ledger.
class UserCreditSandboxTest : public test::RequestLayerFixture {
protected:
    // The base fixture goes first, because the repository is made from its layer.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        makeRepository();
    }
    // Has to run again after build(), or the repository would stay on the layer that was there
    // before.
    void makeRepository() {
        repository = std::make_shared<UserCreditDataSourceImpl>(
            std::make_shared<UserWalletRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    }
    // Reaches the server's own ledger, so tests can book entries and read balances without sending
    // a request.
    sandbox::WalletLedger& ledger() { return *sandbox::walletLedger(server()); }
    // A task that does not finish turns into an ordinary failure reading "timed out", so callers
    // have one kind of result to check. submit() does the same.
    Result<UserCreditHistoryResult> history(const char* profileId) {
        auto result = runTask(repository->getUserCreditHistory({QString::fromLatin1(profileId), QString()}, {}));
        return result ? *result : Result<UserCreditHistoryResult>(ServerFailure(QStringLiteral("timed out")));
    }
    Result<QString> submit(SubmitUserCreditParams params) {
        auto result = runTask(repository->submitUserCredit(std::move(params)));
        return result ? *result : Result<QString>(ServerFailure(QStringLiteral("timed out")));
    }
    // Every call makes a fresh idempotency key. Two calls with the same figures are therefore two
    // entries, while submitting one returned value twice repeats its key; the tests rely on both.
    static SubmitUserCreditParams entry(UserCreditActionType action, qint64 amount, const char* note,
                                        const char* profile = "5", const char* book = "FUTURES") {
        return {QString::fromLatin1(profile), action,
                walletAmount(amount),         QString::fromLatin1(note),
                QString::fromLatin1(book),    QUuid::createUuid().toString(QUuid::WithoutBraces)};
    }

    // Reading and writing share the repository in place at the time of the call, so a test that
    // replaces it must do so before making its bloc.
    std::unique_ptr<UserCreditBloc> makeBloc() {
        auto details = std::make_shared<UserDetailsRepositoryImpl>(
            std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
        return std::make_unique<UserCreditBloc>(std::make_shared<GetUserCredit>(repository),
                                                std::make_shared<SubmitUserCredit>(repository),
                                                std::make_shared<GetUserDetailsForEdit>(details));
    }
    // Null unless the bloc is loaded, so the waits test it before looking inside. It points into
    // the bloc's own state, so ask again after an event instead of keeping the pointer.
    static const UserCreditState* loadedOf(const UserCreditBloc& bloc) {
        return bloc.state().status == LoadStatus::loaded ? &bloc.state() : nullptr;
    }
    // Counts the requests that reached the server on this wallet route since captures were last
    // cleared, whether or not they were booked.
    qsizetype writesTo(const char* path) {
        return server().captured(QStringLiteral("/api/v1/wallet/") + QLatin1String(path)).size();
    }

    std::shared_ptr<UserCreditDataSourceImpl> repository;
};

// Profile 5 starts with three entries, newest first: a FUTURES debit of 5,000, an EQUITY credit of
// 20,000 and a FUTURES credit of 5,000,000. The summary adds up both books, 5,000,000 + 20,000 =
// 5,020,000, while a row's balance belongs to its own book, 5,000,000 - 5,000 = 4,995,000.
TEST_F(UserCreditSandboxTest, AClientsLedgerIsReadNewestFirstWithItsBooksAndTotals) {
    signIn(QStringLiteral("master"));
    const Result<UserCreditHistoryResult> read = history("5");
    ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
    const QList<UserCreditTransaction>& rows = read.value().transactions;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).type, QStringLiteral("Debit"));
    EXPECT_EQ(rows.at(0).amount, walletAmount(5'000));
    EXPECT_EQ(rows.at(0).balance, walletAmount(4'995'000));
    EXPECT_EQ(rows.at(1).creditBook, QStringLiteral("EQUITY"));
    EXPECT_EQ(rows.at(2).type, QStringLiteral("Credit"));
    EXPECT_EQ(read.value().summary.totalReceived, walletAmount(5'020'000));
    EXPECT_EQ(read.value().summary.totalWithdrawn, walletAmount(5'000));
}

// A history longer than the read's page bound fails and says how many entries were read; one that
// ends on the bound's last page is read whole. The credit page shows the failure.
TEST_F(UserCreditSandboxTest, AHistoryPastThePageBoundSaysSoInsteadOfShowingPartOfIt) {
    signIn(QStringLiteral("master"));
    // With the three seeded entries this makes 103, read 100 to a page. A bound of 1 stops after
    // 100 with more to come; a bound of 2 ends on the second page, which holds the last 3.
    for (int i = 0; i < 100; ++i)
        ledger().book(3, 5, 1, QStringLiteral("FUTURES"), QStringLiteral("small credit %1").arg(i),
                      QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"));
    struct Case {
        int maxPages;
        const char* failure; // none: read whole
    } cases[] = {
        {1, "The list holds more than 100 credit entries; only those could be read."},
        {2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxPages);
        repository = std::make_shared<UserCreditDataSourceImpl>(
            std::make_shared<UserWalletRemoteDataSourceImpl>(layer().apiType(), layer().api()), c.maxPages);
        const Result<UserCreditHistoryResult> read = history("5");
        if (!c.failure) {
            ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
            EXPECT_EQ(read.value().transactions.size(), 103);
            continue;
        }
        ASSERT_TRUE(read.isFailure());
        EXPECT_EQ(read.failure().message(), QString::fromLatin1(c.failure));
        // The bloc gets the repository replaced above, so it meets the same bound and has to show
        // the message unchanged.
        auto bloc = makeBloc();
        bloc->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, false});
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
        EXPECT_EQ(bloc->state().errorMessage, QString::fromLatin1(c.failure));
    }
}

// A load whose tab was closed, or that a later load of the tab replaced, reads no page after the
// one it was waiting for: only the later load goes on through the ledger's pages.
TEST_F(UserCreditSandboxTest, ALoadNoLongerWantedReadsNoFurtherPage) {
    signIn(QStringLiteral("master"));
    for (int i = 0; i < 250; ++i) // with the three seeded entries: three pages of 100
        ledger().book(3, 5, 1, QStringLiteral("FUTURES"), QStringLiteral("small credit %1").arg(i),
                      QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"));
    const QString path = QStringLiteral("/api/v1/wallet/transactions");
    // On the manual clock a delayed reply is held until the test moves the time on, so the second
    // load surely starts while the first one's page is outstanding. Other paths get no delay.
    server().setManualReplyClock(true);
    server().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 1000 : 0; });
    const LoadUserCredit load{{QStringLiteral("5"), QStringLiteral("client")}, false};
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "loaded again");
        server().clearCaptured();
        auto first = makeBloc();
        first->add(load);
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first load";
        std::unique_ptr<UserCreditBloc> later;
        if (closed) {
            // Destroying the bloc stands for closing the tab. In the other round the same bloc
            // simply receives a second load.
            first.reset();
            later = makeBloc();
        }
        UserCreditBloc& reading = later ? *later : *first;
        reading.add(load);
        // The clock moves on inside the wait because one step is not enough: each page is
        // requested after the one before has arrived, and its reply is then held in turn.
        ASSERT_TRUE(waitUntil([&] {
            server().advanceReplyClock(1000);
            return loadedOf(reading) != nullptr;
        }));
        EXPECT_EQ(loadedOf(reading)->transactions.size(), 253);
        // The first load's first page and the three pages of the one that stayed.
        EXPECT_EQ(server().captured(path).size(), 4);
        // A reply left over would upset the next round's wait for exactly one held reply, so the
        // clock is moved on here even when the expectation above has failed.
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        server().advanceReplyClock(1000 * (left + 1));
    }
}

TEST_F(UserCreditSandboxTest, ACreditAndADebitMoveBothBalancesOnce) {
    signIn(QStringLiteral("master"));
    const qint64 masterBefore = ledger().balanceOf(3, QStringLiteral("EQUITY"));
    // Moves 1,000 of EQUITY from profile 3 to profile 5: 20,000 becomes 21,000, and the master's
    // balance falls by the same sum.
    const Result<QString> credited = submit(entry(UserCreditActionType::credit, 1'000, "equity top-up", "5", "EQUITY"));
    ASSERT_TRUE(credited.isOk()) << credited.failure().message().toStdString();
    EXPECT_EQ(credited.value(), QStringLiteral("Credit transferred."));
    EXPECT_EQ(ledger().balanceOf(5, QStringLiteral("EQUITY")), 21'000);
    EXPECT_EQ(ledger().balanceOf(3, QStringLiteral("EQUITY")), masterBefore - 1'000);

    // Takes the whole FUTURES balance. The first refusal below depends on it: with 0 left, even a
    // debit of 1 is too much.
    const Result<QString> debited = submit(entry(UserCreditActionType::debit, 4'995'000, "take back"));
    ASSERT_TRUE(debited.isOk()) << debited.failure().message().toStdString();
    EXPECT_EQ(ledger().balanceOf(5, QStringLiteral("FUTURES")), 0);

    struct Case {
        SubmitUserCreditParams params;
        const char* message;
    } refusals[] = {
        {entry(UserCreditActionType::debit, 1, "more than there is"), "Insufficient credit balance."},
        {entry(UserCreditActionType::credit, 1, "outside", "1"), "Profile is outside your hierarchy."},
        {entry(UserCreditActionType::credit, 1, "unreadable", "five"), "Exception: Invalid profile id."},
        {entry(UserCreditActionType::credit, 1, "unreadable", "0"), "Exception: Invalid profile id."},
    };
    for (Case& c : refusals) {
        SCOPED_TRACE(c.message);
        // Captures start afresh for each refusal, so the check after the loop speaks for the last
        // one, profile "0", which fails before any transfer is sent.
        server().clearCaptured();
        const Result<QString> refused = submit(c.params);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.failure().message(), QString::fromLatin1(c.message));
    }
    EXPECT_TRUE(server().captured(QStringLiteral("/api/v1/wallet/transfer-credit")).isEmpty());
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("more than there is")), 0);
}

// The answer comes after the client gave up on it: the client asks the server what became of the
// request's key and tells what it did.
TEST_F(UserCreditSandboxTest, ATransferAnsweredLateIsToldAsBookedAndNotBookedTwice) {
    config.transferTimeout = std::chrono::milliseconds(1000);
    config.overallTimeout = std::chrono::milliseconds(2000);
    // The shorter limits take effect with build(). The repository must be made after it, so that
    // submit() runs under them.
    build();
    makeRepository();
    signIn(QStringLiteral("master"));

    // An answer after 4,000 ms outlasts both limits, 1,000 and 2,000 ms, so the client has to find
    // out the outcome in another way.
    ledger().answerNextWriteAfterMs = 4'000;
    // Kept in a variable because the retry below must send the very same key; a second call of
    // entry() would make another.
    const SubmitUserCreditParams late = entry(UserCreditActionType::credit, 700, "late answer");
    const Result<QString> unanswered = submit(late);
    ASSERT_TRUE(unanswered.isOk()) << unanswered.failure().message().toStdString();
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("late answer")), 1);

    // The re-read shows the booking that was never answered.
    const Result<UserCreditHistoryResult> read = history("5");
    ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
    EXPECT_EQ(read.value().transactions.first().comment, QStringLiteral("late answer"));

    // The same entry again carries the same key: the server answers it and books nothing.
    const Result<QString> retried = submit(late);
    ASSERT_TRUE(retried.isOk()) << retried.failure().message().toStdString();
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("late answer")), 1);
    // 4,995,000 plus 700 once; a second booking would have made it 4,996,400.
    EXPECT_EQ(ledger().balanceOf(5, QStringLiteral("FUTURES")), 4'995'700);
    // A new entry with the same figures is a new booking.
    ASSERT_TRUE(submit(entry(UserCreditActionType::credit, 700, "late answer")).isOk());
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("late answer")), 2);
}

TEST_F(UserCreditSandboxTest, ADoubleSaveBooksEachEntryOnce) {
    signIn(QStringLiteral("master"));
    auto bloc = makeBloc();
    bloc->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, true});
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));
    // The total is that of FUTURES alone; the 20,000 in EQUITY is held apart.
    EXPECT_EQ(loadedOf(*bloc)->totalBalance, walletAmount(4'995'000));
    EXPECT_EQ(loadedOf(*bloc)->equityBalance, walletAmount(20'000));

    constexpr int kRounds = 200;
    server().clearCaptured();
    for (int round = 0; round < kRounds; ++round) {
        // Credits and debits of 1 take turns, 100 of each over 200 rounds, so the balance must end
        // where it began.
        const UserCreditActionType action = round % 2 ? UserCreditActionType::debit : UserCreditActionType::credit;
        // The two presses carry different keys, so the server would take them for two entries. One
        // booking per round therefore depends on the bloc ignoring the second press while the
        // first is being submitted.
        bloc->add(AddCreditTransaction{entry(action, 1, "double click")});
        bloc->add(AddCreditTransaction{entry(action, 1, "double click")});
        ASSERT_TRUE(waitUntil([&] {
            const UserCreditState* loaded = loadedOf(*bloc);
            return loaded && !loaded->isSubmitting && loaded->feedbackTone == UserCreditFeedbackTone::success;
        })) << round;
        // Removes this round's success, which could otherwise satisfy the next round's wait before
        // its entry is done.
        bloc->add(ClearUserCreditFeedback{});
    }
    EXPECT_EQ(writesTo("transfer-credit") + writesTo("withdraw-client-credit"), kRounds);
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("double click")), kRounds);
    EXPECT_EQ(loadedOf(*bloc)->totalBalance, walletAmount(4'995'000));
}

TEST_F(UserCreditSandboxTest, AnEntryAnsweredLateIsToldAsBookedFromTheServersRecord) {
    config.transferTimeout = std::chrono::milliseconds(1000);
    config.overallTimeout = std::chrono::milliseconds(2000);
    build();
    makeRepository();
    signIn(QStringLiteral("master"));
    auto bloc = makeBloc();
    bloc->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, false});
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));

    ledger().answerNextWriteAfterMs = 4'000;
    bloc->add(AddCreditTransaction{entry(UserCreditActionType::credit, 700, "late answer")});
    ASSERT_TRUE(waitUntil([&] {
        const UserCreditState* loaded = loadedOf(*bloc);
        // Waits for a tone of whatever kind, so a wrong outcome shows as a mismatch below and not
        // as a wait that ran out.
        return loaded && !loaded->isSubmitting && loaded->feedbackTone.has_value();
    }));
    EXPECT_EQ(loadedOf(*bloc)->feedbackTone, UserCreditFeedbackTone::success);
    // The list and the balance must already include the entry, 4,995,000 + 700 = 4,995,700. This
    // check is fatal because first() may not be called on an empty list.
    ASSERT_FALSE(loadedOf(*bloc)->transactions.isEmpty());
    EXPECT_EQ(loadedOf(*bloc)->transactions.first().comment, QStringLiteral("late answer"));
    EXPECT_EQ(loadedOf(*bloc)->totalBalance, walletAmount(4'995'700));
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("late answer")), 1);

    // A new entry with the same figures, once answered, is a booking of its own.
    bloc->add(ClearUserCreditFeedback{});
    // The figures match the entry above, but entry() gives this one a new key. The feedback was
    // cleared first, so the wait below cannot end on the earlier success.
    bloc->add(AddCreditTransaction{entry(UserCreditActionType::credit, 700, "late answer")});
    ASSERT_TRUE(
        waitUntil([&] { return loadedOf(*bloc) && loadedOf(*bloc)->feedbackTone == UserCreditFeedbackTone::success; }));
    EXPECT_EQ(ledger().countWithNote(QStringLiteral("late answer")), 2);
}

// The answer to an entry and the look-up of its outcome are both lost after the server booked it:
// Add pressed again on the same tab asks under the same key, and what it tells is the entry the
// earlier press booked, not a new one; the entry after that is new again.
TEST_F(UserCreditSandboxTest, AnEntryWhoseOutcomeIsNotKnownAddedAgainIsToldAsTheEarlierPresss) {
    struct Case {
        UserCreditActionType action;
        const char* path;
        // Expected when the press is repeated, while toldNew is expected for a fresh entry. The
        // differing texts are what shows which booking the person is being told about.
        const char* told;
        const char* toldNew;
    };
    const Case cases[] = {
        {UserCreditActionType::credit, "/api/v1/wallet/transfer-credit", "Your earlier press deposited this credit.",
         "Credit transferred."},
        {UserCreditActionType::debit, "/api/v1/wallet/withdraw-client-credit",
         "Your earlier press withdrew this credit.", "Credit withdrawn."},
    };
    signIn(QStringLiteral("master"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Sign-in went straight to the server; from here on requests pass through the proxy, which can
    // lose their answers.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto bloc = makeBloc();
        bloc->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, false});
        ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));
        ActingForm tab; // the credit tab Add is pressed on
        const SubmitUserCreditParams typed = entry(c.action, 10, "pressed again");
        // Makes one press and returns a copy of the state it led to, so outcomes can still be
        // compared after later events. Old feedback is cleared first, or the wait could end on it.
        // The wait uses EXPECT_TRUE because googletest's fatal ASSERT macros do not compile in a
        // function that returns a value.
        const auto add = [&](const SubmitUserCreditParams& params) -> UserCreditState {
            bloc->add(ClearUserCreditFeedback{});
            {
                // Ties the press to this form. The inner block ends the scope as soon as the event
                // is added, before the wait begins.
                const ActingForm::Scope pressed(tab);
                bloc->add(AddCreditTransaction{params});
            }
            EXPECT_TRUE(waitUntil([&] {
                const UserCreditState* loaded = loadedOf(*bloc);
                return loaded && !loaded->isSubmitting && loaded->feedbackMessage;
            }));
            return bloc->state();
        };
        // Both rounds write the same note, so counts are taken relative to this one: the credit
        // round goes from 0 to 2 and the debit round from 2 to 4.
        const qsizetype before = ledger().countWithNote(QStringLiteral("pressed again"));
        proxy.dropAnswers(QStringLiteral("POST"), QLatin1String(c.path));
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        const UserCreditState unknown = add(typed);
        EXPECT_EQ(unknown.feedbackTone, UserCreditFeedbackTone::error);
        EXPECT_EQ(ledger().countWithNote(QStringLiteral("pressed again")), before + 1) << "the server booked it";
        // Answers get through again, so the repeated press can learn what became of the first.
        proxy.clearDrops();

        const UserCreditState again = add(typed);
        EXPECT_EQ(again.feedbackTone, UserCreditFeedbackTone::success);
        EXPECT_EQ(again.feedbackMessage, QString::fromLatin1(c.told)) << "told as a new entry";
        EXPECT_EQ(ledger().countWithNote(QStringLiteral("pressed again")), before + 1) << "booked once";

        tab.changed(); // the person types a new entry
        // Here the form has changed and entry() has made a new key as well, so the entry is booked
        // and told as new.
        const UserCreditState next = add(entry(c.action, 10, "pressed again"));
        EXPECT_EQ(next.feedbackMessage, QString::fromLatin1(c.toldNew));
        EXPECT_EQ(ledger().countWithNote(QStringLiteral("pressed again")), before + 2);
    }
}

// After an entry whose outcome is not known, the same entry typed again in that form, or added
// from a new form, is a new entry: booked again and told so, not answered as the earlier one.
TEST_F(UserCreditSandboxTest, AnEntryMadeAgainInAChangedOrNewFormAfterAnOutcomeNotKnownIsANewEntry) {
    signIn(QStringLiteral("master"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    for (const bool newForm : {false, true}) {
        SCOPED_TRACE(newForm ? "a new form" : "the form typed in");
        auto bloc = makeBloc();
        bloc->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, false});
        ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));
        // Held by pointer so that one round can put a new form in its place. The add lambda refers
        // to the pointer and so presses on whichever form is current.
        auto tab = std::make_unique<ActingForm>();
        const auto add = [&](const SubmitUserCreditParams& params) -> UserCreditState {
            bloc->add(ClearUserCreditFeedback{});
            {
                const ActingForm::Scope pressed(*tab);
                bloc->add(AddCreditTransaction{params});
            }
            EXPECT_TRUE(waitUntil([&] {
                const UserCreditState* loaded = loadedOf(*bloc);
                return loaded && !loaded->isSubmitting && loaded->feedbackMessage;
            }));
            return bloc->state();
        };
        // Each round has its own note, so its count starts at 0: 1 after the lost answer, 2 after
        // the new entry.
        const QString note = newForm ? QStringLiteral("again in a new form") : QStringLiteral("again as typed");
        const SubmitUserCreditParams typed = entry(UserCreditActionType::credit, 10, qPrintable(note));
        proxy.dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/wallet/transfer-credit"));
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        const UserCreditState unknown = add(typed);
        ASSERT_EQ(unknown.feedbackTone, UserCreditFeedbackTone::error);
        ASSERT_EQ(ledger().countWithNote(note), 1);
        proxy.clearDrops();

        // The params, idempotency key included, stay the same for both presses, so the form is all
        // that differs. Without this step the second press would be a repeat on an unchanged form
        // and be told as the earlier booking.
        if (newForm)
            tab = std::make_unique<ActingForm>();
        else
            tab->changed(); // the person types in it, ending with the same entry
        const UserCreditState next = add(typed);
        EXPECT_EQ(next.feedbackTone, UserCreditFeedbackTone::success);
        EXPECT_EQ(next.feedbackMessage, QStringLiteral("Credit transferred."));
        EXPECT_EQ(ledger().countWithNote(note), 2) << "told as booked, yet nothing was";
    }
}

TEST_F(UserCreditSandboxTest, EntriesAreCheckedBeforeAnythingIsSent) {
    signIn(QStringLiteral("master"));
    auto bloc = makeBloc();
    bloc->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, false});
    ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc) != nullptr; }));
    server().clearCaptured();
    // The comment is checked before the amount: the first case breaks both rules and gets the
    // comment's message, with a lone space counting as no comment.
    struct Case {
        const char* amount;
        const char* comment;
        const char* message;
    } cases[] = {
        {"0", " ", "Please enter a comment"},
        {"2.5", "gift", "Amount must be a whole number of at least 1"},
        {"0.5", "gift", "Amount must be a whole number of at least 1"},
        {"-3", "gift", "Amount must be a whole number of at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        SubmitUserCreditParams params = entry(UserCreditActionType::credit, 0, c.comment);
        // entry() takes whole numbers only, so fractions are set afterwards from text. The result
        // is dereferenced unchecked, so each amount in the table must be readable as a number.
        params.amount = *DecimalAmount::fromText(QString::fromLatin1(c.amount));
        bloc->add(AddCreditTransaction{params});
        ASSERT_TRUE(waitUntil([&] { return loadedOf(*bloc)->feedbackMessage.has_value(); }));
        EXPECT_EQ(loadedOf(*bloc)->feedbackMessage, QString::fromLatin1(c.message));
        EXPECT_EQ(loadedOf(*bloc)->feedbackTone, UserCreditFeedbackTone::warning);
        // Three cases expect the same message, so feedback left standing could let the next one
        // pass on the old answer.
        bloc->add(ClearUserCreditFeedback{});
    }
    // Every case is a credit in the FUTURES book, so this is the route an entry that slipped
    // through would have used.
    EXPECT_EQ(writesTo("transfer-credit"), 0);

    // A profile id that is not a number fails the load itself: the bloc ends in the failure status
    // with an errorMessage, and not with feedback on a loaded page.
    auto unreadable = makeBloc();
    unreadable->add(LoadUserCredit{{QStringLiteral("five"), QString()}, false});
    ASSERT_TRUE(waitUntil([&] { return unreadable->state().status == LoadStatus::failure; }));
    EXPECT_EQ(unreadable->state().errorMessage, QStringLiteral("Exception: Invalid profile id."));
}

} // namespace
} // namespace brakenvale
