// The account stream's routing: every socket is the user of the token it opened with and hears
// only the events it is entitled to (a client its own, a master and an administrator its tree, a
// broker also its clients, the super administrator all);
// events that name no profile and sockets without a token hear everything.
#include "sandbox/account_stream.h"
#include "sandbox/binary_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringList>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// A socket on the account stream, opened with the token of `user` (none: no token), that
// subscribed the orders channel and keeps the profile of every order event it heard.
struct RoutedListener {
    QString user;
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QList<int> heard;
    bool subscribed = false;
    QList<QJsonObject> wallet;            // the data of each wallet event it heard
    QString endedBecause;                 // the message of a "session.ended" it heard
    QStringList events;                   // the name of every event it heard, in order
    QHash<QString, QJsonObject> lastData; // the data of the last event of each name it heard
    QStringList titles;                   // the "title" of every event's data that carried one
    bool closed = false;
};

class AccountStreamRoutingTest : public SandboxFixture {
protected:
    RoutedListener& listen(const QString& user, const QString& channel = QStringLiteral("orders")) {
        return listen(user, QStringList{channel});
    }

    RoutedListener& listen(const QString& user, const QStringList& channels) {
        listeners.push_back(std::make_unique<RoutedListener>());
        RoutedListener& l = *listeners.back();
        l.user = user;
        QUrl url = server().socketUrl();
        url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        QNetworkRequest request(url);
        request.setRawHeader(
            "Authorization",
            "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(user)).toUtf8());
        RoutedListener* at = &l;
        QObject::connect(l.socket.get(), &QWebSocket::textMessageReceived, [at](const QString& text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value("event").toString() != u"subscribed") {
                at->events << frame.value("event").toString();
                at->lastData.insert(frame.value("event").toString(), frame.value("data").toObject());
                if (frame.value("data").toObject().contains("title"))
                    at->titles << frame.value("data").toObject().value("title").toString();
            }
            if (frame.value("event").toString() == u"subscribed")
                at->subscribed = true;
            else if (frame.value("event").toString().startsWith(u"order."))
                at->heard << frame.value("data").toObject().value("profile_id").toInt();
            else if (frame.value("event").toString().startsWith(u"wallet."))
                at->wallet << frame.value("data").toObject();
            else if (frame.value("event").toString() == u"session.ended")
                at->endedBecause = frame.value("data").toObject().value("message").toString();
        });
        QObject::connect(l.socket.get(), &QWebSocket::disconnected, [at] { at->closed = true; });
        QObject::connect(l.socket.get(), &QWebSocket::connected, [at, channels] {
            const QJsonObject subscribe{{"action", "subscribe"}, {"channels", QJsonArray::fromStringList(channels)}};
            at->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(subscribe).toJson(QJsonDocument::Compact)));
        });
        l.socket->open(request);
        return l;
    }

    bool allSubscribed() const {
        return std::all_of(listeners.begin(), listeners.end(), [](const auto& l) { return l->subscribed; });
    }

    // An event naming no profile on "market_status", which every socket subscribed to it hears
    // after what was sent before it.
    void sendMarker() {
        sandbox::TradingEngine::publish(server(), QStringLiteral("market_status"), QStringLiteral("marker"),
                                        QJsonObject{{"exchange", "MCX"}});
    }

    bool allHeardMarker() const {
        return std::all_of(listeners.begin(), listeners.end(),
                           [](const auto& l) { return l->events.contains(QStringLiteral("marker")); });
    }

    std::vector<std::unique_ptr<RoutedListener>> listeners;
};

