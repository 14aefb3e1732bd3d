/*
 * Runs the sign-in controller against a sandbox server and checks what a session leaves behind.
 * Events go in through add() and are mostly worked off asynchronously, so the tests wait on the
 * controller's state before they look at the box storage, the credential store, the account
 * database or the requests the server captured. The fixture owns those stores and the server's
 * clock; a controller made later in the same test meets what an earlier one left, which is how a
 * restart is played through. Hooks must be set before the controller is made.
 */
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/request/hive_session_value_store.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/auth/data/auth_remote_data_source.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_bloc.h"
#include "sandbox/auth_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/features/auth/session_stores_for_test.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// The bases bring the server, the request layer and the stores; this class adds the services over
// them and the controller. Only the controller is replaced within a test, so storage, accounts and
// tokens carry over from one makeBloc() to the next.
class AuthBlocTest : public test::SandboxFixture, protected test::SessionStoresForTest {
protected:
    // The order matters: the base sets up the server and layer used here, openStores() has to come
    // before the trigger settings that take the storage, and the repository before the service
    // that refers to it.
    void SetUp() override {
        SandboxFixture::SetUp();
        // The routes call the lambda for the time instead of receiving a fixed value, so a test
        // moves the server's clock by adding to sandboxNow.
        sandbox::registerAuthRoutes(server(), [this] { return sandboxNow; });
        // One line of env file text is enough to point the live environment at the sandbox's own
        // address.
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + baseUrl().toString()));
        openStores();
        // The loader replaces a network read: it counts the call and answers with an empty object,
        // so triggerLoads tells how often the controller asked for the settings.
        triggers = std::make_unique<SessionTriggerSettingsStore>(storage, [this]() -> QCoro::Task<Result<QJsonObject>> {
            ++triggerLoads;
            co_return QJsonObject{};
        });
        repository =
            std::make_unique<AuthRemoteDataSourceImpl>(layer->apiType(), layer->api(), layer->deviceIdentity());
        service = std::make_unique<AuthService>(*repository);
    }

    // Requests are finished first so that no reply arrives for a controller already gone. The
    // controller then goes before the layer, because it was given references to the layer's token
    // refresh and auth handler.
    void TearDown() override {
        if (layer)
            test::finishRequestsInFlight(layer->network());
        bloc.reset();
        layer.reset();
        SandboxFixture::TearDown();
    }

    // Replaces the current controller. The new one is built before the assignment destroys the old
    // one, and any reference returned by an earlier call is dead from then on.
    AuthBloc& makeBloc(bool chart = false) {
        AuthBlocDependencies deps{*service, storage, database, layer->tokenRefresh(), layer->authHandler(), *cleaner};
        deps.triggerSettings = triggers.get();
        deps.isChartWindowEngine = chart;
        deps.serverLogoutLimit = logoutLimit;
        // The fixture's hooks are copied at this point, so a later change to the member does not
        // reach the controller. The two navigation hooks are then overwritten with counters,
        // whatever a test put there.
        deps.hooks = hooks;
        deps.hooks.navigateToDashboard = [this] { ++toDashboard; };
        deps.hooks.navigateToSignIn = [this] { ++toSignIn; };
        bloc = std::make_unique<AuthBloc>(std::move(deps));
        return *bloc;
    }

    bool settled(AuthStatus status) {
        return test::waitUntil([&] { return bloc->state().status == status; }, 5s);
    }

    // Waits for more than the status: the user data must carry this name and the account list must
    // contain it. With the status alone, a second sign-in on the same controller could be
    // satisfied by the first user's session, as when "client" is followed by "admin".
    bool signIn(const QString& user, const QString& password) {
        const QString upper = user.toUpper();
        bloc->add(AuthLogin{upper, password, QStringLiteral("1")});
        return test::waitUntil(
            [&] {
                const AuthState& s = bloc->state();
                if (!s.userData || s.userData->userName() != upper || !s.managedAccounts)
                    return false;
                return std::any_of(s.managedAccounts->begin(), s.managedAccounts->end(),
                                   [&](const ManagedAccount& a) { return a.userName == upper; });
            },
            5s);
    }

    // A missing key reads as empty text, and a stored boolean compares like its word, so true
    // gives "true". Checks for "not signed in" therefore compare against "true" instead of
    // expecting "false".
    QString boxText(const QString& key) {
        return storage->read<QCborValue>(key).value_or(QCborValue()).toVariant().toString();
    }

    // Every byte of the box folder.
    QByteArray boxFiles() {
        QByteArray all;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    // Unix seconds, shared by the server's routes and the one-time codes computed in the tests, so
    // both agree on the current time step.
    qint64 sandboxNow = QDateTime::currentSecsSinceEpoch();
    std::unique_ptr<SessionTriggerSettingsStore> triggers;
    std::unique_ptr<AuthRemoteDataSourceImpl> repository;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<AuthBloc> bloc;
    AuthSessionHooks hooks;
    // Handed to the controller by makeBloc() as the longest it waits for the server's answer to a
    // sign-out.
    std::chrono::milliseconds logoutLimit{2000};
    int triggerLoads = 0;
    int toDashboard = 0;
    int toSignIn = 0;
};

