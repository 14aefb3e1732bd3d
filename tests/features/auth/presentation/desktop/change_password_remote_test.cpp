/*
 * Runs the password-change path against a sandbox server over HTTP, from the use case or bloc down
 * to the request layer. Client wires that path to a base URL and holds the stored session, while
 * the fixture gives most tests one client signed in as an ordinary user. Replies are either
 * scripted for one path or come from the sandbox's own account logic, and a proxy in between can
 * lose answers to reproduce unclear outcomes. Results are flattened to one string, so an
 * expectation checks success and wording together. The last test leaves the server out and checks
 * how the service registry builds the chain.
 */
#include "features/auth/data/change_password_remote_data_source.h"

#include "core/di/service_registry.h"
#include "core/network/acting_form.h"
#include "core/network/api_environment_state.h"
#include "core/network/api_type.h"
#include "core/network/request_layer.h"
#include "core/network/token_refresh_service.h"
#include "core/utils/env_file.h"
#include "features/auth/data/auth_endpoints.h"
#include "features/auth/data/change_password_services.h"
#include "features/auth/presentation/change_password_bloc.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

#include <optional>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

const QString kPath = QStringLiteral("/api/v1/auth/change-password");

// Counts how often the session is ended instead of navigating anywhere, so a test can assert that
// a refused request left the session alone.
class CountingHandover : public SessionEndHandover {
public:
    void navigateToSignIn() override { ++ends; }
    int ends = 0;
};

// What a result reads as: "ok: <message>" or "failed: <message>".
QString outcome(const std::optional<Result<QString>>& result) {
    // An empty optional means the wait in runTask gave up. Giving it a text of its own makes a
    // hang show up as a readable mismatch instead of a read from an empty optional.
    if (!result)
        return QStringLiteral("timed out");
    return result->isOk() ? QStringLiteral("ok: ") + result->value()
                          : QStringLiteral("failed: ") + result->failure().message();
}

// Builds a reply from JSON text whose top level is a list or an object. Anything else, malformed
// text included, parses to an empty object, so a typo in a case would be sent as {} and not
// reported here.
sandbox::SandboxReply jsonReply(int status, const char* json) {
    return sandbox::SandboxReply::json(QJsonDocument::fromJson(json).isArray()
                                           ? QJsonValue(QJsonDocument::fromJson(json).array())
                                           : QJsonValue(QJsonDocument::fromJson(json).object()),
                                       status);
}