TEST_F(AccountStreamRoutingTest, EachSocketHearsOnlyTheProfilesItIsEntitledTo) {
    for (const char* user :
         {"client", "demo", "master", "admin", "bookadmin1", "bookadmin2", "bkbroker1", "superadmin"})
        listen(QString::fromLatin1(user));
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(listeners.begin(), listeners.end(), [](const auto& l) { return l->subscribed; }); },
        5s));
    // client (5) and demo (8) are clients under master (3), under admin (2); cl001 (2000) is a
    // client of bkbroker1 under rm1, under the other administrator tree's bookadmin1; 0 names no
    // profile.
    for (int profile : {5, 8, 3, 2, 2000, 0}) {
        QJsonObject data{{"id", 7000 + profile}};
        if (profile > 0)
            data.insert("profile_id", profile);
        sandbox::TradingEngine::publish(server(), QStringLiteral("orders"), QStringLiteral("order.created"), data);
    }
    // A closing marker every socket hears, so that what was not heard has had its chance.
    sandbox::TradingEngine::publish(server(), QStringLiteral("orders"), QStringLiteral("order.created"),
                                    QJsonObject{{"id", 1}, {"profile_id", -1}});
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(listeners.begin(), listeners.end(),
                               [](const auto& l) { return !l->heard.isEmpty() && l->heard.last() == -1; });
        },
        5s));
    const QHash<QString, QList<int>> expected{{"client", {5, 0, -1}},        {"demo", {8, 0, -1}},
                                              {"master", {5, 8, 3, 0, -1}},  {"admin", {5, 8, 3, 2, 0, -1}},
                                              {"bookadmin1", {2000, 0, -1}}, {"bookadmin2", {0, -1}},
                                              {"bkbroker1", {2000, 0, -1}},  {"superadmin", {5, 8, 3, 2, 2000, 0, -1}}};
    for (const auto& l : listeners) {
        SCOPED_TRACE(l->user.toStdString());
        EXPECT_EQ(l->heard, expected.value(l->user));
    }
}

// A credit from a master to its client is heard by each socket with the balance after it of the
// accounts its user reaches: the client its own and not its master's, the master and the
// administrator above both.
TEST_F(AccountStreamRoutingTest, ACreditTellsEachSocketOnlyTheBalancesItsUserReaches) {
    RoutedListener& client = listen(QStringLiteral("client"), QStringLiteral("wallet"));
    RoutedListener& master = listen(QStringLiteral("master"), QStringLiteral("wallet"));
    RoutedListener& admin = listen(QStringLiteral("admin"), QStringLiteral("wallet"));
    ASSERT_TRUE(waitUntil([&] { return client.subscribed && master.subscribed && admin.subscribed; }, 5s));
    QNetworkAccessManager nam;
    QUrl url = server().baseUrl();
    url.setPath(QStringLiteral("/api/v1/wallet/transfer-credit"));
    const std::optional<SandboxJsonAnswer> answer = runTask(sandboxJsonSend(
        nam, QStringLiteral("POST"), url, R"({"to_profile_id":5,"amount":"1000","idempotency_key":"heard-credit"})",
        QStringLiteral("master")));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->message().toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return !client.wallet.isEmpty() && !master.wallet.isEmpty() && !admin.wallet.isEmpty(); }, 5s));
    const QJsonObject toClient = client.wallet.first();
    EXPECT_EQ(toClient.value("to_profile_id").toInt(), 5);
    EXPECT_TRUE(toClient.contains("to_balance_after"));
    EXPECT_FALSE(toClient.contains("from_balance_after")) << "the client heard its master's balance";
    for (const RoutedListener* staff : {&master, &admin}) {
        SCOPED_TRACE(staff->user.toStdString());
        EXPECT_TRUE(staff->wallet.first().contains("from_balance_after"));
        EXPECT_EQ(staff->wallet.first().value("to_balance_after"), toClient.value("to_balance_after"));
    }
}

