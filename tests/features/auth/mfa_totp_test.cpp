/*
 * Tests authenticator-app MFA from the reply readers up to the bloc talking to a running sandbox
 * server. The reply tests feed hand-made responses to the readers and compare texts. The bloc
 * tests put a fake repository behind the bloc, so each answer is set by the test and an event
 * settles in one round of the event loop. The sandbox tests build storage, request layer, data
 * source and bloc in that order, store a signed-in session and then wait for real replies. Server
 * and test compute codes from one fixed time, which keeps them in agreement.
 */
#include "core/errors/app_exception.h"
#include "core/network/acting_form.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/token_refresh_service.h"
#include "core/request/hive_session_value_store.h"
#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/utils/env_file.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"
#include "features/auth/domain/mfa_totp_repository.h"
#include "features/auth/presentation/mfa_totp_bloc.h"
#include "sandbox/auth_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/support/json_text.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

ApiResponse reply(int status, const QJsonValue& data) {
    ApiResponse response;
    response.statusCode = status;
    response.data = data;
    return response;
}

// What a reader gives: the value's text, or its failure's message after the failure's kind
// ("server: " for a refusal, "format: " for a body that is no object).
QString outcome(const Result<QString>& read) {
    // A failure of any kind but server comes out as "format: ", so the table tells two groups
    // apart, not every kind.
    if (read.isOk())
        return read.value();
    const bool refused = read.failure().kind() == FailureKind::server;
    return (refused ? QStringLiteral("server: ") : QStringLiteral("format: ")) + read.failure().message();
}