TEST_F(AuthBlocTest, EveryRoleSignsInAndOut) {
    struct Case {
        const char* user;
        bool admin;
        bool readsTriggers; // its own trigger settings, which staff may have switched off
    };
    // Only the broker is expected to skip the trigger settings, and only the first two count as
    // admin sessions.
    for (const Case c : {Case{"superadmin", true, true}, Case{"admin", true, true}, Case{"master", false, true},
                         Case{"broker", false, false}, Case{"client", false, true}}) {
        SCOPED_TRACE(c.user);
        const QString password = sandbox::SandboxAccounts::byUserName(c.user)->password;
        // Each role gets a new controller over the same stores, so remains of the previous role's
        // sign-out would show up in the checks below.
        makeBloc();
        triggerLoads = 0;
        ASSERT_TRUE(signIn(c.user, password));
        // A copy, so the checks look at one snapshot even if the controller moves on.
        const AuthState s = bloc->state();
        EXPECT_EQ(s.status, AuthStatus::loggedIn);
        EXPECT_EQ(s.userData->userName(), QString(c.user).toUpper());
        EXPECT_EQ(s.isAdminOrSuperAdminSession(), c.admin);
        EXPECT_EQ(triggerLoads, c.readsTriggers ? 1 : 0);
        EXPECT_EQ(boxText("brakenvale_is_logged_in"), "true");
        EXPECT_EQ(boxText("brakenvale_server_id"), "1");
        EXPECT_EQ(boxText("brakenvale_is_demo_session"), "false");
        EXPECT_FALSE(boxText("brakenvale_user_data").isEmpty());
        EXPECT_TRUE(layer->tokenRefresh().scheduledRefreshDue().has_value());
        // Tokens and the saved password only in the credential store.
        const QString access = *store->read("brakenvale_auth_token");
        // Searching the raw bytes of the files finds a leaked value under whatever key it was
        // stored.
        EXPECT_FALSE(boxFiles().contains(access.toUtf8()));
        EXPECT_FALSE(boxFiles().contains(password.toUtf8()));
        // The account list published in the state comes without password and token, although the
        // database row does keep them for later use.
        EXPECT_TRUE(s.managedAccounts->first().userPass.isEmpty());
        EXPECT_FALSE(s.managedAccounts->first().accessToken);

        bloc->add(AuthLogout{});
        // Both parts are awaited because the account list is still wanted after sign-out, for the
        // sign-in screen's state, and may be there later than the end of the sign-out itself.
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->logoutRunning() && bloc->state().managedAccounts; }, 5s));
        EXPECT_EQ(bloc->state().status, AuthStatus::unauthenticated);
        EXPECT_FALSE(bloc->state().userData);
        EXPECT_FALSE(store->read("brakenvale_auth_token"));
        // A refresh left on the schedule would try to renew a session that has ended.
        EXPECT_FALSE(layer->tokenRefresh().scheduledRefreshDue().has_value());
        EXPECT_FALSE(layer->authHandler().sessionEndRunning());
        EXPECT_EQ(server().captured("/api/v1/auth/logout").size(), 1);
        // Without this the next role's count of sign-out requests would include this one.
        server().clearCaptured();
    }
}

