#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/spread_csv.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <functional>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

struct UsersAnswer {
    int status = 0;
    QJsonObject body;
    QJsonObject data() const { return body.value("data").toObject(); }
};

QCoro::Task<UsersAnswer> usersSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body,
                                   QString user) {
    QNetworkRequest request(url);
    // Trigger settings travel as JSON text, as the client sends them.
    request.setHeader(QNetworkRequest::ContentTypeHeader, url.path().endsWith(u"/trigger_settings")
                                                              ? QStringLiteral("text/plain")
                                                              : QStringLiteral("application/json"));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return UsersAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          QJsonDocument::fromJson(reply->readAll()).object()};
}

// A spread CSV as the user details page uploads it: the file and the exchange's code.
QCoro::Task<UsersAnswer> usersSpreadImport(QNetworkAccessManager& nam, QUrl url, QByteArray code, QByteArray csv,
                                           QString user) {
    const QByteArray boundary = "spreadboundary";
    const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"exchange_code\"\r\n\r\n" +
                            code + "\r\n--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"spreads.csv\"\r\n"
                            "Content-Type: text/csv\r\n\r\n" +
                            csv + "\r\n--" + boundary + "--\r\n";
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.post(request, body));
    co_await reply.get();
    co_return UsersAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          QJsonDocument::fromJson(reply->readAll()).object()};
}

class SandboxUserRoutesTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) {
            return sandbox::EngineQuote{10, 11};
        });
    }
    UsersAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(usersSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(UsersAnswer{});
    }
    // The user record of `userName` in the tree `account` reads; empty when it holds none.
    QJsonObject treeUser(const QString& account, const QString& userName) {
        QJsonObject found;
        const std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& level) {
            for (const QJsonValue& node : level) {
                if (node["user"]["username"].toString() == userName)
                    found = node["user"].toObject();
                walk(node["children"].toArray());
            }
        };
        walk(call("GET", "/api/v1/users/hierarchy/tree", account).data().value("roots").toArray());
        return found;
    }
    static QJsonObject sectionOf(const QJsonObject& draft, const char* key) {
        for (const QJsonValue& section : draft.value("sections").toArray())
            if (section.toObject().value("section_key").toString() == QLatin1String(key))
                return section.toObject();
        return {};
    }
    QNetworkAccessManager nam;
};

// A client created with 1,00,000 opens its futures book with that credit: its history's first
// movement carries it, so the newest balance is the credit the client holds before and after a
// movement of its own.
TEST_F(SandboxUserRoutesTest, TheCreditAUserWasCreatedWithOpensItsHistory) {
    sandbox::DirectoryUser fresh;
    fresh.userName = QStringLiteral("fresh_client");
    fresh.role = QStringLiteral("CLIENT");
    fresh.parentId = 3;
    fresh.credit = 100'000;
    const int id = sandbox::userDirectory(server())->add(fresh);
    const QString path = QStringLiteral("/api/v1/wallet/transactions?profile_id=%1&pageSize=50").arg(id);
    const QJsonArray opened = call("GET", path, "master").data().value("records").toArray();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toObject().value("balance").toString(), QStringLiteral("100000"));
    EXPECT_EQ(opened.first().toObject().value("credit_book").toString(), QStringLiteral("FUTURES"));
    const UsersAnswer moved = call("POST", "/api/v1/wallet/transfer-credit", "master",
                                   {{"to_profile_id", id}, {"amount", "500"}, {"idempotency_key", "fresh-credit-1"}});
    ASSERT_EQ(moved.status, 200);
    const QJsonObject after = call("GET", path, "master").data();
    const QJsonArray rows = after.value("records").toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toObject().value("balance").toString(), QStringLiteral("100500"));
    EXPECT_EQ(rows.at(1).toObject().value("balance").toString(), QStringLiteral("100000"));
    EXPECT_EQ(after.value("totalRecordCount").toInt(), 2);
}