// The password-change path over a request layer pointed at `base`, signed in as a sandbox user.
struct Client {
    // The environment gets its URL before the layer is built on it, and the repository and use
    // case are then stacked on that same layer. The use case shares the repository, so calls
    // through either one use the same session and network.
    explicit Client(const QUrl& base) {
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + base.toString()));
        layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{store, environment, handover});
        repository = std::make_shared<ChangePasswordRemoteDataSourceImpl>(layer->apiType(), layer->api());
        useCase = std::make_shared<ChangePasswordUseCase>(repository);
    }

    // Puts a session straight into the store without a sign-in request, so it works even when
    // nothing listens at the base URL. The name must exist in the sandbox accounts, because the
    // lookup is dereferenced at once. Calling it again on the same client switches the user.
    void signInAs(const QString& user) {
        const auto account = *sandbox::SandboxAccounts::byUserName(user);
        // The clock is read once so that the refresh token and its stored expiry name the same
        // second, now + 3600. The access expiry is stored as now + 900, so requests made right
        // away start with an unexpired session.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        AuthTokenValues tokens;
        tokens.accessToken = sandbox::SandboxAccounts::tokenFor(account);
        tokens.refreshToken = sandbox::SandboxAccounts::issueToken(account, "refresh", now + 3600);
        tokens.accessExpiresAt = QDateTime::fromSecsSinceEpoch(now + 900, Qt::UTC).toString(Qt::ISODate);
        tokens.refreshExpiresAt = QDateTime::fromSecsSinceEpoch(now + 3600, Qt::UTC).toString(Qt::ISODate);
        tokens.role = account.role;
        tokens.userName = account.userName;
        runTask(layer->tokenRefresh().persistAuthTokens(tokens));
        runTask(store.write({{SessionKeys::isLoggedIn, QStringLiteral("true")}}));
    }

    // Goes through the use case, so its checks and trimming apply before anything is sent. Tests
    // that call the repository directly skip that step.
    QString change(ChangePasswordParams params) { return outcome(runTask((*useCase)(std::move(params)))); }

    // The sign-in reply's status and data for a user name and password.
    std::pair<int, QJsonObject> signIn(const QString& user, const QString& password) {
        // A sign-in here probes whether a password works, and 401 is an expected answer. It
        // therefore goes out without the stored token, and a refusal must not log out the session
        // the test is still using.
        ApiCallFlags flags;
        flags.disableAuthToken = true;
        flags.skipUnauthorizedLogout = true;
        const QJsonObject body{{"username", user}, {"password", password}, {"server_id", 1}};
        const auto response =
            runTask(layer->apiType().postApi(AuthEndpoints(layer->api()).login(), QJsonValue(body), {}, flags));
        // No response within the wait gives -1, which no HTTP status equals. A reply without a
        // data object gives an empty one, in which a missing flag reads as false and a missing
        // text as empty.
        if (!response)
            return {-1, {}};
        return {response->status(), response->data.toObject().value(QLatin1String("data")).toObject()};
    }

    // Members are destroyed in reverse order, so the use case, repository and layer go before the
    // handover, store and environment the layer was built with. Keep the layer declared after
    // those three.
    ApiEnvironmentState environment;
    MemorySessionValueStore store;
    CountingHandover handover;
    std::unique_ptr<RequestLayer> layer;
    std::shared_ptr<ChangePasswordRemoteDataSourceImpl> repository;
    std::shared_ptr<ChangePasswordUseCase> useCase;
};

// A change of one's own password: authId stays unset, which is what selects this form. The new
// password is used for both fields, so the mismatch check cannot fire in these tests.
ChangePasswordParams own(const char* current, const char* next, std::optional<QString> type = std::nullopt) {
    ChangePasswordParams params;
    params.currentPassword = QString::fromUtf8(current);
    params.newPassword = params.confirmPassword = QString::fromUtf8(next);
    params.passwordType = std::move(type);
    return params;
}

// A reset of someone else's password: the id selects that form, a reason is filled in because the
// use case demands one, and no current password is given.
ChangePasswordParams reset(const char* id, const char* next, std::optional<QString> type = std::nullopt) {
    ChangePasswordParams params;
    params.newPassword = params.confirmPassword = QString::fromUtf8(next);
    params.authId = QString::fromUtf8(id);
    params.reason = QStringLiteral("Password reset for someone from User Details");
    params.passwordType = std::move(type);
    return params;
}

class ChangePasswordRemoteTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        // The base set-up runs first because baseUrl() belongs to the server it prepares. TearDown
        // mirrors this, dropping the client before the base fixture is taken down.
        client = std::make_unique<Client>(baseUrl());
        client->signInAs(QStringLiteral("client"));
    }
    void TearDown() override {
        client.reset();
        SandboxFixture::TearDown();
    }

    // Scripts one reply and sends one change through the repository, in the order confirmation,
    // new, current. The scripted reply stands in for the sandbox's own check, so "old1" need not
    // be the user's password.
    QString ownChangeAnswering(sandbox::SandboxReply reply) {
        server().script("POST", kPath, std::move(reply), 1);
        return outcome(runTask(client->repository->changePassword("abcd", "abcd", "old1", std::nullopt)));
    }

    std::unique_ptr<Client> client;
};

