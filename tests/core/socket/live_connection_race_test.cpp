// Races of the live connections: each case is repeated inside the test, at shifting points of
// the interleaving, so that a race shows within one run.

#include "core/socket/socket_keys.h"
#include "core/socket/socket_manager.h"
#include "core/ws_service/ws_completion.h"
#include "core/ws_service/ws_service.h"
#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include "sandbox/market_stream.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

using sandbox::SandboxServer;

constexpr int kRounds = 200;

// Lets `count` passes of the event loop run, to move the next step to another point of the
// interleaving.
void spinEvents(int count) {
    for (int i = 0; i < count; ++i)
        QCoreApplication::processEvents();
}

// A peer that accepts the TCP connection and reads the opening handshake but never answers
// it. Keeps each handshake's "Authorization" header.
class HangingPeer : public QObject {
public:
    HangingPeer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++accepted;
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    for (const QByteArray& line : request->split('\n'))
                        if (line.toLower().startsWith("authorization:"))
                            authorizations.append(QString::fromUtf8(line.mid(14).trimmed()));
                    request->clear();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/ws/market").arg(m_server.serverPort())); }

    int accepted = 0;
    QStringList authorizations;

private:
    QTcpServer m_server;
};

// The headers a session builds, with its bearer token; `hold` keeps them back until released.
struct SessionHeaders {
    QString token = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin")));
    bool hold = false;
    bool held = false;
    std::shared_ptr<WsCompletion> gate;
    void release() {
        if (gate)
            gate->complete();
    }
};

WsHeaders headersWithToken(const QString& token) {
    WsHeaders headers;
    headers.insert(QStringLiteral("deviceType"), QStringLiteral("windows"));
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    return headers;
}

QCoro::Task<WsHeaders> buildSessionHeaders(std::shared_ptr<SessionHeaders> session) {
    if (session->hold) {
        auto gate = std::make_shared<WsCompletion>();
        session->gate = gate;
        session->held = true;
        QCoro::Task<WsCompletion::Outcome> waiting = gate->wait(std::chrono::seconds(10));
        co_await waiting;
        session->held = false;
    }
    co_return headersWithToken(session->token);
}

std::unique_ptr<WSService> makeSessionService(const QUrl& url, std::shared_ptr<SessionHeaders> session,
                                              WsTimings timings = fastTimings()) {
    WsServiceOptions options;
    options.timings = timings;
    options.random = seededRandom();
    return std::make_unique<WSService>(
        QStringLiteral("market"), [url] { return url; }, [session] { return buildSessionHeaders(session); }, options);
}

// A handshake that never answers outlives the UI side's wait (the worker would report first
// otherwise).
WsTimings hangingTimings() {
    WsTimings timings = fastTimings();
    timings.connectWait = std::chrono::milliseconds(10);
    timings.handshake = std::chrono::seconds(5);
    return timings;
}

class LiveConnectionRaceTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::MarketStream::of(server())->setTicking(false);
        marketUrl = streamUrl(server(), SandboxServer::kMarketStreamPath);
    }
    int marketSockets() { return int(server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).size()); }

    QUrl marketUrl;
};

// Two callers meet on one attempt whose handshake never completes, and both waits run out
// together; the first gives the attempt up while the second's time-out is being delivered.
TEST_F(LiveConnectionRaceTest, TwoWaitersOnOneHangingAttemptBothTimeOut) {
    HangingPeer peer;
    auto session = std::make_shared<SessionHeaders>();
    auto service = makeSessionService(peer.url(), session, hangingTimings());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int before = peer.accepted;
        QCoro::Task<> first = service->connect();
        ASSERT_TRUE(waitUntil([&] { return peer.accepted > before; })); // the first one waits for "open"
        QCoro::Task<> second = service->connect();
        ASSERT_TRUE(runTask(std::move(first)));
        ASSERT_TRUE(runTask(std::move(second)));
        EXPECT_FALSE(service->isConnected());
        ASSERT_TRUE(runTask(service->disconnect()));
        EXPECT_EQ(service->state(), WSService::State::closedByRequest);
    }
}