// A saved sharing is the share the tree gives the user: the master's 40 % saved as 30 % (and its
// brokerage share as 12.5 %) reads 30 and 12.5 exactly, and its client's upline share 30.
TEST_F(SandboxUserRoutesTest, ASavedSharingIsTheShareTheTreeGives) {
    ASSERT_EQ(
        call("PATCH", "/api/v1/users/3/sections/profit_loss_sharing", "admin",
             {{"payload", QJsonObject{{"parent_user_id", 2}, {"pl_share_pct", 30}, {"brokerage_share_pct", 12.5}}}})
            .status,
        200);
    QHash<QString, QJsonObject> nodes;
    const std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& level) {
        for (const QJsonValue& node : level) {
            nodes.insert(node["user"]["username"].toString(), node.toObject());
            walk(node["children"].toArray());
        }
    };
    walk(call("GET", "/api/v1/users/hierarchy/tree", "admin").data().value("roots").toArray());
    ASSERT_TRUE(nodes.contains("master") && nodes.contains("client"));
    EXPECT_EQ(nodes.value("master").value("pl_share_pct").toDouble(), 30);
    EXPECT_EQ(nodes.value("master").value("brokerage_share_pct").toDouble(), 12.5);
    EXPECT_EQ(nodes.value("client").value("upper_pl_share_pct").toDouble(), 30);
}

// A name saved with the user's personal details is the name every list and the tree give it.
TEST_F(SandboxUserRoutesTest, ASavedNameIsTheNameTheListsAndTheTreeGive) {
    const int client = sandbox::SandboxAccounts::byUserName("client")->id;
    ASSERT_EQ(call("PATCH", QStringLiteral("/api/v1/users/%1/sections/personal_details").arg(client), "admin",
                   {{"payload", QJsonObject{{"name", "Renamed  Client"}, {"username", "client"}}}})
                  .status,
              200);
    const QJsonObject inTree = treeUser("admin", "client");
    EXPECT_EQ(inTree.value("first_name").toString() + u' ' + inTree.value("last_name").toString(), "Renamed Client");
    const QJsonObject searched = call("GET", "/api/v1/users/hierarchy/tree?search=renamed", "admin").data();
    EXPECT_EQ(searched.value("client_count").toInt(), 1) << "the new name is found";
}

// A search's counts are of the users it finds: the administrator listed only as the way to the
// master found is no administrator found.
TEST_F(SandboxUserRoutesTest, ASearchCountsTheUsersItFindsNotTheWayToThem) {
    const auto counts = [&](const QString& query) {
        const QJsonObject data = call("GET", "/api/v1/users/hierarchy/tree" + query, "superadmin").data();
        return QList<int>{data.value("admin_count").toInt(), data.value("client_count").toInt(),
                          data.value("root_master_count").toInt(), data.value("sub_master_count").toInt()};
    };
    const QList<int> all = counts(QString());
    ASSERT_GE(all.value(0), 1) << "the superadmin's tree holds an administrator";
    EXPECT_EQ(counts(QStringLiteral("?search=master")), (QList<int>{0, 0, 1, 0}));
    EXPECT_EQ(counts(QStringLiteral("?search=admin")).value(0), all.value(0));
}

// A sign-in is the user's last login in the lists: the client, never signed in, reads one after
// signing in.
TEST_F(SandboxUserRoutesTest, ASignInIsTheLastLoginTheListsShow) {
    const auto clientNode = [&] { return treeUser("master", "client"); };
    ASSERT_FALSE(clientNode().isEmpty());
    EXPECT_TRUE(clientNode().value("last_login_at").isNull());
    ASSERT_EQ(
        call("POST", "/api/v1/auth/login", "", {{"username", "client"}, {"password", "client123"}, {"server_id", 1}})
            .status,
        200);
    EXPECT_TRUE(QDateTime::fromString(clientNode().value("last_login_at").toString(), Qt::ISODate).isValid())
        << QJsonDocument(clientNode()).toJson().toStdString();
}