// The readers give different result types, so each is wrapped to give text or a failure, and one
// table can then hold rows for all four.
TEST(MfaTotpReplies, ReadingTable) {
    using DS = MfaTotpRemoteDataSourceImpl;
    // Turns the flag into "on" or "off" and passes a failure on whole, so that outcome() still
    // sees its kind and message.
    const auto status = [](const ApiResponse& r) -> Result<QString> {
        const Result<bool> on = DS::readStatus(r);
        if (on.isFailure())
            return Failure(on.failure());
        return QString(on.value() ? "on" : "off");
    };
    // Keeps the secret alone: the enrolment rows show that it is read and trimmed, and say nothing
    // about the link or the picture.
    const auto enroll = [](const ApiResponse& r) -> Result<QString> {
        const Result<MfaTotpEnrollment> enrollment = DS::readEnrollment(r);
        if (enrollment.isFailure())
            return Failure(enrollment.failure());
        return enrollment.value().secret;
    };
    const auto confirm = [](const ApiResponse& r) { return DS::readConfirmation(r); };
    const auto disable = [](const ApiResponse& r) { return DS::readDisabling(r); };
    // The four lambdas have four different types; std::function lets them share the `read` column.
    struct Case {
        const char* name;
        std::function<Result<QString>(const ApiResponse&)> read;
        ApiResponse response;
        QString expected;
    };
    // The rows fix the lenient and the strict sides of reading. "enabled" as the text "true" is
    // not a boolean and reads as off without failing, while "success":false fails even under
    // status 200, which is why a fallback text can end in "(200)". A missing "success" counts as a
    // success, and the secret " K " comes out as "K".
    const Case cases[] = {
        {"status on", status, reply(200, jsonValue(R"({"success":true,"data":{"enabled":true}})")), "on"},
        {"enabled as text", status, reply(200, jsonValue(R"({"success":true,"data":{"enabled":"true"}})")), "off"},
        {"no data", status, reply(200, jsonValue(R"({"success":true})")), "off"},
        {"absent success counts", status, reply(200, jsonValue(R"({"data":{"enabled":true}})")), "on"},
        {"success false with message", status, reply(200, jsonValue(R"({"success":false,"message":"Nope"})")),
         "server: Nope"},
        {"success false without message", status, reply(200, jsonValue(R"({"success":false})")),
         "server: Failed to load MFA status (200)."},
        {"error object message", status, reply(403, jsonValue(R"({"error":{"message":"Forbidden here"}})")),
         "server: Forbidden here"},
        {"body not an object", status, reply(200, jsonValue("[1]")),
         "format: API must return a JSON object (got array)."},
        {"enrol", enroll,
         reply(200,
               jsonValue(
                   R"({"data":{"otpauth_url":"otpauth://x","qr_code":"data:image/png;base64,AA","secret":" K "}})")),
         "K"},
        {"enrol without secret", enroll, reply(200, jsonValue(R"({"data":{"otpauth_url":"u","qr_code":"q"}})")),
         "server: Incomplete MFA enroll response."},
        {"enrol data a list", enroll, reply(200, jsonValue(R"({"data":[]})")), "server: Invalid MFA enroll response."},
        {"enrol refused", enroll, reply(500, jsonValue(R"({})")), "server: Failed to start MFA enrollment (500)."},
        {"confirm message", confirm, reply(200, jsonValue(R"({"message":"Done."})")), "Done."},
        {"confirm default", confirm, reply(201, jsonValue(R"({"success":true})")),
         "Authenticator enabled successfully."},
        // A transport failure's "error" text is not an API message.
        {"confirm transport failure", confirm, reply(0, jsonValue(R"({"error":"Connection refused"})")),
         "server: Failed to confirm authenticator (0)."},
        {"disable default", disable, reply(200, jsonValue(R"({})")), "Authenticator disabled successfully."},
        {"disable refused", disable, reply(400, jsonValue(R"({"success":false})")),
         "server: Failed to disable authenticator (400)."},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failed expectation, which would otherwise show two texts
        // without saying which row they belong to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.read(c.response)), c.expected);
    }
}

// A loaded state with the given fields, and the failure state with `message`.
MfaTotpState loadedState(bool enabled, std::optional<MfaTotpEnrollment> enrollment, bool isSubmitting,
                         std::optional<QString> message, bool messageIsError) {
    // Members not named here, such as errorMessage and byEarlierPress, keep their defaults, so a
    // comparison with this state is also a check that nothing was left in them.
    return MfaTotpState{.status = LoadStatus::loaded,
                        .enabled = enabled,
                        .enrollment = std::move(enrollment),
                        .isSubmitting = isSubmitting,
                        .message = std::move(message),
                        .messageIsError = messageIsError};
}
MfaTotpState failedState(const QString& message) {
    // Sets errorMessage, not message: a failed load has its own text, apart from the message shown
    // on a loaded screen.
    return MfaTotpState{.status = LoadStatus::failure, .errorMessage = message};
}

// The change sets a new value and the clear flag for the same two fields, and the flag has to win.
// messageIsError is not in the change and stays true even though its message is gone; the bloc
// tests below expect the same after a message is cleared.
TEST(MfaTotpReplies, CopyWithClearsOverGivenValues) {
    const MfaTotpState ready = loadedState(true, MfaTotpEnrollment{"u", "q", "s"}, false, QStringLiteral("old"), true);
    MfaTotpStateChange change;
    change.enrollment = MfaTotpEnrollment{"a", "b", "c"};
    change.message = QStringLiteral("new");
    change.clearEnrollment = true;
    change.clearMessage = true;
    const MfaTotpState next = ready.copyWith(change);
    EXPECT_EQ(next.status, LoadStatus::loaded);
    EXPECT_FALSE(next.enrollment);
    EXPECT_FALSE(next.message);
    EXPECT_TRUE(next.messageIsError);
    EXPECT_TRUE(next.enabled);
}

// A repository whose answers the test sets.
class FakeMfaRepository : public MfaTotpRepository {
public:
    // Answers without waiting for anything, so the task is finished when the call returns. The
    // field is copied, which leaves the same answer in place for the next call.
    QCoro::Task<Result<bool>> getStatus() override {
        ++statusCalls;
        Result<bool> out = status;
        co_return out;
    }
    QCoro::Task<Result<MfaTotpEnrollment>> enroll() override {
        Result<MfaTotpEnrollment> out = enrollment;
        co_return out;
    }
    // The code is ignored here and in disable(): whether it is accepted depends on `action` alone,
    // which both share, so a test sets `action` again before the other call if the answer should
    // differ.
    QCoro::Task<Result<QString>> confirm(QString) override {
        Result<QString> out = action;
        co_return out;
    }
    QCoro::Task<Result<QString>> disable(QString) override {
        Result<QString> out = action;
        co_return out;
    }

    Result<bool> status = false;
    Result<MfaTotpEnrollment> enrollment = MfaTotpEnrollment{"u", "q", "s"};
    Result<QString> action = QStringLiteral("ok");
    int statusCalls = 0;
};

class MfaTotpBlocRules : public ::testing::Test {
protected:
    // One round of the event loop is enough because the fake repository does not suspend. With a
    // repository that waits, the state returned here could still be the one in between.
    MfaTotpState settle(auto event) {
        bloc.add(event);
        QCoreApplication::processEvents();
        return bloc.state();
    }
    // Declared before the bloc because the bloc's initialiser takes it; members are built in the
    // order of declaration.
    std::shared_ptr<FakeMfaRepository> repository = std::make_shared<FakeMfaRepository>();
    MfaTotpBloc bloc{repository};
};

// Walks one bloc through its states in sequence, so each expectation rests on the state the events
// before it left behind.
TEST_F(MfaTotpBlocRules, CodesOutsideReadyAndFailuresKeepTheScreen) {
    // Nothing to confirm before a status is known, nor after a failed load.
    EXPECT_EQ(settle(ConfirmMfaTotpEvent{"123456"}), MfaTotpState{});
    repository->status = ServerFailure(QStringLiteral("Failed to load MFA status (500)."));
    EXPECT_EQ(settle(LoadMfaTotpStatusEvent{}), failedState("Failed to load MFA status (500)."));
    // Disabling and cancelling from the failure state change nothing: the load's message stays,
    // and `action` would have answered "ok" had a code been sent and taken.
    EXPECT_EQ(settle(DisableMfaTotpEvent{"123456"}), failedState("Failed to load MFA status (500)."));
    EXPECT_EQ(settle(CancelMfaTotpEnrollEvent{}), failedState("Failed to load MFA status (500)."));

    // An enrolment started outside loaded fails to the failure state; from loaded it adds a message.
    repository->enrollment = ServerFailure(QStringLiteral("Incomplete MFA enroll response."));
    // The enrolment's message takes the place of the earlier load message.
    EXPECT_EQ(settle(StartMfaTotpEnrollEvent{}), failedState("Incomplete MFA enroll response."));
    repository->status = false;
    settle(LoadMfaTotpStatusEvent{});
    EXPECT_EQ(settle(StartMfaTotpEnrollEvent{}),
              loadedState(false, std::nullopt, false, "Incomplete MFA enroll response.", true));
    // The text goes but messageIsError remains true, since clearing a message does not touch the
    // flag.
    EXPECT_EQ(settle(ClearMfaTotpMessageEvent{}), loadedState(false, std::nullopt, false, std::nullopt, true));

    // A refused code keeps the enrolment for another try.
    repository->enrollment = MfaTotpEnrollment{"u", "q", "s"};
    settle(StartMfaTotpEnrollEvent{});
    repository->action = ServerFailure(QStringLiteral("Invalid authenticator code."));
    EXPECT_EQ(settle(ConfirmMfaTotpEvent{"000000"}),
              loadedState(false, MfaTotpEnrollment{"u", "q", "s"}, false, "Invalid authenticator code.", true));
    // Cancelling drops the enrolment and the refusal's message together; the error flag again
    // stays as it was.
    EXPECT_EQ(settle(CancelMfaTotpEnrollEvent{}), loadedState(false, std::nullopt, false, std::nullopt, true));
}

// The status answer is set to fail before the code is sent, so the new value of `enabled` can come
// from the accepted action alone. The failure text "down" must not replace the action's message or
// turn the screen into the failure state.
TEST_F(MfaTotpBlocRules, AFailedStatusReloadFollowsTheAction) {
    settle(LoadMfaTotpStatusEvent{});
    settle(StartMfaTotpEnrollEvent{});
    repository->status = ServerFailure(QStringLiteral("down"));
    repository->action = QStringLiteral("Authenticator enabled successfully.");
    EXPECT_EQ(settle(ConfirmMfaTotpEvent{"123456"}),
              loadedState(true, std::nullopt, false, "Authenticator enabled successfully.", false));
    repository->action = QStringLiteral("Authenticator disabled successfully.");
    EXPECT_EQ(settle(DisableMfaTotpEvent{"123456"}),
              loadedState(false, std::nullopt, false, "Authenticator disabled successfully.", false));
}

// Stands in for the move to the sign-in screen and counts how often the session was ended.
class CountingHandover : public SessionEndHandover {
public:
    void navigateToSignIn() override { ++ends; }
    int ends = 0;
};

class MfaTotpSandbox : public test::SandboxFixture {
protected:
    // The order matters: the server must run before its address goes into the environment, the
    // storage must be initialised before the session store is used, and the layer must exist
    // before signInAs() stores tokens through it.
    void SetUp() override {
        SandboxFixture::SetUp();
        // The routes read the fixture's `now` instead of the clock, so a code computed in a test
        // cannot go stale when a time step passes during a slow run.
        sandbox::registerAuthRoutes(server(), [this] { return now; });
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + baseUrl().toString()));
        auto path = std::make_shared<HivePath>(dir.path());
        storage = std::make_shared<HiveStorage>(path, std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(true, false));
        store = std::make_unique<HiveSessionValueStore>(storage);
        layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{*store, environment, handover});
        remote = std::make_shared<MfaTotpRemoteDataSourceImpl>(layer->apiType(), layer->api());
        bloc = std::make_unique<MfaTotpBloc>(remote);
        signInAs("admin");
    }

    void TearDown() override {
        // The layer is missing if SetUp stopped early. Otherwise its open requests are finished
        // first, while the bloc and the server they concern still exist.
        if (layer)
            test::finishRequestsInFlight(layer->network());
        // The bloc goes before the layer because its data source works through the layer, and the
        // server goes last.
        bloc.reset();
        layer.reset();
        SandboxFixture::TearDown();
    }

    // Stores a session directly instead of sending a sign-in request. The name must belong to a
    // sandbox account, as the look-up's result is dereferenced unchecked. The access token is
    // given 900 seconds and the refresh token 3600, counted from the fixture's `now`.
    void signInAs(const QString& user) {
        const auto account = *sandbox::SandboxAccounts::byUserName(user);
        AuthTokenValues tokens;
        // The sandbox's own-route checks accept its fixed per-user bearer tokens.
        tokens.accessToken = sandbox::SandboxAccounts::tokenFor(account);
        tokens.refreshToken = sandbox::SandboxAccounts::issueToken(account, "refresh", now + 3600);
        tokens.accessExpiresAt = QDateTime::fromSecsSinceEpoch(now + 900, Qt::UTC).toString(Qt::ISODate);
        tokens.refreshExpiresAt = QDateTime::fromSecsSinceEpoch(now + 3600, Qt::UTC).toString(Qt::ISODate);
        tokens.role = account.role;
        tokens.userName = account.userName;
        test::runTask(layer->tokenRefresh().persistAuthTokens(tokens));
        // The signed-in mark is a separate stored value, written here in addition to the tokens.
        test::runTask(store->write({{QStringLiteral("brakenvale_is_logged_in"), QStringLiteral("true")}}));
    }

    // Points into `current`, the copy taken by the last settledReady(), not into the bloc. The
    // next settledReady() overwrites what it points to, so a value needed later has to be copied.
    const MfaTotpState* ready() { return current.status == LoadStatus::loaded ? &current : nullptr; }
    // Waits up to five seconds for a loaded state with no submission running. A load that fails
    // does not meet the condition, so it shows as false after the full wait; a refused code does
    // meet it, with an error message.
    bool settledReady(auto event) {
        bloc->add(event);
        return test::waitUntil(
            [&] {
                current = bloc->state();
                return ready() && !ready()->isSubmitting;
            },
            5s);
    }

    qint64 now = QDateTime::currentSecsSinceEpoch();
    // Declared before the storage, so the directory is removed after the storage using it is gone.
    QTemporaryDir dir;
    ApiEnvironmentState environment;
    CountingHandover handover;
    std::shared_ptr<HiveStorage> storage;
    std::unique_ptr<HiveSessionValueStore> store;
    std::unique_ptr<RequestLayer> layer;
    std::shared_ptr<MfaTotpRemoteDataSourceImpl> remote;
    std::unique_ptr<MfaTotpBloc> bloc;
    MfaTotpState current;
};

