/*
 * Runs the accounting data source, repository and bloc against the sandbox server, so that
 * requests, server rules and ledger balances are tested together. The first tests call the
 * repository through list() and write() and then look at the captured requests or the results.
 * Later ones drive a bloc by events, some of them through a proxy that loses answers after the
 * server has acted, to check that a repeated press keeps its idempotency key. The last two get
 * their blocs from the service registry. Each test signs in first, and ledger balances are in
 * hundredths: 100'000 is 1000.00.
 */
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/acting_form.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "features/settlement/data/settlement_root_summary_remote_data_source.h"
#include "features/settlement/settlement_module.h"
#include "features/user_activity/data/user_accounting_remote_data_source.h"
#include "features/user_activity/domain/user_credit.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/users/users_module.h"
#include "sandbox/accounting_routes.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/decimal_text.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// The settlement payments of a root master read, recorded and corrected through the sandbox.
class UserAccountingSandboxTest : public test::RequestLayerFixture {
protected:
    // The base fixture goes first because layer() is used right after it. The clock is fixed at
    // 1700000000, and that number ends a new payment's remark, so a test can compare the remark
    // word for word.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        remote = std::make_shared<UserAccountingRemoteDataSourceImpl>(layer().apiType(), layer().api(),
                                                                      [] { return qint64(1700000000); });
        repository = std::make_shared<UserAccountingRepositoryImpl>(remote);
    }
    sandbox::SettlementLedger& ledger() { return *sandbox::settlementLedger(server()); }
    // Holds list reads and new payments alike, in the order they came. A test that counts saves
    // has to pick out the POSTs.
    QList<sandbox::SandboxRequest> asked() {
        return server().captured(QStringLiteral("/api/v1/accounting/settlement-payments"));
    }
    // Runs the read to its end. When runTask gives no value the result becomes a "timed out"
    // failure, so the caller has one kind of result to check.
    Result<SettlementPaymentList> list(qint64 profileId) {
        auto result = runTask(repository->getSettlementPayments({profileId}));
        return result ? *result : Result<SettlementPaymentList>(ServerFailure(QStringLiteral("timed out")));
    }
    // Picks the repository call from the parameter type at compile time. A type other than
    // SubmitSettlementPaymentParams goes to the correction call, so a third kind of write would
    // need its own branch.
    template <class Params>
    Result<QString> write(Params params) {
        std::optional<Result<QString>> result;
        if constexpr (std::is_same_v<Params, SubmitSettlementPaymentParams>)
            result = runTask(repository->submitSettlementPayment(std::move(params)));
        else
            result = runTask(repository->modifySettlementPayment(std::move(params)));
        return result ? *result : Result<QString>(ServerFailure(QStringLiteral("timed out")));
    }

    std::shared_ptr<UserAccountingRemoteDataSourceImpl> remote;
    std::shared_ptr<UserAccountingRepositoryImpl> repository;
};

