// The router keeps the outcome of every acting route under the request's key: a second arrival
// of the same request is answered what the first was and acts no more, and the key brought with
// any other request is refused.
#include "sandbox/access_policy.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

struct Sent {
    int status = 0;
    QByteArray body;
    bool replayed = false; // the answer said it is given again ("Idempotent-Replayed: true")
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

QCoro::Task<Sent> keyedSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body, QString token,
                            QString key, QByteArray contentType) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(contentType));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!key.isEmpty())
        request.setRawHeader("Idempotency-Key", key.toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return Sent{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->rawHeader("Idempotent-Replayed") == "true"};
}

class IdempotencyTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        token = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("superadmin")));
    }
    Sent send(const QString& method, const QString& path, const QByteArray& body, const QString& key,
              const QByteArray& contentType = "application/json") {
        return runTask(keyedSend(nam, method, QUrl(baseUrl().toString() + path), body, token, key, contentType))
            .value_or(Sent{});
    }
    // What the server kept under `key`: {"status", "body"}, or none.
    std::optional<QJsonObject> outcome(const QString& key) {
        const Sent found = send(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/") + key, {}, {});
        if (found.status != 200)
            return std::nullopt;
        return found.json().value("data").toObject();
    }
    int total(const QString& path) {
        const QJsonValue data = send(QStringLiteral("GET"), path, {}, {}).json().value("data");
        if (data.isArray())
            return int(data.toArray().size());
        const QJsonObject page = data.toObject();
        for (const char* list : {"records", "watchlists", "payments"})
            if (page.value(QLatin1String(list)).isArray())
                return int(page.value(QLatin1String(list)).toArray().size());
        return -1;
    }

    QNetworkAccessManager nam;
    QString token;
};

// A multipart body as a form sends it: one text part and one file part.
QByteArray formBody(const QByteArray& boundary) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nsample\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"sample.csv\"\r\n"
           "Content-Type: text/csv\r\n\r\nsymbol,quantity\r\nGOLD,1\r\n--" +
           boundary + "--\r\n";
}

TEST_F(IdempotencyTest, EveryActingRouteAnswersItsKeyAgainWithTheFirstReplyAndRefusesItForAnotherRequest) {
    QList<sandbox::SandboxRouteKey> acting;
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        const sandbox::AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
        if (rule && sandbox::isKeyedActingRule(*rule) && !route.pattern.startsWith(u"/api/v1/test/"))
            acting.append(route);
    }
    ASSERT_FALSE(acting.isEmpty());
    const QByteArray boundary = "walkboundary";
    for (qsizetype i = 0; i < acting.size(); ++i) {
        const sandbox::SandboxRouteKey& route = acting.at(i);
        const QString path = sandboxSamplePath(route.pattern);
        // Every route once as JSON, and the ones that may take a form once more as a form.
        QList<std::pair<QByteArray, QByteArray>> bodies{{"{}", "application/json"}};
        if (route.method == u"POST" || route.method == u"PUT")
            bodies.append({formBody(boundary), "multipart/form-data; boundary=" + boundary});
        for (qsizetype b = 0; b < bodies.size(); ++b) {
            const auto& [body, type] = bodies.at(b);
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern + (b ? QStringLiteral(" (form)") : QString()))
                             .toStdString());
            const QString key = QStringLiteral("walk-%1-%2").arg(i).arg(b);
            const Sent first = send(route.method, path, body, key, type);
            ASSERT_NE(first.status, 0);
            const Sent again = send(route.method, path, body, key, type);
            EXPECT_EQ(again.status, first.status);
            EXPECT_EQ(again.body, first.body);
            EXPECT_FALSE(first.replayed);
            EXPECT_TRUE(again.replayed) << "the answer given again says it is the first's";
            const std::optional<QJsonObject> kept = outcome(key);
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->value("status").toInt(), first.status);
            EXPECT_TRUE(kept->value("replayed").toBool());
            EXPECT_EQ(QJsonDocument::fromJson(first.body).object(), kept->value("body").toObject());

            // The key with another body, and with another route, acts nowhere.
            const Sent otherBody = send(route.method, path, R"({"another":"request"})", key);
            EXPECT_EQ(otherBody.status, 422);
            EXPECT_EQ(otherBody.json().value("message").toString(),
                      QLatin1String(sandbox::IdempotencyCache::kOtherRequestMessage));
            EXPECT_EQ(otherBody.json().value("code").toString(),
                      QLatin1String(sandbox::IdempotencyCache::kOtherRequestCode));
            const sandbox::SandboxRouteKey& next = acting.at((i + 1) % acting.size());
            const Sent otherRoute = send(next.method, sandboxSamplePath(next.pattern), body, key, type);
            EXPECT_EQ(otherRoute.status, 422);
        }
    }
}