// Takes one account from off to on and back to off through the server's own checks.
TEST_F(MfaTotpSandbox, EnrolConfirmAndDisable) {
    ASSERT_TRUE(settledReady(LoadMfaTotpStatusEvent{}));
    EXPECT_EQ(*ready(), loadedState(false, std::nullopt, false, std::nullopt, false));

    ASSERT_TRUE(settledReady(StartMfaTotpEnrollEvent{}));
    ASSERT_TRUE(ready()->enrollment);
    // Copied, because the confirmations below replace the state that ready() points to.
    const MfaTotpEnrollment enrollment = *ready()->enrollment;
    EXPECT_TRUE(enrollment.otpauthUrl.startsWith("otpauth://totp/"));
    EXPECT_TRUE(enrollment.qrCode.startsWith("data:image/png;base64,"));
    const QByteArray secret = sandbox::sandboxBase32Decode(enrollment.secret);

    // A refused code must leave the same enrolment in place, so the user can try again without
    // scanning a new picture.
    ASSERT_TRUE(settledReady(ConfirmMfaTotpEvent{"000000"}));
    EXPECT_EQ(ready()->message, "Invalid authenticator code.");
    EXPECT_TRUE(ready()->messageIsError);
    EXPECT_EQ(ready()->enrollment, enrollment);

    // Forgets the request with the wrong code, so that the count below covers the accepted one
    // alone.
    server().clearCaptured();
    const QString code = sandbox::sandboxTotpCode(secret, now);
    // The code is given with a trailing space and the captured body must hold it without one:
    // "123456 " would go out as "123456".
    ASSERT_TRUE(settledReady(ConfirmMfaTotpEvent{code + " "}));
    EXPECT_EQ(*ready(), loadedState(true, std::nullopt, false, "Authenticator enabled successfully.", false));
    const auto sent = server().captured("/api/v1/auth/mfa/totp/confirm");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json().value("code").toString(), code);

    ASSERT_TRUE(settledReady(DisableMfaTotpEvent{code}));
    EXPECT_EQ(*ready(), loadedState(false, std::nullopt, false, "Authenticator disabled successfully.", false));
}