// A credit transfer names both its profiles: without either it is refused and nothing is told as
// moved; with both it is told on the stream.
TEST_F(AccountStreamRoutingTest, ACreditTransferWithoutItsProfilesIsRefusedAndToldNowhere) {
    int told = 0;
    QObject::connect(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published, &server(),
                     [&told](const QString& channel, const QJsonObject&) { told += channel == u"wallet"; });
    QNetworkAccessManager nam;
    QUrl url = server().baseUrl();
    url.setPath(QStringLiteral("/api/v1/wallet/transfer"));
    const struct {
        const char* body;
        int status;
    } cases[] = {
        {R"({})", 422},
        {R"({"amount":250})", 422},
        {R"({"amount":250,"to_profile_id":5})", 422},
        {R"({"amount":250,"from_profile_id":3})", 422},
        {R"({"amount":250,"from_profile_id":"x","to_profile_id":5})", 422},
        {R"({"amount":250,"from_profile_id":3,"to_profile_id":5})", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::optional<SandboxJsonAnswer> answer =
            runTask(sandboxJsonSend(nam, QStringLiteral("POST"), url, c.body, QStringLiteral("admin")));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->message().toStdString();
        EXPECT_EQ(told, c.status == 200 ? 1 : 0);
    }
}

// A user deactivated or locked by staff hears at once why its session ended, and its sockets
// close; another user's stay open and hear nothing of it.
TEST_F(AccountStreamRoutingTest, ADeactivatedOrLockedUsersSocketsHearWhyAndClose) {
    const struct {
        const char* name;
        QString method;
        QString path;
        QByteArray body;
        QString reason;
    } cases[] = {
        {"deactivated", "PUT", "/api/v1/admin/users/5/status", R"({"is_active":false})",
         "Your account is inactive. Contact your administrator."},
        {"locked", "PUT", "/api/v1/users/5/lock", "{}", "Your account is locked. Contact your administrator."},
    };
    QNetworkAccessManager nam;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listeners.clear();
        RoutedListener& client = listen(QStringLiteral("client"));
        RoutedListener& other = listen(QStringLiteral("demo"));
        ASSERT_TRUE(waitUntil([&] { return client.subscribed && other.subscribed; }, 5s));
        QUrl url = server().baseUrl();
        url.setPath(c.path);
        const std::optional<SandboxJsonAnswer> answer =
            runTask(sandboxJsonSend(nam, c.method, url, c.body, QStringLiteral("admin")));
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->message().toStdString();
        ASSERT_TRUE(waitUntil([&] { return client.closed; }, 5s));
        EXPECT_EQ(client.endedBecause, c.reason);
        EXPECT_TRUE(other.endedBecause.isEmpty());
        EXPECT_FALSE(other.closed);
        // Back as it was for the next case.
        url.setPath(c.name == std::string("locked") ? QStringLiteral("/api/v1/users/5/unlock") : c.path);
        const QByteArray undo =
            c.name == std::string("locked") ? QByteArray("{}") : QByteArray(R"({"is_active":true})");
        ASSERT_TRUE(runTask(sandboxJsonSend(nam, c.method, url, undo, QStringLiteral("admin"))));
    }
}

// Every channel the stream carries has its hearers: an event of client 5 (under master 3 and
// admin 2) is heard on a tree's channel by those who reach the client, on an addressed channel
// by the client alone; bookadmin2 heads another tree. A channel the stream does not list is heard
// by nobody.
TEST_F(AccountStreamRoutingTest, EveryChannelsEventsAreHeardOnlyByItsHearers) {
    const QStringList tree{"client", "admin", "superadmin"};
    const QStringList addressed{"client"};
    const QHash<QString, QStringList> rows{
        {"orders", tree},         {"positions", tree},     {"deals", tree},    {"wallet", tree},
        {"rejection_logs", tree}, {"binary_trades", tree}, {"groups", tree},   {"brokerage", tree},
        {"market_status", tree},  {"announcements", tree}, {"messages", tree}, {"support_chat", addressed},
    };
    QStringList channels{QStringLiteral("financials")};
    for (const sandbox::StreamChannelRule& rule : sandbox::streamChannelRules())
        channels << rule.channel;
    for (const char* user : {"client", "admin", "bookadmin2", "superadmin"})
        listen(QString::fromLatin1(user), channels);
    ASSERT_TRUE(waitUntil([&] { return allSubscribed(); }, 5s));

    sandbox::AccountStream* stream = sandbox::AccountStream::of(server());
    const QJsonObject ofClient{{"profile_id", 5}, {"id", 1}};
    for (const sandbox::StreamChannelRule& rule : sandbox::streamChannelRules()) {
        if (!rows.contains(rule.channel)) {
            ADD_FAILURE() << "no row for the channel " << rule.channel.toStdString();
            continue;
        }
        const QJsonObject event{{"event", QString(rule.channel + QStringLiteral(".heard"))}, {"data", ofClient}};
        if (rule.hearers == sandbox::StreamHearers::addressees)
            stream->sendTo(rule.channel, {5}, event);
        else if (rule.hearers == sandbox::StreamHearers::audience)
            stream->publishPosted(rule.channel, 2, QStringLiteral("client"), event); // admin's, to its clients
        else
            stream->publish(rule.channel, event);
    }
    stream->publish(QStringLiteral("financials"), QJsonObject{{"event", "financials.heard"}, {"data", ofClient}});
    sendMarker();
    ASSERT_TRUE(waitUntil([&] { return allHeardMarker(); }, 5s));

    for (const auto& l : listeners) {
        SCOPED_TRACE(l->user.toStdString());
        EXPECT_FALSE(l->events.contains(QStringLiteral("financials.heard")));
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            SCOPED_TRACE(row.key().toStdString());
            EXPECT_EQ(l->events.contains(row.key() + QStringLiteral(".heard")), row.value().contains(l->user));
        }
    }
}