// The master (40 %) opens a master: the upline's shares come back with the personal details, and a
// share that takes the two above 100 % is refused.
TEST_F(SandboxUserRoutesTest, TheUplinesShareComesWithThePersonalDetailsAndCapsOurs) {
    const UsersAnswer created = call("POST", "/api/v1/user-create-drafts", "master", {{"role", "MASTER"}});
    ASSERT_LT(created.status, 300);
    const int id = created.data().value("draft").toObject().value("id").toInt();
    const QString base = QStringLiteral("/api/v1/user-create-drafts/%1/sections/").arg(id);
    const UsersAnswer personal =
        call("PATCH", base + "personal_details", "master",
             {{"payload", QJsonObject{{"name", "Sub"}, {"username", "uplinesub"}, {"password", "Pass#123"}}}});
    ASSERT_EQ(personal.status, 200);
    const QJsonObject payload =
        sectionOf(personal.data().value("draft").toObject(), "personal_details").value("payload").toObject();
    EXPECT_EQ(payload.value("upper_pl_share_pct").toDouble(), 40);
    EXPECT_TRUE(payload.value("upper_brokerage_share_pct").isDouble());

    for (const auto& [share, valid] : {std::pair{60, true}, std::pair{100, false}}) {
        SCOPED_TRACE(share);
        const UsersAnswer sharing =
            call("PATCH", base + "profit_loss_sharing", "master",
                 {{"payload", QJsonObject{{"pl_share_pct", share}, {"brokerage_share_pct", 10}}}});
        // A share past what the upline leaves is refused outright.
        ASSERT_EQ(sharing.status, valid ? 200 : 422);
        if (valid) {
            EXPECT_TRUE(
                sectionOf(sharing.data().value("draft").toObject(), "profit_loss_sharing").value("is_valid").toBool());
        }
    }
}

// A parent named when the draft is created is honoured or refused, never dropped: the
// administrator's master draft named below the master takes the master's share as its upline's,
// and a parent outside the caller's tree, unknown, not a number or unable to hold the user is
// refused with no draft made.
TEST_F(SandboxUserRoutesTest, ADraftsNamedParentIsHonouredOrRefused) {
    const UsersAnswer created =
        call("POST", "/api/v1/user-create-drafts", "admin", {{"role", "MASTER"}, {"parent_id", 3}});
    ASSERT_EQ(created.status, 201) << created.body.value("message").toString().toStdString();
    const int id = created.data().value("draft").toObject().value("id").toInt();
    const UsersAnswer personal =
        call("PATCH", QStringLiteral("/api/v1/user-create-drafts/%1/sections/personal_details").arg(id), "admin",
             {{"payload", QJsonObject{{"name", "Below"}, {"username", "belowmaster"}, {"password", "Pass#123"}}}});
    ASSERT_EQ(personal.status, 200);
    EXPECT_EQ(sectionOf(personal.data().value("draft").toObject(), "personal_details")
                  .value("payload")
                  .toObject()
                  .value("upper_pl_share_pct")
                  .toDouble(),
              40); // the demo master's, not the administrator's

    struct Case {
        const char* name;
        const char* caller;
        const char* role;
        QJsonValue parent;
        int status;
    };
    const Case cases[] = {
        {"a user of another tree", "master", "CLIENT", 110, 403},
        {"a user nobody holds", "master", "CLIENT", 987654, 403},
        {"not a number", "master", "CLIENT", "rm1", 422},
        {"a client holding a client", "master", "CLIENT", 5, 422},
        {"a client holding a master", "admin", "MASTER", 5, 422},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsersAnswer refused = call("POST", "/api/v1/user-create-drafts", QString::fromLatin1(c.caller),
                                         {{"role", c.role}, {"parent_id", c.parent}});
        EXPECT_EQ(refused.status, c.status) << refused.body.value("message").toString().toStdString();
        EXPECT_FALSE(refused.body.value("success").toBool(true));
        EXPECT_FALSE(refused.body.value("data").toObject().contains("draft"));
    }
}

