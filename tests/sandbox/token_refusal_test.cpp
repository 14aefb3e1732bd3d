// Tokens as a server keeps them: only those the sandbox issued, while they live. A forged, a
// made-up, an expired, a logged-out token, a deactivated user's and another session's after a
// password change are refused on every route and by every stream.
#include "sandbox/access_policy.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/surveillance_routes.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

struct TokenAnswer {
    int status = 0;
    QJsonObject body;
};

QCoro::Task<TokenAnswer> tokenSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body,
                                   QString token) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return TokenAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          QJsonDocument::fromJson(reply->readAll()).object()};
}

class TokenRefusalTest : public SandboxFixture {
protected:
    TokenAnswer call(const QString& method, const QString& path, const QString& token, QByteArray body = "{}") {
        return runTask(tokenSend(nam, method, QUrl(baseUrl().toString() + path), body, token)).value_or(TokenAnswer{});
    }
    // The access and refresh tokens of a sign-in.
    std::pair<QString, QString> signIn(const QString& user, const QString& password) {
        const TokenAnswer answer =
            call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), {},
                 QJsonDocument(QJsonObject{{"username", user}, {"password", password}, {"server_id", 1}})
                     .toJson(QJsonDocument::Compact));
        const QJsonObject data = answer.body.value("data").toObject();
        return {data.value("access_token").toString(), data.value("refresh_token").toString()};
    }
    QString superadmin() { return signIn(QStringLiteral("superadmin"), QStringLiteral("superadmin123")).first; }

    // Every route a caller signs in for, as the table gives them.
    QList<sandbox::SandboxRouteKey> guardedRoutes() {
        QList<sandbox::SandboxRouteKey> out;
        for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
            const sandbox::AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
            if (rule && rule->audience != sandbox::Audience::anyone && !route.pattern.startsWith(u"/api/v1/test/"))
                out.append(route);
        }
        return out;
    }
    void expectRefusedEverywhere(const QString& token) {
        for (const sandbox::SandboxRouteKey& route : guardedRoutes()) {
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern).toStdString());
            const TokenAnswer answer = call(route.method, sandboxSamplePath(route.pattern, QStringLiteral("5")), token,
                                            route.method == u"GET" ? QByteArray() : QByteArray("{}"));
            EXPECT_EQ(answer.status, 401) << answer.body.value("message").toString().toStdString();
        }
    }

    // Whether a stream at `path` opened with `token` confirms a subscription (true) or is closed
    // as unauthorised before it does (false).
    bool streamConfirms(const char* path, const QString& token) {
        QWebSocket socket;
        bool confirmed = false;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            confirmed = confirmed || frame.value("event").toString() == u"subscribed";
        });
        QObject::connect(&socket, &QWebSocket::connected, [&] {
            socket.sendTextMessage(QStringLiteral(R"({"action":"subscribe","channels":["orders"]})"));
        });
        QUrl url = server().socketUrl();
        url.setPath(QString::fromLatin1(path));
        QNetworkRequest request(url);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        socket.open(request);
        bool closed = false;
        QObject::connect(&socket, &QWebSocket::disconnected, [&] { closed = true; });
        const bool settled = waitUntil(
            [&] {
                if (closed || confirmed)
                    return true;
                // Only the account stream confirms a subscription: another stream that the server
                // took in is let be.
                return path != std::string_view(sandbox::SandboxServer::kAccountStreamPath) &&
                       server().sockets(QString::fromLatin1(path)).size() == 1;
            },
            5s);
        EXPECT_TRUE(settled);
        if (closed) {
            EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
            EXPECT_EQ(socket.closeReason(), QStringLiteral("Unauthorized"));
        }
        const bool open = !closed;
        socket.abort();
        waitUntil([&] { return server().sockets(QString::fromLatin1(path)).isEmpty(); }, 5s);
        return open;
    }

    QNetworkAccessManager nam;
};

// A token of the shape the sandbox issues that it never issued: one of its own, its last letter changed.
QString madeUpLike(QString token) {
    token.back() = token.back() == u'A' ? u'B' : u'A';
    return token;
}

