// Session boundaries of the sign-in controller, raced in loops: a sign-in against a sign-out that
// still waits for the server, a sign-out against a sign-in in flight, and server searches that
// overtake one another or outlive their environment. The authentication calls are a fake whose
// replies the tests release one by one, so every interleaving is chosen, not hoped for.
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/request/hive_session_value_store.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_hub.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/auth_repository.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_bloc.h"
#include "tests/features/auth/session_stores_for_test.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"
#include "tests/support/signal_once.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// Holds the coroutines that await it until it is opened. Awaited through wait(), whose awaiter
// refers to the gate (QCoro may copy what is awaited).
class ReplyGate {
public:
    struct Wait {
        ReplyGate* gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    ReplyGate() = default;
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;

    Wait wait() { return Wait{this}; }
    void close() { m_open = false; }
    void open() {
        m_open = true;
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }
    int waiting() const { return int(m_waiters.size()); }

private:
    bool m_open = true;
    std::vector<std::coroutine_handle<>> m_waiters;
};

ApiParser<QJsonValue> successWith(const QJsonObject& reply) {
    ApiParser<QJsonValue> out;
    out.statusType = ApiResponseType::success;
    out.data = QJsonValue(reply);
    return out;
}

// Built outside the coroutines: braced initialiser lists do not compile inside them.
ApiParser<QJsonValue> signInReply(const QString& userName, int serial) {
    const QString expires = QDateTime::currentDateTimeUtc().addSecs(900).toString(Qt::ISODate);
    return successWith(QJsonObject{
        {"success", true},
        {"data", QJsonObject{{"access_token", QStringLiteral("access-%1-%2").arg(userName).arg(serial)},
                             {"refresh_token", QString(QStringLiteral("refresh-") + userName)},
                             {"expires_at", expires},
                             {"user_id", serial},
                             {"username", userName},
                             {"role", "CLIENT"}}}});
}

// One server named after the query.
ApiParser<QJsonValue> serverListReply(const QString& query) {
    const QJsonArray records{QJsonObject{{"id", 7},
                                         {"server_name", query},
                                         {"logo", ""},
                                         {"status", "active"},
                                         {"is_deleted", false},
                                         {"created_at", "2024-01-01T00:00:00Z"},
                                         {"updated_at", "2024-01-01T00:00:00Z"}}};
    return successWith(QJsonObject{
        {"success", true},
        {"message", "OK"},
        {"data", QJsonObject{{"pageNumber", 1}, {"pageSize", 20}, {"totalRecordCount", 1}, {"records", records}}}});
}

Result<Unit> signedOut() { return Unit{}; }

ApiParser<QJsonValue> unreachableReply() {
    ApiParser<QJsonValue> failed;
    failed.statusType = ApiResponseType::noInternet;
    failed.exception = QStringLiteral("Unable to reach the server. Please check your connection.");
    return failed;
}

// The authentication calls: sign-in answers at once unless its gate is closed; the server
// sign-out waits on its gate; each server search waits on a gate of its own.
class GatedAuthRepository final : public AuthRepository {
public:
    struct Search {
        QString query;
        ReplyGate gate;
        bool fails = false;
    };

    ReplyGate loginGate;
    ReplyGate logoutGate;
    std::deque<std::unique_ptr<Search>> searches;
    bool nextSearchFails = false;
    int logins = 0;
    int logouts = 0;

    static QString accessTokenOf(const QString& userName, int serial) {
        return QStringLiteral("access-%1-%2").arg(userName).arg(serial);
    }