TEST_F(AuthBlocTest, RefusedSignInsShowTheirMessages) {
    makeBloc();
    struct Case {
        QString user, password, serverId, message;
    };
    // The first two are refused for the account itself. The last two are incomplete input: a
    // server id that is not a whole number and a user name of blanks share one message.
    const Case cases[] = {
        {"ADMIN", "wrong", "1", "Invalid username or password."},
        {"LOCKED", "locked123", "1", "Your account is locked. Contact your administrator."},
        {"ADMIN", "admin123", "1a", "Please fill all details."},
        {"   ", "admin123", "1", "Please fill all details."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        bloc->add(AuthLogin{c.user, c.password, c.serverId});
        ASSERT_TRUE(settled(AuthStatus::failure));
        EXPECT_EQ(bloc->state().errorMessage, c.message);
        EXPECT_NE(boxText("brakenvale_is_logged_in"), "true");
    }
}

TEST_F(AuthBlocTest, OneTimeCodeStep) {
    makeBloc();
    const QByteArray secret = sandbox::SandboxAccounts::byUserName("otpclient")->totpSecret;
    // The trailing true marks an account switch, which is why the dashboard counter is still 0
    // after the code is accepted.
    bloc->add(AuthLogin{"OTPCLIENT", "otpclient123", "1", true});
    ASSERT_TRUE(settled(AuthStatus::mfaRequired));
    EXPECT_EQ(bloc->state().mfaUsername, "otpclient");
    // The password alone saves no token; that waits for the code.
    EXPECT_FALSE(store->read("brakenvale_auth_token"));

    bloc->add(AuthLoginMfa{"000000"});
    // A wrong code leaves the status at mfaRequired so that the user can try again, which means
    // only the message shows that the answer has come.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().errorMessage.has_value(); }, 5s));
    EXPECT_EQ(bloc->state().status, AuthStatus::mfaRequired);
    EXPECT_EQ(bloc->state().errorMessage, "Invalid one-time code.");

    // The appended blank must be trimmed off before the code is compared.
    bloc->add(AuthLoginMfa{sandbox::sandboxTotpCode(secret, sandboxNow) + " "});
    ASSERT_TRUE(settled(AuthStatus::loggedIn));
    EXPECT_FALSE(bloc->state().pendingLoginUserName);
    EXPECT_EQ(toDashboard, 0); // an account switch does not move to the market watch

    // A code after leaving the step, and one whose challenge has expired.
    bloc->add(AuthCancelMfaLogin{});
    // Leaving the step drops the challenge, so the code has nothing to answer and fails whatever
    // its digits.
    bloc->add(AuthLoginMfa{"123456"});
    ASSERT_TRUE(settled(AuthStatus::failure));
    EXPECT_EQ(bloc->state().errorMessage, "MFA session expired. Please sign in again.");

    bloc->add(AuthLogin{"OTPCLIENT", "otpclient123", "1"});
    ASSERT_TRUE(settled(AuthStatus::mfaRequired));
    // Ten minutes outlast the challenge. The code below is computed for the new time and is itself
    // current, so the refusal can only come from the expired challenge.
    sandboxNow += 10 * 60;
    bloc->add(AuthLoginMfa{sandbox::sandboxTotpCode(secret, sandboxNow)});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().errorMessage.has_value(); }, 5s));
    EXPECT_EQ(bloc->state().errorMessage, "MFA session expired. Please sign in again.");
}

TEST_F(AuthBlocTest, DemoSessionValues) {
    makeBloc();
    bloc->add(AuthDemoLogin{});
    ASSERT_TRUE(test::waitUntil(
        [&] { return bloc->state().managedAccounts && !bloc->state().managedAccounts->isEmpty(); }, 5s));
    EXPECT_EQ(bloc->state().status, AuthStatus::loggedIn);
    EXPECT_EQ(boxText("brakenvale_user_name"), "demo");
    // A demo session is stored under server "0", where the ordinary sign-ins here store "1".
    EXPECT_EQ(boxText("brakenvale_server_id"), "0");
    EXPECT_TRUE(bloc->isDemoSession());
    EXPECT_EQ(bloc->state().managedAccounts->first().serverId, "0");
    EXPECT_EQ(toDashboard, 1);
}