// Where a second arrival would have acted again, what the server holds shows it acted once.
TEST_F(IdempotencyTest, ASecondArrivalOfTheSameRequestActsNoMore) {
    struct Case {
        const char* method;
        const char* path;
        QByteArray body;
        const char* list; // the read that counts what the request made
    };
    const Case cases[] = {
        {"POST", "/api/v1/admin/message-settings",
         R"({"title":"Market closes early","content":"At noon","message_type":"message"})",
         "/api/v1/admin/message-settings"},
        {"POST", "/api/v1/users/me/watchlists", R"({"name":"Metals"})", "/api/v1/users/me/watchlists"},
        {"POST", "/api/v1/accounting/settlement-payments",
         R"({"root_master_profile_id":3,"amount":"100.00","note":"cash","remark":"cash-3-lena-1"})",
         "/api/v1/accounting/settlement-payments?profile_id=3&pageSize=100"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString key = QStringLiteral("once-%1").arg(++n);
        const int before = total(QLatin1String(c.list));
        const Sent first = send(QLatin1String(c.method), QLatin1String(c.path), c.body, key);
        ASSERT_EQ(first.status, 200) << first.body.toStdString();
        const Sent again = send(QLatin1String(c.method), QLatin1String(c.path), c.body, key);
        EXPECT_EQ(again.body, first.body);
        EXPECT_EQ(total(QLatin1String(c.list)), before + 1);
        // Without the key's replay, a new key is a new request and acts.
        send(QLatin1String(c.method), QLatin1String(c.path), c.body, key + u"-next");
        EXPECT_EQ(total(QLatin1String(c.list)), before + 2);
    }
}

// A key is its caller's own: another account bringing the same key with the same request acts as
// itself, is answered its own reply and not the first account's, and what the first account kept
// under the key stays its own.
TEST_F(IdempotencyTest, AKeyBroughtByAnotherAccountActsAsThatAccountsOwn) {
    const QString path = QStringLiteral("/api/v1/users/me/watchlists");
    const QByteArray body = R"({"name":"Metals"})";
    const QString key = QStringLiteral("shared-key");
    const QString first = token;
    const QString other =
        sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("client")));
    const Sent mine = send(QStringLiteral("POST"), path, body, key);
    ASSERT_EQ(mine.status, 200) << mine.body.toStdString();

    token = other;
    const int before = total(path);
    const Sent theirs = send(QStringLiteral("POST"), path, body, key);
    EXPECT_EQ(theirs.status, 200) << theirs.body.toStdString();
    EXPECT_FALSE(theirs.replayed) << "answered with another account's reply";
    EXPECT_EQ(total(path), before + 1) << "the other account's request was not carried out";
    const Sent again = send(QStringLiteral("POST"), path, body, key);
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(again.body, theirs.body);
    EXPECT_EQ(total(path), before + 1);

    token = first;
    const std::optional<QJsonObject> kept = outcome(key);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->value("body").toObject(), mine.json());
}

} // namespace
} // namespace brakenvale::test
