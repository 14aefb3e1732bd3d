#include "sandbox/qr_image.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoroNetworkReply>
#include <QCoroWebSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

using sandbox::SandboxReply;
using sandbox::SandboxRequest;

struct HttpAnswer {
    int status = 0;
    QJsonObject body;
};

QCoro::Task<HttpAnswer> send(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body = {}) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("deviceType", "desktop");
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return HttpAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         QJsonDocument::fromJson(reply->readAll()).object()};
}

class SandboxServerTest : public SandboxFixture {
protected:
    QUrl url(const QString& path) const { return QUrl(baseUrl().toString() + path); }
    QNetworkAccessManager nam;
};

// A test's own routes live under the test controls' prefix: the access table serves no other
// route it does not list.
TEST_F(SandboxServerTest, RoutesMatchPathParametersAndCaptureRequests) {
    server().addRoute("POST", "/api/v1/test/samples/{id}/cancel", [](const SandboxRequest& r) {
        return SandboxReply::ok(QJsonObject{{"id", r.params.value("id")}, {"reason", r.json().value("reason")}});
    });

    auto health = runTask(send(nam, "GET", url("/api/v1/health")));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body.value("data").toObject().value("status").toString(), "up");

    auto cancel = runTask(send(nam, "POST", url("/api/v1/test/samples/42/cancel"), R"({"reason":"test"})"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->body.value("data").toObject().value("id").toString(), "42");
    EXPECT_EQ(cancel->body.value("data").toObject().value("reason").toString(), "test");

    auto wrongMethod = runTask(send(nam, "GET", url("/api/v1/test/samples/42/cancel")));
    EXPECT_EQ(wrongMethod->status, 405);
    auto missing = runTask(send(nam, "GET", url("/api/v1/nothing")));
    EXPECT_EQ(missing->status, 404);
    EXPECT_FALSE(missing->body.value("success").toBool());

    const auto cancels = server().captured("/api/v1/test/samples/42/cancel");
    ASSERT_EQ(cancels.size(), 2);
    EXPECT_EQ(cancels[0].method, "POST");
    EXPECT_EQ(cancels[0].header("devicetype"), "desktop");
}

// A long session's record of requests stays within its bounds: the oldest requests go in halves
// (the count changes with every request, as waits for "something new" read it), and only the
// newest replies' bodies are kept, the newest whatever its size; a request keeps its own body.
TEST_F(SandboxServerTest, TheRecordOfRequestsKeepsTheNewestWithinItsBounds) {
    constexpr int kReplyBytes = 100;
    server().addRoute("POST", "/api/v1/test/samples/{n}", [](const SandboxRequest& r) {
        SandboxReply reply;
        reply.body = r.params.value("n").toUtf8().leftJustified(kReplyBytes, ' ');
        return reply;
    });
    server().setCapturedBounds(6, 2 * kReplyBytes + kReplyBytes / 2);
    QList<qsizetype> counts;
    for (int n = 0; n < 10; ++n) {
        auto sent = runTask(send(nam, "POST", url(QStringLiteral("/api/v1/test/samples/%1").arg(n)),
                                 QByteArray(R"({"n":)") + QByteArray::number(n) + "}"));
        ASSERT_TRUE(sent);
        counts << server().captured().size();
    }
    EXPECT_EQ(counts, (QList<qsizetype>{1, 2, 3, 4, 5, 6, 3, 4, 5, 6}));

    const QList<SandboxRequest>& kept = server().captured();
    ASSERT_EQ(kept.size(), 6);
    for (int i = 0; i < kept.size(); ++i) {
        const int n = 4 + i;
        EXPECT_EQ(kept[i].path, QStringLiteral("/api/v1/test/samples/%1").arg(n));
        EXPECT_EQ(kept[i].answeredStatus, 200);
        EXPECT_EQ(kept[i].json().value("n").toInt(), n);
        // Two replies fit the bytes kept: the older ones' bodies went.
        EXPECT_EQ(kept[i].answeredBody.trimmed(), i >= 4 ? QByteArray::number(n) : QByteArray()) << n;
    }

    // A reply larger than all the bytes kept is kept while it is the newest.
    server().setCapturedBounds(6, kReplyBytes / 2);
    ASSERT_TRUE(runTask(send(nam, "POST", url("/api/v1/test/samples/10"))));
    EXPECT_EQ(server().captured().last().answeredBody.trimmed(), "10");
    EXPECT_TRUE(server().captured().at(server().captured().size() - 2).answeredBody.isEmpty());
    server().clearCaptured();
    ASSERT_TRUE(runTask(send(nam, "POST", url("/api/v1/test/samples/11"))));
    ASSERT_EQ(server().captured().size(), 1);
    EXPECT_EQ(server().captured().first().answeredBody.trimmed(), "11");
}