// The root master's upline records and corrects its payments (the master itself may not: below).
TEST_F(UserAccountingSandboxTest, ARecordedAndCorrectedPaymentMovesTheBalance) {
    signIn(QStringLiteral("admin"));
    const Result<SettlementPaymentList> before = list(3);
    ASSERT_TRUE(before.isOk()) << before.failure().message().toStdString();
    ASSERT_EQ(before.value().payments.size(), 2);
    EXPECT_EQ(before.value().payments.first().currentBalance, decimalAmount("1000"));

    const Result<QString> saved = write(SubmitSettlementPaymentParams{
        3, decimalAmount("1500"), SettlementPaymentEntryType::debit, QStringLiteral(" cash paid ")});
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    EXPECT_EQ(saved.value(), QStringLiteral("Settlement payment recorded."));
    // Taken before the next list(3), whose GET would become the last captured request. A debit
    // goes out as a negative amount with two decimals.
    const QJsonObject body = asked().last().json();
    EXPECT_EQ(body.value(QLatin1String("amount")).toString(), QStringLiteral("-1500.00"));
    EXPECT_EQ(body.value(QLatin1String("remark")).toString(), QStringLiteral("cash-3-dena-1700000000"));

    const Result<SettlementPaymentList> after = list(3);
    ASSERT_TRUE(after.isOk());
    // The newest payment is listed first. Its amount reads as a positive 1500, with the direction
    // carrying the sign, and the balance is 1000 - 1500 = -500.
    const SettlementPayment newest = after.value().payments.first();
    EXPECT_EQ(newest.comment, QStringLiteral("cash paid"));
    EXPECT_EQ(newest.direction, SettlementPaymentDirection::paid);
    EXPECT_EQ(newest.amount, decimalAmount("1500"));
    EXPECT_EQ(newest.currentBalance, decimalAmount("-500"));

    // The correction replaces the 1500 and books nothing beside it: 1000 - 20.50 = 979.50, not
    // -500 - 20.50. The id is text in the list but a number in the parameters.
    const Result<QString> corrected =
        write(ModifySettlementPaymentParams{newest.id.toLongLong(), decimalAmount("20.5"), true,
                                            QStringLiteral("cash paid"), QStringLiteral("wrong figure")});
    ASSERT_TRUE(corrected.isOk()) << corrected.failure().message().toStdString();
    EXPECT_EQ(asked().isEmpty(), false);
    const Result<SettlementPaymentList> fixed = list(3);
    ASSERT_TRUE(fixed.isOk());
    EXPECT_EQ(fixed.value().payments.first().currentBalance, decimalAmount("979.50"));
    EXPECT_EQ(fixed.value().payments.first().updatedBy, QStringLiteral("admin"));
}

TEST_F(UserAccountingSandboxTest, AnUnreadableProfileIsRefusedBeforeAnythingIsSent) {
    signIn(QStringLiteral("admin"));
    server().clearCaptured();
    const Result<SettlementPaymentList> listed = list(0);
    ASSERT_TRUE(listed.isFailure());
    EXPECT_EQ(listed.failure().message(), QStringLiteral("Invalid profile id."));
    const Result<QString> saved = write(
        SubmitSettlementPaymentParams{0, decimalAmount("10"), SettlementPaymentEntryType::credit, QStringLiteral("x")});
    ASSERT_TRUE(saved.isFailure());
    EXPECT_EQ(saved.failure().message(), QStringLiteral("Invalid profile id."));
    EXPECT_TRUE(asked().isEmpty());
}

TEST_F(UserAccountingSandboxTest, ServerRefusalsComeBackWithTheirMessage) {
    signIn(QStringLiteral("client"));
    const Result<SettlementPaymentList> outside = list(3);
    ASSERT_TRUE(outside.isFailure());
    EXPECT_EQ(outside.failure().message(), QStringLiteral("Profile is outside your hierarchy."));

    signIn(QStringLiteral("admin"));
    // write() goes straight to the repository, past the bloc, which would stop a blank reason with
    // a text of its own. The message seen here is therefore the server's.
    const Result<QString> noReason =
        write(ModifySettlementPaymentParams{1, decimalAmount("5"), false, QStringLiteral("n"), QStringLiteral(" ")});
    ASSERT_TRUE(noReason.isFailure());
    EXPECT_EQ(noReason.failure().message(), QStringLiteral("reason is required."));

    // A root master records and corrects nothing of its own settlement.
    signIn(QStringLiteral("master"));
    const Result<QString> ownPayment = write(
        SubmitSettlementPaymentParams{3, decimalAmount("10"), SettlementPaymentEntryType::credit, QStringLiteral("x")});
    ASSERT_TRUE(ownPayment.isFailure());
    EXPECT_EQ(ownPayment.failure().message(), QStringLiteral("You cannot change your own account."));
    const Result<QString> ownCorrection =
        write(ModifySettlementPaymentParams{1, decimalAmount("5"), false, QStringLiteral("n"), QStringLiteral("r")});
    ASSERT_TRUE(ownCorrection.isFailure());
    EXPECT_EQ(ownCorrection.failure().message(), QStringLiteral("You cannot change your own account."));
}

