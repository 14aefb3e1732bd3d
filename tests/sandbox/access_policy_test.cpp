#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/master_sharing_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/session_routes.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/surveillance_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/trading_export_routes.h"
#include "sandbox/user_directory.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"
#include "tests/support/saved_export_reader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QWebSocket>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

using sandbox::AccessRule;
using sandbox::Audience;

struct Answer {
    int status = 0;
    QJsonObject body;
    QString message() const { return body.value("message").toString(); }
};

QCoro::Task<Answer> accessSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body, QString token) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     QJsonDocument::fromJson(reply->readAll()).object()};
}

// The refusals the router's policy answers with. Its area texts ("The Operations right is
// required.") are also the handlers' own for their finer rules, so that a caller the policy lets
// through may still meet them: only the policy's own texts and a 401 count as its refusal then.
bool isPolicyRefusal(const Answer& answer) {
    if (answer.status == 401)
        return true;
    return answer.status == 403 && sandbox::accessRefusalMessages().contains(answer.message());
}
bool isLetThrough(const Answer& answer) {
    static const QStringList generic{"Only administrators may do this.", "Clients may not do this.",
                                     "You cannot change your own account."};
    return answer.status != 401 && !(answer.status == 403 && generic.contains(answer.message()));
}

// The words of a refusal for a user outside the caller's reach, as each area puts them.
bool isOutsideTheTree(const Answer& answer) {
    static const QStringList words{"outside your hierarchy", "outside your tree", "not allowed to trade for",
                                   "may not read this user"};
    return answer.status == 403 &&
           std::any_of(words.begin(), words.end(), [&](const QString& w) { return answer.message().contains(w); });
}

class AccessPolicyTest : public SandboxFixture {
protected:
    static QString tokenOf(const QString& user) {
        const auto account = sandbox::SandboxAccounts::byUserName(user);
        return account ? sandbox::SandboxAccounts::tokenFor(*account) : QString();
    }
    Answer call(const QString& method, const QString& path, const QString& user = {}, QByteArray body = {}) {
        return callWithToken(method, path, tokenOf(user), std::move(body));
    }
    Answer callWithToken(const QString& method, const QString& path, const QString& token, QByteArray body = {}) {
        if (body.isEmpty() && method != u"GET" && method != u"DELETE")
            body = "{}";
        return runTask(accessSend(nam, method, QUrl(baseUrl().toString() + path), body, token)).value_or(Answer{});
    }
    // GOLD quoted 10 / 11: the master funds client (5), under it and no broker's, and newhire (9),
    // under it and introduced by the broker (4); client buys 100 and newhire 300 at the market.
    void fillAClientAndABrokersClient(const QString& keyPrefix) {
        auto* engine = sandbox::TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
        struct Case {
            const char* client;
            int id;
            const char* quantity;
        };
        const Case fills[] = {{"client", 5, "100"}, {"newhire", 9, "300"}};
        for (const Case& c : fills) {
            ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "master",
                           QStringLiteral(R"({"to_profile_id":%1,"amount":"100000","idempotency_key":"%2-%1"})")
                               .arg(c.id)
                               .arg(keyPrefix)
                               .toUtf8())
                          .status,
                      200);
            ASSERT_EQ(call("POST", "/api/v1/orders", QLatin1String(c.client),
                           QStringLiteral(R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"%1"})")
                               .arg(QLatin1String(c.quantity))
                               .toUtf8())
                          .status,
                      200);
        }
    }
    QNetworkAccessManager nam;
};

// The callers every route is walked as: none, then each role of the demo tree (the client and the
// broker sit under the master and the administrator respectively).
const char* const kCallers[] = {"", "client", "broker", "master", "admin", "superadmin"};

bool audienceAdmits(Audience audience, const QString& user) {
    switch (audience) {
    case Audience::anyone:
        return true;
    case Audience::signedIn:
        return !user.isEmpty();
    case Audience::backOffice:
        return !user.isEmpty() && user != u"client";
    case Audience::administrators:
        return user == u"admin" || user == u"superadmin";
    }
    return false;
}

TEST_F(AccessPolicyTest, EveryRouteHasItsRightsAndTheRouterAppliesThemBeforeTheHandler) {
    QList<sandbox::SandboxRouteKey> routes;
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        if (route.pattern.startsWith(u"/api/v1/test/"))
            continue; // the sandbox's own controls
        routes.append(route);
        EXPECT_NE(sandbox::accessRuleFor(route.method, route.pattern), nullptr)
            << "no rights for " << route.method.toStdString() << ' ' << route.pattern.toStdString();
    }
    // The administrators last: their writes with empty bodies change nothing the others rely on.
    for (const char* user : kCallers) {
        for (const sandbox::SandboxRouteKey& route : routes) {
            const AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
            if (!rule || route.pattern == u"/api/v1/auth/logout")
                continue;
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern + QStringLiteral(" as ") + QLatin1String(user))
                             .toStdString());
            const Answer answer = call(route.method, sandboxSamplePath(route.pattern), QString::fromLatin1(user));
            if (!audienceAdmits(rule->audience, QString::fromLatin1(user))) {
                EXPECT_EQ(answer.status, *user ? 403 : 401);
                EXPECT_TRUE(isPolicyRefusal(answer)) << answer.message().toStdString();
                EXPECT_FALSE(answer.body.value("success").toBool(true));
            } else if (rule->audience != Audience::anyone) { // sign-in's own routes answer 401 themselves
                EXPECT_TRUE(isLetThrough(answer)) << answer.status << ' ' << answer.message().toStdString();
            } else {
                EXPECT_NE(answer.status, 403) << answer.message().toStdString();
            }
        }
    }
}

// A route served without a row of the access table is refused to everyone, as the table's own
// are to a caller they do not admit; the sandbox's test controls stay open.
TEST_F(AccessPolicyTest, ARouteTheTableDoesNotListIsRefused) {
    int served = 0;
    for (const char* path : {"/api/v1/reports/unlisted", "/api/v1/test/unlisted"})
        server().addRoute("GET", QString::fromLatin1(path), [&served](const sandbox::SandboxRequest&) {
            ++served;
            return sandbox::SandboxReply::ok(QJsonObject{{"secret", "kept"}});
        });
    struct Case {
        const char* user;
        int status;
    };
    for (const Case& c : {Case{"", 401}, Case{"client", 403}, Case{"superadmin", 403}}) {
        SCOPED_TRACE(c.user);
        const Answer answer = call("GET", "/api/v1/reports/unlisted", QString::fromLatin1(c.user));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_TRUE(isPolicyRefusal(answer)) << answer.message().toStdString();
    }
    EXPECT_EQ(served, 0);
    EXPECT_EQ(call("GET", "/api/v1/test/unlisted").status, 200);
    EXPECT_EQ(served, 1);
}

// The rights themselves, for the routes whose laxity let a screen work that a server refuses.
TEST_F(AccessPolicyTest, RightsOfTheRoutesThatChangeMoneyMarketsAndUsers) {
    enum Who { nobody = 1, client = 2, broker = 4, master = 8, admin = 16, superadmin = 32 };
    constexpr int signedIn = client | broker | master | admin | superadmin;
    constexpr int backOffice = broker | master | admin | superadmin;
    constexpr int administrators = admin | superadmin;
    struct Right {
        const char* method;
        const char* path;
        int allowed;
    };
    const Right rights[] = {
        {"POST", "/api/v1/auth/login", nobody | signedIn},
        {"GET", "/api/v1/servers", nobody | signedIn},
        {"GET", "/api/v1/positions", signedIn},
        {"GET", "/api/v1/orders", signedIn},
        {"GET", "/api/v1/wallet/balance", signedIn},
        {"GET", "/api/v1/users/me/details", signedIn},
        {"GET", "/api/v1/users", backOffice},
        {"GET", "/api/v1/users/hierarchy/tree", signedIn}, // a client's tree is itself
        {"POST", "/api/v1/user-create-drafts", backOffice},
        {"POST", "/api/v1/wallet/transfer-credit", backOffice},
        {"GET", "/api/v1/reports/children/pnl", backOffice},
        {"POST", "/api/v1/admin/settlement/run-async", administrators},
        {"POST", "/api/v1/admin/settlement/halt", administrators},
        {"POST", "/api/v1/admin/settlement/period-open", administrators},
        {"GET", "/api/v1/admin/settlement/bhavcopy/readiness", administrators},
        {"POST", "/api/v1/admin/bhavcopy/update", administrators},
        {"POST", "/api/v1/admin/bhavcopy/import", administrators},
        {"POST", "/api/v1/accounting/settlement-books/recognize", administrators},
        {"GET", "/api/v1/reports/settlement/bill-comparison", administrators},
        {"POST", "/api/v1/admin/market-status", administrators},
        {"PUT", "/api/v1/admin/trade-settings/exchanges/bulk", administrators},
        {"PUT", "/api/v1/admin/trade-settings/exchanges/1", administrators},
        {"POST", "/api/v1/admin/groups/1/groups", administrators},
        {"POST", "/api/v1/root-introducers", administrators},
        {"POST", "/api/v1/admin/exchanges/1/holidays", administrators},
        {"GET", "/api/v1/admin/users", backOffice}, // the back office's user filters; its own users
        {"POST", "/api/v1/servers", administrators},
        {"GET", "/api/v1/surveillance/alerts", administrators},
    };
    const std::pair<const char*, int> callers[] = {{"", nobody},       {"client", client}, {"broker", broker},
                                                   {"master", master}, {"admin", admin},   {"superadmin", superadmin}};
    for (const Right& right : rights) {
        for (const auto& [user, who] : callers) {
            SCOPED_TRACE(std::string(right.method) + ' ' + right.path + " as " + user);
            const Answer answer =
                call(QString::fromLatin1(right.method), QString::fromLatin1(right.path), QString::fromLatin1(user));
            if (right.allowed & who)
                EXPECT_TRUE(isLetThrough(answer)) << answer.status << ' ' << answer.message().toStdString();
            else
                EXPECT_EQ(answer.status, *user ? 403 : 401) << answer.message().toStdString();
        }
    }
}