TEST_F(ChangePasswordRemoteTest, ReadsEveryKindOfReply) {
    sandbox::SandboxReply text{200, "Password changed", "text/plain"};
    struct Case {
        const char* name;
        sandbox::SandboxReply reply;
        const char* expected;
    };
    // The status decides first: a 500 fails even with success set to true. Within 2xx, only an
    // explicit false refuses; a missing success field counts as done. The message is trimmed, so "
    // Done. " reads "Done.", and may sit inside an error object. Without one, a fixed text is
    // used, which for failures carries the status.
    const Case cases[] = {
        {"2xx with a message", jsonReply(200, R"({"success":true,"message":" Done. "})"), "ok: Done."},
        {"2xx without success or message", jsonReply(201, R"({})"), "ok: Password changed."},
        {"2xx with the message in an error object", jsonReply(200, R"({"error":{"message":"Saved"}})"), "ok: Saved"},
        {"2xx refused with a message", jsonReply(200, R"({"success":false,"message":"Too recent"})"),
         "failed: Too recent"},
        {"2xx refused without a message", jsonReply(200, R"({"success":false})"),
         "failed: Failed to change password (200)."},
        {"non-2xx with a message", jsonReply(400, R"({"success":false,"message":"Current password is incorrect."})"),
         "failed: Current password is incorrect."},
        {"non-2xx without a message", jsonReply(500, R"({"success":true})"),
         "failed: Failed to change password (500)."},
        {"body a list", jsonReply(200, "[1]"), "failed: API must return a JSON object (got array)."},
        {"body plain text", text, "failed: API must return a JSON object (got string)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownChangeAnswering(c.reply), QString::fromUtf8(c.expected));
    }
}

TEST_F(ChangePasswordRemoteTest, ATransportFailureIsStatusZero) {
    QUrl closed;
    {
        // A server is started just to obtain a real local URL, then destroyed at the end of the
        // block, so the request that follows finds no one answering at that address.
        sandbox::SandboxServer gone;
        ASSERT_TRUE(gone.start());
        closed = gone.baseUrl();
    }
    Client offline(closed);
    offline.signInAs(QStringLiteral("client"));
    // The longer wait of 30 seconds leaves room for the request layer to give up by itself;
    // otherwise the result would read "timed out" and not status 0.
    EXPECT_EQ(outcome(runTask(offline.repository->changePassword("abcd", "abcd", "old1", std::nullopt), 30s)),
              QStringLiteral("failed: Failed to change password (0)."));
}

TEST_F(ChangePasswordRemoteTest, SendsTheBodyOfEachForm) {
    struct Case {
        const char* name;
        ChangePasswordParams params;
        const char* body;
    };
    // Optional fields are left out rather than sent empty: an empty type gives the same body as
    // none. An id that reads as a number is trimmed and sent as one, so " 42 " becomes 42, while
    // "u-7" stays text. The current password is absent when resetting another user.
    const Case cases[] = {
        {"own without a type", own("old1", "abcd"),
         R"({"confirm_password":"abcd","current_password":"old1","new_password":"abcd"})"},
        {"own investor", own("old1", "abcd", QStringLiteral("investor")),
         R"({"confirm_password":"abcd","current_password":"old1","new_password":"abcd","password_type":"investor"})"},
        {"own with an empty type", own("old1", "abcd", QString()),
         R"({"confirm_password":"abcd","current_password":"old1","new_password":"abcd"})"},
        {"other user by number", reset(" 42 ", "abcd"),
         R"({"confirm_password":"abcd","new_password":"abcd","reason":"Password reset for someone from User Details","user_id":42})"},
        {"other user by text", reset("u-7", "abcd", QStringLiteral("main")),
         R"({"confirm_password":"abcd","new_password":"abcd","password_type":"main","reason":"Password reset for someone from User Details","user_id":"u-7"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures from the previous case are cleared first, otherwise the count of one below
        // would fail from the second case on.
        server().clearCaptured();
        server().script("POST", kPath, sandbox::SandboxReply::ok(QJsonValue::Null, "Done"), 1);
        EXPECT_EQ(client->change(c.params), QStringLiteral("ok: Done"));
        const auto sent = server().captured(kPath);
        ASSERT_EQ(sent.size(), 1);
        // Both sides are compared as JSON objects, so the order of keys in the expected text does
        // not matter.
        EXPECT_EQ(sent[0].json(), QJsonDocument::fromJson(c.body).object());
        EXPECT_TRUE(sent[0].header("authorization").startsWith("Bearer "));
    }
}

TEST_F(ChangePasswordRemoteTest, RefusedTokensComeBackAsFailuresWithoutEndingTheSession) {
    // The refresh endpoint is made to fail as well, so a 401 cannot be cured by a new token and
    // has to come back as the failure of the change itself.
    server().script("POST", "/api/v1/auth/refresh", sandbox::SandboxReply::error(503, "Unavailable"));
    for (const auto& [status, message] : {std::pair{401, "Unauthorized"}, {410, "Session revoked"}}) {
        SCOPED_TRACE(status);
        EXPECT_EQ(ownChangeAnswering(sandbox::SandboxReply::error(status, message)),
                  QStringLiteral("failed: ") + message);
    }
    // Both refusals have been handled by now, so a count of zero covers 401 and 410 alike, and the
    // token must still be in the store.
    EXPECT_EQ(client->handover.ends, 0);
    EXPECT_TRUE(client->store.read(SessionKeys::authToken));
}

TEST_F(ChangePasswordRemoteTest, SandboxKeepsChangedPasswordsForSignIn) {
    // The steps build on each other: the wrong attempt must leave client123 valid, or the next
    // change would be refused. After that one succeeds, client123 has to fail both for sign-in and
    // as the current password.
    EXPECT_EQ(client->change(own("wrong1", "fresh1")), QStringLiteral("failed: Current password is incorrect."));
    EXPECT_EQ(client->change(own("client123", "fresh1")), QStringLiteral("ok: Password changed successfully."));
    EXPECT_EQ(client->signIn("client", "client123").first, 401);
    EXPECT_EQ(client->signIn("client", "fresh1").first, 200);
    EXPECT_EQ(client->change(own("client123", "other1")), QStringLiteral("failed: Current password is incorrect."));

    // The investor password is separate: it signs in as an investor and leaves the main one.
    EXPECT_EQ(client->change(own("fresh1", "watch1", QStringLiteral("investor"))),
              QStringLiteral("ok: Investor password changed successfully."));
    const auto [investorStatus, investor] = client->signIn("client", "watch1");
    EXPECT_EQ(investorStatus, 200);
    EXPECT_EQ(investor.value("password_type").toString(), QStringLiteral("investor"));
    // Signing in with the main password still works and reports "master", so setting the investor
    // password has replaced nothing.
    EXPECT_EQ(client->signIn("client", "fresh1").second.value("password_type").toString(), QStringLiteral("master"));
}

// The answer of a change that was made is lost on the way back: the person is told the password
// changed, as it did, and not that the server could not be reached.
TEST_F(ChangePasswordRemoteTest, ALostAnswerOfAChangeMadeTellsThatItWasMade) {
    ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    Client behindProxy(proxy.baseUrl());
    behindProxy.signInAs(QStringLiteral("client"));
    proxy.dropAnswers(QStringLiteral("POST"), kPath);
    EXPECT_EQ(behindProxy.change(own("client123", "fresh1")), QStringLiteral("ok: Password changed successfully."));
    // A single POST at the proxy shows the success was not obtained by sending the change again.
    // The sign-ins that follow confirm that the server did apply it.
    EXPECT_EQ(proxy.requestsTo(QStringLiteral("POST"), kPath), 1);
    EXPECT_EQ(behindProxy.signIn("client", "client123").first, 401);
    EXPECT_EQ(behindProxy.signIn("client", "fresh1").first, 200);
    // A change refused before the answer was lost is told as refused.
    proxy.dropAnswers(QStringLiteral("POST"), kPath);
    EXPECT_EQ(behindProxy.change(own("client123", "other1")), QStringLiteral("failed: Current password is incorrect."));
    // Requests still running are finished while the client and proxy exist; both are destroyed
    // when the test returns.
    finishRequestsInFlight(behindProxy.layer->network());
}

// The answer of a change that was made and the look-up of its outcome are both lost: the person
// reads that it is not known (not that the server could not be reached), and Update pressed again
// asks under the same key and is told the change was made, without changing anything twice.
TEST_F(ChangePasswordRemoteTest, AChangeWhoseOutcomeIsNotKnownIsSaidSoAndAskedAgainUnderItsKey) {
    ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    Client behindProxy(proxy.baseUrl());
    behindProxy.signInAs(QStringLiteral("client"));
    server().clearCaptured();
    proxy.dropAnswers(QStringLiteral("POST"), kPath);
    // These GET requests are the look-up of an earlier request's outcome. With its answers lost
    // too, the client cannot learn what happened to the POST.
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    ActingForm page; // the page Update is pressed on, twice
    // Each press opens its own scope on the same page object, and that shared page is what ties
    // the second press to the first one's key.
    const auto press = [&] {
        const ActingForm::Scope pressed(page);
        return behindProxy.change(own("client123", "fresh1"));
    };
    EXPECT_EQ(press(), QStringLiteral("failed: ") + QString(ApiType::kOutcomeUnknownMessage));
    // The current password is client123 again, although the first press already replaced it.
    // Treated as a new change this would be refused as incorrect, so success means the server
    // answered for the earlier request.
    EXPECT_EQ(press(), QStringLiteral("ok: Password changed successfully."));
    // Read from the server and not from the proxy, so two entries prove that both presses arrived
    // there and that the first lost only its answer.
    const QList<sandbox::SandboxRequest> sent = server().captured(kPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    EXPECT_EQ(behindProxy.signIn("client", "fresh1").first, 200);
    finishRequestsInFlight(behindProxy.layer->network());
}

// Update pressed again in the form after an outcome not known is answered with what the first
// press did: the form tells that the earlier press changed the password, not a change of its own.
TEST_F(ChangePasswordRemoteTest, AChangeSubmittedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    Client behindProxy(proxy.baseUrl());
    behindProxy.signInAs(QStringLiteral("client"));
    ChangePasswordBloc bloc(behindProxy.useCase);
    const ActingForm form; // the change-password form Update is pressed in
    // Submits through the bloc and returns the first state that is neither initial nor loading.
    // Later changes are ignored because told is filled once.
    const auto submit = [&](ChangePasswordParams params) {
        std::optional<ChangePasswordState> told;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            if (!told && bloc.state().status != LoadStatus::loading && bloc.state().status != LoadStatus::initial)
                told = bloc.state();
        });
        {
            // The scope covers just the adding of the event, as a button press would, and has
            // ended before the wait for the outcome begins.
            const ActingForm::Scope pressed(form);
            bloc.add(SubmitChangePasswordEvent{std::move(params)});
        }
        // EXPECT is used because an ASSERT cannot return from a lambda that yields a value. On a
        // timeout the default state is returned and the caller's checks fail as well.
        EXPECT_TRUE(waitUntil([&] { return told.has_value(); }));
        // The watcher refers to the local told, so it has to be disconnected before this lambda
        // returns, or the next submit would write to a variable that is gone.
        QObject::disconnect(watching);
        return told.value_or(ChangePasswordState{});
    };
    proxy.dropAnswers(QStringLiteral("POST"), kPath);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    const ChangePasswordState unknown = submit(own("client123", "fresh1"));
    EXPECT_EQ(unknown.errorMessage, QString(ApiType::kOutcomeUnknownMessage));
    EXPECT_FALSE(unknown.byEarlierPress);
    // Drops that were not used up would otherwise hit the second submit and make its outcome
    // unknown too.
    proxy.clearDrops();
    const ChangePasswordState again = submit(own("client123", "fresh1"));
    EXPECT_EQ(again.successMessage, QStringLiteral("Your earlier press changed this password."))
        << again.errorMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(again.byEarlierPress);
    EXPECT_EQ(proxy.requestsTo(QStringLiteral("POST"), kPath), 2);
    // A new change from the same form, once settled, is told in the server's own words.
    const ChangePasswordState next = submit(own("fresh1", "fresh2"));
    EXPECT_EQ(next.successMessage, QStringLiteral("Password changed successfully."));
    EXPECT_FALSE(next.byEarlierPress);
    finishRequestsInFlight(behindProxy.layer->network());
}

TEST_F(ChangePasswordRemoteTest, SandboxLetsOnlyAdministratorsAndMastersResetOthers) {
    const QString clientId = QString::number(sandbox::SandboxAccounts::byUserName("client")->id);
    // A broker is refused even for a client of its own (cl001 is bkbroker1's), and for a user
    // outside its reach by the reach rule first.
    const QString brokersClient = QString::number(sandbox::SandboxAccounts::byUserName("cl001")->id);
    client->signInAs(QStringLiteral("bkbroker1"));
    // The pointer from toUtf8() lives until the end of the full expression, which is enough
    // because reset() copies it into a QString.
    EXPECT_EQ(client->change(reset(brokersClient.toUtf8().constData(), "reset1")),
              QStringLiteral("failed: Only administrators and masters can reset another user's password."));
    // Checks that the refusal came before any write: the password that was asked for must not sign
    // in.
    EXPECT_EQ(client->signIn("cl001", "reset1").first, 401);
    client->signInAs(QStringLiteral("broker"));
    EXPECT_EQ(client->change(reset(clientId.toUtf8().constData(), "reset1")),
              QStringLiteral("failed: This user is outside your hierarchy."));
    EXPECT_EQ(client->signIn("client", "reset1").first, 401);

    client->signInAs(QStringLiteral("admin"));
    // The broker's refused attempts were captured as well, so they are cleared to make entry 0 the
    // administrator's request.
    server().clearCaptured();
    EXPECT_EQ(client->change(reset(clientId.toUtf8().constData(), "reset1")),
              QStringLiteral("ok: Password changed successfully."));
    // The id went in as text and must leave as a JSON number, the form the sandbox account ids
    // have.
    EXPECT_TRUE(server().captured(kPath)[0].json().value("user_id").isDouble());
    EXPECT_EQ(client->signIn("client", "reset1").first, 200);
    EXPECT_EQ(client->signIn("admin", "admin123").first, 200) << "the administrator's own password is unchanged";
    EXPECT_EQ(client->change(reset("999", "reset1")), QStringLiteral("failed: User not found."));
}

TEST_F(ChangePasswordRemoteTest, SandboxNewHireMustChangeItsPasswordOnce) {
    // The name is given in capitals here and in small letters below, and both reach the same
    // account.
    auto [status, reply] = client->signIn("NEWHIRE", "newhire123");
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(reply.value("must_change_password").toBool());
    client->signInAs(QStringLiteral("newhire"));
    EXPECT_EQ(client->change(own("newhire123", "mine12")), QStringLiteral("ok: Password changed successfully."));
    // Assigns to the two names bound above, which hold copies of the returned pair, so the later
    // checks read the second sign-in.
    std::tie(status, reply) = client->signIn("newhire", "mine12");
    ASSERT_EQ(status, 200);
    EXPECT_FALSE(reply.value("must_change_password").toBool());
    EXPECT_FALSE(client->signIn("client", "client123").second.value("must_change_password").toBool());
}

TEST(ChangePasswordServices, RegistryBuildsTheChainOnceOverTheRequestLayer) {
    ServiceRegistry registry;
    int layersBuilt = 0;
    ApiEnvironmentState environment;
    MemorySessionValueStore store;
    SessionEndHandover handover;
    // The factory counts its runs, which separates registering, where the count stays 0, from
    // resolving, where two blocs and two look-ups leave it at 1.
    registry.registerLazySingleton<RequestLayer>([&] {
        ++layersBuilt;
        return std::make_shared<RequestLayer>(RequestLayer::Dependencies{store, environment, handover});
    });
    registerChangePasswordServices(registry);
    registerChangePasswordServices(registry); // a second registration leaves the first alone
    EXPECT_EQ(layersBuilt, 0) << "registering builds nothing";
    // The caller owns the bloc it gets, hence the unique_ptr. Two calls give two blocs, so forms
    // do not share state, while the use case is the same object each time it is asked for.
    std::unique_ptr<ChangePasswordBloc> first(makeChangePasswordBloc(registry));
    std::unique_ptr<ChangePasswordBloc> second(makeChangePasswordBloc(registry));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(registry.get<ChangePasswordUseCase>(), registry.get<ChangePasswordUseCase>());
    EXPECT_EQ(layersBuilt, 1);
}

} // namespace
} // namespace brakenvale::test