TEST_F(UserAccountingSandboxTest, ListingReadsEveryPageAndStopsOnAnEmptyOneOrAtTheCap) {
    signIn(QStringLiteral("master"));
    // Written straight into the ledger, so no request is spent on them. With the two seeded
    // payments there are 232, which take three pages.
    for (int i = 0; i < 230; ++i)
        ledger().record(3, 100, QStringLiteral("seed"), 20);
    server().clearCaptured();
    const Result<SettlementPaymentList> all = list(3);
    ASSERT_TRUE(all.isOk());
    EXPECT_EQ(all.value().payments.size(), 232);
    EXPECT_FALSE(all.value().truncated);
    // Reading stops at the third page, without a fourth request to find out that nothing follows.
    ASSERT_EQ(asked().size(), 3);
    EXPECT_EQ(asked().at(2).query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("3"));
    EXPECT_EQ(asked().at(2).query.queryItemValue(QStringLiteral("profile_id")), QStringLiteral("3"));
    // Newest first must hold across page borders too. Equal times are allowed, since payments
    // recorded together may share one.
    for (qsizetype i = 1; i < all.value().payments.size(); ++i)
        ASSERT_GE(all.value().payments.at(i - 1).createdAt, all.value().payments.at(i).createdAt);

    // A server that always says more follows: an empty page ends it, and a page that never runs
    // dry ends at the cap, marked as truncated.
    const QString path = QStringLiteral("/api/v1/accounting/settlement-payments");
    struct Case {
        QJsonArray payments;
        int requests;
        bool truncated;
    } cases[] = {
        {QJsonArray(), 1, false},
        {QJsonArray{QJsonObject{{"id", 1}, {"amount", 1}}}, UserAccountingRemoteDataSourceImpl::kMaxPages, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests);
        server().clearCaptured();
        // The one script answers the case's requests whatever page they ask for, so the reader is
        // told each time that more follows.
        server().script(QStringLiteral("GET"), path,
                        sandbox::SandboxReply::ok(QJsonObject{{"payments", c.payments}, {"hasNextPage", true}}));
        const Result<SettlementPaymentList> endless = list(3);
        ASSERT_TRUE(endless.isOk()) << endless.failure().message().toStdString();
        EXPECT_EQ(asked().size(), c.requests);
        EXPECT_EQ(endless.value().truncated, c.truncated);
        server().clearScripts();
    }
}