// Nobody changes its own limits, brokerage, margins, sharing, exchanges, status or rental quota;
// a master reaches only its downline.
TEST_F(AccessPolicyTest, TheTreeRuleKeepsEveryoneToItsDownlineAndOffItsOwnAccount) {
    const QByteArray section = R"({"payload":{"exchanges":[]}})";
    const QByteArray limits = R"({"limits":[]})";
    struct Case {
        const char* name;
        const char* user;
        const char* method;
        const char* path;
        QByteArray body;
        int status; // 0: not refused by the tree rule
    };
    const Case cases[] = {
        {"a master edits its client's brokerage", "master", "PATCH", "/api/v1/users/5/sections/brokerage_settings",
         section, 0},
        {"a master edits its own brokerage", "master", "PATCH", "/api/v1/users/3/sections/brokerage_settings", section,
         403},
        {"a master edits a user outside its tree", "master", "PATCH", "/api/v1/users/2000/sections/brokerage_settings",
         section, 403},
        {"an administrator edits its own sharing", "admin", "PATCH", "/api/v1/users/2/sections/pl_sharing", section,
         403},
        {"a super administrator edits its own limits", "superadmin", "PUT", "/api/v1/users/1/exchange-position-limits",
         limits, 403},
        {"a master gives itself a rental quota", "master", "PUT", "/api/v1/users/3/rental-quota",
         R"({"enabled":true,"master_quota":99,"client_quota":99})", 403},
        {"a master sets its client's rental quota", "master", "PUT", "/api/v1/users/5/rental-quota",
         R"({"enabled":false})", 0},
        {"a master lifts its own intraday square-off", "master", "PUT", "/api/v1/users/3/exchange-intraday-square-off",
         limits, 403},
        {"a master changes its own group symbols", "master", "PUT", "/api/v1/users/3/group-symbol-settings", limits,
         403},
        {"a client changes its own limits", "client", "PUT", "/api/v1/users/5/exchange-position-limits", limits, 403},
        {"a master deactivates itself", "master", "PUT", "/api/v1/admin/users/3/status", R"({"is_active":false})", 403},
        {"a master reads its own details", "master", "GET", "/api/v1/users/3/details", {}, 0},
        {"a master reads an outsider's details", "master", "GET", "/api/v1/users/2000/details", {}, 403},
        {"a master credits itself", "master", "POST", "/api/v1/wallet/transfer-credit",
         R"({"to_profile_id":3,"amount":"100","idempotency_key":"k1"})", 403},
        {"a master reads an outsider's positions", "master", "GET", "/api/v1/positions?profile_id=2000", {}, 403},
        {"a broker reads its own client's positions", "bkbroker1", "GET", "/api/v1/positions?profile_id=2000", {}, 0},
        {"a broker reads another client's positions", "bkbroker1", "GET", "/api/v1/positions?profile_id=2001", {}, 403},
        {"a client reads another client's wallet", "client", "GET", "/api/v1/wallet/balance?profile_id=6", {}, 403},
        {"an administrator reads its tree's positions", "admin", "GET", "/api/v1/positions?profile_id=5", {}, 0},
        {"an administrator reads another tree's positions",
         "admin",
         "GET",
         "/api/v1/positions?profile_id=2000",
         {},
         403},
        {"the super administrator reads anyone's positions",
         "superadmin",
         "GET",
         "/api/v1/positions?profile_id=2000",
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            call(QString::fromLatin1(c.method), QString::fromLatin1(c.path), QString::fromLatin1(c.user), c.body);
        if (c.status == 0)
            EXPECT_TRUE(answer.status < 400) << answer.status << ' ' << answer.message().toStdString();
        else
            EXPECT_EQ(answer.status, c.status) << answer.message().toStdString();
    }
}

// A broker reads what its own clients hold as its hierarchy's staff do: their details and
// settings tabs, their reports and their activity, under the same rule as their positions and
// wallet. It changes none of them, and neither it nor an administrator of another tree reads
// another broker's client. Client 2000 is bkbroker1's, client 2003 bkbroker2's; both brokers
// sit under bookadmin1 and bookadmin2 while the clients sit under the root masters.
TEST_F(AccessPolicyTest, ABrokerReadsItsOwnClientsAsTheirStaffDoAndChangesNone) {
    const char* const reads[] = {
        "/api/v1/users/{id}/details",
        "/api/v1/users/{id}/exchange-position-limits",
        "/api/v1/users/{id}/exchange-intraday-square-off",
        "/api/v1/users/me/script-quantity-settings?profile_id={id}",
        "/api/v1/users/me/brokerage-settings?profile_id={id}",
        "/api/v1/users/me/margin-settings?profile_id={id}",
        "/api/v1/reports/users/pnl?profile_id={id}",
        "/api/v1/reports/children/pnl?profile_id={id}",
        "/api/v1/reports/children/pnl/summary?profile_id={id}",
        "/api/v1/admin/script-position-tracking?profile_id={id}",
        "/api/v1/reports/settlement/statement?settlement_period_id={period}&profile_id={id}",
        "/api/v1/reports/settlement/bill?settlement_period_id={period}&profile_id={id}&type=regular&format=html",
        "/api/v1/admin/profile-activity?profile_id={id}",
        "/api/v1/admin/profile-activity/categories?profile_id={id}",
    };
    struct Caller {
        const char* user;
        const char* client;
        bool reads;
    };
    // The period being traded, the one a bill or a statement is read for before it settles.
    qint64 period = 0;
    for (const QJsonValue& item :
         call(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/settlement/periods"), QStringLiteral("admin"))
             .body.value("data")
             .toObject()
             .value("items")
             .toArray())
        if (item.toObject().value("status").toString() == u"OPEN")
            period = item.toObject().value("settlement_period_id").toInteger();
    ASSERT_GT(period, 0);
    const Caller callers[] = {
        {"bkbroker1", "2000", true},   {"bookadmin1", "2000", true}, {"bkbroker1", "2003", false},
        {"bookadmin2", "2000", false}, {"bkbroker2", "2000", false},
    };
    for (const Caller& caller : callers) {
        for (const char* read : reads) {
            const QString path = QString::fromLatin1(read)
                                     .replace(QStringLiteral("{id}"), QLatin1String(caller.client))
                                     .replace(QStringLiteral("{period}"), QString::number(period));
            SCOPED_TRACE(QString(path + QStringLiteral(" as ") + QLatin1String(caller.user)).toStdString());
            const Answer answer = call(QStringLiteral("GET"), path, QString::fromLatin1(caller.user));
            if (caller.reads)
                EXPECT_TRUE(answer.status < 400) << answer.status << ' ' << answer.message().toStdString();
            else
                EXPECT_TRUE(isOutsideTheTree(answer)) << answer.status << ' ' << answer.message().toStdString();
        }
    }

    struct Change {
        const char* method;
        const char* path;
        QByteArray body;
    };
    const Change changes[] = {
        {"PATCH", "/api/v1/users/2000/sections/brokerage_settings", R"({"payload":{"exchanges":[]}})"},
        {"PUT", "/api/v1/users/2000/exchange-position-limits", R"({"exchanges":[]})"},
        {"PUT", "/api/v1/users/2000/lock", {}},
        {"PUT", "/api/v1/admin/users/2000/status", R"({"is_active":false})"},
        {"PUT", "/api/v1/users/2000/rental-quota", R"({"enabled":false})"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.path);
        const Answer answer = call(QString::fromLatin1(change.method), QString::fromLatin1(change.path),
                                   QStringLiteral("bkbroker1"), change.body);
        EXPECT_EQ(answer.status, 403) << answer.message().toStdString();
    }
}

// A broker reads the clients it introduced under other masters, but every route that changes a
// user (its settings, lock, status, quota, spreads, sharing, settlement cash or credit) is for the
// staff of the user's own tree: the broker is refused on each, with the tree's words, and no credit
// moves in or out of its client. Each such route of the table has its row here.
TEST_F(AccessPolicyTest, ABrokerChangesNothingOfAClientItIntroducedUnderAnotherMaster) {
    // How each route that changes a user refuses the broker: as a user outside its tree, or as a
    // route its role may not call at all.
    enum Refusal { outside, role };
    const QHash<QString, Refusal> rows{
        {"POST /api/v1/accounting/settlement-payments", outside},
        // A payment is corrected by the root master it names, whatever the request's body says.
        {"PATCH /api/v1/accounting/settlement-payments/{id}", outside},
        {"POST /api/v1/admin/user-spreads/{id}/import-csv", outside},
        {"PUT /api/v1/admin/users/{id}/status", outside},
        {"PATCH /api/v1/root-masters/{id}/introducer", role},
        {"PUT /api/v1/root-masters/{id}/introducer", role},
        {"PUT /api/v1/users/{id}/exchange-intraday-square-off", outside},
        {"PUT /api/v1/users/{id}/exchange-position-limits", outside},
        {"PUT /api/v1/users/{id}/group-symbol-settings", outside},
        {"PUT /api/v1/users/{id}/lock", outside},
        {"PUT /api/v1/users/{id}/rental-quota", outside},
        {"PATCH /api/v1/users/{id}/sections/{key}", outside},
        {"PUT /api/v1/users/{id}/unlock", outside},
        {"POST /api/v1/wallet/transfer-credit", outside},
        {"POST /api/v1/wallet/withdraw-client-credit", outside},
    };
    // bkbroker1 introduced client 2000, which sits under a root master of bookadmin1; the demo
    // broker introduced newhire (9), under the demo master.
    const std::pair<const char*, int> brokers[] = {{"bkbroker1", 2000}, {"broker", 9}};
    const auto balanceOf = [&](int profile) {
        return call("GET", QStringLiteral("/api/v1/wallet/balance?profile_id=%1").arg(profile), "superadmin").body;
    };
    for (const auto& [broker, client] : brokers) {
        const int self = sandbox::SandboxAccounts::byUserName(QLatin1String(broker))->id;
        // A payment the super administrator booked to the client, for the correction route.
        const Answer booked = call("POST", "/api/v1/accounting/settlement-payments", "superadmin",
                                   QJsonDocument(QJsonObject{{"root_master_profile_id", client},
                                                             {"amount", "100.00"},
                                                             {"note", "cash"},
                                                             {"remark", "cash"}})
                                       .toJson(QJsonDocument::Compact));
        ASSERT_EQ(booked.status, 200) << booked.message().toStdString();
        const QString payment = QString::number(booked.body.value("data").toObject().value("id").toInteger());
        const auto payments = [&] {
            return call("GET", QStringLiteral("/api/v1/accounting/settlement-payments?profile_id=%1").arg(client),
                        "superadmin")
                .body;
        };
        const QJsonObject paymentsBefore = payments();
        const QJsonObject clientBefore = balanceOf(client);
        const QJsonObject brokerBefore = balanceOf(self);
        const QByteArray body = QJsonDocument(QJsonObject{{"profile_id", client},
                                                          {"to_profile_id", client},
                                                          {"from_profile_id", client},
                                                          {"root_master_profile_id", client},
                                                          {"amount", "100"},
                                                          {"note", "moved"},
                                                          {"reason", "moved"},
                                                          {"action", "modify"},
                                                          {"is_active", false},
                                                          {"idempotency_key", "moved"}})
                                    .toJson(QJsonDocument::Compact);
        QSet<QString> walked;
        for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
            const AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
            if (!rule || !sandbox::isKeyedActingRule(*rule) || !rule->notSelf)
                continue;
            const QString key = route.method + u' ' + route.pattern;
            SCOPED_TRACE(QString(key + QStringLiteral(" as ") + QLatin1String(broker)).toStdString());
            const auto row = rows.constFind(key);
            if (row == rows.cend()) {
                ADD_FAILURE() << "no row for a route that changes a user";
                continue;
            }
            walked.insert(key);
            const bool byPayment = route.pattern.startsWith(u"/api/v1/accounting/settlement-payments/");
            const Answer answer = call(
                route.method, sandboxSamplePath(route.pattern, byPayment ? payment : QString::number(client)),
                QLatin1String(broker), byPayment ? R"({"action":"modify","amount":"100","reason":"moved"})" : body);
            if (*row == outside)
                EXPECT_TRUE(isOutsideTheTree(answer)) << answer.status << ' ' << answer.message().toStdString();
            else
                EXPECT_TRUE(answer.status == 403 && answer.message() == u"Only administrators may do this.")
                    << answer.status << ' ' << answer.message().toStdString();
        }
        EXPECT_EQ(walked.size(), rows.size());
        EXPECT_EQ(payments(), paymentsBefore);
        EXPECT_EQ(balanceOf(client), clientBefore);
        EXPECT_EQ(balanceOf(self), brokerBefore);
    }
    // The staff of the client's own tree move its credit both ways.
    for (const char* path : {"/api/v1/wallet/transfer-credit", "/api/v1/wallet/withdraw-client-credit"}) {
        const Answer answer = call("POST", QLatin1String(path), "bookadmin1",
                                   QStringLiteral(R"({"to_profile_id":2000,"from_profile_id":2000,"amount":"100",)"
                                                  R"("idempotency_key":"staff-%1"})")
                                       .arg(QString::fromLatin1(path).section(u'/', -1))
                                       .toUtf8());
        EXPECT_EQ(answer.status, 200) << path << ' ' << answer.message().toStdString();
    }
}

// An administrator recognizing a closed period's settlement books for all root masters recognizes
// those of its own tree; another administrator's stay open to it, and only the super administrator's
// recognition covers every root master. None recognizes a root master outside its tree.
// bookadmin1 heads rm1 (110), bookadmin2 rm2 (111).
TEST_F(AccessPolicyTest, SettlementBooksRecognizedForAllAreTheCallersRootMasters) {
    qint64 period = 0;
    for (const QJsonValue& item :
         call("GET", "/api/v1/admin/settlement/periods", "admin").body.value("data")["items"].toArray())
        if (item.toObject().value("status").toString() == u"CLOSED")
            period = item.toObject().value("settlement_period_id").toInteger();
    ASSERT_GT(period, 0);
    struct Step {
        const char* caller;
        int rootMaster; // 0 for all the caller's root masters
        int status;
    };
    const Step steps[] = {
        {"bookadmin1", 0, 200},
        {"bookadmin1", 0, 409},
        {"bookadmin1", 110, 409},
        {"bookadmin2", 111, 200},
        {"bookadmin2", 111, 409},
        {"bookadmin2", 0, 200},
        {"bookadmin2", 0, 409},
        {"superadmin", 0, 200},
        {"superadmin", 0, 409},
        {"admin", 3, 409},
        {"admin", 0, 409},
        // Another administrator's root master, and one only the super administrator reaches.
        {"bookadmin1", 111, 403},
        {"admin", 7001, 403},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 for %2").arg(QLatin1String(step.caller)).arg(step.rootMaster).toStdString());
        QJsonObject body{{"settlement_period_id", period}, {"remark", "books"}};
        if (step.rootMaster > 0)
            body.insert("root_master_profile_id", step.rootMaster);
        const Answer answer = call("POST", "/api/v1/accounting/settlement-books/recognize", QLatin1String(step.caller),
                                   QJsonDocument(body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(answer.status, step.status) << answer.message().toStdString();
        if (step.status == 409) {
            EXPECT_EQ(answer.message(), u"Settlement books already recognized for this period.");
        }
    }
}

// What the Broker List shows of a broker (its clients, their count) is what the broker reaches:
// each client listed opens to it, and no client it reaches is left off the list. The demo broker
// introduced clients of its own too.
TEST_F(AccessPolicyTest, ABrokersListedClientsAreTheClientsItReaches) {
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    for (const char* name : {"broker", "bkbroker1", "bkbroker2"}) {
        SCOPED_TRACE(name);
        const sandbox::SandboxAccount broker = *sandbox::SandboxAccounts::byUserName(QLatin1String(name));
        QSet<int> listed;
        for (int page = 1;; ++page) {
            const Answer answer = call(
                "GET", QStringLiteral("/api/v1/brokers/%1/clients?pageNumber=%2&pageSize=50").arg(broker.id).arg(page),
                QLatin1String(name));
            ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
            const QJsonObject data = answer.body.value("data").toObject();
            for (const QJsonValue& row : data.value("records").toArray())
                listed.insert(row.toObject().value("client_profile_id").toInt());
            if (!data.value("hasNextPage").toBool())
                break;
        }
        QSet<int> reached;
        for (const sandbox::DirectoryUser& user : directory->users())
            if (user.role == u"CLIENT" && sandbox::accessReaches(*directory, broker, user.id))
                reached.insert(user.id);
        EXPECT_FALSE(listed.isEmpty());
        EXPECT_EQ(listed, reached);
        for (const int client : std::as_const(listed)) {
            const Answer details =
                call("GET", QStringLiteral("/api/v1/users/%1/details").arg(client), QLatin1String(name));
            EXPECT_EQ(details.status, 200) << client << ' ' << details.message().toStdString();
        }
        int counted = -1;
        for (const QJsonValue& row :
             call("GET", "/api/v1/brokers?pageSize=50", QLatin1String(name)).body.value("data")["records"].toArray())
            if (row.toObject().value("id").toInt() == broker.id)
                counted = row.toObject().value("clients_count").toInt();
        EXPECT_EQ(counted, listed.size());
    }
}

// A broker introduces clients in more than one administrator's tree. Its administrator is listed,
// counted and billed only the clients it reaches, and is refused the fee breakdown of one of
// another tree, which the broker itself and the super administrator still read.
TEST_F(AccessPolicyTest, ABrokersClientsAreShownToStaffWithinTheirOwnTree) {
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    const std::pair<const char*, const char*> heads[] = {{"bookadmin1", "bkbroker1"}, {"bookadmin2", "bkbroker2"}};
    for (const auto& [admin, brokerName] : heads) {
        SCOPED_TRACE(admin);
        const sandbox::SandboxAccount staff = *sandbox::SandboxAccounts::byUserName(QLatin1String(admin));
        const sandbox::DirectoryUser* broker =
            directory->byId(sandbox::SandboxAccounts::byUserName(QLatin1String(brokerName))->id);
        ASSERT_NE(broker, nullptr);
        QSet<int> listed;
        int total = -1;
        for (int page = 1;; ++page) {
            const Answer answer = call(
                "GET", QStringLiteral("/api/v1/brokers/%1/clients?pageNumber=%2&pageSize=50").arg(broker->id).arg(page),
                QLatin1String(admin));
            ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
            const QJsonObject data = answer.body.value("data").toObject();
            for (const QJsonValue& row : data.value("records").toArray())
                listed.insert(row.toObject().value("client_profile_id").toInt());
            total = data.value("totalRecordCount").toInt();
            if (!data.value("hasNextPage").toBool())
                break;
        }
        QSet<int> reached;
        int elsewhere = 0;
        for (const sandbox::DirectoryUser* client : sandbox::sandboxBrokerClients(*directory, *broker)) {
            if (sandbox::accessReaches(*directory, staff, client->id))
                reached.insert(client->id);
            else if (elsewhere == 0)
                elsewhere = client->id;
        }
        ASSERT_GT(elsewhere, 0) << "the broker has clients in another tree";
        EXPECT_FALSE(listed.isEmpty());
        EXPECT_EQ(listed, reached);
        EXPECT_EQ(total, listed.size());
        int counted = -1;
        for (const QJsonValue& row :
             call("GET", "/api/v1/brokers?pageSize=50", QLatin1String(admin)).body.value("data")["records"].toArray())
            if (row.toObject().value("id").toInt() == broker->id)
                counted = row.toObject().value("clients_count").toInt();
        EXPECT_EQ(counted, listed.size());

        const QString fees = QStringLiteral("/api/v1/reports/broker-fees?broker_profile_id=%1&client_profile_id=%2")
                                 .arg(broker->id)
                                 .arg(elsewhere);
        const Answer refused = call("GET", fees, QLatin1String(admin));
        EXPECT_TRUE(isOutsideTheTree(refused)) << refused.status << ' ' << refused.message().toStdString();
        for (const char* reader : {brokerName, "superadmin"}) {
            const Answer read = call("GET", fees, QLatin1String(reader));
            EXPECT_EQ(read.status, 200) << reader << ' ' << read.message().toStdString();
        }
    }
}

// A client's broker is the one its saved Broker Settings name, the broker its fees go to: from the
// save on, that broker reaches and lists the client, and one it no longer names does neither.
TEST_F(AccessPolicyTest, AClientsBrokerIsTheOneItsSavedBrokerSettingsName) {
    const auto lists = [&](const char* broker, int client) {
        const int id = sandbox::SandboxAccounts::byUserName(QLatin1String(broker))->id;
        for (int page = 1;; ++page) {
            const QJsonObject data =
                call("GET", QStringLiteral("/api/v1/brokers/%1/clients?pageNumber=%2&pageSize=50").arg(id).arg(page),
                     "superadmin")
                    .body.value("data")
                    .toObject();
            for (const QJsonValue& row : data.value("records").toArray())
                if (row.toObject().value("client_profile_id").toInt() == client)
                    return true;
            if (!data.value("hasNextPage").toBool())
                return false;
        }
    };
    const struct {
        int client;
        QJsonValue broker; // none: the settings name no broker
        const char* gains;
        const char* loses;
    } cases[] = {
        {2001, 103, "bkbroker2", nullptr},          // a client with no broker is given one
        {2000, "103", "bkbroker2", "bkbroker1"},    // and one is moved to another broker
        {2001, QJsonValue(), nullptr, "bkbroker2"}, // and one's broker is taken away
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        QJsonObject payload{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 50}}}}};
        if (!c.broker.isUndefined())
            payload.insert("broker_user_id", c.broker);
        const Answer saved = call("PATCH", QStringLiteral("/api/v1/users/%1/sections/client_broker_fees").arg(c.client),
                                  "superadmin", QJsonDocument(QJsonObject{{"payload", payload}}).toJson());
        ASSERT_EQ(saved.status, 200) << saved.message().toStdString();
        const QString details = QStringLiteral("/api/v1/users/%1/details").arg(c.client);
        if (c.gains) {
            EXPECT_EQ(call("GET", details, QLatin1String(c.gains)).status, 200) << c.gains;
            EXPECT_TRUE(lists(c.gains, c.client)) << c.gains;
        }
        if (c.loses) {
            EXPECT_EQ(call("GET", details, QLatin1String(c.loses)).status, 403) << c.loses;
            EXPECT_FALSE(lists(c.loses, c.client)) << c.loses;
        }
    }
}