// A master's new client is held to the rules its existing clients' edits are: a credit above
// the master's, a brokerage below its own, an exchange it is not allowed or a margin below its own
// is refused by the draft's section as by an edit of client 5, in the same words, and nothing is
// kept of it.
TEST_F(SandboxUserRoutesTest, ADraftsSectionsAreHeldToTheRulesOfAnEdit) {
    const UsersAnswer created = call("POST", "/api/v1/user-create-drafts", "master", {{"role", "CLIENT"}});
    ASSERT_LT(created.status, 300);
    const int id = created.data().value("draft").toObject().value("id").toInt();
    const QString draftBase = QStringLiteral("/api/v1/user-create-drafts/%1/sections/").arg(id);
    const auto payload = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    struct Case {
        const char* key;
        const char* payload;
        const char* message; // the edit's words
    };
    const Case cases[] = {
        {"personal_details", R"({"name": "Rich", "username": "richdraft", "password": "Pass#123", "credit": 5000000})",
         "Credit must be <= parent credit (100000)."},
        {"brokerage_settings",
         R"({"exchanges": [{"exchange_id": 2, "brokerage_type": "LOT", "brokerage_per_lot": 0}]})",
         "Brokerage cannot be less than parent value (30)"},
        {"exchange_allow",
         R"({"exchanges": [{"exchange_id": 2, "is_allowed": true}, {"exchange_id": 3, "is_allowed": true}]})",
         "COMEX is not allowed to the upline."}, // the demo master trades MCX, not COMEX
        {"trade_settings", R"({"exchanges": [{"exchange_id": 1, "margin_type": "PERCENTAGE", "margin_pct": 1}]})",
         "Margin for NSE cannot be less than parent value (10)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const UsersAnswer edit = call("PATCH", QStringLiteral("/api/v1/users/5/sections/%1").arg(c.key), "master",
                                      {{"payload", payload(c.payload)}});
        const QString editMessage = edit.body.value("message").toString();
        ASSERT_EQ(edit.status, 422) << editMessage.toStdString();
        EXPECT_EQ(editMessage, QString::fromLatin1(c.message));
        const UsersAnswer draft =
            call("PATCH", draftBase + QString::fromLatin1(c.key), "master", {{"payload", payload(c.payload)}});
        EXPECT_EQ(draft.status, 422);
        EXPECT_EQ(draft.body.value("message").toString(), editMessage);
    }
    const UsersAnswer kept = call("PATCH", draftBase + "profit_loss_sharing", "master",
                                  {{"payload", QJsonObject{{"pl_share_pct", 10}, {"brokerage_share_pct", 10}}}});
    ASSERT_EQ(kept.status, 200);
    for (const Case& c : cases)
        EXPECT_TRUE(sectionOf(kept.data().value("draft").toObject(), c.key).isEmpty()) << c.key;
}

TEST_F(SandboxUserRoutesTest, SeededUsersProfitSquareOffIsWithinTheFieldsLimit) {
    for (const char* path : {"/api/v1/users/5/details", "/api/v1/users/3/details"}) {
        SCOPED_TRACE(path);
        const UsersAnswer details = call("GET", QString::fromLatin1(path), "admin");
        ASSERT_EQ(details.status, 200);
        const QJsonArray exchanges = details.data()
                                         .value("sections")
                                         .toObject()
                                         .value("exchange_settings")
                                         .toObject()
                                         .value("exchanges")
                                         .toArray();
        ASSERT_FALSE(exchanges.isEmpty());
        for (const QJsonValue& exchange : exchanges) {
            const int minutes = exchange.toObject().value("profit_square_off").toInt(-1);
            EXPECT_GE(minutes, 0);
            EXPECT_LE(minutes, 60);
        }
    }
}

// Update Access saves the trigger section; its "status" off deactivates the user for real.
TEST_F(SandboxUserRoutesTest, StatusOffInTheTriggerSectionDeactivatesTheUser) {
    const QJsonObject off{
        {"payload",
         QJsonObject{
             {"settings", QJsonArray{QJsonObject{{"definition_id", 1}, {"key", "status"}, {"value", false}},
                                     QJsonObject{{"definition_id", 2}, {"key", "close_only"}, {"value", true}}}}}}};
    ASSERT_EQ(call("PATCH", "/api/v1/users/5/sections/trigger_settings", "master", off).status, 200);

    const QByteArray signIn = R"({"username":"client","password":"client123","server_id":1})";
    const UsersAnswer refused =
        runTask(usersSend(nam, "POST", QUrl(baseUrl().toString() + "/api/v1/auth/login"), signIn, {}))
            .value_or(UsersAnswer{});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body.value("message").toString(), "Your account is inactive. Contact your administrator.");
    const QJsonObject order{{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"quantity", "100"}};
    EXPECT_EQ(call("POST", "/api/v1/orders", "client", order).status, 401); // its tokens ended with it
    QJsonObject forClient = order;
    forClient.insert("profile_id", 5);
    EXPECT_EQ(call("POST", "/api/v1/orders", "master", forClient).status, 403);
    const QJsonArray inactive = call("GET", "/api/v1/users?pageNumber=1&pageSize=100&status=inactive", "master")
                                    .data()
                                    .value("records")
                                    .toArray();
    EXPECT_TRUE(std::any_of(inactive.begin(), inactive.end(),
                            [](const QJsonValue& r) { return r.toObject().value("id").toInt() == 5; }));

    QJsonObject on = off;
    on["payload"] =
        QJsonObject{{"settings", QJsonArray{QJsonObject{{"definition_id", 1}, {"key", "Status"}, {"value", true}}}}};
    ASSERT_EQ(call("PATCH", "/api/v1/users/5/sections/trigger_settings", "master", on).status, 200);
    EXPECT_EQ(call("POST", "/api/v1/orders", "client", order).status, 200);
}