    QCoro::Task<Result<SignInReply>> login(QString, qint64, QString userName) override {
        auto answering = signIn(userName);
        const ApiParser<QJsonValue> reply = co_await answering;
        Result<SignInReply> out = LoginReply::readSignIn(reply);
        co_return out;
    }
    QCoro::Task<Result<LoginData>> signInDirectly(QString, qint64, QString userName) override {
        auto answering = signIn(userName);
        const ApiParser<QJsonValue> reply = co_await answering;
        Result<LoginData> out = LoginReply::readDirectSignIn(reply);
        co_return out;
    }
    QCoro::Task<Result<LoginData>> loginMfa(QString, QString) override {
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<LoginData>> demoLogin() override {
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<Unit>> logout() override {
        ++logouts;
        ReplyGate::Wait replied = logoutGate.wait();
        co_await replied;
        Result<Unit> done = signedOut();
        co_return done;
    }
    QCoro::Task<Result<Unit>> logoutWithAccessToken(QString) override {
        Result<Unit> done = signedOut();
        co_return done;
    }
    QCoro::Task<Result<QString>> lockMe() override {
        Result<QString> done = QStringLiteral("locked");
        co_return done;
    }
    QCoro::Task<Result<QList<ServerData>>> searchServers(bool, QString query) override {
        searches.push_back(std::make_unique<Search>());
        Search* search = searches.back().get();
        search->query = query;
        search->fails = nextSearchFails;
        search->gate.close();
        ReplyGate::Wait replied = search->gate.wait();
        co_await replied;
        Result<QList<ServerData>> out =
            LoginReply::readServerList(search->fails ? unreachableReply() : serverListReply(query));
        co_return out;
    }

    // The sign-in's reply once its gate opens.
    QCoro::Task<ApiParser<QJsonValue>> signIn(QString userName) {
        const int serial = ++logins;
        ReplyGate::Wait replied = loginGate.wait();
        co_await replied;
        ApiParser<QJsonValue> out = signInReply(userName, serial);
        co_return out;
    }

    void release(const QString& query) {
        for (const auto& search : searches) {
            if (search->query == query && search->gate.waiting() > 0) {
                search->gate.open();
                return;
            }
        }
        ADD_FAILURE() << "no search waits for " << query.toStdString();
    }
    void releaseAll() {
        loginGate.open();
        logoutGate.open();
        for (const auto& search : searches)
            search->gate.open();
    }
    int searchesWaiting() const {
        int n = 0;
        for (const auto& search : searches)
            n += search->gate.waiting();
        return n;
    }
};

// The per-session caches' steps of the hub, as the composition root hands them to the cleaner.
QCoro::Task<Result<Unit>> runHubCaches(SessionHub* hub) {
    QPointer<SessionHub> guard(hub);
    if (guard) {
        QCoro::Task<> steps = guard->runSigningOut(kFirstSessionCache);
        co_await steps;
    }
    co_return Unit{};
}

class AuthSessionBoundariesTest : public ::testing::Test, protected test::SessionStoresForTest {
protected:
    void SetUp() override {
        openStores();
        service = std::make_unique<AuthService>(repository);
    }

    void TearDown() override {
        repository.releaseAll();
        if (bloc)
            test::waitUntil([&] { return !bloc->logoutRunning(); }, 5s);
        if (layer)
            test::finishRequestsInFlight(layer->network());
        bloc.reset();
        layer.reset();
    }

    AuthBloc& makeBloc() {
        AuthBlocDependencies deps{*service, storage, database, layer->tokenRefresh(), layer->authHandler(), *cleaner};
        deps.environment = &environment;
        deps.serverSearchDebounce = debounce;
        deps.serverLogoutLimit = 30s; // the tests open the server's sign-out themselves
        deps.hooks.navigateToDashboard = [this] { navigations.append(QStringLiteral("/market-watch")); };
        deps.hooks.navigateToSignIn = [this] { navigations.append(QStringLiteral("/")); };
        deps.session = hub.get();
        bloc = std::make_unique<AuthBloc>(std::move(deps));
        return *bloc;
    }

    // Signed in as `user` with the session's values stored and its account saved.
    bool signedInAs(const QString& user) {
        return test::waitUntil(
            [&] {
                const AuthState& s = bloc->state();
                return s.status == AuthStatus::loggedIn && s.userData && s.userData->userName() == user &&
                       s.managedAccounts && !s.managedAccounts->isEmpty() && !bloc->logoutRunning();
            },
            5s);
    }

    bool storedLoggedIn() { return sessionFlagIsTrue(store->read(SessionKeys::isLoggedIn)); }

    // Runs every event that is already queued, and the coroutines it resumes.
    void settle() {
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        test::waitUntil([&] { return later; }, 5s);
    }

    GatedAuthRepository repository;
    std::unique_ptr<AuthService> service;
    // Made by the tests of the session hub; left empty elsewhere.
    std::unique_ptr<SessionHub> hub;
    std::unique_ptr<AuthBloc> bloc;
    std::chrono::milliseconds debounce{0};
    QStringList navigations;
};

TEST_F(AuthSessionBoundariesTest, ASignInSentWhileASignOutWaitsForTheServerKeepsItsSession) {
    makeBloc();
    bloc->add(AuthLogin{"CLIENT", "pw", "1"});
    ASSERT_TRUE(signedInAs("CLIENT"));
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const QString next = round % 2 ? QStringLiteral("CLIENT") : QStringLiteral("ADMIN");
        repository.logoutGate.close();
        const int logoutsBefore = repository.logouts;
        bloc->add(AuthLogout{});
        ASSERT_TRUE(test::waitUntil([&] { return repository.logoutGate.waiting() == 1; }, 5s));
        EXPECT_EQ(repository.logouts, logoutsBefore + 1);
        EXPECT_TRUE(bloc->state().signOutInProgress);
        EXPECT_EQ(bloc->state().status, AuthStatus::unauthenticated);

        const int loginsBefore = repository.logins;
        bloc->add(AuthLogin{next, "pw", "1"});
        settle();
        // Kept until the sign-out has ended, and shown as busy.
        EXPECT_EQ(repository.logins, loginsBefore);
        EXPECT_EQ(bloc->state().status, AuthStatus::loading);

        repository.logoutGate.open();
        ASSERT_TRUE(signedInAs(next));
        EXPECT_FALSE(bloc->state().signOutInProgress);
        EXPECT_EQ(store->read(SessionKeys::authToken), GatedAuthRepository::accessTokenOf(next, repository.logins));
        EXPECT_TRUE(storedLoggedIn());
        EXPECT_TRUE(layer->tokenRefresh().scheduledRefreshDue().has_value());
        EXPECT_FALSE(layer->authHandler().sessionEndRunning());
        EXPECT_EQ(navigations.last(), QStringLiteral("/market-watch"));
    }
}

// A session the server ended signs out as any other and says why on the sign-in page; a
// sign-out the person asked for says nothing.
TEST_F(AuthSessionBoundariesTest, ASessionTheServerEndedSaysWhyOnceSignedOut) {
    makeBloc();
    for (const QString& reason : {QStringLiteral("Your account is inactive. Contact your administrator."), QString()}) {
        SCOPED_TRACE(reason.toStdString());
        bloc->add(AuthLogin{"CLIENT", "pw", "1"});
        ASSERT_TRUE(signedInAs("CLIENT"));
        bloc->add(AuthLogout{reason});
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->logoutRunning() && !bloc->state().signOutInProgress; }, 5s));
        settle();
        EXPECT_FALSE(bloc->state().userData);
        EXPECT_EQ(bloc->state().status, reason.isEmpty() ? AuthStatus::unauthenticated : AuthStatus::failure);
        EXPECT_EQ(bloc->state().errorMessage, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
    }
}