// A master's Broker List shows the brokers its clients may be given, its upline's among them:
// each opens to the master with the clients the master reaches, and their fee breakdowns read.
TEST_F(AccessPolicyTest, AMastersBrokerListOpensEveryBrokerItShows) {
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    for (const char* master : {"master", "rm1"}) {
        SCOPED_TRACE(master);
        const sandbox::SandboxAccount caller = *sandbox::SandboxAccounts::byUserName(QLatin1String(master));
        const QJsonArray brokers =
            call("GET", "/api/v1/brokers?pageSize=50", QLatin1String(master)).body.value("data")["records"].toArray();
        ASSERT_FALSE(brokers.isEmpty());
        int opened = 0;
        for (const QJsonValue& row : brokers) {
            const int broker = row.toObject().value("id").toInt();
            const Answer clients = call("GET", QStringLiteral("/api/v1/brokers/%1/clients?pageSize=50").arg(broker),
                                        QLatin1String(master));
            ASSERT_EQ(clients.status, 200) << broker << ' ' << clients.message().toStdString();
            const QJsonObject data = clients.body.value("data").toObject();
            EXPECT_EQ(data.value("totalRecordCount").toInt(), row.toObject().value("clients_count").toInt());
            for (const QJsonValue& client : data.value("records").toArray()) {
                const int id = client.toObject().value("client_profile_id").toInt();
                EXPECT_TRUE(sandbox::accessReaches(*directory, caller, id)) << id;
                const Answer fees =
                    call("GET",
                         QStringLiteral("/api/v1/reports/broker-fees?broker_profile_id=%1&client_profile_id=%2")
                             .arg(broker)
                             .arg(id),
                         QLatin1String(master));
                EXPECT_EQ(fees.status, 200) << id << ' ' << fees.message().toStdString();
                ++opened;
            }
        }
        EXPECT_GT(opened, 0);
    }
    // A broker of another tree stays closed to it.
    EXPECT_TRUE(isOutsideTheTree(call("GET", "/api/v1/brokers/103/clients", "rm1")));
}

// A client's Broker Settings name one of the brokers its staff may give it (those of the caller's
// tree, or its upline's): a broker of another tree is refused and the client's broker stays.
TEST_F(AccessPolicyTest, ABrokerOfAnotherTreeIsNotNamedInAClientsBrokerSettings) {
    const auto save = [&](const char* caller, int client, const QJsonValue& broker) {
        const QJsonObject payload{{"broker_user_id", broker},
                                  {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 50}}}}};
        return call("PATCH", QStringLiteral("/api/v1/users/%1/sections/client_broker_fees").arg(client),
                    QLatin1String(caller), QJsonDocument(QJsonObject{{"payload", payload}}).toJson());
    };
    const struct {
        const char* caller;
        int client;
        QJsonValue broker;
        bool named;
    } cases[] = {
        {"rm1", 2000, 103, false},   // bkbroker2 sits in the other administrator's tree
        {"rm1", 2000, "103", false}, // as text too
        {"bookadmin1", 2000, 103, false}, {"bookadmin1", 2000, 102, true}, // its own broker
        {"rm1", 2000, 102, true},        // its upline's broker, as its Broker List offers it
        {"master", 6, 4, true},          // the demo master and the demo broker
        {"superadmin", 2000, 103, true}, // the super administrator reaches every broker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(QLatin1String(c.caller) + u' ' + c.broker.toVariant().toString()).toStdString());
        const Answer answer = save(c.caller, c.client, c.broker);
        if (c.named) {
            EXPECT_EQ(answer.status, 200) << answer.message().toStdString();
        } else {
            EXPECT_TRUE(isOutsideTheTree(answer)) << answer.status << ' ' << answer.message().toStdString();
            const QJsonObject fees = call("GET", QStringLiteral("/api/v1/users/%1/details").arg(c.client), "superadmin")
                                         .body.value("data")
                                         .toObject()
                                         .value("sections")
                                         .toObject()
                                         .value("client_broker_fees")
                                         .toObject();
            EXPECT_NE(fees.value("broker_user_id").toVariant().toString(), c.broker.toVariant().toString());
        }
    }
    // A new client's draft is held to the same: its Broker Settings step names a broker it may give.
    const Answer draft = call("POST", "/api/v1/user-create-drafts", "rm1", R"({"role":"CLIENT"})");
    ASSERT_EQ(draft.status, 201) << draft.message().toStdString();
    const qint64 id = draft.body.value("data").toObject().value("draft").toObject().value("id").toInteger();
    for (const auto& [broker, named] : {std::pair{103, false}, std::pair{102, true}}) {
        SCOPED_TRACE(broker);
        const QJsonObject payload{{"broker_user_id", broker},
                                  {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 50}}}}};
        const Answer answer =
            call("PATCH", QStringLiteral("/api/v1/user-create-drafts/%1/sections/client_broker_fees").arg(id), "rm1",
                 QJsonDocument(QJsonObject{{"payload", payload}}).toJson());
        if (named)
            EXPECT_EQ(answer.status, 200) << answer.message().toStdString();
        else
            EXPECT_TRUE(isOutsideTheTree(answer)) << answer.status << ' ' << answer.message().toStdString();
    }
}

// Broker Settings that name a user who is not a broker, or no user, are refused in their own
// words, for a client and a new client's draft alike, and the client keeps its broker.
TEST_F(AccessPolicyTest, BrokerSettingsNamingNoBrokerAreRefused) {
    const int master = sandbox::SandboxAccounts::byUserName(QStringLiteral("master"))->id;
    const QJsonValue named[] = {2001, master, 999'999, QStringLiteral("999999")};
    const auto payloadOf = [](const QJsonValue& broker) {
        const QJsonObject payload{{"broker_user_id", broker},
                                  {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 50}}}}};
        return QJsonDocument(QJsonObject{{"payload", payload}}).toJson();
    };
    const Answer draft = call("POST", "/api/v1/user-create-drafts", "superadmin", R"({"role":"CLIENT"})");
    ASSERT_EQ(draft.status, 201) << draft.message().toStdString();
    const qint64 draftId = draft.body.value("data").toObject().value("draft").toObject().value("id").toInteger();
    for (const QJsonValue& broker : named) {
        const QString id = broker.toVariant().toString();
        SCOPED_TRACE(id.toStdString());
        const QString words = QStringLiteral("broker_user_id %1 is not a broker.").arg(id);
        const Answer saved =
            call("PATCH", "/api/v1/users/2000/sections/client_broker_fees", "superadmin", payloadOf(broker));
        EXPECT_EQ(saved.status, 422);
        EXPECT_EQ(saved.message(), words);
        const Answer drafted =
            call("PATCH", QStringLiteral("/api/v1/user-create-drafts/%1/sections/client_broker_fees").arg(draftId),
                 "superadmin", payloadOf(broker));
        EXPECT_EQ(drafted.status, 422);
        EXPECT_EQ(drafted.message(), words);
    }
    EXPECT_EQ(call("GET", "/api/v1/users/2000/details", "superadmin")
                  .body.value("data")["sections"]["client_broker_fees"]["broker_user_id"]
                  .toInt(),
              102);
    EXPECT_EQ(call("GET", "/api/v1/users/2000/details", "bkbroker1").status, 200);
}

// Whether a reply holds anything of user `id`: a record whose user field names it.
bool holdsUser(const QJsonValue& value, int id) {
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        return std::any_of(items.begin(), items.end(), [id](const QJsonValue& item) { return holdsUser(item, id); });
    }
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        static const QStringList keys{"profile_id", "client_profile_id", "user_id", "root_master_profile_id", "id"};
        if (keys.contains(it.key()) && it.value().toVariant().toString() == QString::number(id) &&
            (it.key() != u"id" || object.contains(QLatin1String("username"))))
            return true;
        if (holdsUser(it.value(), id))
            return true;
    }
    return false;
}

// A user of another tree named where the table's "profile_id" rule does not look (another key
// of the query, a list of ids in the body, a stream's subscription) is refused or answered with
// nothing of it: a list of ids reads as one of ids nobody holds. The callers are an administrator
// and a master of another tree and a broker on another broker's client (cl001, of bkbroker1,
// under rm1 and bookadmin1).
TEST_F(AccessPolicyTest, AUserNamedAnyOtherWayIsHeldToTheTreeRule) {
    constexpr int kTarget = 2000;
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"named-credit"})")
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl001",
                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    const Answer signIn =
        call("POST", "/api/v1/auth/login", {}, R"({"username":"cl001","password":"cl001123","server_id":1})");
    ASSERT_EQ(signIn.status, 200) << signIn.message().toStdString();
    const QString targetToken = signIn.body.value("data").toObject().value("access_token").toString();
    const qint64 session = sandbox::SandboxAccounts::sessionOfToken(targetToken);
    ASSERT_GT(session, 0);

    const char* const reads[] = {
        "/api/v1/orders?username=cl001",
        "/api/v1/positions?username=cl001",
        "/api/v1/deals?username=cl001",
        "/api/v1/reports/broker-fees?broker_profile_id=102&client_profile_id=2000",
        "/api/v1/brokers/102/clients",
        "/api/v1/brokers?master_user_id=110",
        "/api/v1/accounting/settlement-summary/roots?root_master_profile_id=110",
    };
    struct Listed {
        const char* path;
        QJsonObject body;
    };
    const Listed lists[] = {
        {"/api/v1/auth/logout-session", QJsonObject{{"session_ids", QJsonArray{session}}}},
        {"/api/v1/support/messages/bulk", QJsonObject{{"profile_ids", QJsonArray{kTarget}}, {"body", "hello"}}},
    };
    for (const char* caller : {"admin", "rm2", "bkbroker2"}) {
        for (const char* read : reads) {
            SCOPED_TRACE(QString(QLatin1String(read) + QStringLiteral(" as ") + QLatin1String(caller)).toStdString());
            const Answer answer = call("GET", QLatin1String(read), QLatin1String(caller));
            EXPECT_TRUE(answer.status == 403 || answer.status == 404 ||
                        (answer.status == 200 && !holdsUser(answer.body.value("data"), kTarget)))
                << answer.status << ' ' << QJsonDocument(answer.body).toJson(QJsonDocument::Compact).toStdString();
        }
        for (const Listed& list : lists) {
            SCOPED_TRACE(
                QString(QLatin1String(list.path) + QStringLiteral(" as ") + QLatin1String(caller)).toStdString());
            // The same list with an id nobody holds in place of the other tree's.
            QJsonObject nobodys = list.body;
            for (auto it = nobodys.begin(); it != nobodys.end(); ++it)
                if (it.value().isArray())
                    *it = QJsonArray{987654};
            const Answer named =
                call("POST", QLatin1String(list.path), QLatin1String(caller), QJsonDocument(list.body).toJson());
            const Answer none =
                call("POST", QLatin1String(list.path), QLatin1String(caller), QJsonDocument(nobodys).toJson());
            EXPECT_EQ(named.status, none.status) << named.message().toStdString();
            EXPECT_EQ(named.message(), none.message());
            // Each item's outcome, the id it echoes aside.
            const auto outcomes = [](const Answer& answer) {
                QJsonArray out;
                for (const QJsonValue& item : answer.body.value("data").toObject().value("results").toArray()) {
                    QJsonObject outcome = item.toObject();
                    outcome.remove("profile_id");
                    out.append(outcome);
                }
                return out;
            };
            EXPECT_EQ(outcomes(named), outcomes(none));
        }
        EXPECT_EQ(callWithToken("GET", "/api/v1/users/me/details", targetToken).status, 200)
            << "the session of " << caller << "'s other tree's client lives on";
    }

    // A subscription naming the client is heard as any other: nothing of the client reaches it.
    QWebSocket socket;
    QUrl url = server().socketUrl();
    url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + tokenOf("admin").toUtf8());
    QList<QJsonObject> heard;
    bool subscribed = false;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        if (frame.value("event").toString() == u"subscribed")
            subscribed = true;
        else
            heard.append(frame);
    });
    QObject::connect(&socket, &QWebSocket::connected, [&] {
        socket.sendTextMessage(
            QStringLiteral(R"({"action":"subscribe","channels":["orders"],"profile_id":2000,"profile_ids":[2000]})"));
    });
    socket.open(request);
    ASSERT_TRUE(waitUntil([&] { return subscribed; }, 5s));
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl001",
                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    sandbox::TradingEngine::publish(server(), QStringLiteral("orders"), QStringLiteral("order.created"),
                                    QJsonObject{{"id", 1}}); // names nobody: the closing marker
    ASSERT_TRUE(waitUntil([&] { return !heard.isEmpty(); }, 5s));
    for (const QJsonObject& frame : std::as_const(heard))
        EXPECT_FALSE(holdsUser(frame.value("data"), kTarget)) << QJsonDocument(frame).toJson().toStdString();
}