// A disconnect while the attempt builds its headers (before "connect" is posted) and one
// right after it was posted: either way the attempt ends, nothing opens, nothing reconnects.
TEST_F(LiveConnectionRaceTest, DisconnectDuringConnectEndsTheAttemptInBothOrders) {
    auto session = std::make_shared<SessionHeaders>();
    auto service = makeSessionService(marketUrl, session);
    bool disconnected = false;
    int opensAfterDisconnect = 0;
    service->addConnectedListener([&] {
        if (disconnected)
            ++opensAfterDisconnect;
    });
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const bool beforePost = round % 2 == 0;
        disconnected = false;
        session->hold = beforePost;
        QCoro::Task<> connecting = service->connect();
        if (beforePost)
            ASSERT_TRUE(waitUntil([&] { return session->held; }));
        else
            spinEvents(round % 9);
        disconnected = true;
        QCoro::Task<> closing = service->disconnect();
        session->release();
        ASSERT_TRUE(runTask(std::move(closing)));
        ASSERT_TRUE(runTask(std::move(connecting), std::chrono::seconds(1))); // ended, not left to time out
        EXPECT_FALSE(service->isConnected());
        EXPECT_EQ(service->state(), WSService::State::closedByRequest);
        EXPECT_FALSE(service->reconnectPending());
        ASSERT_TRUE(waitUntil([&] { return marketSockets() == 0; }));
    }
    EXPECT_EQ(opensAfterDisconnect, 0);
    EXPECT_EQ(marketSockets(), 0);
}

// The worker's thread ends while the service reconnects, at every point of the attempt and
// while open: the service starts a new worker and comes back with exactly one socket.
TEST_F(LiveConnectionRaceTest, WorkerExitAtAnyPointIsRecovered) {
    auto session = std::make_shared<SessionHeaders>();
    auto service = makeSessionService(marketUrl, session);
    ASSERT_TRUE(runTask(service->connect()));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QCoro::Task<> reconnecting = service->reconnectWithFreshAuth();
        spinEvents(round % 13);
        if (QThread* thread = service->workerThread())
            thread->quit();
        ASSERT_TRUE(runTask(std::move(reconnecting)));
        ASSERT_TRUE(waitUntil([&] { return service->isConnected() && marketSockets() == 1; })) << marketSockets();
    }
}

// Dispose at every point of a connect and while frames are on their way: the connect returns,
// the message stream is closed (no frame is published afterwards) and nothing reconnects.
TEST_F(LiveConnectionRaceTest, DisposeClosesTheMessageStreamAtAnyPoint) {
    auto session = std::make_shared<SessionHeaders>();
    int framesAfterDispose = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto service = makeSessionService(marketUrl, session);
        bool disposed = false;
        QObject::connect(service.get(), &WSService::frameReceived, [&] {
            if (disposed)
                ++framesAfterDispose;
        });
        QCoro::Task<> connecting = service->connect();
        if (round % 2) {
            ASSERT_TRUE(waitUntil([&] { return service->isConnected() && marketSockets() == 1; }));
            for (int i = 0; i < 20; ++i)
                server().broadcast(QString::fromLatin1(SandboxServer::kMarketStreamPath),
                                   QJsonObject{{QStringLiteral("n"), i}});
            spinEvents(round % 7);
        } else {
            spinEvents(round % 11);
        }
        disposed = true;
        ASSERT_TRUE(runTask(service->dispose()));
        ASSERT_TRUE(runTask(std::move(connecting), std::chrono::seconds(1)));
        EXPECT_TRUE(service->isDisposed());
        ASSERT_TRUE(runTask(service->connect()));
        EXPECT_FALSE(service->isConnected());
        EXPECT_FALSE(service->reconnectPending());
        ASSERT_TRUE(waitUntil([&] { return marketSockets() == 0; }));
    }
    EXPECT_EQ(framesAfterDispose, 0);
}