TEST_F(AuthSessionBoundariesTest, ASignOutEndsTheSignInInFlight) {
    makeBloc();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Even rounds: the sign-in's reply arrives while the sign-out still waits for the
        // server; odd rounds: after the sign-out has ended.
        const bool replyDuringSignOut = round % 2 == 0;
        navigations.clear();
        repository.loginGate.close();
        repository.logoutGate.close();
        bloc->add(AuthLogin{"ADMIN", "pw", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return repository.loginGate.waiting() == 1; }, 5s));
        bloc->add(AuthLogout{});
        ASSERT_TRUE(test::waitUntil([&] { return repository.logoutGate.waiting() == 1; }, 5s));
        if (replyDuringSignOut) {
            repository.loginGate.open();
            settle();
            repository.logoutGate.open();
        } else {
            repository.logoutGate.open();
            ASSERT_TRUE(test::waitUntil([&] { return !bloc->logoutRunning(); }, 5s));
            repository.loginGate.open();
        }
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->logoutRunning() && bloc->state().managedAccounts; }, 5s));
        settle();
        EXPECT_EQ(bloc->state().status, AuthStatus::unauthenticated);
        EXPECT_FALSE(bloc->state().userData);
        EXPECT_FALSE(store->read(SessionKeys::authToken));
        EXPECT_FALSE(storedLoggedIn());
        EXPECT_FALSE(layer->tokenRefresh().scheduledRefreshDue().has_value());
        EXPECT_FALSE(navigations.contains(QStringLiteral("/market-watch")));
    }
}

