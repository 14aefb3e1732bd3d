/*
 * Checks how a proxy is chosen from environment values, and how a WebSocket connection ends when
 * the proxy, the server or the network module does not answer. The first test feeds hand-made maps
 * to the lookup and opens no socket. The connection tests start a listener on loopback, write its
 * port into a real process variable or a URL, and drive a WSService against it. Order matters
 * there: the listener must be bound before its port is read, and the variable must be set before
 * connect is called. Since connect completes even when the attempt fails, the limit tests judge by
 * elapsed time and scheduled reconnects.
 */
#include "core/network/network_wire.h"
#include "core/network/wire/socket_network_settings.h"
#include "core/utils/deferred_module.h"
#include "core/ws_service/ws_service.h"
#include "core/ws_service/ws_worker.h"

#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;
using sandbox::SandboxServer;

// The environment comes in as a map, so these checks do not depend on the proxy variables of the
// machine that runs them.
QNetworkProxy proxyFor(const char* url, QHash<QString, QString> environment) {
    return SocketNetworkSettings(std::move(environment)).proxyFor(QUrl(QString::fromLatin1(url)));
}

TEST(SocketNetworkSettings, ProxyFromTheEnvironment) {
    // The values cover several spellings: a full URL with a trailing slash, a bare host without
    // scheme or port, and a list with a stray space, a leading dot and a bracketed IPv6 address.
    // HTTPS_PROXY in capitals shows that this spelling is read too.
    const QHash<QString, QString> env{
        {QStringLiteral("http_proxy"), QStringLiteral("http://proxy.corp:3128/")},
        {QStringLiteral("HTTPS_PROXY"), QStringLiteral("secure.corp")},
        {QStringLiteral("no_proxy"), QStringLiteral("internal.corp, .lan,[2001:db8::7]")}};

    const QNetworkProxy plain = proxyFor("ws://api.example.com/api/v1/ws/market", env);
    EXPECT_EQ(plain.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(plain.hostName(), QStringLiteral("proxy.corp"));
    EXPECT_EQ(plain.port(), 3128);

    // The scheme of the socket URL picks the variable: ws goes by http_proxy and wss by
    // HTTPS_PROXY, so one host gets two different proxies here.
    const QNetworkProxy secure = proxyFor("wss://api.example.com/ws/v1/stream", env);
    EXPECT_EQ(secure.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(secure.hostName(), QStringLiteral("secure.corp"));
    EXPECT_EQ(secure.port(), 1080) << "the port defaults to 1080";

    // The entry internal.corp has no leading dot and still covers the subdomain
    // feed.internal.corp. The .lan entry covers box.lan, and the IPv6 entry matches although the
    // URL adds a port.
    EXPECT_EQ(proxyFor("wss://feed.internal.corp/x", env).type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(proxyFor("ws://box.lan/x", env).type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(proxyFor("ws://[2001:db8::7]:80/x", env).type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(proxyFor("ws://127.0.0.1:9000/x", env).type(), QNetworkProxy::NoProxy) << "loopback goes direct";
    EXPECT_EQ(proxyFor("ws://localhost:9000/x", env).type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(proxyFor("ws://[::1]:9000/x", env).type(), QNetworkProxy::NoProxy);

    // The lower-case name wins; credentials and IPv6 proxies.
    const QNetworkProxy withUser = proxyFor(
        "ws://api.example.com/x", {{QStringLiteral("HTTP_PROXY"), QStringLiteral("http://ignored:1")},
                                   {QStringLiteral("http_proxy"), QStringLiteral("http://ann:p%40ss@[fd00::1]:8080")}});
    // Brackets belong to the URL syntax and must be gone from the host name, and percent codes
    // must be decoded, so p%40ss arrives as p@ss.
    EXPECT_EQ(withUser.hostName(), QStringLiteral("fd00::1"));
    EXPECT_EQ(withUser.port(), 8080);
    EXPECT_EQ(withUser.user(), QStringLiteral("ann"));
    EXPECT_EQ(withUser.password(), QStringLiteral("p@ss"));

    // A lone star exempts every host, so the proxy p:1 is passed over although it is set.
    EXPECT_EQ(proxyFor("ws://api.example.com/x", {{QStringLiteral("no_proxy"), QStringLiteral("*")},
                                                  {QStringLiteral("http_proxy"), QStringLiteral("p:1")}})
                  .type(),
              QNetworkProxy::NoProxy);
    EXPECT_EQ(proxyFor("ws://api.example.com/x", {}).type(), QNetworkProxy::NoProxy);
    // A value of blanks counts as no proxy, just like the missing variable above.
    EXPECT_EQ(proxyFor("ws://api.example.com/x", {{QStringLiteral("http_proxy"), QStringLiteral("  ")}}).type(),
              QNetworkProxy::NoProxy);
    EXPECT_EQ(SocketNetworkSettings::sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old state is read in the initializer list, before the body overwrites the variable. The
    // flag is kept beside the value because an unset variable and one set to nothing both read
    // back as an empty array.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// An HTTP CONNECT proxy on loopback that tunnels every connection to one port, or, when
// silent, accepts connections and never answers.
class TunnelProxy : public QObject {
public:
    // No port is given to listen, so the system picks a free one; port() tells which.
    explicit TunnelProxy(quint16 target, bool silent = false) : m_target(target), m_silent(silent) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                accept(client);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // The first line of each request, recorded in silent mode as well, so a test can tell that an
    // attempt got as far as the proxy.
    QStringList requests;

private:
    void accept(QTcpSocket* client) {
        struct Pending {
            QByteArray data;
            bool tunnelling = false;
        };
        // The handler holds this state by shared pointer, so each client has its own and it lives
        // as long as that handler.
        auto pending = std::make_shared<Pending>();
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, pending] {
            // Once the tunnel is being set up, this handler must leave the bytes in the socket.
            // Reading them here would take them away from the forwarding handlers below.
            if (pending->tunnelling)
                return;
            pending->data.append(client->readAll());
            // The request header may arrive in pieces, so the data is gathered until the blank
            // line that ends it.
            const qsizetype end = pending->data.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            requests.append(QString::fromLatin1(pending->data.left(pending->data.indexOf("\r\n"))));
            if (m_silent)
                return;
            pending->tunnelling = true;
            // Bytes after the four characters of the blank line already belong to the tunnel. They
            // are held here until the upstream socket is connected.
            const QByteArray rest = pending->data.mid(end + 4);
            // The client is the parent, so deleting the client also deletes its upstream socket.
            auto* upstream = new QTcpSocket(client);
            QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, rest] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                // What came with the header goes out first, then what has gathered in the client's
                // buffer since; the other order would scramble the stream.
                if (!rest.isEmpty())
                    upstream->write(rest);
                if (client->bytesAvailable() > 0)
                    upstream->write(client->readAll());
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, client,
                             [client, upstream] { client->write(upstream->readAll()); });
            // While upstream is still connecting nothing is read, and the bytes wait in the
            // client's buffer for the connected handler above.
            QObject::connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
                if (upstream->state() == QAbstractSocket::ConnectedState)
                    upstream->write(client->readAll());
            });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            // The host in the CONNECT line is recorded but not resolved, so a test can use a
            // made-up name and still reach the target port.
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
        });
    }

    QTcpServer m_server;
    quint16 m_target;
    bool m_silent;
};

class WsNetworkSettingsWorkerTest : public SandboxFixture {};

TEST_F(WsNetworkSettingsWorkerTest, TheWorkerGoesThroughTheProxyOfTheEnvironment) {
    const quint16 sandboxPort = server().socketUrl().port();
    TunnelProxy proxy(sandboxPort);
    ScopedEnv env("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(proxy.port()));
    // An unrelated entry replaces any no_proxy value of the machine, which might otherwise exempt
    // the test host.
    ScopedEnv none("no_proxy", QByteArray("elsewhere.test"));

    QUrl url = streamUrl(server(), SandboxServer::kMarketStreamPath);
    url.setHost(QStringLiteral("markets.brakenvale.test")); // not loopback: the proxy applies
    auto service = makeService(QStringLiteral("market"), url);
    ASSERT_TRUE(runTask(service->connect()));
    EXPECT_TRUE(service->isConnected());
    ASSERT_EQ(proxy.requests.size(), 1);
    // The proxy gets the host name as the URL spells it, with the sandbox port; the socket count
    // below shows that the tunnel led to the sandbox.
    EXPECT_TRUE(proxy.requests[0].startsWith(QStringLiteral("CONNECT markets.brakenvale.test:%1 ").arg(sandboxPort)))
        << proxy.requests[0].toStdString();
    EXPECT_EQ(server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).size(), 1);
}

// The URL keeps its loopback host and a working proxy is set, so an empty request list shows that
// the proxy was passed over, not that it failed.
TEST_F(WsNetworkSettingsWorkerTest, LoopbackNeverGoesThroughTheProxy) {
    TunnelProxy proxy(server().socketUrl().port());
    ScopedEnv env("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(proxy.port()));
    auto service = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
    ASSERT_TRUE(runTask(service->connect()));
    EXPECT_TRUE(service->isConnected());
    EXPECT_TRUE(proxy.requests.isEmpty());
}

WsServiceOptions limitedOptions(std::chrono::milliseconds connection, std::chrono::milliseconds handshake) {
    WsServiceOptions options;
    options.timings = fastTimings();
    options.timings.connection = connection;
    options.timings.handshake = handshake;
    // The wait is three times the handshake limit, for instance 3600 ms for 1200 ms, so the
    // attempt's own limit is due first.
    options.timings.connectWait = handshake * 3;
    options.timings.backoff = BackoffPolicy{1h, 1h, 0ms}; // one attempt only
    return options;
}

// How long one connect takes to give up (connect itself never fails; it ends when the attempt
// failed and the next one is scheduled).
std::chrono::milliseconds timeToFailure(WSService& service) {
    // The spy must be in place before connect runs, because the signal comes while connect is
    // still under way.
    QSignalSpy scheduled(&service, &WSService::reconnectScheduled);
    QElapsedTimer clock;
    clock.start();
    // A value here says that connect ended within 30 seconds, not that a connection stands; the
    // check below expects none.
    EXPECT_TRUE(runTask(service.connect(), 30s).has_value());
    const auto elapsed = std::chrono::milliseconds(clock.elapsed());
    EXPECT_FALSE(service.isConnected());
    EXPECT_EQ(scheduled.count(), 1);
    return elapsed;
}

// The proxy's target port 1 is not dialled, because a silent proxy returns before it creates its
// upstream socket.
TEST(WsConnectionLimit, AConnectionThatDoesNotStandInTimeFails) {
    // The proxy takes the TCP connection but never sets up the tunnel: the socket never
    // becomes usable, and the connection limit (not the longer handshake limit) ends it.
    TunnelProxy silent(1, true);
    ScopedEnv env("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(silent.port()));
    WSService service(
        QStringLiteral("market"), [] { return QUrl(QStringLiteral("ws://markets.brakenvale.test:9/x")); },
        [] { return standardHeaders(); }, limitedOptions(300ms, 60s));
    // The handshake limit lies far beyond what a busy machine adds to the connection limit.
    const auto elapsed = timeToFailure(service);
    // The floor lies 50 ms below the 300 ms limit, which leaves room for a timer that fires a
    // little early.
    EXPECT_GE(elapsed, 250ms);
    EXPECT_LT(elapsed, 30s);
    EXPECT_FALSE(service.isConnected());
    EXPECT_FALSE(silent.requests.isEmpty()) << "the attempt reached the proxy";
}

TEST(WsConnectionLimit, OnceConnectedOnlyTheHandshakeLimitRuns) {
    // A server that takes the opening request and never answers it: the connection stood, so
    // the attempt ends at the handshake limit.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    // The accepted sockets are neither read nor answered. They are children of the server object
    // and go away with it.
    QList<QTcpSocket*> accepted;
    QObject::connect(&mute, &QTcpServer::newConnection, [&] { accepted.append(mute.nextPendingConnection()); });
    const quint16 port = mute.serverPort();
    WSService service(
        QStringLiteral("market"), [port] { return QUrl(QStringLiteral("ws://127.0.0.1:%1/x").arg(port)); },
        [] { return standardHeaders(); }, limitedOptions(200ms, 1200ms));
    const auto elapsed = timeToFailure(service);
    // A connection limit still running after the connection stood would end the attempt near 200
    // ms, far below this floor; the handshake limit is 1200 ms.
    EXPECT_GE(elapsed, 1000ms);
}

// The threadsafe style starts the test program afresh for the child, so a module loaded by an
// earlier test is not carried over as it would be by a plain fork.
TEST(WsWithoutTheNetworkModule, AnAttemptFailsWithTheModulesReasonAndTheServiceTriesAgainLater) {
    // In a process of its own, where nothing has loaded the module yet, and it is not found.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child and reports through its exit code and one line on stderr. The
    // folder must be changed before the worker starts, or the module could still be found.
    // std::_Exit ends the child without running destructors. In the pattern, [^;]* stops at the
    // first semicolon, so the module name has to stand in the reason itself.
    EXPECT_EXIT(
        {
            const QTemporaryDir empty;
            DeferredModule::setModuleFolder(empty.path());
            WsWorker worker(QStringLiteral("market"), fastTimings());
            QSignalSpy failed(&worker, &WsWorker::connectFailed);
            worker.start();
            worker.connectTo(QUrl(QStringLiteral("ws://127.0.0.1:9/x")), {});
            const QString reason = failed.count() == 1 ? failed[0][0].toString() : QString();

            WSService service(
                QStringLiteral("market"), [] { return QUrl(QStringLiteral("ws://127.0.0.1:9/x")); },
                [] { return standardHeaders(); }, limitedOptions(1s, 1s));
            QSignalSpy scheduled(&service, &WSService::reconnectScheduled);
            const bool ended = runTask(service.connect(), 30s).has_value();
            std::fprintf(stderr, "reason: %s; connect ended: %d; connected: %d; reconnects scheduled: %d\n",
                         qPrintable(reason), ended, service.isConnected(), int(scheduled.count()));
            std::fflush(stderr);
            const bool sound = !reason.isEmpty() && reason == wire::networkModuleFailure() && ended &&
                               !service.isConnected() && scheduled.count() == 1;
            std::_Exit(sound ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "reason: [^;]*brakenvale_network");
}

} // namespace
} // namespace brakenvale::test