// The details tabs save the exchanges and values they change: a Trade Margin save of MCX keeps
// NSE's interest and MCX's own interest, a Brk save of one symbol keeps the exchange's rates and
// its other symbols.
TEST_F(SandboxUserRoutesTest, ATradeOrBrokerageSaveKeepsWhatItDoesNotName) {
    const auto send = [&](const char* key, const QJsonObject& payload) {
        return call("PATCH", QStringLiteral("/api/v1/users/5/sections/") + QLatin1String(key), "master",
                    QJsonObject{{"payload", payload}})
            .status;
    };
    const auto stored = [&](const char* key, int exchangeId) {
        const sandbox::DirectoryUser* user = sandbox::userDirectory(server())->byId(5);
        for (const QJsonValue& e : user->sections.value(QLatin1String(key)).toObject().value("exchanges").toArray())
            if (e.toObject().value("exchange_id").toInt() == exchangeId)
                return e.toObject();
        return QJsonObject();
    };
    ASSERT_EQ(
        send("trade_settings",
             QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"interest_pct_per_annum", 1.25}},
                                                  QJsonObject{{"exchange_id", 2},
                                                              {"interest_pct_per_annum", 2},
                                                              {"margin_type", "PERCENTAGE"},
                                                              {"margin_pct", 5}}}}}),
        200);
    ASSERT_EQ(send("trade_settings", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                      {"margin_type", "AMOUNT"},
                                                                                      {"margin_amt", 6000}}}}}),
              200);
    EXPECT_EQ(stored("trade_settings", 1).value("interest_pct_per_annum").toDouble(), 1.25);
    const QJsonObject mcx = stored("trade_settings", 2);
    EXPECT_EQ(mcx.value("margin_type").toString(), "AMOUNT");
    EXPECT_EQ(mcx.value("margin_amt").toInt(), 6000);
    EXPECT_EQ(mcx.value("interest_pct_per_annum").toDouble(), 2);

    const QJsonArray symbols{QJsonObject{{"symbol_id", 11}, {"brokerage_per_lot", 40}},
                             QJsonObject{{"symbol_id", 12}, {"brokerage_per_lot", 50}}};
    ASSERT_EQ(send("brokerage_settings", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                          {"brokerage_per_lot", 30},
                                                                                          {"symbols", symbols}}}}}),
              200);
    ASSERT_EQ(
        send("brokerage_settings",
             QJsonObject{{"exchanges",
                          QJsonArray{QJsonObject{
                              {"exchange_id", 2},
                              {"symbols", QJsonArray{QJsonObject{{"symbol_id", 12}, {"brokerage_per_lot", 55}}}}}}}}),
        200);
    const QJsonObject brokerage = stored("brokerage_settings", 2);
    EXPECT_EQ(brokerage.value("brokerage_per_lot").toInt(), 30);
    const QJsonArray kept = brokerage.value("symbols").toArray();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0).toObject().value("brokerage_per_lot").toInt(), 40);
    EXPECT_EQ(kept.at(1).toObject().value("brokerage_per_lot").toInt(), 55);
}