TEST_F(AuthSessionBoundariesTest, AnOlderServerReplyNeverReplacesANewerOne) {
    makeBloc();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const QString older = QStringLiteral("older-%1").arg(round);
        const QString newer = QStringLiteral("newer-%1").arg(round);
        bloc->add(SearchServer{older});
        bloc->add(SearchServer{newer});
        ASSERT_TRUE(test::waitUntil([&] { return repository.searchesWaiting() >= 1; }, 5s));
        // Newest first, then the older one.
        repository.release(newer);
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& servers = bloc->state().serverData;
            return servers && !servers->isEmpty() && servers->first().serverName == newer;
        }, 5s));
        if (repository.searchesWaiting() > 0)
            repository.release(older);
        settle();
        ASSERT_EQ(bloc->state().serverData->size(), 1);
        EXPECT_EQ(bloc->state().serverData->first().serverName, newer);
    }
}

TEST_F(AuthSessionBoundariesTest, TypingSendsOnlyTheLastQueryAfterThePause) {
    debounce = 40ms;
    makeBloc();
    for (const char* query : {"pri", "prim", "prima", "primar"})
        bloc->add(SearchServer{QString::fromLatin1(query)});
    ASSERT_TRUE(test::waitUntil([&] { return repository.searchesWaiting() == 1; }, 5s));
    settle();
    ASSERT_EQ(repository.searches.size(), 1u);
    EXPECT_EQ(repository.searches.front()->query, QStringLiteral("primar"));
    repository.release(QStringLiteral("primar"));
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().serverData != nullptr; }, 5s));
}

TEST_F(AuthSessionBoundariesTest, AnEnvironmentChangeVoidsTheSearchAndTheServersFound) {
    makeBloc();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const ApiEnvironment before = environment.current();
        const ApiEnvironment after = before == ApiEnvironment::prod ? ApiEnvironment::uat : ApiEnvironment::prod;
        bloc->add(SearchServer{"found-before"});
        repository.release(QStringLiteral("found-before"));
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().serverData != nullptr; }, 5s));

        bloc->add(SearchServer{"pending-before"});
        ASSERT_TRUE(test::waitUntil([&] { return repository.searchesWaiting() == 1; }, 5s));
        environment.setCurrent(after);
        EXPECT_EQ(bloc->state().serverData, nullptr); // no server of the old environment to choose
        repository.release(QStringLiteral("pending-before"));
        settle();
        EXPECT_EQ(bloc->state().serverData, nullptr);

        bloc->add(SearchServer{"found-after"});
        repository.release(QStringLiteral("found-after"));
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().serverData != nullptr; }, 5s));
        EXPECT_EQ(bloc->state().serverData->first().serverName, QStringLiteral("found-after"));
        repository.searches.clear();
    }
}