TEST_F(UserAccountingSandboxTest, ADoubleSaveBooksOnePaymentAndTheBalanceFollows) {
    signIn(QStringLiteral("admin"));
    UserAccountingBloc bloc(
        std::make_shared<GetSettlementPayments>(repository), std::make_shared<SubmitSettlementPayment>(repository),
        std::make_shared<ModifySettlementPayment>(repository),
        std::make_shared<GetSettlementRootSummaries>(
            std::make_shared<SettlementRootSummaryRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    const auto loaded = [&] { return bloc.state().status == LoadStatus::loaded ? &bloc.state() : nullptr; };
    bloc.add(LoadUserAccounting{{3}});
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    EXPECT_EQ(userAccountingBalanceText(loaded()->currentBalance), QStringLiteral("1000.0000"));

    constexpr int kRounds = 200;
    server().clearCaptured();
    for (int round = 0; round < kRounds; ++round) {
        // Both presses are added with no wait between them, so the second meets a running request
        // and is dropped: 400 presses give 200 payments.
        bloc.add(SubmitUserAccountingPayment{QStringLiteral("0.01"), SettlementPaymentEntryType::credit,
                                             QStringLiteral("tick")});
        bloc.add(SubmitUserAccountingPayment{QStringLiteral("0.01"), SettlementPaymentEntryType::credit,
                                             QStringLiteral("tick")});
        // The reload takes the message away, so waiting for both conditions ends the round after
        // the reload and not just after the save.
        ASSERT_TRUE(waitUntil([&] { return !loaded()->isSubmitting && !loaded()->feedbackMessage; })) << round;
    }
    qsizetype posts = 0;
    for (const sandbox::SandboxRequest& request : asked())
        posts += request.method == u"POST";
    EXPECT_EQ(posts, kRounds);
    // 200 rounds of 0.01 add 200 hundredths: 100'000 + 200 = 100'200, which the tab shows as
    // 1002.0000.
    EXPECT_EQ(ledger().balanceOf(3), 100'000 + kRounds);
    EXPECT_EQ(userAccountingBalanceText(loaded()->currentBalance), QStringLiteral("1002.0000"));
    EXPECT_EQ(loaded()->payments.size(), 2 + kRounds);
}

// The answer to a new payment and the look-up of its outcome are both lost after the server
// booked it: the tab says it is not known, not that it failed, and Save pressed again (a second
// later, so the remark's time would have moved) asks under the same key and books nothing more;
// the payment after that answer is a new one.
TEST_F(UserAccountingSandboxTest, APaymentWhoseOutcomeIsNotKnownIsSaidSoAndSavedAgainBooksItOnce) {
    signIn(QStringLiteral("admin"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Points the app at the proxy, so that requests still reach the sandbox server while their
    // answers can be lost on the way back.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    // Moves on by one with each reading, so two presses do not share a time. The data source
    // refers to it, so it is declared first and outlives it.
    qint64 now = 1700000000;
    auto ticking = std::make_shared<UserAccountingRemoteDataSourceImpl>(layer().apiType(), layer().api(),
                                                                        [&now] { return now++; });
    auto payments = std::make_shared<UserAccountingRepositoryImpl>(ticking);
    UserAccountingBloc bloc(
        std::make_shared<GetSettlementPayments>(payments), std::make_shared<SubmitSettlementPayment>(payments),
        std::make_shared<ModifySettlementPayment>(payments),
        std::make_shared<GetSettlementRootSummaries>(
            std::make_shared<SettlementRootSummaryRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    const auto loaded = [&] { return bloc.state().status == LoadStatus::loaded ? &bloc.state() : nullptr; };
    bloc.add(LoadUserAccounting{{3}});
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    ActingForm tab; // the accounting tab Save is pressed on
    // The state that told the press's result, as the tab sees each state: the reload after a
    // saved payment clears the message again, on a busy machine before a poll would see it.
    const auto save = [&] {
        // Without this the watcher below could take the previous save's message for the new one.
        bloc.add(ClearUserAccountingFeedback{});
        std::optional<UserAccountingState> told;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            if (!told && loaded() && !loaded()->isSubmitting && loaded()->feedbackMessage)
                told = *loaded();
        });
        {
            // Marks the press as made on `tab`. The same form serves the three saves, which lets
            // the second be matched to the first. The block ends the scope right after the add,
            // before the wait.
            const ActingForm::Scope pressed(tab);
            bloc.add(SubmitUserAccountingPayment{QStringLiteral("500"), SettlementPaymentEntryType::credit,
                                                 QStringLiteral("cash")});
        }
        EXPECT_TRUE(waitUntil([&] { return told.has_value() && !loaded()->isSubmitting; }));
        // The slot refers to locals of this lambda, and the bloc can emit again with the reload,
        // so the connection has to end before `told` goes away.
        QObject::disconnect(watching);
        // value_or evaluates its argument even when `told` is set, so the bloc must be loaded at
        // this point.
        return told.value_or(*loaded());
    };
    const auto keys = [&] {
        QStringList sent;
        for (const sandbox::SandboxRequest& request : asked())
            if (request.method == u"POST")
                sent.append(request.header(QStringLiteral("idempotency-key")));
        return sent;
    };
    server().clearCaptured();

    // Loses the answer to the save and then those of the look-ups, so the client cannot learn what
    // the server did.
    proxy.dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/accounting/settlement-payments"));
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    const UserAccountingState unknown = save();
    EXPECT_EQ(unknown.feedbackMessage, QString(ApiType::kOutcomeUnknownMessage));
    EXPECT_EQ(unknown.feedbackTone, UserAccountingFeedbackTone::error);
    // The count stays at 0 although the ledger has the payment: 1000.00 + 500.00 is 150'000
    // hundredths. It moves on when a success is known.
    EXPECT_EQ(unknown.paymentsSaved, 0) << "the form keeps what was typed";
    EXPECT_EQ(ledger().balanceOf(3), 150'000) << "the server booked it";

    // From here on this name hides the fixture's asked(). `keys` still calls the function, because
    // inside its body, written above, the name means that.
    const UserAccountingState asked = save();
    EXPECT_EQ(asked.feedbackTone, UserAccountingFeedbackTone::success) << asked.feedbackMessage->toStdString();
    EXPECT_EQ(asked.feedbackMessage, QStringLiteral("Your earlier press recorded this payment."))
        << "told as a new payment";
    EXPECT_EQ(asked.paymentsSaved, 1);
    EXPECT_EQ(ledger().balanceOf(3), 150'000) << "booked once";
    // The new balance comes with the reload, which may end after save() has returned, so it is
    // awaited.
    ASSERT_TRUE(waitUntil([&] { return userAccountingBalanceText(loaded()->currentBalance) == u"1500.0000"; }));
    ASSERT_EQ(keys().size(), 2);
    EXPECT_EQ(keys()[0], keys()[1]);

    // The second answer settled the earlier payment, so the same amount and comment now make a new
    // one under a new key: 150'000 + 50'000 = 200'000.
    const UserAccountingState next = save();
    EXPECT_EQ(next.feedbackMessage, QStringLiteral("Settlement payment recorded."));
    EXPECT_EQ(next.paymentsSaved, 2);
    EXPECT_EQ(ledger().balanceOf(3), 200'000);
    ASSERT_EQ(keys().size(), 3);
    EXPECT_NE(keys()[2], keys()[0]);
    endRequestsInFlight();
}

// Two root masters' Accounting tabs open at once over the session's one payments source: the first
// tab's payment meets an outcome not known, the second tab records one of its own, and Save pressed
// again on the first tab asks under its first press's key, so the first payment is booked once and
// told as the earlier press's.
TEST_F(UserAccountingSandboxTest, APaymentSavedAgainAfterAnotherTabsPaymentIsAskedUnderItsFirstKey) {
    signIn(QStringLiteral("admin"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    qint64 now = 1700000000;
    // Both tabs share this source. If it remembered just the latest unsettled press, the second
    // tab's save would push out the first tab's key.
    auto payments = std::make_shared<UserAccountingRepositoryImpl>(std::make_shared<UserAccountingRemoteDataSourceImpl>(
        layer().apiType(), layer().api(), [&now] { return now++; }));
    // Holds what belongs to one tab. The form tells the tabs' presses apart, although both go
    // through the same payments source.
    struct Tab {
        qint64 profile;
        std::unique_ptr<UserAccountingBloc> bloc;
        ActingForm form;
    };
    std::array<Tab, 2> tabs{Tab{3, nullptr, {}}, Tab{4, nullptr, {}}};
    for (Tab& tab : tabs) {
        tab.bloc = std::make_unique<UserAccountingBloc>(
            std::make_shared<GetSettlementPayments>(payments), std::make_shared<SubmitSettlementPayment>(payments),
            std::make_shared<ModifySettlementPayment>(payments),
            std::make_shared<GetSettlementRootSummaries>(
                std::make_shared<SettlementRootSummaryRemoteDataSourceImpl>(layer().apiType(), layer().api())));
        tab.bloc->add(LoadUserAccounting{{tab.profile}});
        ASSERT_TRUE(waitUntil([&] { return tab.bloc->state().status == LoadStatus::loaded; }));
    }
    // What the tab told of its Save, as the tab sees each state.
    const auto save = [](Tab& tab) {
        UserAccountingBloc& bloc = *tab.bloc;
        bloc.add(ClearUserAccountingFeedback{});
        std::optional<QString> told;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            const UserAccountingState& s = bloc.state();
            if (!told && s.status == LoadStatus::loaded && !s.isSubmitting && s.feedbackMessage)
                told = s.feedbackMessage;
        });
        {
            const ActingForm::Scope pressed(tab.form);
            bloc.add(SubmitUserAccountingPayment{QStringLiteral("500"), SettlementPaymentEntryType::credit,
                                                 QStringLiteral("cash")});
        }
        EXPECT_TRUE(waitUntil([&] { return told.has_value() && !bloc.state().isSubmitting; }));
        QObject::disconnect(watching);
        return told.value_or(QString());
    };
    // The starting balances are read and not assumed, so the checks compare differences: a payment
    // of 500 adds 50'000 hundredths.
    const qint64 first = ledger().balanceOf(3);
    const qint64 second = ledger().balanceOf(4);

    proxy.dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/accounting/settlement-payments"));
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_EQ(save(tabs[0]), QString(ApiType::kOutcomeUnknownMessage));
    ASSERT_EQ(ledger().balanceOf(3), first + 50'000) << "the server booked it";
    // A drop left over from the first save could otherwise hit the second tab's, which has to get
    // its answer.
    proxy.clearDrops();
    EXPECT_EQ(save(tabs[1]), QStringLiteral("Settlement payment recorded."));
    EXPECT_EQ(ledger().balanceOf(4), second + 50'000);

    // The first press's key has outlived the other tab's payment, so the server books nothing more
    // and profile 3 keeps its balance.
    EXPECT_EQ(save(tabs[0]), QStringLiteral("Your earlier press recorded this payment.")) << "told as a new payment";
    EXPECT_EQ(ledger().balanceOf(3), first + 50'000) << "Save pressed again booked a second payment";
    endRequestsInFlight();
}

// A correction the server made, whose answer and the look-up of its outcome are both lost, made
// again from the same tab: asked under the same key, it is told as the earlier press's correction.
TEST_F(UserAccountingSandboxTest, ACorrectionMadeAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierOne) {
    signIn(QStringLiteral("admin"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    UserAccountingBloc bloc(
        std::make_shared<GetSettlementPayments>(repository), std::make_shared<SubmitSettlementPayment>(repository),
        std::make_shared<ModifySettlementPayment>(repository),
        std::make_shared<GetSettlementRootSummaries>(
            std::make_shared<SettlementRootSummaryRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    const auto loaded = [&] { return bloc.state().status == LoadStatus::loaded ? &bloc.state() : nullptr; };
    bloc.add(LoadUserAccounting{{3}});
    // The list must hold a payment as well, because the next line takes its first.
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr && !loaded()->payments.isEmpty(); }));
    const qint64 payment = loaded()->payments.first().id.toLongLong();
    ActingForm tab; // the accounting tab the correction is saved on, twice
    // Watches modifyingPaymentId, the mark of a running correction, where the save tests watch
    // isSubmitting. Both calls send the same entries, so the second repeats the first.
    const auto correct = [&] {
        bloc.add(ClearUserAccountingFeedback{});
        std::optional<QString> told;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            if (!told && loaded() && !loaded()->modifyingPaymentId && loaded()->feedbackMessage)
                told = loaded()->feedbackMessage;
        });
        {
            const ActingForm::Scope pressed(tab);
            bloc.add(ModifyUserAccountingPayment{payment, QStringLiteral("20.5"), true, QStringLiteral("cash paid"),
                                                 QStringLiteral("wrong figure")});
        }
        EXPECT_TRUE(waitUntil([&] { return told.has_value() && !loaded()->modifyingPaymentId; }));
        QObject::disconnect(watching);
        return told.value_or(QString());
    };
    const QString path = QStringLiteral("/api/v1/accounting/settlement-payments/") + QString::number(payment);
    // A correction's path ends in the payment's id, so this drop is aimed at the one PATCH and
    // leaves the list reads alone.
    proxy.dropAnswers(QStringLiteral("PATCH"), path);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_EQ(correct(), QString(ApiType::kOutcomeUnknownMessage));
    EXPECT_EQ(correct(), QStringLiteral("Your earlier press corrected this payment."));
    // Both corrections reached the server although the first answer was lost: the proxy drops
    // answers, not requests. The equal keys mark the second as a repeat.
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    endRequestsInFlight();
}

TEST_F(UserAccountingSandboxTest, TheModulesGiveEachTabItsOwnAccountingStateHolder) {
    signIn(QStringLiteral("master"));
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the layer, so the shared_ptr gets a deleter that does nothing; the default
    // one would delete an object it does not own.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    const ModuleMount mount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr};
    for (auto* make : {&makeSettlementModule, &makeUsersModule})
        (*make)(mount)->registerServices(sl);
    const std::shared_ptr<UserAccountingBloc> first = sl.get<UserAccountingBloc>();
    // Two get() calls must give two blocs: with a shared one, a load in one tab would replace what
    // the other shows.
    EXPECT_NE(first, sl.get<UserAccountingBloc>());
    first->add(LoadUserAccounting{{3}});
    ASSERT_TRUE(waitUntil([&] { return first->state().status == LoadStatus::loaded; }));
    EXPECT_EQ(userAccountingBalanceText(first->state().currentBalance), QStringLiteral("1000.0000"));
    EXPECT_TRUE(sl.isRegistered<VoidSettlementPayment>());
    const std::shared_ptr<UserCreditBloc> credit = sl.get<UserCreditBloc>();
    EXPECT_NE(credit, sl.get<UserCreditBloc>());
    credit->add(LoadUserCredit{{QStringLiteral("5"), QStringLiteral("client")}, true});
    ASSERT_TRUE(waitUntil([&] { return credit->state().status == LoadStatus::loaded; }));
}

// A read whose tab was closed, or that a later load of the tab replaced, asks for no page after
// the one it was waiting for: only the later load goes on through the payments' pages.
TEST_F(UserAccountingSandboxTest, AReadNoLongerWantedAsksForNoFurtherPage) {
    signIn(QStringLiteral("master"));
    for (int i = 0; i < 230; ++i) // with the two seeded payments: three pages
        ledger().record(3, 100, QStringLiteral("seed"), 20);
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    const ModuleMount mount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr};
    for (auto* make : {&makeSettlementModule, &makeUsersModule})
        (*make)(mount)->registerServices(sl);
    const QString path = QStringLiteral("/api/v1/accounting/settlement-payments");
    // Replies are now let go by advanceReplyClock() and not by real time, so the test decides when
    // a page lands.
    server().setManualReplyClock(true);
    // Holds back the payment lists and nothing else. The path is captured by copy, so the function
    // does not depend on the local variable.
    server().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 1000 : 0; });
    const LoadUserAccounting load{{3}};
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "loaded again");
        server().clearCaptured();
        std::shared_ptr<UserAccountingBloc> first = sl.get<UserAccountingBloc>();
        first->add(load);
        // One held reply means that the first page was asked for and not yet answered, which is
        // the moment the read is given up.
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first read";
        std::shared_ptr<UserAccountingBloc> later;
        if (closed) {
            first.reset();
            later = sl.get<UserAccountingBloc>();
        }
        // The bloc that stays: a new one after the close, the same one when it is loaded again.
        UserAccountingBloc& reading = later ? *later : *first;
        reading.add(load);
        // The clock moves on with each poll because a further page is asked for after the one
        // before it has come, and is then held in turn.
        ASSERT_TRUE(waitUntil([&] {
            server().advanceReplyClock(1000);
            return reading.state().status == LoadStatus::loaded;
        }));
        EXPECT_EQ(reading.state().payments.size(), 232);
        // The first read's first page and the three pages of the one that stayed.
        EXPECT_EQ(asked().size(), 4);
        // Expected to be 0. If replies are still held, the check fails but the test goes on, so
        // the clock is moved far enough to let them go before the next case: two left would give
        // 3000.
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        server().advanceReplyClock(1000 * (left + 1));
    }
    // Takes back both settings made before the loop, so that later requests are not held.
    server().setReplyDelay({});
    server().setManualReplyClock(false);
}

} // namespace
} // namespace brakenvale