TEST_F(TokenRefusalTest, EveryRouteAndStreamRefusesATokenTheSandboxDidNotIssueOrThatEnded) {
    const QString admin = superadmin();
    ASSERT_FALSE(admin.isEmpty());
    // Two tokens of one user are never the same, nor guessable from the user.
    EXPECT_NE(superadmin(), admin);

    // Logged out.
    const auto [loggedOut, loggedOutRefresh] = signIn(QStringLiteral("admin"), QStringLiteral("admin123"));
    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"), loggedOut).status, 200);
    // Deactivated after signing in.
    const auto [deactivated, deactivatedRefresh] = signIn(QStringLiteral("client"), QStringLiteral("client123"));
    ASSERT_EQ(call(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), deactivated, {}).status, 200);
    ASSERT_EQ(
        call(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/users/5/status"), admin, R"({"is_active":false})")
            .status,
        200);
    // Another session's, once the password changed in one.
    const auto [changing, changingRefresh] = signIn(QStringLiteral("broker"), QStringLiteral("broker123"));
    const auto [other, otherRefresh] = signIn(QStringLiteral("broker"), QStringLiteral("broker123"));
    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/change-password"), changing,
                   R"({"current_password":"broker123","new_password":"fresh1","confirm_password":"fresh1"})")
                  .status,
              200);
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), changing, {}).status, 200);

    struct Case {
        const char* name;
        QString token;
        QString refresh; // its refresh token, refused as well
    };
    const Case cases[] = {
        {"a token in the old sandbox pattern", QStringLiteral("sandbox-token-superadmin"),
         QStringLiteral("sandbox-refresh-superadmin")},
        {"garbage", QStringLiteral("garbage"), QStringLiteral("garbage")},
        {"a made-up token of the sandbox's shape", madeUpLike(admin), {}},
        {"a logged-out token", loggedOut, loggedOutRefresh},
        {"a deactivated user's token", deactivated, deactivatedRefresh},
        {"another session's token after a password change", other, otherRefresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusedEverywhere(c.token);
        if (!c.refresh.isEmpty()) {
            EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), {},
                           QJsonDocument(QJsonObject{{"refresh_token", c.refresh}}).toJson())
                          .status,
                      401);
        }
        for (const char* path : {sandbox::SandboxServer::kMarketStreamPath, sandbox::SandboxServer::kAccountStreamPath,
                                 sandbox::SandboxServer::kSurveillanceStreamPath}) {
            SCOPED_TRACE(path);
            EXPECT_FALSE(streamConfirms(path, c.token));
        }
    }
    for (const char* path : {sandbox::SandboxServer::kMarketStreamPath, sandbox::SandboxServer::kAccountStreamPath,
                             sandbox::SandboxServer::kSurveillanceStreamPath}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(streamConfirms(path, {}));
        EXPECT_TRUE(streamConfirms(path, admin));
    }
}

// Tokens expire on the sandbox's clock, which the test moves on instead of waiting: the access
// token at its end, on every route and stream; the refresh token gives a fresh one until its own.
TEST_F(TokenRefusalTest, AnAccessTokenExpiresAndItsRefreshHandsOutAFreshOne) {
    const auto [access, refresh] = signIn(QStringLiteral("master"), QStringLiteral("master123"));
    ASSERT_EQ(call(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), access, {}).status, 200);
    {
        const sandbox::SandboxClockShift later(sandbox::SandboxAccounts::kAccessTokenSecs);
        expectRefusedEverywhere(access);
        EXPECT_FALSE(streamConfirms(sandbox::SandboxServer::kAccountStreamPath, access));
        const TokenAnswer refreshed = call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), {},
                                           QJsonDocument(QJsonObject{{"refresh_token", refresh}}).toJson());
        ASSERT_EQ(refreshed.status, 200);
        const QString fresh = refreshed.body.value("data").toObject().value("access_token").toString();
        EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), fresh, {}).status, 200);
    }
    {
        const sandbox::SandboxClockShift muchLater(sandbox::SandboxAccounts::kRefreshTokenSecs);
        EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), {},
                       QJsonDocument(QJsonObject{{"refresh_token", refresh}}).toJson())
                      .status,
                  401);
    }
}

