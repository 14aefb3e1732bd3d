/*
 * Runs the live connections against a sandbox server and judges them mostly from the server's
 * side, by the sockets it holds and the request headers each one arrived with. The fixture points
 * the environment at the running sandbox, builds a request layer over an in-memory session store,
 * and hands that layer's headers to the connections. Tests change the session by writing to the
 * store, then drive login, reconnect or logout and poll until the sockets match. Because the store
 * isn't wired to the connections here, a store change has to be followed by an explicit bootstrap
 * or manager call.
 */
#include "root/live_connections.h"
#include "sandbox/sandbox_accounts.h"

#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/session_end.h"
#include "core/network/session_value_store.h"
#include "core/socket/socket_keys.h"
#include "core/utils/env_file.h"
#include "sandbox/market_stream.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

using sandbox::SandboxServer;

// The three sandbox endpoints, one for each connection that allOpenWith checks; both socket
// helpers loop over this list.
const char* const kStreamPaths[] = {SandboxServer::kMarketStreamPath, SandboxServer::kAccountStreamPath,
                                    SandboxServer::kSurveillanceStreamPath};

WsTimings quickSocketTimings() {
    WsTimings timings;
    timings.handshake = std::chrono::milliseconds(2000);
    timings.connectWait = std::chrono::milliseconds(3000);
    timings.workerStart = std::chrono::milliseconds(3000);
    timings.closeWait = std::chrono::milliseconds(1000);
    timings.teardown = std::chrono::milliseconds(200);
    timings.backoff =
        BackoffPolicy{std::chrono::milliseconds(1), std::chrono::milliseconds(20), std::chrono::milliseconds(2)};
    return timings;
}

// The live connections of an engine over its real request headers, against the sandbox: what
// the sandbox receives on each handshake is what the signed-in session's headers carry.
class LiveConnectionsTest : public SandboxFixture {
protected:
    // The base fixture goes first because the server's addresses are read here. The environment is
    // filled in before the request layer and the connections are built on it.
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::MarketStream::of(server())->setTicking(false);
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + baseUrl().toString() +
                                              QStringLiteral("\nLive_Socket_URL=") + server().socketUrl().toString()));
        layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{store, environment, handover});
        LiveConnections::Dependencies deps{.environment = environment, .headers = layer->headers()};
        deps.socketOptions.timings = quickSocketTimings();
        // The manager's connections get the same short backoff as the sockets, so retries at
        // either level stay within a test's waiting time.
        deps.managerOptions.connection.backoff = deps.socketOptions.timings.backoff;
        // Ten minutes is far longer than a test should take, which keeps the watchdog from causing
        // reconnects the test didn't ask for.
        deps.managerOptions.connection.watchdogInterval = std::chrono::minutes(10);
        live = std::make_unique<LiveConnections>(std::move(deps));
    }
    // Takes things down in reverse order of construction: the connections were built with the
    // layer's headers, so they go before the layer. The layer is checked for null because
    // GoogleTest runs TearDown even after a fatal failure in SetUp.
    void TearDown() override {
        live.reset();
        if (layer)
            test::finishRequestsInFlight(layer->network());
        layer.reset();
        SandboxFixture::TearDown();
    }

    // What a sign-in of sandbox user `user` leaves in the store; its access token.
    QString signIn(const QString& user) {
        // The result is dereferenced at once, so `user` must be an existing sandbox account.
        const auto account = sandbox::SandboxAccounts::byUserName(user);
        const QString token = sandbox::SandboxAccounts::tokenFor(*account);
        store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
        store.set(SessionKeys::authToken, token);
        store.set(SessionKeys::refreshToken, sandbox::SandboxAccounts::refreshTokenFor(*account));
        // Expiry is one hour ahead, written as UTC ISO text, so the session is not near its end
        // while a test runs.
        store.set(SessionKeys::tokenExpiresAt, QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate));
        return token;
    }
    // What a sign-out leaves.
    void signOut() {
        store.set(SessionKeys::isLoggedIn, QStringLiteral("false"));
        store.remove(SessionKeys::authToken);
        store.remove(SessionKeys::refreshToken);
        store.remove(SessionKeys::tokenExpiresAt);
    }

    // The "Authorization" header of every socket the sandbox holds on `path`.
    QStringList authorizationsOn(const char* path) {
        // Duplicates are kept and a socket without the header adds an empty string, so the list's
        // length equals the number of open sockets.
        QStringList out;
        for (QWebSocket* socket : server().sockets(QString::fromLatin1(path)))
            out.append(QString::fromUtf8(socket->request().rawHeader("Authorization")));
        return out;
    }
    // Every connection is open, on exactly one socket that carries `authorization`.
    bool allOpenWith(const QString& authorization) {
        if (!live->market().isConnected() || !live->stream().isConnected() || !live->surveillance().isConnected())
            return false;
        // Comparing whole lists checks count and value together: an old socket left beside the new
        // one gives two entries and fails, as does a path with none.
        for (const char* path : kStreamPaths)
            if (authorizationsOn(path) != QStringList{authorization})
                return false;
        return true;
    }
    bool noSockets() {
        for (const char* path : kStreamPaths)
            if (!server().sockets(QString::fromLatin1(path)).isEmpty())
                return false;
        return true;
    }

    // The store, environment and handover are declared before the layer that receives them, so
    // they outlive it on destruction.
    MemorySessionValueStore store;
    ApiEnvironmentState environment;
    SessionEndHandover handover;
    std::unique_ptr<RequestLayer> layer;
    std::unique_ptr<LiveConnections> live;
};

