// The broker form's state holder over a repository stand-in.
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/user_wizard/presentation/create_broker_bloc.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include "tests/support/run_task.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Keeps a copy of every creation request in sent, then answers with failure if one is set, or with
// a broker echoing the request's username and name. Tests read sent to learn what reached the
// repository.
struct BrokerRepositoryStandIn : CreateBrokerRepository {
    QList<CreateBrokerRequest> sent;
    std::optional<Failure> failure;
    QString message = QStringLiteral("Broker created successfully.");
    QCoro::Task<Result<QList<BrokerListItem>>> getBrokers(QString) override { co_return QList<BrokerListItem>{}; }
    QCoro::Task<Result<CreatedBroker>> createBroker(CreateBrokerRequest request) override {
        sent.append(request);
        // The pause holds the submission open across a turn of the event loop, so a test can see
        // isSubmitting and press again before the answer arrives. The request is recorded before
        // it, so a refused creation still counts as sent.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failure)
            co_return Failure(*failure);
        co_return CreatedBroker{QStringLiteral("31"), request.username, request.name, message};
    }
};

TEST(CreateBrokerBloc, EntriesAreCheckedInOrderBeforeAnythingIsSent) {
    const struct {
        SubmitCreateBrokerEvent event;
        const char* message;
    } cases[] = {
        {{" ", "bob", "p", "p"}, "Name can't be empty."},
        {{"Bob", " ", "p", "p"}, "Username can't be empty."},
        {{"Bob", "bob", "", ""}, "Password can't be empty."},
        {{"Bob", "bob", "p", ""}, "Confirm password can't be empty."},
        {{"Bob", "bob", "p ", "p"}, "Password and confirm password do not match."},
    };
    // A name or username of spaces counts as empty. The third row leaves both passwords empty and
    // expects the password message, which fixes the order of the checks. The last row shows that
    // passwords are compared untrimmed: "p " differs from "p".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case gets its own repository and bloc, so an error left by the previous case can't
        // satisfy the wait below.
        auto repository = std::make_shared<BrokerRepositoryStandIn>();
        CreateBrokerBloc bloc(std::make_shared<CreateBroker>(repository));
        bloc.add(c.event);
        EXPECT_TRUE(waitUntil([&] { return bloc.state().error.has_value(); }));
        EXPECT_EQ(bloc.state().error, QLatin1String(c.message));
        EXPECT_TRUE(repository->sent.isEmpty());
    }
}

TEST(CreateBrokerBloc, ACreationIsSentOnceAndReportsTheServersAnswer) {
    const struct {
        const char* name;
        std::optional<Failure> failure;
        std::optional<QString> error;
    } cases[] = {
        {"created", std::nullopt, std::nullopt},
        {"refused with a message", ServerFailure(QStringLiteral("Exception: Username taken")),
         QStringLiteral("Username taken")},
        {"refused without one", ServerFailure(QString()), QStringLiteral("Failed to create broker. Please try again.")},
    };
    // The "Exception: " prefix is cut from the server's text, leaving "Username taken", and an
    // empty message is replaced by the general one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = std::make_shared<BrokerRepositoryStandIn>();
        repository->failure = c.failure;
        CreateBrokerBloc bloc(std::make_shared<CreateBroker>(repository));
        // Name and username are trimmed on the way to the request, the password is not: " bob1 "
        // goes out as "bob1", while " pw " keeps its spaces.
        const SubmitCreateBrokerEvent submit{QStringLiteral(" Bob "), QStringLiteral(" bob1 "), QStringLiteral(" pw "),
                                             QStringLiteral(" pw ")};
        bloc.add(submit);
        bloc.add(submit); // a second press while the first runs
        // Checked without running the event loop first, so the flag must already be up when add
        // returns.
        EXPECT_TRUE(bloc.state().isSubmitting);
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().isSubmitting; }));
        // An assertion that stops the test, because the next line indexes sent[0]. Two entries
        // here would mean the second press was sent as well.
        ASSERT_EQ(repository->sent.size(), 1);
        EXPECT_EQ(repository->sent[0], (CreateBrokerRequest{"bob1", " pw ", "Bob"}));
        EXPECT_EQ(bloc.state().error, c.error);
        EXPECT_EQ(bloc.state().isSuccess, !c.error);
        EXPECT_EQ(bloc.state().successMessage,
                  c.error ? std::nullopt : std::optional<QString>(QStringLiteral("Broker created successfully.")));
        // The whole state is compared with a default one, so a message or flag surviving the reset
        // fails the case.
        bloc.add(ResetCreateBrokerEvent{});
        EXPECT_TRUE(waitUntil([&] { return bloc.state() == CreateBrokerState{}; }));
    }
}

using CreateBrokerSandboxTest = test::RequestLayerFixture;

// A creation whose answer, and the look-up of its outcome, were lost after the server made the
// broker: Create pressed again in the same dialog asks under the same key, and the holder tells
// the broker as the earlier press's.
TEST_F(CreateBrokerSandboxTest, ACreationPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    signIn(QStringLiteral("master"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Live_URL names the proxy instead of the server, so requests still reach the server and are
    // captured there, while their answers can be dropped on the way back.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    CreateBrokerBloc bloc(std::make_shared<CreateBroker>(std::make_shared<CreateBrokerRepositoryImpl>(
        std::make_shared<CreateBrokerRemoteDataSourceImpl>(layer().apiType(), layer().api()))));
    const ActingForm dialog; // the broker dialog Create is pressed in
    const auto create = [&] {
        {
            // The scope covers the press alone and ends before the wait. Both presses name the
            // same dialog object, which has to outlive them for the keys to match.
            const ActingForm::Scope pressed(dialog);
            bloc.add(SubmitCreateBrokerEvent{QStringLiteral("Replay Broker"), QStringLiteral("replaybroker"),
                                             QStringLiteral("Pass#123"), QStringLiteral("Pass#123")});
        }
        EXPECT_TRUE(waitUntil([&] { return !bloc.state().isSubmitting; }));
    };
    const QString path = QStringLiteral("/api/v1/brokers");
    proxy.dropAnswers(QStringLiteral("POST"), path);
    // With just the POST's answer lost, the look-up could still settle the first press, so it has
    // to fail too.
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    create();
    EXPECT_TRUE(bloc.state().error.value_or(QString()).contains(u"not known"));
    // The drops end before the second press, whose answer must get through.
    proxy.clearDrops();
    create();
    EXPECT_TRUE(bloc.state().isSuccess) << bloc.state().error.value_or(QString()).toStdString();
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Your earlier press created this broker."));
    QList<sandbox::SandboxRequest> sent;
    // Requests captured on this path are narrowed to POSTs, so a listing of brokers would not
    // disturb the count of two.
    for (const sandbox::SandboxRequest& request : server().captured(path))
        if (request.method == u"POST")
            sent.append(request);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

} // namespace
} // namespace brakenvale