// A bulk action's words for an order or a position of another tree are those of an id nobody
// holds, for an administrator or a master of another tree, a client of another master and a
// broker on another broker's client, and what it names stays as it was.
TEST_F(AccessPolicyTest, ABulkActionTellsAnotherTreesIdsAsOnesThatDoNotExist) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"bulk-credit"})")
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl001",
                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    const Answer rested = call("POST", "/api/v1/orders", "cl001",
                               R"({"symbol":"GOLD","side":"BUY","order_type":"LIMIT","quantity":"100","price":"5"})");
    ASSERT_EQ(rested.status, 200) << rested.message().toStdString();
    const qint64 order = rested.body.value("data").toObject().value("id").toInteger();
    std::optional<sandbox::EnginePosition> held;
    for (const sandbox::EnginePosition& p : engine->positions())
        if (p.profileId == 2000 && p.isOpen())
            held = p;
    ASSERT_TRUE(held);
    const qint64 position = held->id;
    constexpr qint64 kNobodys = 987654;

    struct Bulk {
        const char* path;
        const char* key;
        qint64 id;
    };
    const Bulk bulks[] = {{"/api/v1/orders/cancel/bulk", "order_ids", order},
                          {"/api/v1/positions/close", "position_ids", position},
                          {"/api/v1/positions/rollover", "position_ids", position}};
    int calls = 0;
    for (const char* caller : {"admin", "rm2", "client", "bkbroker2"}) {
        for (const Bulk& bulk : bulks) {
            SCOPED_TRACE(
                QString(QLatin1String(bulk.path) + QStringLiteral(" as ") + QLatin1String(caller)).toStdString());
            const QJsonObject body{{QLatin1String(bulk.key), QJsonArray{bulk.id, kNobodys}},
                                   {"idempotency_key", QStringLiteral("bulk-%1").arg(++calls)}};
            const Answer answer = call("POST", QLatin1String(bulk.path), QLatin1String(caller),
                                       QJsonDocument(body).toJson(QJsonDocument::Compact));
            ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
            const QJsonArray results = answer.body.value("data").toObject().value("results").toArray();
            ASSERT_EQ(results.size(), 2);
            EXPECT_EQ(results.at(0).toObject().value("status").toString(), "FAILED");
            EXPECT_EQ(results.at(0).toObject().value("error").toString(),
                      results.at(1).toObject().value("error").toString());
        }
    }
    EXPECT_EQ(engine->order(order)->status, sandbox::EngineOrderStatus::pending);
    EXPECT_EQ(engine->position(2000, held->symbolId)->netQuantity, held->netQuantity);
}

// Every route that moves money or rights (the table's own-account routes, every acting route on a
// user of the path and the writes of a root master's settlement payments) is walked by every role with the caller
// itself as the target, named every way a request names a user: none acts on its caller.
TEST_F(AccessPolicyTest, NoRouteThatMovesMoneyOrRightsActsOnItsCaller) {
    QList<sandbox::SandboxRouteKey> moving;
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        const AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
        if (!rule || !sandbox::isKeyedActingRule(*rule))
            continue;
        const bool movesMoneyOrRights =
            rule->notSelf || rule->pathUser || route.pattern.startsWith(u"/api/v1/accounting/settlement-payments");
        if (!movesMoneyOrRights)
            continue;
        moving.append(route);
        EXPECT_TRUE(rule->notSelf) << "the table lets a caller act on itself: " << route.method.toStdString() << ' '
                                   << route.pattern.toStdString();
    }
    ASSERT_FALSE(moving.isEmpty());
    const char* const roles[] = {"client", "broker", "master", "admin", "superadmin"};
    for (const char* role : roles) {
        const int self = sandbox::SandboxAccounts::byUserName(QLatin1String(role))->id;
        // A payment of the caller's own, recorded by the super administrator above it, for the
        // correction route (nobody is above the super administrator to record one of its own).
        QString ownPayment = QStringLiteral("999999");
        if (self != 1) {
            const Answer recorded = call("POST", "/api/v1/accounting/settlement-payments", "superadmin",
                                         QJsonDocument(QJsonObject{{"root_master_profile_id", self},
                                                                   {"amount", "100.00"},
                                                                   {"note", "cash"},
                                                                   {"remark", "cash"}})
                                             .toJson(QJsonDocument::Compact));
            ASSERT_EQ(recorded.status, 200) << recorded.message().toStdString();
            ownPayment = QString::number(recorded.body.value("data").toObject().value("id").toInteger());
        }
        const QByteArray body = QJsonDocument(QJsonObject{{"profile_id", self},
                                                          {"to_profile_id", self},
                                                          {"from_profile_id", self},
                                                          {"root_master_profile_id", self},
                                                          {"amount", "100.00"},
                                                          {"note", "own"},
                                                          {"reason", "own"},
                                                          {"action", "modify"},
                                                          {"is_active", false},
                                                          {"idempotency_key", "own"}})
                                    .toJson(QJsonDocument::Compact);
        for (const sandbox::SandboxRouteKey& route : moving) {
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern + QStringLiteral(" as ") + QLatin1String(role))
                             .toStdString());
            QString path = sandboxSamplePath(route.pattern);
            path.replace(QStringLiteral("999999"), route.pattern.startsWith(u"/api/v1/accounting/settlement-payments")
                                                       ? ownPayment
                                                       : QString::number(self));
            const Answer answer = call(route.method, path, QLatin1String(role), body);
            EXPECT_EQ(answer.status, 403) << answer.message().toStdString();
        }
    }
}

// Reading reaches the whole tree: every read of the table that names a user by "profile_id" is
// answered for a user below the caller, a master too (an administrator opening a master's
// details reads its positions, orders, deals and wallet), and refused for one outside it.
TEST_F(AccessPolicyTest, EveryReadNamingAUserAnswersForTheCallersTreeAndRefusesOutsideIt) {
    struct Case {
        const char* caller;
        int target;
        bool reaches;
    };
    const Case cases[] = {
        {"admin", 3, true},      // an administrator reads a master
        {"superadmin", 2, true}, // and the super administrator an administrator
        {"master", 5, true},     // a master its client
        {"master", 2, false},    // but not its upline
        {"client", 6, false},    // a client no one but itself
    };
    int reads = 0;
    for (const AccessRule& rule : sandbox::accessRules()) {
        if (rule.method != u"GET" || rule.audience == Audience::anyone || rule.pathUser)
            continue;
        ++reads;
        for (const Case& c : cases) {
            if (!audienceAdmits(rule.audience, QString::fromLatin1(c.caller)))
                continue;
            const QString own = sandboxSamplePath(rule.pattern);
            const QString path = own + QStringLiteral("?profile_id=%1").arg(c.target);
            SCOPED_TRACE(QString(path + QStringLiteral(" as ") + QLatin1String(c.caller)).toStdString());
            const Answer answer = call("GET", path, QString::fromLatin1(c.caller));
            // A handler's own role rule refuses the caller whoever it names: only what the
            // caller may read of itself is judged for the users below it.
            if (!c.reaches) {
                EXPECT_EQ(answer.status, 403) << answer.message().toStdString();
            } else if (call("GET", own, QString::fromLatin1(c.caller)).status != 403) {
                EXPECT_NE(answer.status, 403) << answer.message().toStdString();
            }
        }
    }
    EXPECT_GT(reads, 0);
}

TEST_F(AccessPolicyTest, BooksWithoutATokenAreRefusedAndAMasterSeesOnlyItsDownline) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    const QByteArray order = R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})";
    ASSERT_EQ(call("POST", "/api/v1/orders", "client", order).status, 200); // profile 5, under master
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl001", order).status, 200);  // profile 2000, elsewhere
    EXPECT_EQ(call("GET", "/api/v1/positions").status, 401);
    EXPECT_EQ(call("GET", "/api/v1/orders").status, 401);

    const auto profilesOf = [](const Answer& answer) {
        QSet<int> out;
        const QJsonValue data = answer.body.value("data");
        const QJsonArray rows = data.isArray() ? data.toArray() : data.toObject().value("records").toArray();
        for (const QJsonValue& row : rows)
            out.insert(row.toObject().value("profile_id").toInt());
        return out;
    };
    EXPECT_EQ(profilesOf(call("GET", "/api/v1/orders", "master")), QSet<int>{5});
    EXPECT_EQ(profilesOf(call("GET", "/api/v1/orders", "admin")), QSet<int>{5}); // 2000 is another tree's
    EXPECT_EQ(profilesOf(call("GET", "/api/v1/orders", "superadmin")), (QSet<int>{5, 2000}));
    EXPECT_EQ(profilesOf(call("GET", "/api/v1/orders", "client")), QSet<int>{5});
}

// Every route of the sandbox, walked by the callers who do not reach a client of one
// administrator's tree and by those who do. The client (cl001) sits under rm1 under bookadmin1;
// "admin" heads a tree of its own, rm2 is a master under the other administrator, "client" a
// client of another master and bkbroker2 the broker of other clients (cl001 is bkbroker1's).
// Each refused caller names the client every way a request names a user, then names only the
// client's order, position and session: every refusal is the policy's (401 without a live token,
// 403 otherwise) and nothing the client holds has moved (credit, orders, positions, sessions,
// details, settlement payments). The client's own administrator and the super administrator are
// let through on every route.
TEST_F(AccessPolicyTest, EveryRouteKeepsEachCallerToTheTreeItReaches) {
    constexpr int kTarget = 2000;
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    const auto placed = [&](const QByteArray& order) {
        const Answer answer = call("POST", "/api/v1/orders", "cl001", order);
        EXPECT_EQ(answer.status, 200) << answer.message().toStdString();
        return answer.body.value("data").toObject().value("id").toInteger();
    };
    // The administrator's 5,000 a lot of MCX margin for the filled and the resting lot.
    const Answer credited = call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                                 R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"matrix-credit"})");
    ASSERT_EQ(credited.status, 200) << credited.message().toStdString();
    placed(R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})");
    const qint64 restingOrder =
        placed(R"({"symbol":"GOLD","side":"BUY","order_type":"LIMIT","quantity":"100","price":"5"})");
    const QJsonArray positions =
        call("GET", "/api/v1/positions?profile_id=2000", "superadmin").body.value("data")["records"].toArray();
    ASSERT_EQ(positions.size(), 1);
    const qint64 openPosition = positions.first().toObject().value("id").toInteger();
    const Answer signIn =
        call("POST", "/api/v1/auth/login", {}, R"({"username":"cl001","password":"cl001123","server_id":1})");
    ASSERT_EQ(signIn.status, 200) << signIn.message().toStdString();
    const QString targetToken = signIn.body.value("data").toObject().value("access_token").toString();
    const qint64 targetSession = sandbox::SandboxAccounts::sessionOfToken(targetToken);
    ASSERT_GT(targetSession, 0);

    const auto holdings = [&] {
        QJsonObject out;
        for (const char* read :
             {"/api/v1/wallet/transactions?profile_id=2000", "/api/v1/wallet/balance?profile_id=2000",
              "/api/v1/orders?profile_id=2000", "/api/v1/positions?profile_id=2000",
              "/api/v1/auth/active-sessions?user_id=2000", "/api/v1/users/2000/details",
              "/api/v1/accounting/settlement-payments?profile_id=110"}) {
            const Answer answer = call("GET", QString::fromLatin1(read), "superadmin");
            EXPECT_EQ(answer.status, 200) << read << ' ' << answer.message().toStdString();
            out.insert(QLatin1String(read), answer.body.value("data"));
        }
        return out;
    };

    QList<sandbox::SandboxRouteKey> routes;
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        if (route.pattern.startsWith(u"/api/v1/test/"))
            continue; // the sandbox's own controls
        const AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
        EXPECT_NE(rule, nullptr) << "no row for " << route.method.toStdString() << ' ' << route.pattern.toStdString();
        // The sign-in family answers anyone; signing out would end the caller's own token.
        if (rule && rule->audience != Audience::anyone && route.pattern != u"/api/v1/users/me/lock")
            routes.append(route);
    }
    ASSERT_FALSE(routes.isEmpty());

    int calls = 0;
    const auto request = [&](const sandbox::SandboxRouteKey& route, const QString& token, bool namingTheUser) {
        const AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
        const bool byUser = rule->pathUser;
        QString path = sandboxSamplePath(route.pattern, QString::number(byUser ? kTarget : restingOrder));
        QJsonObject body{{"amount", "100"},
                         {"note", "moved"},
                         {"reason", "moved"},
                         {"role", "CLIENT"},
                         {"is_active", false},
                         {"session_ids", QJsonArray{targetSession}},
                         {"order_ids", QJsonArray{restingOrder}},
                         {"position_ids", QJsonArray{openPosition}},
                         {"new_password", "taken1"},
                         {"confirm_password", "taken1"},
                         {"idempotency_key", QStringLiteral("matrix-%1").arg(++calls)}};
        if (namingTheUser) {
            path += QStringLiteral("?profile_id=%1&user_id=%1").arg(kTarget);
            for (const char* key :
                 {"profile_id", "to_profile_id", "from_profile_id", "user_id", "parent_id", "root_master_profile_id"})
                body.insert(QLatin1String(key), kTarget);
        }
        return callWithToken(route.method, path, token, QJsonDocument(body).toJson(QJsonDocument::Compact));
    };

    const QString ended = tokenOf("bookadmin1");
    sandbox::SandboxAccounts::revokeToken(ended);
    struct Refused {
        const char* name;
        QString token;
        int status;
    };
    const Refused refused[] = {
        {"no token", QString(), 401},
        {"an ended token of the client's own administrator", ended, 401},
        {"a client of another master", tokenOf("client"), 403},
        {"a master outside the client's tree", tokenOf("rm2"), 403},
        {"an administrator of another tree", tokenOf("admin"), 403},
        {"the broker of other clients", tokenOf("bkbroker2"), 403},
    };
    const QJsonObject before = holdings();
    for (const Refused& caller : refused) {
        for (const sandbox::SandboxRouteKey& route : routes) {
            SCOPED_TRACE(
                QString(route.method + u' ' + route.pattern + QStringLiteral(" as ") + QLatin1String(caller.name))
                    .toStdString());
            const Answer named = request(route, caller.token, true);
            EXPECT_EQ(named.status, caller.status) << named.message().toStdString();
            EXPECT_FALSE(named.body.value("success").toBool(true));
            // By the order or session alone a caller may be answered about its own, never act on the client's.
            request(route, caller.token, false);
        }
        EXPECT_EQ(holdings(), before) << caller.name;
    }

    const std::pair<const char*, const char*> reaching[] = {{"the client's own administrator", "bookadmin1"},
                                                            {"the super administrator", "superadmin"}};
    for (const auto& [name, user] : reaching) {
        for (const sandbox::SandboxRouteKey& route : routes) {
            if (route.pattern == u"/api/v1/auth/logout")
                continue;
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern + QStringLiteral(" as ") + QLatin1String(name))
                             .toStdString());
            const Answer answer = request(route, tokenOf(QLatin1String(user)), true);
            EXPECT_TRUE(isLetThrough(answer) && !isOutsideTheTree(answer))
                << answer.status << ' ' << answer.message().toStdString();
        }
    }
}