// A support message is told to its conversation's parties on their live sockets alone: a socket
// whose token has expired since it opened hears nobody's chat, whoever it was.
TEST_F(AccountStreamRoutingTest, ASupportMessageIsHeardOnlyByTheLiveSocketsOfItsParties) {
    const QStringList channels{QStringLiteral("support_chat"), QStringLiteral("market_status")};
    RoutedListener& expiredAdmin = listen(QStringLiteral("admin"), channels);
    RoutedListener& expiredOther = listen(QStringLiteral("bookadmin2"), channels);
    ASSERT_TRUE(waitUntil([&] { return allSubscribed(); }, 5s));

    const sandbox::SandboxClockShift later(sandbox::SandboxAccounts::kAccessTokenSecs);
    RoutedListener& admin = listen(QStringLiteral("admin"), channels);
    RoutedListener& other = listen(QStringLiteral("bookadmin2"), channels);
    RoutedListener& client = listen(QStringLiteral("client"), channels);
    ASSERT_TRUE(waitUntil([&] { return allSubscribed(); }, 5s));

    QNetworkAccessManager nam;
    QUrl url = server().baseUrl();
    url.setPath(QStringLiteral("/api/v1/support/messages"));
    const std::optional<SandboxJsonAnswer> answer =
        runTask(sandboxJsonSend(nam, QStringLiteral("POST"), url,
                                R"({"body":"My order is stuck","message_type":"text"})", QStringLiteral("client")));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->message().toStdString();
    ASSERT_TRUE(waitUntil([&] { return admin.events.contains(QStringLiteral("support_chat.message")); }, 5s));
    sendMarker();
    ASSERT_TRUE(waitUntil([&] { return allHeardMarker(); }, 5s));

    EXPECT_TRUE(client.events.contains(QStringLiteral("support_chat.message")));
    for (const RoutedListener* deaf : {&other, &expiredAdmin, &expiredOther}) {
        SCOPED_TRACE(deaf->user.toStdString());
        EXPECT_FALSE(deaf->events.contains(QStringLiteral("support_chat.message")));
    }
}

// The binary window's figures are summed over the open trades of the users a listener reaches:
// client (5) and demo (8), both under admin (2), each stake an UP trade that is winning; each
// client is told of its own stake, their administrator of both, and another tree's
// administrator of none.
TEST_F(AccountStreamRoutingTest, TheBinaryWindowIsSummedOverTheTradesEachListenerReaches) {
    sandbox::BinaryDesk* desk = sandbox::BinaryDesk::of(server());
    ASSERT_TRUE(desk);
    desk->setClockDriven(false);
    const auto price = std::make_shared<double>(100);
    desk->setPriceSource([price](const QString&) { return *price; });
    const auto symbol = std::find_if(sandbox::catalogueSymbols().begin(), sandbox::catalogueSymbols().end(),
                                     [](const sandbox::CatalogueSymbol& s) { return s.exchangeId == 4; });
    ASSERT_NE(symbol, sandbox::catalogueSymbols().end());

    const QStringList channels{QStringLiteral("binary_trades"), QStringLiteral("market_status")};
    for (const char* user : {"client", "demo", "admin", "bookadmin2"})
        listen(QString::fromLatin1(user), channels);
    ASSERT_TRUE(waitUntil([&] { return allSubscribed(); }, 5s));

    QNetworkAccessManager nam;
    QUrl url = server().baseUrl();
    url.setPath(QStringLiteral("/api/v1/binary/trades"));
    for (const auto& [user, stake] : {std::pair{"client", 10}, std::pair{"demo", 20}}) {
        const QJsonObject body{{"symbol_id", symbol->id}, {"timeframe_id", 1}, {"direction", "UP"}, {"amount", stake}};
        const std::optional<SandboxJsonAnswer> answer = runTask(
            sandboxJsonSend(nam, QStringLiteral("POST"), url, QJsonDocument(body).toJson(), QString::fromLatin1(user)));
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->message().toStdString();
    }
    *price = 101;
    desk->tickLive();
    sendMarker();
    ASSERT_TRUE(waitUntil([&] { return allHeardMarker(); }, 5s));

    const QHash<QString, double> told{{"client", 10}, {"demo", 20}, {"admin", 30}};
    for (const auto& l : listeners) {
        SCOPED_TRACE(l->user.toStdString());
        const QString window = QStringLiteral("binary_trade.window_pct");
        ASSERT_EQ(l->events.contains(window), told.contains(l->user));
        if (told.contains(l->user)) {
            const QJsonObject bucket = l->lastData.value(window).value("1m").toObject();
            EXPECT_DOUBLE_EQ(bucket.value("losing_amount").toDouble(), told.value(l->user));
            EXPECT_DOUBLE_EQ(bucket.value("winning_amount").toDouble(), 0);
        }
    }
}