// A code whose answer, and the look-up of its outcome, were lost after the server acted on it:
// pressed again in the dialog it asks under the same key, and what the dialog is told is the
// earlier press's turning on or off, not one of its own.
TEST_F(MfaTotpSandbox, ACodeSentAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // The request layer already exists at this point; changing the environment it was given sends
    // the requests that follow through the proxy.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    // One form object serves all presses, which is what lets a second press count as a repeat of
    // the first.
    const ActingForm dialog; // the authenticator dialog the codes are sent from
    // The scope stays open until the state has settled, because settledReady() waits inside it.
    const auto press = [&](auto event) {
        const ActingForm::Scope pressed(dialog);
        return settledReady(event);
    };
    ASSERT_TRUE(settledReady(LoadMfaTotpStatusEvent{}));
    ASSERT_TRUE(press(StartMfaTotpEnrollEvent{}));
    ASSERT_TRUE(ready()->enrollment);
    EXPECT_FALSE(ready()->byEarlierPress);
    const QString code = sandbox::sandboxTotpCode(sandbox::sandboxBase32Decode(ready()->enrollment->secret), now);
    struct Case {
        const char* path;
        std::function<bool()> send;
        bool enabled;
        const char* told;
    };
    // The rows depend on their order: the first turns the authenticator on, and the second needs
    // it on to turn it off.
    const Case cases[] = {
        {"/api/v1/auth/mfa/totp/confirm", [&] { return press(ConfirmMfaTotpEvent{code}); }, true,
         "Your earlier press enabled the authenticator."},
        {"/api/v1/auth/mfa/totp/disable", [&] { return press(DisableMfaTotpEvent{code}); }, false,
         "Your earlier press disabled the authenticator."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QLatin1String(c.path);
        server().clearCaptured();
        // The request still reaches the server and takes effect there; the answer alone is lost.
        // The look-up's answers are dropped as well, or the outcome would be learned at once and
        // the first press would not end as "not known".
        proxy.dropAnswers(QStringLiteral("POST"), path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        ASSERT_TRUE(c.send());
        EXPECT_TRUE(ready()->messageIsError);
        EXPECT_TRUE(ready()->message.value_or(QString()).contains(u"not known"));
        // The second press must get its answer through, so the drops are lifted first.
        proxy.clearDrops();
        ASSERT_TRUE(c.send());
        EXPECT_EQ(ready()->message, QString::fromLatin1(c.told));
        EXPECT_FALSE(ready()->messageIsError);
        EXPECT_TRUE(ready()->byEarlierPress);
        EXPECT_EQ(ready()->enabled, c.enabled);
        // Captured at the server, behind the proxy, so both presses count although the first one's
        // answer was lost.
        const auto sent = server().captured(path);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
        // The dialog takes the words in; they go, and with them that they were the earlier press's.
        ASSERT_TRUE(settledReady(ClearMfaTotpMessageEvent{}));
        EXPECT_FALSE(ready()->byEarlierPress);
    }
}

// A 401 on enrolling or disabling is shown as a message and leaves the session and its stored
// token alone. The same 401 on the status request ends the session.
TEST_F(MfaTotpSandbox, OnlyTheStatusRequestEndsTheSessionOnARefused401) {
    sandbox::SandboxReply unauthorized = sandbox::SandboxReply::error(401, "Unauthorized");
    // The refresh fails without refusing the refresh token itself.
    server().script("POST", "/api/v1/auth/refresh", sandbox::SandboxReply::error(503, "Unavailable"));
    server().script("POST", "/api/v1/auth/mfa/totp/enroll", unauthorized);
    server().script("POST", "/api/v1/auth/mfa/totp/disable", unauthorized);

    // Loaded before the status route is scripted, since enrolling and disabling need a loaded
    // screen to show their messages on.
    ASSERT_TRUE(settledReady(LoadMfaTotpStatusEvent{}));
    ASSERT_TRUE(settledReady(StartMfaTotpEnrollEvent{}));
    EXPECT_EQ(ready()->message, "Unauthorized");
    ASSERT_TRUE(settledReady(DisableMfaTotpEvent{"123456"}));
    EXPECT_EQ(ready()->message, "Unauthorized");
    EXPECT_EQ(handover.ends, 0);
    EXPECT_TRUE(store->read("brakenvale_auth_token"));

    server().script("GET", "/api/v1/auth/mfa/totp", unauthorized);
    // settledReady() would wait in vain here, as it looks for a loaded state and this load has to
    // fail.
    bloc->add(LoadMfaTotpStatusEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::failure; }, 5s));
    // Waited for separately, as the session may end a little after the failure state appears.
    EXPECT_TRUE(test::waitUntil([&] { return handover.ends > 0; }, 5s));
}

} // namespace