// A user named by its user name in the query, as the books and the deals take one, is held to the
// tree rule on every route as one named by its id: a caller outside its tree is refused whatever
// the route, and a square-off by filter closes, counts and lists nothing of it; its own
// administrator and the super administrator are let through.
TEST_F(AccessPolicyTest, AUserNamedByItsUserNameIsHeldToTheTreeRuleOnEveryRoute) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"by-name-credit"})")
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl001",
                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    const auto held = [&] {
        QJsonObject out;
        for (const char* read : {"/api/v1/orders?profile_id=2000", "/api/v1/positions?profile_id=2000"})
            out.insert(QLatin1String(read), call("GET", QLatin1String(read), "superadmin").body.value("data"));
        return out;
    };

    QList<sandbox::SandboxRouteKey> routes;
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        if (route.pattern.startsWith(u"/api/v1/test/"))
            continue;
        const AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
        EXPECT_NE(rule, nullptr) << "no row for " << route.method.toStdString() << ' ' << route.pattern.toStdString();
        if (rule && rule->audience != Audience::anyone && route.pattern != u"/api/v1/users/me/lock")
            routes.append(route);
    }
    ASSERT_FALSE(routes.isEmpty());
    int calls = 0;
    // The path names nobody, so that for a caller outside the tree the user name alone names the
    // client; a caller that reaches it names it as the credit routes take it too.
    const auto request = [&](const sandbox::SandboxRouteKey& route, const char* caller, bool reaching = false) {
        QJsonObject body{{"square_off_filter", "ALL"}, {"idempotency_key", QStringLiteral("by-name-%1").arg(++calls)}};
        if (reaching) {
            body.insert("to_profile_id", 2000);
            body.insert("from_profile_id", 2000);
            body.insert("amount", "1");
        }
        return call(route.method, sandboxSamplePath(route.pattern, QStringLiteral("987654")) + "?username=cl001",
                    QLatin1String(caller), QJsonDocument(body).toJson(QJsonDocument::Compact));
    };

    const QJsonObject before = held();
    for (const char* caller : {"client", "rm2", "admin", "bkbroker2"}) {
        for (const sandbox::SandboxRouteKey& route : routes) {
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern + QStringLiteral(" as ") + QLatin1String(caller))
                             .toStdString());
            const Answer answer = request(route, caller);
            EXPECT_EQ(answer.status, 403) << QJsonDocument(answer.body).toJson(QJsonDocument::Compact).toStdString();
            EXPECT_FALSE(answer.body.value("success").toBool(true));
        }
    }
    EXPECT_EQ(held(), before);

    for (const char* caller : {"bookadmin1", "superadmin"}) {
        for (const sandbox::SandboxRouteKey& route : routes) {
            if (route.pattern == u"/api/v1/auth/logout")
                continue;
            SCOPED_TRACE(QString(route.method + u' ' + route.pattern + QStringLiteral(" as ") + QLatin1String(caller))
                             .toStdString());
            const Answer answer = request(route, caller, true);
            EXPECT_TRUE(isLetThrough(answer) && !isOutsideTheTree(answer))
                << answer.status << ' ' << answer.message().toStdString();
        }
    }
}

// A filled trade is taken back (rejected or deleted) only by an administrator whose tree holds its
// client: one of another tree is refused as the order ticket words it and the trade stays filled.
TEST_F(AccessPolicyTest, AFilledTradeIsTakenBackOnlyWithinTheAdministratorsTree) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"take-back-credit"})")
                  .status,
              200);
    struct Case {
        const char* method;
        const char* path; // "%1": the trade's order id
        const char* user;
        bool reaches;
        sandbox::EngineOrderStatus after;
    };
    using Status = sandbox::EngineOrderStatus;
    const Case cases[] = {
        {"POST", "/api/v1/orders/%1/reject", "admin", false, Status::filled},
        {"POST", "/api/v1/orders/%1/reject", "bookadmin2", false, Status::filled},
        {"DELETE", "/api/v1/orders/%1", "admin", false, Status::filled},
        {"DELETE", "/api/v1/orders/%1", "bookadmin2", false, Status::filled},
        {"POST", "/api/v1/orders/%1/reject", "bookadmin1", true, Status::rejected},
        {"DELETE", "/api/v1/orders/%1", "superadmin", true, Status::deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + ' ' + c.path + " as " + c.user);
        const Answer placed = call("POST", "/api/v1/orders", "cl001",
                                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})");
        ASSERT_EQ(placed.status, 200) << placed.message().toStdString();
        const qint64 id = placed.body.value("data").toObject().value("id").toInteger();
        ASSERT_EQ(engine->order(id)->status, Status::filled);
        const Answer answer = call(QString::fromLatin1(c.method), QString::fromLatin1(c.path).arg(id),
                                   QString::fromLatin1(c.user), R"({"reason":"taken back"})");
        if (c.reaches) {
            EXPECT_EQ(answer.status, 200) << answer.message().toStdString();
        } else {
            EXPECT_EQ(answer.status, 403) << answer.message().toStdString();
            EXPECT_TRUE(isOutsideTheTree(answer)) << answer.message().toStdString();
            EXPECT_FALSE(answer.body.value("success").toBool(true));
        }
        EXPECT_EQ(engine->order(id)->status, c.after);
    }
}

// A user named in a form's part is held to the tree rule as one named in JSON: a trade file for
// another tree's client is refused and fills nothing; the client's own administrator imports it.
TEST_F(AccessPolicyTest, AUserNamedInAFormIsHeldToTheTreeRule) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"form-credit"})")
                  .status,
              200);
    const auto sendForm = [&](const QString& user) {
        const QByteArray boundary = "treeform";
        const QByteArray body = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"profile_id\"\r\n\r\n2000\r\n--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"trades.csv\"\r\n"
                                "Content-Type: text/csv\r\n\r\nsymbol,side,quantity\nGOLD,BUY,100\r\n--" +
                                boundary + "--\r\n";
        QNetworkRequest request(QUrl(baseUrl().toString() + QStringLiteral("/api/v1/admin/trades/import")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
        request.setRawHeader("Authorization", "Bearer " + tokenOf(user).toUtf8());
        return runTask([](QNetworkAccessManager& nam, QNetworkRequest request, QByteArray body) -> QCoro::Task<Answer> {
                   std::unique_ptr<QNetworkReply> reply(nam.post(request, body));
                   co_await reply.get();
                   co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                    QJsonDocument::fromJson(reply->readAll()).object()};
               }(nam, request, body))
            .value_or(Answer{});
    };
    struct Case {
        const char* user;
        int status;
        qsizetype ordersAfter;
    };
    const Case cases[] = {{"admin", 403, 0}, {"bookadmin2", 403, 0}, {"bookadmin1", 200, 1}, {"superadmin", 200, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const Answer answer = sendForm(QString::fromLatin1(c.user));
        EXPECT_EQ(answer.status, c.status) << answer.message().toStdString();
        if (c.status == 403) {
            EXPECT_TRUE(isOutsideTheTree(answer)) << answer.message().toStdString();
        }
        EXPECT_EQ(engine->orders(2000).size(), c.ordersAfter);
    }
}

// A root master's introducer and share are set by an administrator of its own tree: another
// tree's administrator is refused, whether it ties the introducer or changes the share.
TEST_F(AccessPolicyTest, ARootMastersIntroducerIsSetWithinItsTree) {
    struct Case {
        const char* method;
        const char* user;
        int status;
    };
    const Case cases[] = {
        {"PUT", "bookadmin1", 403},   {"PUT", "admin", 200},        {"PATCH", "bookadmin1", 403},
        {"PATCH", "bookadmin2", 403}, {"PATCH", "superadmin", 200}, {"PATCH", "admin", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " as " + c.user);
        const int writes = sandbox::masterSharingWrites(server());
        const Answer answer = call(QString::fromLatin1(c.method), "/api/v1/root-masters/3/introducer",
                                   QString::fromLatin1(c.user), R"({"introducer_profile_id":7100,"share_pct":12})");
        EXPECT_EQ(answer.status, c.status) << answer.message().toStdString();
        EXPECT_EQ(sandbox::masterSharingWrites(server()), writes + (c.status == 200 ? 1 : 0));
        if (c.status == 403) {
            EXPECT_TRUE(isOutsideTheTree(answer)) << answer.message().toStdString();
        }
    }
}

// A root introducer is created under a new user name in each sandbox of the process: one created
// by an earlier sandbox keeps its id, and the next sandbox's takes another, each its own account.
TEST_F(AccessPolicyTest, ARootIntroducerIsCreatedInEachSandboxOfTheProcess) {
    const auto create = [&](const char* userName) {
        return call("POST", "/api/v1/root-introducers", "admin",
                    QJsonDocument(QJsonObject{{"username", userName},
                                              {"password", "Intro#123"},
                                              {"display_name", QStringLiteral("Desk %1").arg(userName)}})
                        .toJson());
    };
    const Answer first = create("deskintroone");
    ASSERT_EQ(first.status, 200) << first.message().toStdString();
    EXPECT_EQ(create("DESKINTROONE").status, 409);
    ASSERT_TRUE(restartServer());
    const Answer second = create("deskintrotwo");
    ASSERT_EQ(second.status, 200) << second.message().toStdString();
    const qint64 firstId = first.body.value("data")["id"].toInteger();
    const qint64 secondId = second.body.value("data")["id"].toInteger();
    EXPECT_GT(firstId, 0);
    EXPECT_NE(firstId, secondId);
    for (const auto& [userName, id] : {std::pair{"deskintroone", firstId}, std::pair{"deskintrotwo", secondId}}) {
        const auto account = sandbox::SandboxAccounts::byUserName(QLatin1String(userName));
        ASSERT_TRUE(account) << userName;
        EXPECT_EQ(account->id, id) << userName;
    }
}

// A JSON body is held to the tree rule however the routes still read it as JSON: led by a byte
// order mark, one naming another tree's client is refused and moves nothing of the client's.
TEST_F(AccessPolicyTest, AJsonBodyLedByAByteOrderMarkIsHeldToTheTreeRule) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    const QByteArray bom = "\xEF\xBB\xBF";
    const auto walletOf2000 = [&] {
        return call("GET", "/api/v1/wallet/transactions?profile_id=2000", "superadmin").body.value("data");
    };
    const QJsonValue walletBefore = walletOf2000();
    struct Case {
        const char* user;
        const char* path;
        QByteArray body;
    };
    const Case cases[] = {
        {"admin", "/api/v1/admin/manual-trades",
         R"({"profile_id":2000,"exchange_id":2,"symbol":"GOLD","side":"BUY","quantity":"100","price":"10",)"
         R"("trade_date":"2026-12-01","trade_time":"10:00:00","execution_date":"2026-12-01","execution_time":"10:00:00"})"},
        {"admin", "/api/v1/orders",
         R"({"profile_id":2000,"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})"},
        {"rm2", "/api/v1/wallet/transfer-credit", R"({"to_profile_id":2000,"amount":"100","idempotency_key":"bom"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " as " + c.user);
        const Answer answer = call("POST", QString::fromLatin1(c.path), QString::fromLatin1(c.user), bom + c.body);
        EXPECT_EQ(answer.status, 403) << answer.message().toStdString();
        EXPECT_TRUE(isOutsideTheTree(answer)) << answer.message().toStdString();
    }
    EXPECT_TRUE(engine->orders(2000).isEmpty());
    EXPECT_EQ(walletOf2000(), walletBefore);
}

// The sharing list shows a root master, and its tie to an introducer, to the administrators of its
// own tree: another tree's neither lists the master nor reads its share under the introducer, and
// the count is of what it is shown. Root masters no user of the server is are everyone's.
TEST_F(AccessPolicyTest, ARootMastersSharingIsListedWithinItsTree) {
    ASSERT_EQ(call("PUT", "/api/v1/root-masters/3/introducer", "superadmin",
                   R"({"introducer_profile_id":7100,"share_pct":12})")
                  .status,
              200);
    struct Case {
        const char* user;
        bool seesTheMaster;
    };
    for (const Case& c : {Case{"bookadmin1", false}, Case{"admin", true}, Case{"superadmin", true}}) {
        SCOPED_TRACE(c.user);
        const Answer answer = call("GET", "/api/v1/root-introducers?pageSize=100", QString::fromLatin1(c.user));
        ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
        const QJsonObject data = answer.body.value("data").toObject();
        QList<qint64> people;
        QList<qint64> tied;
        for (const QJsonValue& record : data.value("records").toArray()) {
            people << record.toObject().value("id").toInteger();
            for (const QJsonValue& master : record.toObject().value("introduced_masters").toArray())
                tied << master.toObject().value("root_master_profile_id").toInteger();
        }
        EXPECT_EQ(people.contains(3), c.seesTheMaster);
        EXPECT_EQ(tied.contains(3), c.seesTheMaster);
        EXPECT_TRUE(people.contains(7100) && people.contains(7001) && tied.contains(7002));
        EXPECT_EQ(data.value("totalRecordCount").toInt(), people.size());
    }
}

// A user named by a number past the range of ids is not taken for whoever the number wraps onto
// (2^32 + 2000 narrows to the client 2000 of another tree): the caller is refused, nothing of the
// client moves, and the client's own administrator still acts on it by its id.
TEST_F(AccessPolicyTest, ANumberPastTheIdsNamesNoUserOfAnotherTree) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    const qint64 wrapped = (qint64(1) << 32) + 2000;
    const auto manualTrade = [](qint64 profile) {
        return QJsonDocument(QJsonObject{{"profile_id", profile},
                                         {"exchange_id", 2},
                                         {"symbol", "GOLD"},
                                         {"side", "BUY"},
                                         {"quantity", "100"},
                                         {"price", "10"},
                                         {"trade_date", "2026-12-01"},
                                         {"trade_time", "10:00:00"},
                                         {"execution_date", "2026-12-01"},
                                         {"execution_time", "10:00:00"}})
            .toJson(QJsonDocument::Compact);
    };
    const auto named = [wrapped](const char* key, QJsonObject body) {
        body.insert(QLatin1String(key), wrapped);
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    };
    const auto walletOf2000 = [&] {
        return call("GET", "/api/v1/wallet/transactions?profile_id=2000", "superadmin").body.value("data");
    };
    const QJsonValue walletBefore = walletOf2000();
    struct Case {
        const char* user;
        const char* method;
        QString path;
        QByteArray body;
    };
    const QString number = QString::number(wrapped);
    const Case cases[] = {
        {"admin", "POST", "/api/v1/admin/manual-trades", manualTrade(wrapped)},
        {"bookadmin2", "POST", "/api/v1/admin/manual-trades", manualTrade(wrapped)},
        {"admin", "POST", "/api/v1/orders",
         named("profile_id", {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"quantity", "100"}})},
        {"rm2", "POST", "/api/v1/wallet/transfer-credit",
         named("to_profile_id", {{"amount", "100"}, {"idempotency_key", "wrapped-credit"}})},
        {"admin", "GET", "/api/v1/positions?profile_id=" + number, {}},
        {"admin", "PATCH", "/api/v1/users/" + number + "/sections/brokerage_settings",
         R"({"payload":{"exchanges":[]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + ' ' + c.path.toStdString() + " as " + c.user);
        const Answer answer = call(QString::fromLatin1(c.method), c.path, QString::fromLatin1(c.user), c.body);
        EXPECT_EQ(answer.status, 403) << answer.message().toStdString();
        EXPECT_TRUE(isOutsideTheTree(answer)) << answer.message().toStdString();
        EXPECT_FALSE(answer.body.value("success").toBool(true));
    }
    EXPECT_TRUE(engine->orders(2000).isEmpty());
    EXPECT_EQ(walletOf2000(), walletBefore);

    const Answer own = call("POST", "/api/v1/admin/manual-trades", "bookadmin1", manualTrade(2000));
    EXPECT_EQ(own.status, 200) << own.message().toStdString();
    EXPECT_EQ(engine->orders(2000).size(), 1);
}