// The seeded sections' per-symbol rows name symbols the catalogue holds, by their own id and
// name, for every kind of seeded user: a row of an id that does not exist applies to nothing.
TEST_F(SandboxUserRoutesTest, SeededPerSymbolSettingsNameRealSymbols) {
    std::function<void(const QJsonValue&, const QString&, int&)> walk = [&](const QJsonValue& value, const QString& at,
                                                                            int& rows) {
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray())
                walk(item, at + u"[]", rows);
            return;
        }
        const QJsonObject object = value.toObject();
        if (object.contains("symbol_id")) {
            ++rows;
            const sandbox::CatalogueSymbol* symbol =
                sandbox::catalogueSymbolById(object.value("symbol_id").toInteger());
            ASSERT_NE(symbol, nullptr) << at.toStdString() << ": no symbol " << object.value("symbol_id").toInteger();
            if (object.contains("symbol")) {
                EXPECT_EQ(object.value("symbol").toString(), symbol->symbol) << at.toStdString();
            }
        }
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.value().isObject() || it.value().isArray())
                walk(it.value(), at + u'.' + it.key(), rows);
    };
    for (const int id : {3, 5}) { // a master and a client
        SCOPED_TRACE(id);
        const UsersAnswer details = call("GET", QStringLiteral("/api/v1/users/%1/details").arg(id), "admin");
        ASSERT_EQ(details.status, 200);
        int rows = 0;
        walk(details.data().value("sections"), QStringLiteral("sections"), rows);
        EXPECT_GT(rows, 0);
    }
}

// Each exchange code names its own exchange (the catalogue's names and the client's codes for
// them); any other is refused by name, and a deleted exchange takes no spreads.
TEST(SandboxSpreadCodes, EachCodeNamesItsOwnExchange) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"NSE", 1},
        {"mcx", 2},
        {"COMEX", 3},
        {"COMEX_FUTURE", 3},
        {"CE/PE", 201},
        {"GIFT", 204},
        {"USSTOCK", 205},
        {" Forex ", 206},
        {"COMEX_SPOT", std::nullopt},
        {"NCDEX", std::nullopt},
        {"NYSE", std::nullopt},
    };
    for (const auto& [code, exchange] : cases)
        EXPECT_EQ(sandbox::spreadExchangeOfCode(QString::fromLatin1(code)), exchange) << code;
}