TEST_F(AuthBlocTest, CheckAuthStatusDiscardsInTheMainWindowAndRestoresInAChartWindow) {
    makeBloc();
    ASSERT_TRUE(signIn("client", "client123"));
    // A new main-window controller discards what the earlier run left.
    makeBloc();
    bloc->add(CheckAuthStatus{});
    ASSERT_TRUE(settled(AuthStatus::unauthenticated));
    // Discarding has to reach the credential store too; a status of unauthenticated alone would
    // leave the old token behind.
    EXPECT_FALSE(store->read("brakenvale_auth_token"));

    makeBloc();
    ASSERT_TRUE(signIn("master", "master123"));
    // Overwrites the stored user with one whose userId is empty. The "3" expected after the
    // restore therefore cannot come from this record and must be filled in from elsewhere.
    test::runTask(
        storage->save("brakenvale_user_data", QCborValue(QStringLiteral(R"({"userId":"","userName":"MASTER"})"))));
    // A chart window joins the session that is already running, so the same event restores here
    // what it discards in the main window.
    makeBloc(true);
    bloc->add(CheckAuthStatus{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().managedAccounts.has_value(); }, 5s));
    EXPECT_EQ(bloc->state().status, AuthStatus::loggedIn);
    EXPECT_EQ(bloc->state().userData->userId(), "3");
    EXPECT_EQ(bloc->state().sessionServerId, "1");
}

TEST_F(AuthBlocTest, SignOutGuardAndUnansweredServer) {
    makeBloc();
    ASSERT_TRUE(signIn("admin", "admin123"));
    sandbox::SandboxReply stall;
    stall.stall = true;
    // The server accepts the sign-out request but never replies, leaving the controller's own
    // limit as the only way to finish.
    server().script("POST", "/api/v1/auth/logout", stall);
    QElapsedTimer timer;
    timer.start();
    bloc->add(AuthLogout{});
    bloc->add(AuthLogout{}); // guarded: only navigates
    // Ended by its limit: the server never answers.
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->logoutRunning() && !store->read("brakenvale_auth_token"); }, 30s));
    // A little under the 2000 ms limit to leave room for timer tolerance, yet long enough to prove
    // that the sign-out waited instead of giving up at once.
    EXPECT_GE(timer.elapsed(), 1800);
    EXPECT_EQ(bloc->state().status, AuthStatus::unauthenticated);
    // The second AuthLogout came while the first was running and sent no request of its own.
    EXPECT_EQ(server().captured("/api/v1/auth/logout").size(), 1);

    // Signed out already: only back to sign-in.
    const int before = toSignIn;
    bloc->add(AuthLogout{});
    // Checked without waiting: with no session to end, the event is handled before add() returns.
    EXPECT_EQ(toSignIn, before + 1);
    EXPECT_FALSE(bloc->logoutRunning());
}

TEST_F(AuthBlocTest, ServerSearchFillsTheListAndTheSessionLogo) {
    makeBloc();
    ASSERT_TRUE(signIn("admin", "admin123"));
    bloc->add(SearchServer{"primary", false});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().serverData != nullptr; }, 5s));
    ASSERT_EQ(bloc->state().serverData->size(), 1);
    // The search does more than fill the list: the match is the session's own server, so its logo
    // goes into the state and its name into the box.
    EXPECT_EQ(bloc->state().sessionServerLogo, "https://sandbox.local/logos/server-1.png");
    EXPECT_EQ(boxText("brakenvale_server_name"), "Sandbox Primary");
    // The list is read again so that the accounts pick up the logo the search has just brought.
    bloc->add(FetchManageAccount{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().managedAccounts->first().serverLogo.has_value(); }, 5s));
}

TEST_F(AuthBlocTest, FailedCompletionRollsTheSessionBack) {
    // Throws after the server has accepted the password, while the session is being completed. The
    // controller must turn the exception into a failure and take back what it had already stored:
    // the flag, the token and the scheduled refresh.
    hooks.bindChartSessionStamp = [](const QString&) { throw std::runtime_error("disk I/O error"); };
    makeBloc();
    bloc->add(AuthLogin{"ADMIN", "admin123", "1"});
    ASSERT_TRUE(settled(AuthStatus::failure));
    EXPECT_FALSE(bloc->state().errorMessage->isEmpty());
    EXPECT_NE(boxText("brakenvale_is_logged_in"), "true");
    EXPECT_FALSE(store->read("brakenvale_auth_token"));
    EXPECT_FALSE(layer->tokenRefresh().scheduledRefreshDue().has_value());
}