// A surveillance alert about users of one tree is that tree's administrators' (and the super
// administrator's): another tree's administrator neither lists it, by any module, nor hears it on
// the stream, nor marks or investigates it; a "read all" of its own leaves it unread.
TEST_F(AccessPolicyTest, ASurveillanceAlertIsItsUsersTreesOnly) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    engine->setClock([now] { return now; }); // the two fills at one moment, whatever the machine's pace
    for (const int client : {2000, 2056})    // cl001 and cl057, clients of rm1 under bookadmin1
        ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                       QStringLiteral(R"({"to_profile_id":%1,"amount":"100000","idempotency_key":"alert-%1"})")
                           .arg(client)
                           .toUtf8())
                      .status,
                  200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl001",
                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "cl057",
                   R"({"symbol":"GOLD","side":"SELL","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    sandbox::SurveillanceDesk* desk = sandbox::surveillanceDesk(server());
    const auto alertOfTheTree = [desk]() -> std::optional<QJsonObject> {
        for (const QJsonObject& alert : desk->alerts)
            if (QJsonDocument(alert).toJson(QJsonDocument::Compact).contains("cl057"))
                return alert;
        return std::nullopt;
    };
    ASSERT_TRUE(alertOfTheTree()) << "the opposite fills raised no alert";
    const qint64 id = alertOfTheTree()->value("id").toInteger();
    const auto mentionsTheTree = [](const Answer& answer) {
        const QByteArray text = QJsonDocument(answer.body).toJson(QJsonDocument::Compact);
        return text.contains("cl001") || text.contains("cl057");
    };

    // The stream: of the two administrators listening, only the tree's own hears it.
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    for (const char* user : {"bookadmin1", "bookadmin2"}) {
        auto& socket = sockets.emplace_back(std::make_unique<QWebSocket>());
        QUrl url = server().socketUrl();
        url.setPath(QString::fromLatin1(sandbox::SandboxServer::kSurveillanceStreamPath));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + tokenOf(QLatin1String(user)).toUtf8());
        socket->open(request);
        ASSERT_TRUE(waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5s)) << user;
    }
    EXPECT_EQ(sandbox::pushSurveillanceAlert(server(),
                                             QJsonObject{{"event", "surveillance_alert"}, {"data", *alertOfTheTree()}}),
              1);

    const QString alertPath = QStringLiteral("/api/v1/surveillance/alerts/%1").arg(id);
    struct Case {
        const char* method;
        QString path;
        QByteArray body;
        int status;
    };
    const Case cases[] = {
        {"GET", "/api/v1/surveillance/alerts", {}, 200},
        {"GET", "/api/v1/surveillance/modules/OPPOSITE_TRADES", {}, 200},
        {"POST", alertPath + "/investigate", R"({"investigateStatus":"DISMISSED"})", 404},
        {"POST", alertPath + "/read", "{}", 404},
        {"POST", "/api/v1/surveillance/alerts/read-all", "{}", 200},
    };
    for (const char* outsider : {"bookadmin2", "admin"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.method) + ' ' + c.path.toStdString() + " as " + outsider);
            const Answer answer = call(QString::fromLatin1(c.method), c.path, QString::fromLatin1(outsider), c.body);
            EXPECT_EQ(answer.status, c.status) << answer.message().toStdString();
            EXPECT_FALSE(mentionsTheTree(answer));
        }
        EXPECT_FALSE(alertOfTheTree()->value("isRead").toBool()) << outsider;
        EXPECT_EQ(alertOfTheTree()->value("investigateStatus").toString(), QStringLiteral("NEW")) << outsider;
    }
    for (const char* own : {"bookadmin1", "superadmin"}) {
        SCOPED_TRACE(own);
        EXPECT_TRUE(mentionsTheTree(call("GET", "/api/v1/surveillance/alerts", QString::fromLatin1(own))));
        EXPECT_TRUE(
            mentionsTheTree(call("GET", "/api/v1/surveillance/modules/OPPOSITE_TRADES", QString::fromLatin1(own))));
    }
    EXPECT_EQ(call("POST", alertPath + "/investigate", "bookadmin1", R"({"investigateStatus":"RESOLVED"})").status,
              200);
    EXPECT_EQ(call("POST", alertPath + "/read", "bookadmin1", "{}").status, 200);
    EXPECT_TRUE(alertOfTheTree()->value("isRead").toBool());
    EXPECT_EQ(alertOfTheTree()->value("investigateStatus").toString(), QStringLiteral("RESOLVED"));
}

// The bills of a settled period are compared only for the users the administrator reaches: with a
// client of each tree billed, each administrator's comparison holds its own tree's bill alone, and
// its count says so; the super administrator's holds both.
TEST_F(AccessPolicyTest, ASettledPeriodsBillsAreComparedWithinTheCallersTree) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    sandbox::setSettlementRunPace(server(), 0, 0);
    const std::pair<const char*, int> credits[] = {{"master", 5}, {"rm1", 2000}};
    for (const auto& [giver, client] : credits)
        ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", QString::fromLatin1(giver),
                       QStringLiteral(R"({"to_profile_id":%1,"amount":"100000","idempotency_key":"bill-%1"})")
                           .arg(client)
                           .toUtf8())
                      .status,
                  200);
    for (const char* client : {"client", "cl001"})
        ASSERT_EQ(call("POST", "/api/v1/orders", QString::fromLatin1(client),
                       R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                      .status,
                  200);
    const QJsonObject period =
        call("GET", "/api/v1/admin/settlement/period/current", "superadmin").body.value("data").toObject();
    ASSERT_EQ(call("POST", "/api/v1/admin/bhavcopy/update", "superadmin",
                   QJsonDocument(QJsonObject{{"exchange", "MCX"}, {"trade_date", period.value("period_start")}})
                       .toJson(QJsonDocument::Compact))
                  .status,
              200);
    const Answer queued = call("POST", "/api/v1/admin/settlement/run-async", "superadmin",
                               QJsonDocument(QJsonObject{{"settlement_period_id", period.value("settlement_period_id")},
                                                         {"exchange_ids", QJsonArray{2}}})
                                   .toJson(QJsonDocument::Compact));
    ASSERT_EQ(queued.status, 200) << queued.message().toStdString();
    const QString run = QStringLiteral("/api/v1/admin/settlement/runs/%1")
                            .arg(queued.body.value("data").toObject().value("run_id").toInteger());
    ASSERT_EQ(call("GET", run, "superadmin").body.value("data").toObject().value("status").toString(), u"COMPLETED");

    const QString comparison = QStringLiteral("/api/v1/reports/settlement/bill-comparison?pageSize=100&"
                                              "settlement_period_id=%1")
                                   .arg(period.value("settlement_period_id").toInteger());
    struct Case {
        const char* user;
        QStringList billed;
    };
    const Case cases[] = {
        {"admin", {"client"}},
        {"bookadmin1", {"cl001"}},
        {"bookadmin2", {}},
        {"superadmin", {"client", "cl001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const Answer answer = call("GET", comparison, QString::fromLatin1(c.user));
        ASSERT_EQ(answer.status, 200) << answer.message().toStdString();
        const QJsonObject data = answer.body.value("data").toObject();
        QStringList billed;
        for (const QJsonValue& record : data.value("records").toArray())
            billed << record.toObject().value("username").toString();
        billed.sort();
        QStringList expected = c.billed;
        expected.sort();
        EXPECT_EQ(billed, expected);
        EXPECT_EQ(data.value("totalRecordCount").toInt(), expected.size());
    }
}

// The support desk of a user is its own tree's: an administrator of another tree neither lists the
// user nor its conversation, reads, marks or writes into it, opens one with it or reaches it in a
// bulk send; the user's own administrator and the super administrator do.
TEST_F(AccessPolicyTest, ASupportConversationIsItsUsersTreesOnly) {
    const Answer asked = call("POST", "/api/v1/support/messages", "cl001",
                              R"({"message_type":"text","body":"my payout is late","peer_profile_id":0})");
    ASSERT_EQ(asked.status, 200) << asked.message().toStdString();
    const QString conversation = asked.body.value("data").toObject().value("conversation_id").toString();
    ASSERT_FALSE(conversation.isEmpty());
    const auto messagesNow = [&] {
        return call("GET", QStringLiteral("/api/v1/support/conversations/%1/messages").arg(conversation), "superadmin")
            .body.value("data")
            .toObject()
            .value("records")
            .toArray();
    };
    const QJsonArray before = messagesNow();
    const auto mentionsTheUser = [](const Answer& answer) {
        const QByteArray text = QJsonDocument(answer.body).toJson(QJsonDocument::Compact);
        return text.contains("cl001") || text.contains("my payout is late");
    };
    struct Case {
        const char* method;
        QString path;
        QByteArray body;
        int status;
    };
    const Case cases[] = {
        {"GET", "/api/v1/support/contacts", {}, 200},
        {"GET", "/api/v1/support/contacts?search=cl001", {}, 200},
        {"GET", "/api/v1/support/conversations", {}, 200},
        {"GET", "/api/v1/support/conversations/" + conversation + "/messages", {}, 404},
        {"POST", "/api/v1/support/conversations/" + conversation + "/read", "{}", 404},
        {"POST", "/api/v1/support/conversations/" + conversation + "/delivered", "{}", 404},
        {"POST", "/api/v1/support/conversations", R"({"peer_profile_id":2000})", 403},
        {"POST", "/api/v1/support/messages",
         QStringLiteral(R"({"message_type":"text","body":"answered","conversation_id":"%1"})")
             .arg(conversation)
             .toUtf8(),
         404},
        {"POST", "/api/v1/support/messages", R"({"message_type":"text","body":"answered","peer_profile_id":2000})",
         403},
    };
    for (const char* outsider : {"admin", "bookadmin2"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.method) + ' ' + c.path.toStdString() + " as " + outsider);
            const Answer answer = call(QString::fromLatin1(c.method), c.path, QString::fromLatin1(outsider), c.body);
            EXPECT_EQ(answer.status, c.status) << answer.message().toStdString();
            EXPECT_FALSE(mentionsTheUser(answer));
        }
        // One user of another tree among the administrator's own: only its own are written to.
        const Answer bulk = call("POST", "/api/v1/support/messages/bulk", QString::fromLatin1(outsider),
                                 R"({"body":"notice","profile_ids":[5,2000]})");
        ASSERT_EQ(bulk.status, 200) << bulk.message().toStdString();
        const QJsonArray results = bulk.body.value("data").toObject().value("results").toArray();
        ASSERT_EQ(results.size(), 2);
        EXPECT_EQ(results.at(0).toObject().value("ok").toBool(), outsider == std::string("admin"));
        EXPECT_FALSE(results.at(1).toObject().value("ok").toBool(true));
        EXPECT_EQ(messagesNow(), before) << outsider;
    }
    for (const char* own : {"bookadmin1", "superadmin"}) {
        SCOPED_TRACE(own);
        EXPECT_TRUE(mentionsTheUser(call("GET", "/api/v1/support/contacts?search=cl001", QString::fromLatin1(own))));
        EXPECT_TRUE(mentionsTheUser(call("GET", "/api/v1/support/conversations", QString::fromLatin1(own))));
        EXPECT_EQ(
            call("GET", "/api/v1/support/conversations/" + conversation + "/messages", QString::fromLatin1(own)).status,
            200);
    }
    const Answer answered = call("POST", "/api/v1/support/messages", "bookadmin1",
                                 R"({"message_type":"text","body":"sent today","peer_profile_id":2000})");
    EXPECT_EQ(answered.status, 200) << answered.message().toStdString();
    EXPECT_EQ(answered.body.value("data").toObject().value("conversation_id").toString(), conversation);
}

// A session an administrator ended from Active Sessions is refused on its next request, and its
// stream socket is told why and closed: it hears no user's events from then on.
TEST_F(AccessPolicyTest, AnEndedSessionIsRefusedAndItsSocketGoesDeaf) {
    const Answer signIn =
        call("POST", "/api/v1/auth/login", {}, R"({"username":"client","password":"client123","server_id":1})");
    ASSERT_EQ(signIn.status, 200);
    const QString token = signIn.body.value("data").toObject().value("access_token").toString();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(callWithToken("GET", "/api/v1/positions", token).status, 200);

    struct Listener {
        std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
        bool subscribed = false;
        QList<int> heard;
        QString endedBecause;
        bool closed = false;
    };
    const auto listen = [&](const QString& bearer) {
        auto l = std::make_unique<Listener>();
        QUrl url = server().socketUrl();
        url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        QNetworkRequest request(url);
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        Listener* at = l.get();
        QObject::connect(at->socket.get(), &QWebSocket::textMessageReceived, [at](const QString& text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value("event").toString() == u"subscribed")
                at->subscribed = true;
            else if (frame.value("event").toString() == u"wallet.updated")
                at->heard << frame.value("data").toObject().value("profile_id").toInt();
            else if (frame.value("event").toString() == u"session.ended")
                at->endedBecause = frame.value("data").toObject().value("message").toString();
        });
        QObject::connect(at->socket.get(), &QWebSocket::disconnected, [at] { at->closed = true; });
        QObject::connect(at->socket.get(), &QWebSocket::connected, [at] {
            at->socket->sendTextMessage(QStringLiteral(R"({"action":"subscribe","channels":["wallet"]})"));
        });
        at->socket->open(request);
        return l;
    };
    auto session = listen(token);
    ASSERT_TRUE(waitUntil([&] { return session->subscribed; }, 5s));
    const auto publish = [&](int profile) {
        QJsonObject data{{"balance", 1}};
        if (profile != 0)
            data.insert("profile_id", profile);
        sandbox::TradingEngine::publish(server(), QStringLiteral("wallet"), QStringLiteral("wallet.updated"), data);
    };
    publish(5);
    publish(0); // names nobody: every socket hears it
    ASSERT_TRUE(waitUntil([&] { return session->heard.size() == 2; }, 5s));
    EXPECT_EQ(session->heard, (QList<int>{5, 0}));

    const qint64 id = sandbox::SandboxAccounts::sessionOfToken(token);
    ASSERT_GT(id, 0);
    const Answer ended = call("POST", "/api/v1/auth/logout-session", "admin",
                              QStringLiteral(R"({"session_ids":[%1]})").arg(id).toUtf8());
    ASSERT_EQ(ended.status, 200) << ended.message().toStdString();
    EXPECT_EQ(callWithToken("GET", "/api/v1/positions", token).status, 401);
    EXPECT_EQ(callWithToken("GET", "/api/v1/users/me/details", token).status, 401);

    ASSERT_TRUE(waitUntil([&] { return session->closed; }, 5s));
    EXPECT_EQ(session->endedBecause, QStringLiteral("This session was logged out from Active Sessions."));
    publish(5);
    EXPECT_EQ(session->heard, (QList<int>{5, 0}));
}