// A spread file changes only the symbols it names: MCX's file leaves the NSE row seeded and the
// other MCX row imported before; a row it names again takes the new spread; an unknown exchange
// code is refused by name and changes nothing.
TEST_F(SandboxUserRoutesTest, ASpreadFileChangesOnlyTheSpreadsItNames) {
    const QUrl url(baseUrl().toString() + QStringLiteral("/api/v1/admin/user-spreads/5/import-csv"));
    const auto import = [&](const char* code, const char* csv) {
        return runTask(usersSpreadImport(nam, url, code, csv, QStringLiteral("master"))).value_or(UsersAnswer{});
    };
    const auto spreads = [&] {
        QHash<qint64, std::pair<qint64, double>> out; // symbol: exchange, spread
        const QJsonArray rows = call("GET", "/api/v1/users/5/details", "master")
                                    .data()
                                    .value("sections")
                                    .toObject()
                                    .value("spread_settings")
                                    .toObject()
                                    .value("symbols")
                                    .toArray();
        for (const QJsonValue& row : rows)
            out.insert(row.toObject().value("symbol_id").toInteger(), {row.toObject().value("exchange_id").toInteger(),
                                                                       row.toObject().value("spread_pct").toDouble()});
        return out;
    };
    const auto seeded = spreads();
    ASSERT_FALSE(seeded.isEmpty());
    ASSERT_EQ(import("MCX", "symbol_id,spread_pct\n1,0.5\n2,0.75\n").status, 200);
    ASSERT_EQ(import("MCX", "symbol_id,spread_pct\n1,1.5\n").status, 200);
    auto expected = seeded;
    expected.insert(1, {2, 1.5});
    expected.insert(2, {2, 0.75});
    EXPECT_EQ(spreads(), expected);

    ASSERT_EQ(import("COMEX_FUTURE", "3001,0.2\n").status, 200);
    expected.insert(3001, {3, 0.2});
    EXPECT_EQ(spreads(), expected) << "COMEX's own exchange";
    const UsersAnswer unknown = import("COMEX_SPOT", "3002,0.2\n");
    EXPECT_EQ(unknown.status, 422);
    EXPECT_EQ(unknown.body.value("message").toString(), u"Unknown exchange COMEX_SPOT.");
    EXPECT_EQ(spreads(), expected);

    // NIFTY (4) is NSE's: MCX's file may not set its spread, and none of the file is applied.
    const UsersAnswer foreign = import("MCX", "symbol_id,spread_pct\r\n2,0.9\r\n4,5\r\n");
    EXPECT_EQ(foreign.status, 422);
    EXPECT_EQ(foreign.body.value("message").toString(), u"Symbol 4 in row 3 is not on MCX.");
    EXPECT_EQ(spreads(), expected);
    // A spread no trade could take is refused by its row in the same way.
    for (const char* csv : {"2,0.9\n1,-5\n", "2,0.9\n1,inf\n"}) {
        const UsersAnswer below = import("MCX", csv);
        EXPECT_EQ(below.status, 422) << csv;
        EXPECT_EQ(below.body.value("message").toString(), u"The spread in row 2 is not a number of at least 0.") << csv;
        EXPECT_EQ(spreads(), expected) << csv;
    }

    // A draft's spread files alike: NSE's after MCX's keeps MCX's row.
    const UsersAnswer created = call("POST", "/api/v1/user-create-drafts", "master", {{"role", "CLIENT"}});
    ASSERT_LT(created.status, 300);
    const QUrl draftUrl(baseUrl().toString() +
                        QStringLiteral("/api/v1/user-create-drafts/%1/sections/spread_settings/import-csv")
                            .arg(created.data().value("draft").toObject().value("id").toInt()));
    ASSERT_EQ(runTask(usersSpreadImport(nam, draftUrl, "MCX", "1,0.5\n", QStringLiteral("master")))->status, 200);
    const std::optional<UsersAnswer> nse = runTask(usersSpreadImport(nam, draftUrl, "NSE", "4,0.1\n", "master"));
    ASSERT_EQ(nse->status, 200);
    QStringList rows;
    for (const QJsonValue& row : sectionOf(nse->data().value("draft").toObject(), "spread_settings")
                                     .value("payload")
                                     .toObject()
                                     .value("symbols")
                                     .toArray())
        rows.append(QStringLiteral("%1:%2")
                        .arg(row.toObject().value("exchange_id").toInteger())
                        .arg(row.toObject().value("symbol_id").toInteger()));
    EXPECT_EQ(rows, (QStringList{"2:1", "1:4"}));
}

// The In-Active page narrows its list to one user with "profile_id"; a filter type makes the
// profile the root whose users are listed.
TEST_F(SandboxUserRoutesTest, AProfileIdWithoutAFilterTypeIsTheOneUserShown) {
    const auto ids = [](const UsersAnswer& answer) {
        QList<int> out;
        for (const QJsonValue& record : answer.data().value("records").toArray())
            out.append(record.toObject().value("id").toInt());
        return out;
    };
    // cl010 (2009) is one of the book's inactive clients.
    EXPECT_EQ(
        ids(call("GET", "/api/v1/admin/users?pageNumber=1&pageSize=100&status=inactive&role=CLIENT&profile_id=2009",
                 "superadmin")),
        QList<int>{2009});
    EXPECT_EQ(ids(call("GET", "/api/v1/users?pageNumber=1&pageSize=100&status=inactive&role=CLIENT&profile_id=2009",
                       "superadmin")),
              QList<int>{2009});
    EXPECT_TRUE(
        ids(call("GET", "/api/v1/admin/users?pageNumber=1&pageSize=100&status=active&profile_id=2009", "superadmin"))
            .isEmpty());
    const QList<int> direct =
        ids(call("GET", "/api/v1/users?pageNumber=1&pageSize=100&filterType=direct&profile_id=3", "superadmin"));
    EXPECT_FALSE(direct.isEmpty());
    EXPECT_FALSE(direct.contains(3));
}

} // namespace
} // namespace brakenvale::test