// An announcement or a message is told, on the stream and in the list, to the users of its
// poster's tree whose role its audience names, and always to the poster and those above it: admin
// (2) heads master (3) and its client (5); bookadmin1 (100) heads rm1 (110), its client cl001
// (2000) and the broker bkbroker1 (102); superadmin heads both.
TEST_F(AccountStreamRoutingTest, AnAnnouncementReachesItsAudienceInItsPostersTreeOnly) {
    const QStringList users{"superadmin", "admin", "master", "client", "bookadmin1", "rm1", "cl001", "bkbroker1"};
    // Posted as a message setting of a type, or through the market watch's announcement route.
    enum class Route { announcement, message, direct };
    struct Posting {
        const char* title;
        const char* poster;
        Route route;
        const char* audience;
        QStringList hearers;
    };
    const QList<Posting> postings{
        {"admin to masters", "admin", Route::announcement, "master", {"superadmin", "admin", "master"}},
        {"admin to clients", "admin", Route::announcement, "client", {"superadmin", "admin", "client"}},
        {"admin to all", "admin", Route::announcement, "all", {"superadmin", "admin", "master", "client"}},
        {"bookadmin1 to masters", "bookadmin1", Route::announcement, "master", {"superadmin", "bookadmin1", "rm1"}},
        {"superadmin to clients", "superadmin", Route::announcement, "client", {"superadmin", "client", "cl001"}},
        {"superadmin to all", "superadmin", Route::announcement, "all", users},
        {"admin's message to masters", "admin", Route::message, "master", {"superadmin", "admin", "master"}},
        {"bookadmin1's message to all",
         "bookadmin1",
         Route::message,
         "all",
         {"superadmin", "bookadmin1", "rm1", "cl001", "bkbroker1"}},
        {"bookadmin1 directly",
         "bookadmin1",
         Route::direct,
         nullptr,
         {"superadmin", "bookadmin1", "rm1", "cl001", "bkbroker1"}},
        {"admin directly to masters", "admin", Route::direct, "master", {"superadmin", "admin", "master"}},
    };
    const QString settings = QStringLiteral("/api/v1/admin/message-settings");
    for (const QString& user : users)
        listen(user, QStringList{QStringLiteral("announcements"), QStringLiteral("messages"),
                                 QStringLiteral("market_status")});
    ASSERT_TRUE(waitUntil([&] { return allSubscribed(); }, 5s));

    QNetworkAccessManager nam;
    for (const Posting& posting : postings) {
        QJsonObject body{{"title", posting.title}, {"body", "Notice"}};
        if (posting.route != Route::direct)
            body.insert("message_type", posting.route == Route::message ? "message" : "announcement");
        if (posting.audience)
            body.insert("audience_type", posting.audience);
        QUrl url = baseUrl();
        url.setPath(posting.route == Route::direct ? QStringLiteral("/api/v1/admin/announcements") : settings);
        const std::optional<SandboxJsonAnswer> posted = runTask(
            sandboxJsonSend(nam, QStringLiteral("POST"), url, QJsonDocument(body).toJson(QJsonDocument::Compact),
                            QString::fromLatin1(posting.poster)));
        ASSERT_TRUE(posted);
        ASSERT_EQ(posted->status, 200) << posting.title;
    }
    sendMarker();
    ASSERT_TRUE(waitUntil([&] { return allHeardMarker(); }, 5s));

    for (const auto& l : listeners) {
        SCOPED_TRACE(l->user.toStdString());
        QStringList listedTitles;
        for (const char* type : {"announcement", "message"}) {
            QUrl url = baseUrl();
            url.setPath(settings);
            url.setQuery(QStringLiteral("message_type=%1&search=&pageNumber=1&pageSize=100").arg(type));
            const std::optional<SandboxJsonAnswer> listed =
                runTask(sandboxJsonSend(nam, QStringLiteral("GET"), url, {}, l->user));
            ASSERT_TRUE(listed);
            ASSERT_EQ(listed->status, 200);
            for (const QJsonValue& record : listed->data().value("records").toArray())
                listedTitles << record.toObject().value("title").toString();
        }
        for (const Posting& posting : postings) {
            SCOPED_TRACE(posting.title);
            const bool hears = posting.hearers.contains(l->user);
            EXPECT_EQ(l->titles.contains(QString::fromLatin1(posting.title)), hears) << "on the stream";
            if (posting.route != Route::direct) {
                EXPECT_EQ(listedTitles.contains(QString::fromLatin1(posting.title)), hears) << "in the list";
            }
        }
    }
}