// The figures a report or a summary adds up are its caller's tree's: after a client has moved to
// another administrator's tree, a fill of its own moves none of its former administrator's and
// master's totals, counts or rows. Every aggregate read the sandbox serves has a row here.
TEST_F(AccessPolicyTest, AReportsFiguresAreSummedOverTheCallersTreeOnly) {
    const std::pair<const char*, const char*> figures[] = {
        {"/api/v1/accounting/settlement-summary/roots", ""},
        {"/api/v1/admin/groups/overview", ""},
        {"/api/v1/admin/script-position-tracking", ""},
        {"/api/v1/binary/pl-shares/our", ""},
        {"/api/v1/positions/net-summary", ""},
        {"/api/v1/positions/summary", ""},
        {"/api/v1/reports/binary/children/pnl", ""},
        {"/api/v1/reports/broker-fees", ""},
        {"/api/v1/reports/children/pnl", ""},
        {"/api/v1/reports/children/pnl/summary", ""},
        {"/api/v1/reports/orders/status-summary", "?period=day"},
        {"/api/v1/reports/performance/weekly-summary", ""},
        {"/api/v1/reports/positions/summary", "?top=5"},
        {"/api/v1/reports/positions/summary", ""},
        {"/api/v1/reports/settlement/bill", ""},
        {"/api/v1/reports/settlement/bill-comparison", ""},
        {"/api/v1/reports/settlement/bill-summary", ""},
        {"/api/v1/reports/settlement/sharing", ""},
        {"/api/v1/reports/settlement/statement", ""},
        {"/api/v1/reports/users/pnl", ""},
        {"/api/v1/reports/volume/current", ""},
        {"/api/v1/reports/weekly-progress", ""},
        {"/api/v1/wallet/margin-summary", ""},
    };
    const auto isAggregate = [](const QString& pattern) {
        return pattern.startsWith(u"/api/v1/reports/") || pattern.contains(u"summary") ||
               pattern.contains(u"overview") || pattern.contains(u"tracking") || pattern.contains(u"pl-shares");
    };
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        if (route.method != u"GET" || route.pattern.startsWith(u"/api/v1/test/") || !isAggregate(route.pattern))
            continue;
        EXPECT_TRUE(std::any_of(std::begin(figures), std::end(figures),
                                [&](const auto& row) { return route.pattern == QLatin1String(row.first); }))
            << "no row for " << route.pattern.toStdString();
    }

    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    // The demo client (5) leaves its master (3) and administrator (2) for rm1 (110) of bookadmin1.
    ASSERT_TRUE(sandbox::userDirectory(server())->moveUnder(5, 110));
    const auto read = [&](const char* caller) {
        QJsonObject out;
        for (const auto& [path, query] : figures) {
            const QString url = QLatin1String(path) + QLatin1String(query);
            const Answer answer = call("GET", url, QLatin1String(caller));
            out.insert(url, QJsonObject{{"status", answer.status}, {"body", answer.body}});
        }
        return out;
    };
    const QJsonObject adminBefore = read("admin");
    const QJsonObject masterBefore = read("master");
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":5,"amount":"100000","idempotency_key":"moved-credit"})")
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                  .status,
              200);
    const auto changed = [](const QJsonObject& before, const QJsonObject& after) {
        QStringList out;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (after.value(it.key()) != it.value())
                out << it.key() + QStringLiteral(": ") +
                           QString::fromUtf8(QJsonDocument(it.value().toObject()).toJson(QJsonDocument::Compact)) +
                           QStringLiteral(" -> ") +
                           QString::fromUtf8(
                               QJsonDocument(after.value(it.key()).toObject()).toJson(QJsonDocument::Compact));
        return out.join(QStringLiteral("\n")).toStdString();
    };
    EXPECT_EQ(changed(adminBefore, read("admin")), "");
    EXPECT_EQ(changed(masterBefore, read("master")), "");
    // The client's new administrator counts the fill.
    EXPECT_EQ(call("GET", "/api/v1/reports/volume/current", "bookadmin1").body.value("data")["trade_count"].toInt(), 1);
}

// A broker's dashboard counts the clients it introduced wherever they sit in the tree, as its
// books and its Total Volume do: a fill of the demo broker's client under the master moves every
// dashboard figure of the broker, and the same fill of a client it did not introduce moves none.
TEST_F(AccessPolicyTest, ABrokersDashboardCountsItsOwnClientsUnderOtherMasters) {
    const char* const reads[] = {
        "/api/v1/reports/orders/status-summary?period=day",
        "/api/v1/reports/orders/status-summary?period=week",
        "/api/v1/reports/weekly-progress",
        "/api/v1/reports/positions/summary?top=5",
        "/api/v1/reports/volume/current",
    };
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    // `narrowed`: each read asked for the broker's own profile.
    const auto urlOf = [](const char* path, bool narrowed) {
        const QString url = QLatin1String(path);
        return narrowed ? url + (url.contains(u'?') ? u'&' : u'?') + QStringLiteral("profile_id=4") : url;
    };
    const auto read = [&](const char* caller, bool narrowed = false) {
        QJsonObject out;
        for (const char* path : reads) {
            const QString url = urlOf(path, narrowed);
            const Answer answer = call("GET", url, QLatin1String(caller));
            out.insert(url, QJsonObject{{"status", answer.status}, {"data", answer.body.value("data")}});
        }
        return out;
    };
    const auto fill = [&](const char* client, int id) {
        ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "master",
                       QStringLiteral(R"({"to_profile_id":%1,"amount":"100000","idempotency_key":"credit-%1"})")
                           .arg(id)
                           .toUtf8())
                      .status,
                  200);
        ASSERT_EQ(call("POST", "/api/v1/orders", QLatin1String(client),
                       R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                      .status,
                  200);
    };
    // "client" (5) sits under the master with no broker: none of the broker's figures move.
    QJsonObject before = read("broker");
    fill("client", 5);
    EXPECT_EQ(read("broker"), before);
    // "newhire" (9) sits under the master too and was introduced by the broker (4).
    before = read("broker");
    const QJsonObject narrowedBefore = read("broker", true);
    fill("newhire", 9);
    const QJsonObject after = read("broker");
    const QJsonObject narrowedAfter = read("broker", true);
    for (const char* path : reads) {
        EXPECT_EQ(after.value(QLatin1String(path))["status"].toInt(), 200) << path;
        EXPECT_NE(after.value(QLatin1String(path)), before.value(QLatin1String(path))) << path;
        const QString narrowed = urlOf(path, true);
        EXPECT_NE(narrowedAfter.value(narrowed), narrowedBefore.value(narrowed)) << narrowed.toStdString();
    }
}

// The Total Volume tool and the dashboard read one day, the trading engine's: with the engine's
// clock a week and a half away from the machine's, either way, the tool's week runs to the engine's
// today and both count the fill made at that moment.
TEST_F(AccessPolicyTest, TheVolumeToolsWeekIsTheDashboardsByTheEnginesClock) {
    const qint64 offsets[] = {10, -10}; // days from the machine's now
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "master",
                   R"({"to_profile_id":5,"amount":"1000000","idempotency_key":"clock-credit"})")
                  .status,
              200);
    const QDateTime machineNow = QDateTime::currentDateTimeUtc();
    for (const qint64 offset : offsets) {
        SCOPED_TRACE(offset);
        const QDateTime at = machineNow.addDays(offset);
        engine->setClock([at] { return at; });
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})")
                      .status,
                  200);
        const QDate today = at.toLocalTime().date();
        const QJsonObject volume =
            call("GET", "/api/v1/reports/volume/current", "master").body.value("data").toObject();
        EXPECT_EQ(volume.value("week_end").toString(), today.toString(Qt::ISODate));
        EXPECT_EQ(volume.value("week_start").toString(), today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate));
        EXPECT_EQ(volume.value("trade_count").toInt(), 1);
        const QJsonArray days = call("GET", "/api/v1/reports/orders/status-summary?period=day", "master")
                                    .body.value("data")["buckets"]
                                    .toArray();
        ASSERT_FALSE(days.isEmpty());
        EXPECT_EQ(days.last()["success"].toInt(), 1);
    }
}

// A broker's script position tracking lists the open positions of the clients it introduced
// wherever they sit in the tree, and none of a client it did not introduce.
TEST_F(AccessPolicyTest, ABrokersScriptPositionTrackingListsItsOwnClientsUnderOtherMasters) {
    ASSERT_NO_FATAL_FAILURE(fillAClientAndABrokersClient(QStringLiteral("track")));
    const Answer answer = call("GET", "/api/v1/admin/script-position-tracking", "broker");
    ASSERT_EQ(answer.status, 200);
    const QJsonArray records = answer.body.value("data")["records"].toArray();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0)["profile_id"].toInt(), 9);
    EXPECT_EQ(records.at(0)["username"].toString(), QStringLiteral("newhire"));
    EXPECT_EQ(records.at(0)["position"].toString(), QStringLiteral("BUY"));
    EXPECT_EQ(records.at(0)["open_a_price"].toVariant().toString(), QStringLiteral("11"));
}

// A broker named as the profile of a books read sums the clients it introduced wherever they sit
// in the tree, and none it did not introduce.
TEST_F(AccessPolicyTest, ABooksReadOfABrokersProfileSumsItsOwnClientsUnderOtherMasters) {
    ASSERT_NO_FATAL_FAILURE(fillAClientAndABrokersClient(QStringLiteral("books")));
    // newhire's 300 GOLD bought at 11, marked at the bid of 10: -300.00 unrealised, brokerage 90.
    struct Read {
        const char* path;
        const char* caller;
        const char* field;
        QString expected;
    };
    const Read reads[] = {
        {"/api/v1/positions/summary?profile_id=4", "broker", "open_positions_count", QStringLiteral("1")},
        {"/api/v1/positions/summary?profile_id=4", "broker", "total_unrealized_pnl", QStringLiteral("-300.00")},
        {"/api/v1/positions/summary?profile_id=4", "admin", "total_unrealized_pnl", QStringLiteral("-300.00")},
        {"/api/v1/positions?profile_id=4", "broker", "total_brokerage", QStringLiteral("90")},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(std::string(r.path) + " " + r.caller + " " + r.field);
        const Answer answer = call("GET", QLatin1String(r.path), QLatin1String(r.caller));
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body.value("data")[QLatin1String(r.field)].toVariant().toString(), r.expected);
    }
}

// A broker's symbol-wise and exchange-wise P&L sum the trades of the clients it introduced
// wherever they sit in the tree, and none of a client it did not introduce.
TEST_F(AccessPolicyTest, ABrokersPositionsSummaryCountsItsOwnClientsUnderOtherMasters) {
    ASSERT_NO_FATAL_FAILURE(fillAClientAndABrokersClient(QStringLiteral("sums")));
    struct Read {
        const char* path;
        const char* key;
        const char* value;
    };
    const Read reads[] = {
        {"/api/v1/reports/positions/summary?groupBy=symbol", "symbol", "GOLD"},
        {"/api/v1/reports/positions/summary?groupBy=exchange", "exchange_name", "MCX"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.path);
        const Answer answer = call("GET", QLatin1String(r.path), "broker");
        ASSERT_EQ(answer.status, 200);
        const QJsonArray records = answer.body.value("data")["records"].toArray();
        ASSERT_EQ(records.size(), 1);
        const QJsonObject row = records.at(0).toObject();
        EXPECT_EQ(row.value(QLatin1String(r.key)).toString(), QLatin1String(r.value));
        // newhire's 300 GOLD bought at 11, marked at the bid of 10, brokerage 90.
        EXPECT_DOUBLE_EQ(row.value("release_pl").toDouble(), 0);
        EXPECT_DOUBLE_EQ(row.value("m2m").toDouble(), -300);
        EXPECT_DOUBLE_EQ(row.value("brk").toDouble(), 90);
        EXPECT_DOUBLE_EQ(row.value("net_pl").toDouble(), -390);
        EXPECT_EQ(row.value("open_positions").toArray().size(), 1);
    }
}

// A broker's User Wise P&L lists the clients it introduced wherever they sit in the tree, with
// their figures from the trades, and none it did not introduce.
TEST_F(AccessPolicyTest, ABrokersUserWisePnlListsItsOwnClientsUnderOtherMasters) {
    ASSERT_NO_FATAL_FAILURE(fillAClientAndABrokersClient(QStringLiteral("users")));
    const Answer answer = call("GET", "/api/v1/reports/users/pnl", "broker");
    ASSERT_EQ(answer.status, 200);
    // The broker introduced otpclient (6) and newhire (9), not client (5). newhire's 300 GOLD
    // bought at 11, marked at the bid of 10: M2M -300, brokerage 90, net -390.
    struct Row {
        int id;
        double mtm;
        double brk;
        double net;
    };
    const Row expected[] = {{6, 0, 0, 0}, {9, -300, 90, -390}};
    const QJsonArray records = answer.body.value("data")["records"].toArray();
    ASSERT_EQ(records.size(), std::size(expected));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Row& row = expected[i];
        SCOPED_TRACE(row.id);
        const QJsonObject record = records.at(i).toObject();
        EXPECT_EQ(record.value("profile_id").toInt(), row.id);
        EXPECT_DOUBLE_EQ(record.value("mtm").toDouble(), row.mtm);
        EXPECT_DOUBLE_EQ(record.value("brk").toDouble(), row.brk);
        EXPECT_DOUBLE_EQ(record.value("net_pnl").toDouble(), row.net);
    }
}

// The users a reply names, by the keys the records name them with (an id or a user name), found
// anywhere in it.
void collectNamedUsers(sandbox::SandboxServer& server, const QJsonValue& value, QSet<int>& out) {
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectNamedUsers(server, item, out);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const bool byId = key == u"profile_id" || key.endsWith(u"_profile_id") || key == u"user_id" ||
                          key.endsWith(u"_user_id") || key == u"parent_id" || key == u"sender_id";
        const bool byName = key == u"username" || key.endsWith(u"_username") || key == u"user_name";
        if (byId && (it.value().isDouble() || it.value().isString())) {
            if (const int id = it.value().toVariant().toInt(); id > 0)
                out.insert(id);
        } else if (byName && it.value().isString()) {
            if (const std::optional<int> id = sandbox::directoryUserIdNamed(server, it.value().toString()))
                out.insert(*id);
        } else {
            collectNamedUsers(server, it.value(), out);
        }
    }
}

// Every read of the table, as an administrator and a master of the other administrator's tree,
// lists nothing of a client of bookadmin1's that has traded (a closed deal, a resting order, its
// root master's settlement payment), whatever the query names it by: a list, a search or a
// filter by another key answers only for the caller's own tree. A caller sees its upline's names
// and brokers and, on the settings all administrators share, the administrator who last edited them.
TEST_F(AccessPolicyTest, EveryReadListsNothingOfAnotherAdministratorsTree) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "rm1",
                   R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"lists-credit"})")
                  .status,
              200);
    for (const char* order : {R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})",
                              R"({"symbol":"GOLD","side":"SELL","order_type":"MARKET","quantity":"100"})",
                              R"({"symbol":"GOLD","side":"BUY","order_type":"LIMIT","quantity":"100","price":"5"})"})
        ASSERT_EQ(call("POST", "/api/v1/orders", "cl001", order).status, 200) << order;
    ASSERT_EQ(call("POST", "/api/v1/accounting/settlement-payments", "bookadmin1",
                   R"({"root_master_profile_id":110,"amount":"250.00","note":"cash","remark":"cash"})")
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/support/messages", "cl001",
                   R"({"message_type":"text","body":"my payout is late","peer_profile_id":0})")
                  .status,
              200);

    const sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    const char* const queries[] = {"", "?parent_id=110&master_id=110&root_master_id=110&broker_id=102",
                                   "?client_id=2000&account_id=2000&user_ids=2000&profile_ids=2000",
                                   "?search=cl001&q=cl001&parent_username=rm1&client_username=cl001"};
    for (const char* caller : {"bookadmin2", "rm2"}) {
        const std::optional<sandbox::SandboxAccount> account =
            sandbox::SandboxAccounts::byUserName(QLatin1String(caller));
        ASSERT_TRUE(account);
        for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
            if (route.method != u"GET" || route.pattern.startsWith(u"/api/v1/test/"))
                continue;
            for (const char* query : queries) {
                const QString path = sandboxSamplePath(route.pattern) + QLatin1String(query);
                SCOPED_TRACE(QString(path + QStringLiteral(" as ") + QLatin1String(caller)).toStdString());
                const Answer answer = call("GET", path, QLatin1String(caller));
                QSet<int> named;
                collectNamedUsers(server(), answer.body.value("data"), named);
                for (const int id : std::as_const(named)) {
                    const sandbox::DirectoryUser* user = directory->byId(id);
                    if (!user || directory->isWithin(id, account->id) || sandbox::isAdministratorRole(user->role))
                        continue;
                    // A master picks a client's broker among its upline's brokers.
                    if (user->role == u"BROKER" && directory->isWithin(user->parentId, account->id))
                        continue;
                    EXPECT_TRUE(sandbox::accessReaches(*directory, *account, id))
                        << "names " << user->userName.toStdString();
                }
            }
        }
    }
}