TEST_F(AuthBlocTest, RemovingAnotherAccountNeverTouchesTheSessionTokens) {
    makeBloc();
    ASSERT_TRUE(signIn("client", "client123"));
    // The second sign-in makes "admin" the session and leaves "client" as a saved account, which
    // is the one removed below.
    ASSERT_TRUE(signIn("admin", "admin123"));
    // The client's row without a saved token: sign-out needs a throw-away sign-in.
    const auto rows = test::runTask(database->getAllUsers())->value();
    QString clientId;
    for (const QVariantMap& row : rows) {
        if (row.value("userName").toString() == "CLIENT")
            clientId = row.value("id").toString();
    }
    // Only this column is in the map, so the row's saved password stays and can serve the
    // throw-away sign-in.
    QVariantMap noToken;
    noToken.insert("accessToken", QString());
    test::runTask(database->updateRecords(noToken, DatabaseHelper::AccountFilter::id, QVariantList{clientId}));
    const QString sessionToken = *store->read("brakenvale_auth_token");
    server().clearCaptured();

    bloc->add(LogoutManageAccount{clientId});
    ASSERT_TRUE(test::waitUntil(
        [&] { return bloc->state().status == AuthStatus::loggedIn && bloc->state().managedAccounts->size() == 1; },
        5s));
    EXPECT_EQ(*store->read("brakenvale_auth_token"), sessionToken);
    EXPECT_EQ(bloc->state().userData->userName(), "ADMIN");
    const auto logouts = server().captured("/api/v1/auth/logout");
    ASSERT_EQ(logouts.size(), 1);
    // The request must carry the throw-away session's token. With the admin's token the server
    // would end the session that is meant to go on.
    EXPECT_NE(logouts[0].header("authorization"), "Bearer " + sessionToken);
}

TEST_F(AuthBlocTest, AddingAndDeletingTheSignedInAccount) {
    makeBloc();
    bloc->add(AddManageAccount{});
    ASSERT_TRUE(settled(AuthStatus::failure));
    EXPECT_EQ(bloc->state().errorMessage, "Failed to add account: No signed-in account.");

    ASSERT_TRUE(signIn("client", "client123"));
    ASSERT_TRUE(signIn("admin", "admin123"));
    // Reads the database anew on each call, so it can be polled in a wait; an empty result means
    // that the row is gone.
    const auto adminRow = [&]() -> std::optional<QVariantMap> {
        const auto read = test::runTask(database->getAllUsers());
        for (const QVariantMap& row : read->value()) {
            if (row.value("userName").toString() == "ADMIN")
                return row;
        }
        return std::nullopt;
    };
    // Saved again: the stored password is kept and the session's current token saved.
    QVariantMap stale;
    // A recognisable wrong token makes the rewrite visible: the wait below ends once the row holds
    // something else.
    stale.insert("accessToken", QStringLiteral("stale"));
    test::runTask(
        database->updateRecords(stale, DatabaseHelper::AccountFilter::id, QVariantList{adminRow()->value("id")}));
    bloc->add(AddManageAccount{});
    ASSERT_TRUE(test::waitUntil([&] { return adminRow()->value("accessToken").toString() != "stale"; }, 5s));
    ASSERT_TRUE(settled(AuthStatus::loggedIn));
    EXPECT_EQ(adminRow()->value("userPass").toString(), "admin123");
    EXPECT_EQ(adminRow()->value("accessToken").toString(), *store->read("brakenvale_auth_token"));
    // Adding an account that is already listed updates its row instead of making a second one.
    EXPECT_EQ(bloc->state().managedAccounts->size(), 2);

    // Deleting forgets the signed-in account locally; the session goes on.
    server().clearCaptured();
    bloc->add(DeleteManageAccount{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().managedAccounts->size() == 1; }, 5s));
    EXPECT_EQ(bloc->state().status, AuthStatus::loggedIn);
    EXPECT_EQ(bloc->state().managedAccounts->first().userName, "CLIENT");
    EXPECT_FALSE(adminRow());
    EXPECT_TRUE(store->read("brakenvale_auth_token"));
    // Deleting is local only, so the server hears of no sign-out and the token stays valid for the
    // running session.
    EXPECT_TRUE(server().captured("/api/v1/auth/logout").isEmpty());

    // Only CLIENT is left in the list now, and the last account cannot be deleted.
    bloc->add(DeleteManageAccount{});
    ASSERT_TRUE(settled(AuthStatus::failure));
    EXPECT_EQ(bloc->state().errorMessage, "Cannot delete the only account. Add another account first.");
}

} // namespace