TEST_F(AuthSessionBoundariesTest, AFailedSearchKeepsTheListAndSaysSo) {
    makeBloc();
    bloc->add(SearchServer{"primary"});
    repository.release(QStringLiteral("primary"));
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().serverData != nullptr; }, 5s));
    EXPECT_FALSE(bloc->state().serverSearchFailed);

    repository.nextSearchFails = true;
    bloc->add(SearchServer{"backup"});
    repository.release(QStringLiteral("backup"));
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().serverSearchFailed; }, 5s));
    EXPECT_EQ(bloc->state().serverData->first().serverName, QStringLiteral("primary"));

    repository.nextSearchFails = false;
    bloc->add(SearchServer{"backup"});
    repository.release(QStringLiteral("backup"));
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().serverSearchFailed; }, 5s));
    EXPECT_EQ(bloc->state().serverData->first().serverName, QStringLiteral("backup"));
}

// A step that waits for a gate the test opens (or never does).
QCoro::Task<> waitForSignOutGate(QPointer<QTimer> gate) {
    if (gate) {
        auto fired = brakenvale::test::SignalOnce(gate.data(), &QTimer::timeout);
        co_await fired;
    }
}

// The session hub's steps of a sign-out run in their fixed order around the signed-out state,
// the cache steps inside the cleaner's clear; a step that hangs is bounded, and a second
// sign-out while one ends starts none of them again. Repeated: the order of resumption is what
// goes wrong.
TEST_F(AuthSessionBoundariesTest, ASignOutRunsTheHubStepsInTheirOrderAndAHangingStepIsBounded) {
    hub = std::make_unique<SessionHub>();
    cleaner->addRegisteredClear([this]() -> QCoro::Task<Result<Unit>> { return runHubCaches(hub.get()); });
    QObject owner;
    QStringList log;
    const auto note = [&](SignOutStep place, const char* name) {
        hub->onSigningOut(&owner, place, [&log, name, this] {
            const bool signedOut = bloc && bloc->state().status == AuthStatus::unauthenticated;
            log << QString::fromLatin1(name) + (signedOut ? QStringLiteral(" (signed out)") : QString());
        });
    };
    // Subscribed out of order on purpose: the place decides.
    note(SignOutStep::triggerSettings, "trigger settings");
    note(SignOutStep::pages, "pages");
    note(SignOutStep::passwordChangeMarker, "password marker");
    note(SignOutStep::chartSession, "chart session");
    note(SignOutStep::tradesCache, "trades");
    note(SignOutStep::notices, "notices");
    note(SignOutStep::exchangeFilter, "exchange filter");
    note(SignOutStep::userFilter, "user filter");
    auto* gate = new QTimer(&owner);
    gate->setSingleShot(true);
    gate->setInterval(0);
    int streamSteps = 0;
    hub->onSigningOut(
        &owner, SignOutStep::streams,
        [gate, &streamSteps] {
            ++streamSteps;
            return waitForSignOutGate(gate); // hangs until the test opens it
        },
        20ms);

    makeBloc();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        bloc->add(AuthLogin{"CLIENT", "pw", "1"});
        ASSERT_TRUE(signedInAs("CLIENT"));
        log.clear();
        streamSteps = 0;
        bloc->add(AuthLogout{});
        bloc->add(AuthLogout{}); // a second sign-out while the first ends
        ASSERT_TRUE(test::waitUntil([&] { return !bloc->logoutRunning() && !hub->signingOut(); }, 5s));
        EXPECT_EQ(streamSteps, 1);
        // The sign-out's own steps, then the cache steps of its local clear. The open pages and
        // the chart windows go at every return to the sign-in page (the second sign-out's too):
        // they are judged apart.
        const auto joined = [](const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); };
        QStringList ownSteps = log;
        ownSteps.removeAll(QStringLiteral("pages (signed out)"));
        ownSteps.removeAll(QStringLiteral("chart session (signed out)"));
        EXPECT_EQ(joined(ownSteps),
                  joined({"chart session", "exchange filter", "user filter", "password marker", "notices (signed out)",
                          "password marker (signed out)", "trades (signed out)", "trigger settings (signed out)"}));
        EXPECT_GT(log.indexOf(QStringLiteral("pages (signed out)")),
                  log.indexOf(QStringLiteral("notices (signed out)")));
        EXPECT_EQ(bloc->state().status, AuthStatus::unauthenticated);
        gate->start(); // the hung step ends in the background
        settle();
    }
}

} // namespace