// The account stream tells another administrator nothing of a client of bookadmin1's as it trades
// (a credit, fills that open and close a deal, a resting order, a refused one), has its brokerage
// and script quantities saved and writes to support, on any channel, though its subscription
// names the client; the client's own administrator hears each of them.
TEST_F(AccessPolicyTest, AnotherAdministratorHearsNothingOfAClientOnTheAccountStream) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    QJsonArray channels;
    for (const sandbox::StreamChannelRule& rule : sandbox::streamChannelRules())
        channels.append(rule.channel);
    struct Listener {
        const char* user = nullptr;
        std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
        bool subscribed = false;
        QList<QJsonObject> heard;
        bool heardMarker() const {
            return std::any_of(heard.begin(), heard.end(), [](const QJsonObject& frame) {
                return frame.value("event").toString() == u"order.created" &&
                       frame.value("data").toObject().value("id").toInt() == 1;
            });
        }
    };
    Listener listeners[2];
    listeners[0].user = "bookadmin1";
    listeners[1].user = "bookadmin2";
    for (Listener& l : listeners) {
        QUrl url = server().socketUrl();
        url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + tokenOf(QLatin1String(l.user)).toUtf8());
        QObject::connect(l.socket.get(), &QWebSocket::textMessageReceived, [&l](const QString& text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value("event").toString() == u"subscribed")
                l.subscribed = true;
            else
                l.heard.append(frame);
        });
        QObject::connect(l.socket.get(), &QWebSocket::connected, [&l, &channels] {
            const QJsonObject subscription{
                {"action", "subscribe"}, {"channels", channels}, {"profile_id", 2000}, {"user_id", 2000}};
            l.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(subscription).toJson(QJsonDocument::Compact)));
        });
        l.socket->open(request);
    }
    ASSERT_TRUE(waitUntil([&] { return listeners[0].subscribed && listeners[1].subscribed; }, 5s));

    struct Step {
        const char* user;
        const char* method;
        const char* path;
        const char* body;
        int status;
    };
    const Step steps[] = {
        {"rm1", "POST", "/api/v1/wallet/transfer-credit",
         R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"heard-credit"})", 200},
        {"cl001", "POST", "/api/v1/orders", R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})",
         200},
        {"cl001", "POST", "/api/v1/orders", R"({"symbol":"GOLD","side":"SELL","order_type":"MARKET","quantity":"100"})",
         200},
        {"cl001", "POST", "/api/v1/orders",
         R"({"symbol":"GOLD","side":"BUY","order_type":"LIMIT","quantity":"100","price":"5"})", 200},
        {"cl001", "POST", "/api/v1/orders",
         R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"99999999"})", 422},
        {"bookadmin1", "PATCH", "/api/v1/users/2000/sections/brokerage_settings",
         R"({"payload":{"exchanges":[{"exchange_id":1,"brokerage_type":"TURNOVER","turnover_wise":10}]}})", 200},
        {"bookadmin1", "PUT", "/api/v1/users/2000/group-symbol-settings",
         R"({"symbols":[{"exchange_id":1,"group_id":1,"symbol_id":1,"type":"QUANTITY","quantity_max":5,"lot_max":2,"break_quantity":50,"break_up_lot":1}]})",
         200},
        {"cl001", "POST", "/api/v1/support/messages", R"({"message_type":"text","body":"late","peer_profile_id":0})",
         200},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        const Answer answer =
            call(QLatin1String(step.method), QLatin1String(step.path), QLatin1String(step.user), QByteArray(step.body));
        ASSERT_EQ(answer.status, step.status) << answer.message().toStdString();
    }
    sandbox::TradingEngine::publish(server(), QStringLiteral("orders"), QStringLiteral("order.created"),
                                    QJsonObject{{"id", 1}}); // names nobody: the closing marker
    ASSERT_TRUE(waitUntil([&] { return listeners[0].heardMarker() && listeners[1].heardMarker(); }, 5s));

    QSet<QString> ownHeard;
    for (const QJsonObject& frame : std::as_const(listeners[0].heard))
        ownHeard.insert(frame.value("event").toString());
    for (const char* event : {"wallet.credit", "wallet.updated", "order.created", "order.filled", "position.updated",
                              "deal.closed", "order.rejected", "rejection.created", "brokerage.updated",
                              "script_quantity.updated", "support_chat.message"})
        EXPECT_TRUE(ownHeard.contains(QLatin1String(event))) << "the client's administrator hears " << event;
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    const std::optional<sandbox::SandboxAccount> outsider = sandbox::SandboxAccounts::byUserName("bookadmin2");
    ASSERT_TRUE(outsider);
    for (const QJsonObject& frame : std::as_const(listeners[1].heard)) {
        QSet<int> named;
        collectNamedUsers(server(), frame, named);
        for (const int id : std::as_const(named))
            EXPECT_TRUE(directory->isWithin(id, outsider->id) || sandbox::accessReaches(*directory, *outsider, id))
                << QJsonDocument(frame).toJson(QJsonDocument::Compact).toStdString();
    }
}

// What a client of bookadmin1's does (credit taken, fills that open and part-close a position, a
// resting and a refused order, a support message) and what its staff save of it (its brokerage, its
// root master's settlement cash) changes no read of the table for those of other trees: an
// administrator, a master and a broker of other clients read every list, total and summary, and
// export every staff sheet, as before. The call log is left out, as it lists the caller's own reads, and so are the
// inactivity policies all administrators share, whose unsaved defaults are stamped with the time they are read.
TEST_F(AccessPolicyTest, NothingAnotherTreeDoesChangesWhatACallerReads) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    QStringList reads;
    for (const sandbox::SandboxRouteKey& route : server().routeTable())
        if (route.method == u"GET" && !route.pattern.startsWith(u"/api/v1/test/") &&
            route.pattern != u"/api/v1/admin/activity-logs" && route.pattern != u"/api/v1/admin/inactivity-policies")
            reads << sandboxSamplePath(route.pattern);
    const char* const callers[] = {"bookadmin2", "rm2", "admin", "bkbroker2"};
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // A staff export's sheet, read back as its rows.
    const auto exported = [&](const QString& type, const char* caller) {
        QNetworkRequest request(
            QUrl(baseUrl().toString() + QStringLiteral("/api/v1/admin/trading/export?format=xlsx&type=") + type));
        request.setRawHeader("Authorization", "Bearer " + tokenOf(QLatin1String(caller)).toUtf8());
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5s));
        QFile file(files.filePath(type + QStringLiteral(".xlsx")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reply->readAll());
        file.close();
        QJsonArray rows;
        for (const QStringList& row : readSavedSheet(file.fileName()).rows)
            rows.append(QJsonArray::fromStringList(row));
        return QJsonObject{{"rows", rows}};
    };
    const auto answers = [&] {
        QHash<QString, QJsonObject> out;
        for (const char* caller : callers) {
            for (const QString& path : std::as_const(reads))
                out.insert(path + QStringLiteral(" as ") + QLatin1String(caller),
                           call("GET", path, QLatin1String(caller)).body);
            for (const QString& type : sandbox::tradingExportTypes())
                out.insert(type + QStringLiteral(" exported by ") + QLatin1String(caller), exported(type, caller));
        }
        return out;
    };
    const QHash<QString, QJsonObject> before = answers();

    struct Step {
        const char* user;
        const char* method;
        const char* path;
        const char* body;
        int status;
    };
    const Step steps[] = {
        {"rm1", "POST", "/api/v1/wallet/transfer-credit",
         R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"unchanged-credit"})", 200},
        {"cl001", "POST", "/api/v1/orders", R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})",
         200},
        {"cl001", "POST", "/api/v1/orders", R"({"symbol":"GOLD","side":"SELL","order_type":"MARKET","quantity":"50"})",
         200},
        {"cl001", "POST", "/api/v1/orders",
         R"({"symbol":"GOLD","side":"BUY","order_type":"LIMIT","quantity":"100","price":"5"})", 200},
        {"cl001", "POST", "/api/v1/orders",
         R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"99999999"})", 422},
        {"cl001", "POST", "/api/v1/support/messages", R"({"message_type":"text","body":"late","peer_profile_id":0})",
         200},
        {"bookadmin1", "PATCH", "/api/v1/users/2000/sections/brokerage_settings",
         R"({"payload":{"exchanges":[{"exchange_id":1,"brokerage_type":"TURNOVER","turnover_wise":10}]}})", 200},
        {"bookadmin1", "POST", "/api/v1/accounting/settlement-payments",
         R"({"root_master_profile_id":110,"amount":"250.00","note":"cash","remark":"cash"})", 200},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        const Answer answer =
            call(QLatin1String(step.method), QLatin1String(step.path), QLatin1String(step.user), QByteArray(step.body));
        ASSERT_EQ(answer.status, step.status) << answer.message().toStdString();
    }

    const QHash<QString, QJsonObject> after = answers();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

// Every acting route, sent by an administrator, a master and a broker of other trees and a client
// of another master, with a body that names a client of bookadmin1's and what it holds every way a
// body names them (its id in a list, a row or a filter; its resting order, open position, session,
// its root master's settlement payment, its support message and conversation, in the path and the
// body) changes nothing its own administrator reads of its tree. The settings all administrators
// share (exchanges, their trade settings, servers, spot index and VPN switches) are left out: an
// administrator changes them for everyone.
TEST_F(AccessPolicyTest, NoActingRouteChangesAnotherTreeWhateverItsBodyNames) {
    auto* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{10, 11}; });
    const auto acted = [&](const char* user, const char* path, const char* body) {
        const Answer answer = call("POST", QLatin1String(path), QLatin1String(user), QByteArray(body));
        EXPECT_EQ(answer.status, 200) << path << ' ' << answer.message().toStdString();
        return answer.body.value("data").toObject();
    };
    acted("rm1", "/api/v1/wallet/transfer-credit",
          R"({"to_profile_id":2000,"amount":"100000","idempotency_key":"untouched-credit"})");
    acted("cl001", "/api/v1/orders", R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":"100"})");
    const qint64 order = acted("cl001", "/api/v1/orders",
                               R"({"symbol":"GOLD","side":"BUY","order_type":"LIMIT","quantity":"100","price":"5"})")
                             .value("id")
                             .toInteger();
    qint64 positionId = 0;
    for (const sandbox::EnginePosition& p : engine->positions())
        if (p.profileId == 2000 && p.isOpen())
            positionId = p.id;
    ASSERT_GT(positionId, 0);
    const qint64 payment = acted("bookadmin1", "/api/v1/accounting/settlement-payments",
                                 R"({"root_master_profile_id":110,"amount":"250.00","note":"cash","remark":"cash"})")
                               .value("id")
                               .toInteger();
    const QJsonObject message =
        acted("cl001", "/api/v1/support/messages", R"({"message_type":"text","body":"late","peer_profile_id":0})");
    const QString messageId = message.value("id").toString();
    const QString conversation = message.value("conversation_id").toString();
    const QString sessionToken =
        acted({}, "/api/v1/auth/login", R"({"username":"cl001","password":"cl001123","server_id":1})")
            .value("access_token")
            .toString();
    const qint64 session = sandbox::SandboxAccounts::sessionOfToken(sessionToken);
    ASSERT_GT(session, 0);

    const QStringList shared{"/api/v1/admin/exchanges",
                             "/api/v1/admin/external-settings",
                             "/api/v1/admin/trade-settings",
                             "/api/v1/servers",
                             "/api/v1/market/",
                             "/api/v1/admin/backoffice-activity/categories",
                             "/api/v1/admin/activity-logs",
                             "/api/v1/admin/inactivity-policies"};
    QStringList reads{QStringLiteral("/api/v1/auth/active-sessions?user_id=2000")};
    for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
        if (route.method != u"GET" || route.pattern.startsWith(u"/api/v1/test/") ||
            std::any_of(shared.begin(), shared.end(), [&](const QString& s) { return route.pattern.startsWith(s); }))
            continue;
        reads << sandboxSamplePath(route.pattern)
              << sandboxSamplePath(route.pattern) + QStringLiteral("?profile_id=2000");
        if (route.pattern.contains(u"{id}"))
            reads << sandboxSamplePath(route.pattern, QStringLiteral("2000"))
                  << sandboxSamplePath(route.pattern, QString::number(order));
    }
    const auto held = [&] {
        QHash<QString, QJsonObject> out;
        for (const QString& path : std::as_const(reads))
            out.insert(path, call("GET", path, "bookadmin1").body);
        return out;
    };
    const QHash<QString, QJsonObject> before = held();

    const QStringList ids{QString::number(order), QString::number(positionId), QString::number(payment), messageId,
                          conversation,           QStringLiteral("2000"),      QStringLiteral("110")};
    int calls = 0;
    for (const char* caller : {"bookadmin2", "rm2", "bkbroker2", "client"}) {
        for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
            if (route.method == u"GET" || route.pattern.startsWith(u"/api/v1/test/") ||
                route.pattern.startsWith(u"/api/v1/auth/logout") || route.pattern == u"/api/v1/users/me/lock")
                continue;
            for (const QString& id : ids) {
                const QJsonObject named{{"profile_id", 2000},
                                        {"user_id", 2000},
                                        {"id", id.toLongLong()},
                                        {"order_id", order},
                                        {"position_id", positionId}};
                const QJsonObject body{{"user_ids", QJsonArray{2000}},
                                       {"profile_ids", QJsonArray{2000}},
                                       {"ids", QJsonArray{id.toLongLong()}},
                                       {"order_ids", QJsonArray{order}},
                                       {"position_ids", QJsonArray{positionId}},
                                       {"session_ids", QJsonArray{session}},
                                       {"rows", QJsonArray{named}},
                                       {"items", QJsonArray{named}},
                                       {"filters", named},
                                       {"payload", named},
                                       {"conversation_id", conversation},
                                       {"message_ids", QJsonArray{messageId}},
                                       {"up_to_message_id", messageId},
                                       {"square_off_filter", "ALL"},
                                       {"amount", "1"},
                                       {"action", "modify"},
                                       {"reason", "moved"},
                                       {"note", "moved"},
                                       {"is_active", false},
                                       {"quantity", "1"},
                                       {"price", "6"},
                                       {"body", "moved"},
                                       {"message_type", "text"},
                                       {"idempotency_key", QStringLiteral("untouched-%1").arg(++calls)}};
                call(route.method, sandboxSamplePath(route.pattern, id), QLatin1String(caller),
                     QJsonDocument(body).toJson(QJsonDocument::Compact));
            }
        }
    }

    const QHash<QString, QJsonObject> after = held();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(callWithToken("GET", "/api/v1/users/me/details", sessionToken).status, 200)
        << "the client's session lives on";
}

} // namespace
} // namespace brakenvale::test