// The real path of the crash: the first connect of a session waits on a handshake that never
// completes, and a token refresh reconnects every connection meanwhile. The reconnect ends
// that attempt and opens a new handshake with the fresh token.
TEST_F(LiveConnectionRaceTest, HangingHandshakeThenReconnectAll) {
    HangingPeer peer;
    auto session = std::make_shared<SessionHeaders>();
    auto service = makeSessionService(peer.url(), session, hangingTimings());
    SocketManagerOptions options;
    options.connection = fastConnectionOptions();
    options.connection.watchdogInterval = std::chrono::minutes(10);
    SocketManager manager(QList<std::pair<QString, WSService*>>{{SocketKeys::priceFeed, service.get()}}, options);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        session->token = QStringLiteral("stale-%1").arg(round);
        const int before = peer.accepted;
        QCoro::Task<> starting = manager.startSession();
        if (round % 2)
            ASSERT_TRUE(waitUntil([&] { return peer.accepted > before; }));
        else
            spinEvents(round % 5);
        const QString fresh = QStringLiteral("fresh-%1").arg(round);
        session->token = fresh;
        QCoro::Task<> reconnecting = manager.reconnectAll();
        ASSERT_TRUE(runTask(std::move(reconnecting)));
        ASSERT_TRUE(runTask(std::move(starting)));
        ASSERT_TRUE(waitUntil([&] { return peer.authorizations.contains(QStringLiteral("Bearer ") + fresh); }));
        EXPECT_FALSE(service->isConnected());
        ASSERT_TRUE(runTask(manager.endSession()));
        EXPECT_EQ(service->state(), WSService::State::closedByRequest);
    }
}

// A sign-out right after a sign-in, and the next sign-in at once (neither awaited, as the
// session listeners start them): the next session gets sockets opened with its own token and
// none of the previous session's.
TEST_F(LiveConnectionRaceTest, SignOutThenSignInDuringAConnectOpensTheNextSessionsSockets) {
    auto session = std::make_shared<SessionHeaders>();
    auto market = makeSessionService(marketUrl, session);
    auto account = makeSessionService(streamUrl(server(), SandboxServer::kAccountStreamPath), session);
    SocketManagerOptions options;
    options.connection = fastConnectionOptions();
    options.connection.watchdogInterval = std::chrono::minutes(10);
    SocketManager manager(QList<std::pair<QString, WSService*>>{{SocketKeys::priceFeed, market.get()},
                                                                {SocketKeys::orders, account.get()}},
                          options);
    const auto tokensOn = [&](const char* path) {
        QStringList tokens;
        for (QWebSocket* socket : server().sockets(QString::fromLatin1(path)))
            tokens.append(QString::fromUtf8(socket->request().rawHeader("Authorization")));
        return tokens;
    };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        session->token =
            sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("client")));
        QCoro::Task<> signIn = manager.startSession();
        spinEvents(round % 10);
        QCoro::Task<> signOut = manager.endSession();
        session->token =
            sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("master")));
        const QString next = QStringLiteral("Bearer ") + session->token;
        QCoro::Task<> nextSignIn = manager.startSession();
        ASSERT_TRUE(runTask(std::move(nextSignIn)));
        ASSERT_TRUE(runTask(std::move(signOut)));
        ASSERT_TRUE(runTask(std::move(signIn)));
        ASSERT_TRUE(waitUntil([&] {
            return market->isConnected() && account->isConnected() &&
                   tokensOn(SandboxServer::kMarketStreamPath) == QStringList{next} &&
                   tokensOn(SandboxServer::kAccountStreamPath) == QStringList{next};
        })) << tokensOn(SandboxServer::kMarketStreamPath).join(u',').toStdString()
            << " / " << tokensOn(SandboxServer::kAccountStreamPath).join(u',').toStdString();
        EXPECT_EQ(manager.aggregateStatus().overall, SocketConnectionState::connected);
        ASSERT_TRUE(runTask(manager.endSession()));
        ASSERT_TRUE(waitUntil([&] { return marketSockets() == 0; }));
    }
}

} // namespace
} // namespace brakenvale::test