TEST_F(SandboxServerTest, ScriptedRepliesComeFirstAndRunOut) {
    server().script("GET", "/api/v1/health", SandboxReply::error(503, "maintenance"), 1);
    auto first = runTask(send(nam, "GET", url("/api/v1/health")));
    auto second = runTask(send(nam, "GET", url("/api/v1/health")));
    EXPECT_EQ(first->status, 503);
    EXPECT_EQ(first->body.value("message").toString(), "maintenance");
    EXPECT_EQ(second->status, 200);
}

// A reply held on the test's clock whose connection the client has closed meanwhile is let go of:
// Qt deletes the closed connection's socket, and writing the late reply to it crashed the walk.
TEST_F(SandboxServerTest, AHeldReplyForAClosedConnectionIsDropped) {
    server().setManualReplyClock(true);
    server().setReplyDelay([](const SandboxRequest&) { return 1000; });
    for (int round = 0; round < 3; ++round) {
        QTcpSocket client;
        client.connectToHost(baseUrl().host(), quint16(baseUrl().port()));
        ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
        const qsizetype before = server().captured("/api/v1/health").size();
        client.write("GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return server().captured("/api/v1/health").size() > before; }));
        client.abort();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        server().advanceReplyClock(1000);
    }
    server().setReplyDelay({});
    server().setManualReplyClock(false);
    auto health = runTask(send(nam, "GET", url("/api/v1/health")));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// A fresh sandbox on the old one's port takes its listening socket over: the port is held all the
// while (tests beside it open ports of their own and took it in the gap), and a request reaches
// the new sandbox's routes, never the old one's.
TEST_F(SandboxServerTest, AFreshStartKeepsThePortHeldAndAnswersFromTheNewRoutes) {
    const quint16 port = server().port();
    server().addRoute("GET", "/api/v1/test/who", [](const SandboxRequest&) {
        return SandboxReply::ok(QJsonObject{{"who", "old"}});
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        nam.clearConnectionCache();
        ASSERT_TRUE(restartServer());
        EXPECT_EQ(server().port(), port);
        QTcpServer probe;
        EXPECT_FALSE(probe.listen(QHostAddress::LocalHost, port)) << "the port was let go";
        const QString name = QStringLiteral("new %1").arg(round);
        server().addRoute("GET", "/api/v1/test/who", [name](const SandboxRequest&) {
            return SandboxReply::ok(QJsonObject{{"who", name}});
        });
        auto who = runTask(send(nam, "GET", url("/api/v1/test/who")));
        ASSERT_TRUE(who);
        EXPECT_EQ(who->body.value("data").toObject().value("who").toString(), name);
    }
}
TEST_F(SandboxServerTest, StreamsAcceptKnownPathsAndCarryFramesBothWays) {
    server().setSocketHandler(sandbox::SandboxServer::kAccountStreamPath, [](QWebSocket* socket, const QString& text) {
        socket->sendTextMessage(QStringLiteral("echo:") + text);
    });
    QWebSocket client;
    QString received;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& t) { received = t; });
    QNetworkRequest opening(QUrl(server().socketUrl().toString() + sandbox::SandboxServer::kAccountStreamPath));
    opening.setRawHeader(
        "Authorization",
        "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("client")))
                        .toUtf8());
    client.open(opening);
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5s));
    ASSERT_TRUE(
        waitUntil([&] { return server().sockets(sandbox::SandboxServer::kAccountStreamPath).size() == 1; }, 5s));

    client.sendTextMessage(QStringLiteral("hello"));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 5s));
    EXPECT_EQ(received, "echo:hello");

    EXPECT_EQ(server().broadcast(sandbox::SandboxServer::kAccountStreamPath, QJsonObject{{"event", "ping"}}), 1);
    ASSERT_TRUE(waitUntil([&] { return received.contains("ping"); }, 5s));

    QWebSocket stranger;
    stranger.open(QUrl(server().socketUrl().toString() + "/ws/v1/unknown"));
    bool refused = false;
    QObject::connect(&stranger, &QWebSocket::disconnected, [&] { refused = true; });
    EXPECT_TRUE(waitUntil([&] { return refused; }, 5s)) << "an unknown stream path is not upgraded";
    EXPECT_NE(stranger.state(), QAbstractSocket::ConnectedState);
}

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// The enrolment's QR picture is a real code: a white quiet zone around the finder squares.
TEST(SandboxQrCode, DrawsTheCodeWithItsQuietZone) {
    const QByteArray png =
        sandbox::qrCodePng(QStringLiteral("otpauth://totp/Brakenvale:admin?secret=ABC&issuer=Brakenvale"), 3);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    ASSERT_EQ(image.width(), image.height());
    const int modules = image.width() / 3;
    EXPECT_GE(modules, 21 + 8);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "quiet zone";
    for (const QPoint finder : {QPoint(4, 4), QPoint(modules - 5, 4), QPoint(4, modules - 5)})
        EXPECT_EQ(image.pixelColor(finder * 3 + QPoint(1, 1)), QColor(Qt::black));
}

} // namespace
} // namespace brakenvale::test