// A message setting is edited or deleted only by its poster and those who reach it: another
// administrator's page may list the super administrator's notices for all, and no administrator
// changes a notice of another tree.
TEST_F(AccountStreamRoutingTest, AMessageSettingIsChangedOnlyWithinItsPostersTree) {
    QNetworkAccessManager nam;
    const QString settings = QStringLiteral("/api/v1/admin/message-settings");
    auto send = [&](const char* method, const QString& path, const char* user, const QJsonObject& body = {}) {
        QUrl url = baseUrl();
        url.setPath(path);
        const std::optional<SandboxJsonAnswer> answer =
            runTask(sandboxJsonSend(nam, QString::fromLatin1(method), url,
                                    body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact),
                                    QString::fromLatin1(user)));
        return answer ? *answer : SandboxJsonAnswer{};
    };
    auto post = [&](const char* poster) {
        const SandboxJsonAnswer posted = send(
            "POST", settings, poster,
            {{"message_type", "announcement"}, {"title", "Notice"}, {"content", "Body"}, {"audience_type", "all"}});
        return posted.data().value("id").toInt();
    };
    const struct {
        const char* poster;
        const char* changer;
        int status;
    } rows[] = {
        {"admin", "bookadmin1", 403}, // another tree
        {"superadmin", "admin", 403}, // listed to admin, posted above it
        {"admin", "admin", 200},      // its own
        {"admin", "superadmin", 200}, // from above
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.poster) + " / " + row.changer);
        const int id = post(row.poster);
        ASSERT_GT(id, 0);
        const QString one = settings + QStringLiteral("/%1").arg(id);
        EXPECT_EQ(send("PUT", one, row.changer,
                       {{"message_type", "announcement"}, {"title", "Changed"}, {"content", "Body"}, {"sequence", 1}})
                      .status,
                  row.status);
        EXPECT_EQ(send("DELETE", one, row.changer).status, row.status);
        // A refused change left the notice as it was posted.
        QUrl url = baseUrl();
        url.setPath(settings);
        url.setQuery(QStringLiteral("message_type=announcement&search=&pageNumber=1&pageSize=100"));
        const std::optional<SandboxJsonAnswer> listed =
            runTask(sandboxJsonSend(nam, QStringLiteral("GET"), url, {}, QString::fromLatin1(row.poster)));
        ASSERT_TRUE(listed);
        for (const QJsonValue& record : listed->data().value("records").toArray()) {
            if (record.toObject().value("id").toInt() != id)
                continue;
            EXPECT_EQ(record.toObject().value("title").toString(),
                      row.status == 200 ? QStringLiteral("Changed") : QStringLiteral("Notice"));
            EXPECT_EQ(record.toObject().value("is_deleted").toBool(), row.status == 200);
        }
    }
}

TEST(AccountStreamEntitlement, TransfersReachBothSidesAndNestedRecordsCount) {
    const auto client = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"));
    ASSERT_TRUE(client);
    struct Case {
        const char* name;
        QJsonObject data;
        bool heard;
    } cases[] = {
        {"a transfer to the client", {{"from_profile_id", 2}, {"to_profile_id", 5}}, true},
        {"a transfer between others", {{"from_profile_id", 2}, {"to_profile_id", 8}}, false},
        {"a nested order of the client", {{"order", QJsonObject{{"profile_id", "5"}}}}, true},
        {"a nested order of another", {{"order", QJsonObject{{"profile_id", 8}}}}, false},
        {"no profile", {{"exchange", "MCX"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sandbox::AccountStream::entitled(client, QJsonObject{{"data", c.data}}), c.heard);
    }
}

} // namespace
} // namespace brakenvale::test