TEST_F(LiveConnectionsTest, HandshakesCarryTheSessionsHeadersAndARefreshReconnectsWithTheNewToken) {
    const QString first = signIn(QStringLiteral("admin"));
    ASSERT_TRUE(runTask(live->bootstrap().onLogin()));
    ASSERT_TRUE(waitUntil([&] { return allOpenWith(QStringLiteral("Bearer ") + first); }));
    for (const char* path : kStreamPaths) {
        SCOPED_TRACE(path);
        // Calling first() is fine here because allOpenWith has just established one socket per
        // path.
        const QNetworkRequest request = server().sockets(QString::fromLatin1(path)).first()->request();
        EXPECT_EQ(request.rawHeader("deviceType"), "windows");
        EXPECT_EQ(request.rawHeader("Accept"), "application/json");
    }

    // A refreshed token: every connection reconnects with it.
    const QString refreshed =
        sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin")));
    store.set(SessionKeys::authToken, refreshed);
    ASSERT_TRUE(runTask(live->manager().reconnectAll()));
    // This passes only once the sockets with the earlier token are gone from the server, not
    // merely when new ones have opened.
    ASSERT_TRUE(waitUntil([&] { return allOpenWith(QStringLiteral("Bearer ") + refreshed); }));

    ASSERT_TRUE(runTask(live->bootstrap().onLogout()));
    EXPECT_TRUE(waitUntil([&] { return noSockets(); }));
}

// A sign-out during the sign-in's connects, and the next user's sign-in at once, neither
// awaited (as the session listeners start them): the next session's sockets all carry the
// next user's token, and no socket of the previous user is left open.
TEST_F(LiveConnectionsTest, SignOutThenSignInAsAnotherUserDuringAConnect) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        signIn(QStringLiteral("client"));
        QCoro::Task<> aliceSession = live->bootstrap().onLogin();
        // Varies how far the connects get before the logout: round 0 runs no event-loop pass,
        // round 11 runs eleven, round 12 starts again at none. Over 200 rounds each depth is tried
        // at least 16 times.
        for (int i = 0; i < round % 12; ++i)
            QCoreApplication::processEvents();
        // Logout starts while the store still holds the first user's session; the store is cleared
        // and refilled only afterwards, with that task possibly still unfinished.
        QCoro::Task<> aliceEnd = live->bootstrap().onLogout();
        signOut();
        const QString bob = signIn(QStringLiteral("master"));
        QCoro::Task<> bobSession = live->bootstrap().onLogin();
        // The newest login is awaited first, then the two older tasks, so that all three have
        // finished before the sockets are checked and none runs on into the next round.
        ASSERT_TRUE(runTask(std::move(bobSession)));
        ASSERT_TRUE(runTask(std::move(aliceEnd)));
        ASSERT_TRUE(runTask(std::move(aliceSession)));
        ASSERT_TRUE(waitUntil([&] { return allOpenWith(QStringLiteral("Bearer ") + bob); }))
            << authorizationsOn(SandboxServer::kMarketStreamPath).join(u',').toStdString() << " | "
            << authorizationsOn(SandboxServer::kAccountStreamPath).join(u',').toStdString() << " | "
            << authorizationsOn(SandboxServer::kSurveillanceStreamPath).join(u',').toStdString();
        EXPECT_EQ(live->manager().aggregateStatus().overall, SocketConnectionState::connected);

        // Each round ends signed out with no sockets on the server, so a leftover can't be
        // mistaken for a result of the next round.
        ASSERT_TRUE(runTask(live->bootstrap().onLogout()));
        signOut();
        ASSERT_TRUE(waitUntil([&] { return noSockets(); }));
    }
}

} // namespace
} // namespace brakenvale::test