// An ended token stays ended: a deactivated user made active again signs in afresh, its old
// tokens refused; a refresh token serves once, its answer carrying the one that replaces it.
TEST_F(TokenRefusalTest, AReactivationBringsNoOldTokenBackAndARefreshTokenServesOnce) {
    const QString admin = superadmin();
    const auto refreshWith = [&](const QString& token) {
        return call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), {},
                    QJsonDocument(QJsonObject{{"refresh_token", token}}).toJson());
    };
    const auto [access, refresh] = signIn(QStringLiteral("client"), QStringLiteral("client123"));
    for (const char* body : {R"({"is_active":false})", R"({"is_active":true})"})
        ASSERT_EQ(call(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/users/5/status"), admin, body).status, 200);
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), access, {}).status, 401);
    EXPECT_EQ(refreshWith(refresh).status, 401);
    EXPECT_FALSE(streamConfirms(sandbox::SandboxServer::kAccountStreamPath, access));

    const auto [fresh, freshRefresh] = signIn(QStringLiteral("client"), QStringLiteral("client123"));
    EXPECT_EQ(call(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/details"), fresh, {}).status, 200);
    const TokenAnswer first = refreshWith(freshRefresh);
    ASSERT_EQ(first.status, 200);
    const QString rotated = first.body.value("data").toObject().value("refresh_token").toString();
    EXPECT_NE(rotated, freshRefresh);
    EXPECT_EQ(refreshWith(freshRefresh).status, 401);
    EXPECT_EQ(refreshWith(rotated).status, 200);
}

// A stream opened with a live token whose session ends before it subscribes is closed, not confirmed.
TEST_F(TokenRefusalTest, AStreamWhoseTokenEndedSinceItOpenedIsNotConfirmed) {
    const QString token = signIn(QStringLiteral("client"), QStringLiteral("client123")).first;
    QWebSocket socket;
    bool confirmed = false;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        confirmed = confirmed || text.contains(QStringLiteral("subscribed"));
    });
    QUrl url = server().socketUrl();
    url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5s));
    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"), token).status, 200);
    socket.sendTextMessage(QStringLiteral(R"({"action":"subscribe","channels":["orders"]})"));
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5s));
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

// The price stream asks for its token while a socket lives, not only when it opens: once the
// token ends, the next round of ticks closes the socket as unauthorised and it hears no more.
TEST_F(TokenRefusalTest, APriceStreamWhoseTokenEndsStopsTickingAndCloses) {
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    ASSERT_NE(stream, nullptr);
    stream->setTicking(false);
    const QString token = signIn(QStringLiteral("client"), QStringLiteral("client123")).first;
    QWebSocket socket;
    int ticks = 0;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString&) { ++ticks; });
    QUrl url = server().socketUrl();
    url.setPath(QString::fromLatin1(sandbox::SandboxServer::kMarketStreamPath));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5s));
    socket.sendTextMessage(QStringLiteral(R"({"action":"subscribe","symbols":["GOLD"]})"));
    ASSERT_TRUE(waitUntil([&] { return stream->subscriptionCounts().value(QStringLiteral("GOLD")) == 1; }, 5s));
    stream->step();
    ASSERT_TRUE(waitUntil([&] { return ticks == 1; }, 5s));

    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"), token).status, 200);
    const int sentBefore = stream->ticksSent();
    stream->step();
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5s));
    EXPECT_EQ(stream->ticksSent(), sentBefore);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(socket.closeReason(), QStringLiteral("Unauthorized"));
}

// The surveillance stream asks for its listener at every alert: an administrator deactivated
// since its socket opened hears none.
TEST_F(TokenRefusalTest, ASurveillanceListenerDeactivatedSinceItOpenedHearsNoAlert) {
    const QString admin = signIn(QStringLiteral("admin"), QStringLiteral("admin123")).first;
    QWebSocket socket;
    QUrl url = server().socketUrl();
    url.setPath(QString::fromLatin1(sandbox::SandboxServer::kSurveillanceStreamPath));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + admin.toUtf8());
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5s));
    const QJsonObject alert{{"type", "alert"}};
    EXPECT_EQ(sandbox::pushSurveillanceAlert(server(), alert), 1);
    ASSERT_EQ(call(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/users/2/status"), superadmin(),
                   R"({"is_active":false})")
                  .status,
              200);
    EXPECT_EQ(sandbox::pushSurveillanceAlert(server(), alert), 0);
}

} // namespace
} // namespace brakenvale::test
