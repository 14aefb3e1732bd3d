/*
 * Follows account-stream events from raw frame text to whoever consumes them. One fixture runs
 * OrdersStreamService against a sandbox server over a real socket; the other leaves the connection
 * closed and puts AccountStreamCoordinator on top, with a clock and a sound counter the tests
 * control. A frame enters through the socket or handleFrame and leaves as a typed signal, a page
 * handler call or a support chat bus event. Service signals can be delivered through the event
 * loop, so tests that inject frames usually pump it before checking. The remaining tests cover the
 * page and feed registries alone and a stream of damaged frames.
 */
#include "core/storage/hive_storage.h"
#include "core/storage/notification_settings_store.h"
#include "features/account_stream/data/orders_stream_event_reader.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/account_stream/presentation/account_stream_coordinator.h"
#include "features/account_stream/presentation/orders_stream_service.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <random>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// The socket stays closed until a test runs service->connect(). Tests that only look at routing
// skip that step and hand frames to handleFrame, and whatever the service sends then waits in the
// connection's pending queue.
class OrdersStreamServiceTest : public test::SandboxFixture {
protected:
    // Built during static initialisation, before the tests run. The account lookup is dereferenced
    // without a check, so "admin" has to exist among the sandbox accounts.
    static inline const QString kToken =
        sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin")));
    void SetUp() override {
        SandboxFixture::SetUp();
        // The administrator's stream, which hears every user's events (a socket without a token
        // hears none).
        WsServiceOptions options;
        options.timings = test::fastTimings();
        options.random = test::seededRandom();
        const QUrl url = test::streamUrl(server(), sandbox::SandboxServer::kAccountStreamPath);
        // The url is captured by value because the connection calls this lambda long after SetUp
        // has returned, on each open and reopen.
        connection = std::make_unique<WSService>(
            QStringLiteral("stream"), [url] { return url; },
            []() -> QCoro::Task<WsHeaders> {
                // kToken is static, so this coroutine lambda needs no captures. A captured value
                // would live in the lambda object, which would then have to outlive every
                // suspension at a co_await.
                WsHeaders headers = co_await test::standardHeaders();
                headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + kToken);
                co_return headers;
            },
            options);
        // isSignedIn reads the fixture's flag at each call, so a test can sign the user out or in
        // after the service has been built.
        service = std::make_unique<OrdersStreamService>(OrdersStreamService::Dependencies{
            .connection = *connection,
            .pages = pages,
            .supportChat = &chat,
            .isSignedIn = [this] { return signedIn; },
            .readEvent = ordersStreamEventReader(),
        });
        const QString path = QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath);
        // Texts on other socket paths are left out, so subscriptions() counts what this stream
        // sent and nothing else.
        QObject::connect(&server(), &sandbox::SandboxServer::socketTextReceived, &server(),
                         [this, path](const QString& p, const QString& text) {
                             if (p == path)
                                 received.append(text);
                         });
    }
    // Takes things down in reverse order of use: the service first because it works on the
    // connection, then the connection, whose asynchronous dispose is run to its end while the
    // server still exists. GoogleTest calls TearDown even when SetUp failed, hence the null check.
    void TearDown() override {
        service.reset();
        if (connection)
            runTask(connection->dispose());
        connection.reset();
        SandboxFixture::TearDown();
    }
    // Recognises the main channel subscription by the quoted channel name. The separate
    // binary_trades subscription does not contain it, so one open of the socket is not counted
    // twice on its account.
    int subscriptions() const {
        return int(std::count_if(received.begin(), received.end(),
                                 [](const QString& t) { return t.contains(u"\"financials\""); }));
    }

    bool signedIn = true;
    OrdersStreamPageRegistry pages;
    SupportChatRealtimeBus chat;
    std::unique_ptr<WSService> connection;
    std::unique_ptr<OrdersStreamService> service;
    QStringList received;
};

// Connecting while signed out must leave both the service inactive and the socket closed. The same
// service then connects once the flag is set, without being rebuilt.
TEST_F(OrdersStreamServiceTest, SubscribesOnOpenAndReopenAndNotWhileSignedOut) {
    signedIn = false;
    runTask(service->connect());
    EXPECT_FALSE(service->isActive());
    EXPECT_FALSE(connection->isConnected());

    signedIn = true;
    runTask(service->connect());
    // Waits for at least two, since the subscription goes out from two places and the exact number
    // is not what matters here.
    ASSERT_TRUE(waitUntil([&] { return subscriptions() >= 2; })); // onConnected and after connect
    const QString expected =
        QString::fromUtf8(QJsonDocument(OrdersStreamService::channelSubscription()).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(received.contains(expected));
    EXPECT_TRUE(received.contains(QStringLiteral(R"({"action":"subscribe","channels":["binary_trades"]})")));

    // Emptied before the sockets are dropped, so a subscription counted afterwards can only come
    // from the reopened socket.
    received.clear();
    server().dropSockets(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
    ASSERT_TRUE(waitUntil([&] { return subscriptions() >= 1; }));

    runTask(service->disconnect());
    received.clear();
    EXPECT_FALSE(service->isActive());
    EXPECT_FALSE(pages.tradesHandler.isFilled());
}

TEST_F(OrdersStreamServiceTest, PlacedOrderArrivesTypedOnTheRightSignalsRegistryFirst) {
    runTask(service->connect());
    ASSERT_TRUE(waitUntil([&] { return subscriptions() >= 1; }));
    QStringList order;
    // This handler and the signal listener append to one shared list, so the positions show who
    // was called first: the registry entry must be at 0 and the signal entry at 1.
    pages.pendingOrdersHandler.fill(
        [&](const OrderStreamMessage& m, bool) { order << QStringLiteral("registry:%1").arg(m.order->id); });
    QObject::connect(service.get(), &OrdersStreamService::messages, service.get(), [&](const OrderStreamMessage& m) {
        order << QStringLiteral("signal:%1").arg(m.order ? m.order->id : 0);
    });
    QSignalSpy positions(service.get(), &OrdersStreamService::positionMessages);
    QSignalSpy deals(service.get(), &OrdersStreamService::dealMessages);
    QSignalSpy wallets(service.get(), &OrdersStreamService::walletUpdatedMessages);

    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(baseUrl().toString() + QStringLiteral("/api/v1/orders")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + kToken.toLatin1());
    QNetworkReply* reply = http.post(request, QByteArray(R"({"symbol":"GOLD","order_type":"MARKET","lots":1})"));
    // The wallet update serves as the end mark of the batch. The order and position checks below
    // are made at once with no wait of their own, so they rely on those events arriving before it.
    ASSERT_TRUE(waitUntil([&] { return wallets.count() == 1; }));
    reply->deleteLater();
    ASSERT_EQ(order.size(), 2);
    EXPECT_TRUE(order[0].startsWith(u"registry:"));
    EXPECT_TRUE(order[1].startsWith(u"signal:"));
    EXPECT_EQ(positions.count(), 1);
    // A deal is a closed round trip: the opening fill makes none, the closing one makes it.
    EXPECT_EQ(deals.count(), 0);
    // Sells the same 1 lot as the first order, whose body names no side, so the two cancel out and
    // the position closes.
    QNetworkReply* closing =
        http.post(request, QByteArray(R"({"symbol":"GOLD","side":"SELL","order_type":"MARKET","lots":1})"));
    ASSERT_TRUE(waitUntil([&] { return deals.count() == 1; }));
    closing->deleteLater();
}

// Performs real actions over HTTP and checks the messages they cause on the stream. The actions
// run one after another, because the order list is checked by index.
TEST_F(OrdersStreamServiceTest, SandboxActionsArriveOnTheirSignals) {
    runTask(service->connect());
    ASSERT_TRUE(waitUntil([&] { return subscriptions() >= 1; }));
    QList<OrderStreamMessage> orders;
    QObject::connect(service.get(), &OrdersStreamService::messages, service.get(),
                     [&](const OrderStreamMessage& m) { orders << m; });
    QSignalSpy rejections(service.get(), &OrdersStreamService::rejectionLogMessages);
    QSignalSpy credits(service.get(), &OrdersStreamService::walletCreditMessages);
    QSignalSpy statuses(service.get(), &OrdersStreamService::marketStatusMessages);
    QNetworkAccessManager http;
    // Waits for each reply before returning, which keeps the server's events in the order of the
    // calls. An answer that does not parse as a JSON object comes back as an empty object, so a
    // lookup in it gives 0 or an empty value.
    auto post = [&](const QString& path, const QByteArray& body) {
        QNetworkRequest request(QUrl(baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + kToken.toLatin1());
        QNetworkReply* reply = http.post(request, body);
        waitUntil([reply] { return reply->isFinished(); });
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    };
    const QJsonObject placed =
        post(QStringLiteral("/api/v1/orders"), R"({"order_type":"LIMIT","lots":2,"price":61250})");
    // The id is needed twice: to build the cancel path and to check that the cancelled message
    // speaks of the same order.
    const int id = placed.value(QLatin1String("data")).toObject().value(QLatin1String("id")).toInt();
    post(QStringLiteral("/api/v1/orders/%1/cancel").arg(id), "{}");
    // Zero lots must be refused. That one refusal shows up twice: as the third order message, of
    // kind rejected, and as an entry on the rejection log signal.
    post(QStringLiteral("/api/v1/orders"), R"({"order_type":"MARKET","lots":0})");
    post(QStringLiteral("/api/v1/wallet/transfer"), R"({"amount":250,"from_profile_id":3,"to_profile_id":2})");
    // Sent last on purpose: once its message has arrived, those of the earlier actions are
    // expected to be in, so the counts below need no further waiting.
    post(QStringLiteral("/api/v1/admin/market-status"), R"({"exchange":"MCX","open":false})");
    ASSERT_TRUE(waitUntil([&] { return statuses.count() == 1; }));
    ASSERT_EQ(orders.size(), 3);
    EXPECT_EQ(orders[0].kind, OrderStreamEventKind::created);
    EXPECT_EQ(orders[1].kind, OrderStreamEventKind::cancelled);
    EXPECT_EQ(orders[1].order->id, id);
    EXPECT_EQ(orders[2].kind, OrderStreamEventKind::rejected);
    EXPECT_EQ(rejections.count(), 1);
    ASSERT_EQ(credits.count(), 1);
    // A QSignalSpy is a list of emissions, each a list of arguments, so this is the first argument
    // of the first credit message.
    EXPECT_EQ(credits.first().first().value<WalletCreditStreamMessage>().toProfileId, 2);
}

// Checks the less obvious routing rules by feeding frames directly, and records for each the
// signals that fired, in order, with the details that matter.
TEST_F(OrdersStreamServiceTest, RoutingRulesAndPing) {
    QStringList seen;
    // The returned lambda takes any arguments, so one helper fits signals of different signatures.
    // It keeps only a pointer to the text, which is fine for the string literals passed here.
    auto note = [&seen](const char* what) { return [&seen, what](auto&&...) { seen << QString::fromLatin1(what); }; };
    QObject::connect(service.get(), &OrdersStreamService::walletUpdatedMessages, service.get(), note("snapshot"));
    QObject::connect(service.get(), &OrdersStreamService::walletCreditMessages, service.get(), note("credit"));
    // Kinds are written as their numeric enum values, so "position:2" below depends on the order
    // of the enumerators. Inserting one in the middle changes the expected strings.
    QObject::connect(
        service.get(), &OrdersStreamService::positionMessages, service.get(),
        [&seen](const PositionStreamMessage& m) { seen << QStringLiteral("position:%1").arg(int(m.kind)); });
    QObject::connect(service.get(), &OrdersStreamService::messages, service.get(),
                     [&seen](const OrderStreamMessage& m) {
                         // A bool is formatted as 0 or 1: "order:7:1" is kind 7 with
                         // refreshRequired set.
                         seen << QStringLiteral("order:%1:%2").arg(int(m.kind)).arg(m.refreshRequired);
                     });
    QObject::connect(&chat, &SupportChatRealtimeBus::receiptEvent, &chat,
                     [&seen](const SupportChatReceiptEvent& r) { seen << QStringLiteral("receipt:") + r.status; });
    QObject::connect(service.get(), &OrdersStreamService::sessionEnded, service.get(),
                     [&seen](const QString& reason) { seen << QStringLiteral("ended:") + reason; });
    struct Case {
        const char* frame;
        QStringList expected;
    };
    // A closing message is trimmed, and a default text stands in when there is none. A
    // wallet.updated frame also counts as a credit when it carries txn_type CREDIT_TRANSFER; the
    // next case differs only in lacking it and gives a snapshot alone. The text "true" does not
    // set refreshRequired, only a JSON true does. An event ending in .receipt reaches the bus even
    // under an unfamiliar prefix, with the status defaulting to delivered. The order.placed frame,
    // the deal without an id and the text that is not JSON produce nothing.
    const Case cases[] = {
        {R"({"event":"session.ended","data":{"reason":"locked","message":" Your account is locked. "}})",
         {"ended:Your account is locked."}},
        {R"({"event":"session.ended","data":{"reason":"logged_out"}})",
         {"ended:Your session has ended. Please sign in again."}},
        {R"({"event":"wallet.updated","data":{"profile_id":2,"amount":5,"to_profile_id":2,"txn_type":"CREDIT_TRANSFER"}})",
         {"snapshot", "credit"}},
        {R"({"event":"wallet.updated","data":{"profile_id":2,"amount":5,"to_profile_id":2}})", {"snapshot"}},
        {R"({"event":"wallet.updated","data":{"profile_id":2,"credit_balance":5}})", {"snapshot"}},
        {R"({"channel":"Wallet","data":{"profile_id":2,"credit_balance":5}})", {"snapshot"}},
        {R"({"event":"positions.updated","data":{"id":1}})", {"position:3"}},
        {R"({"event":"position.updated","data":{"id":1,"status":"closed"}})", {"position:2"}},
        {R"({"event":"order.canceled","data":{"id":1}})", {"order:3:0"}},
        {R"({"event":"order.placed","data":{"id":1}})", {}},
        {R"({"event":"gap_recovery","data":{"refresh_required":"true"}})", {"order:7:0"}},
        {R"({"event":"gap_recovery","data":{"refresh_required":true}})", {"order:7:1"}},
        {R"({"event":"anything.receipt","data":{"conversation_id":"c"}})", {"receipt:delivered"}},
        {R"({"event":"order.created","data":{"id":"x","order":"not a map"}})", {"order:0:0"}},
        {R"({"event":"deal.created","data":{"event":"a"}})", {}},
        {R"(not json at all)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        seen.clear();
        service->handleFrame(WsFrame::decode(QString::fromLatin1(c.frame)));
        // Runs queued deliveries now. Without it a frame's signals could be missing here and turn
        // up in the next case's list.
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, c.expected);
    }
}

// Each routing rule once: which signal (or bus) an event lands on.
TEST_F(OrdersStreamServiceTest, EveryRoutingRuleOnce) {
    QStringList seen;
    auto mark = [&seen](const char* what) { return [&seen, what](auto&&...) { seen << QString::fromLatin1(what); }; };
    OrdersStreamService* s = service.get();
    QObject::connect(s, &OrdersStreamService::messages, s, mark("order"));
    QObject::connect(s, &OrdersStreamService::feedItems, s, mark("feed"));
    QObject::connect(s, &OrdersStreamService::positionMessages, s, mark("position"));
    // Deals carry their kind in the mark because the update and opened frames share a signal and
    // differ only there: 1 for deal.update, 0 for deal.opened.
    QObject::connect(s, &OrdersStreamService::dealMessages, s,
                     [&seen](const DealStreamMessage& m) { seen << QStringLiteral("deal:%1").arg(int(m.kind)); });
    QObject::connect(s, &OrdersStreamService::walletCreditMessages, s, mark("credit"));
    QObject::connect(s, &OrdersStreamService::walletUpdatedMessages, s, mark("snapshot"));
    QObject::connect(s, &OrdersStreamService::rejectionLogMessages, s, mark("rejection"));
    QObject::connect(s, &OrdersStreamService::marketStatusMessages, s, mark("market"));
    QObject::connect(s, &OrdersStreamService::scriptQuantityMessages, s, mark("quantity"));
    QObject::connect(s, &OrdersStreamService::brokerageMessages, s, mark("brokerage"));
    QObject::connect(s, &OrdersStreamService::binaryTradeMessages, s, mark("binary"));
    QObject::connect(&chat, &SupportChatRealtimeBus::messageEvent, &chat, mark("chat"));
    QObject::connect(&chat, &SupportChatRealtimeBus::receiptEvent, &chat, mark("receipt"));
    struct Case {
        const char* frame;
        const char* expected;
    };
    // A frame without an event name is routed by its channel, and an unfamiliar event such as
    // "custom" still reaches chat through the channel support_chat. An empty expectation means
    // nobody may hear the frame: a deal whose id is only a space, the groups channel, and an
    // unknown event.
    const Case cases[] = {
        {R"({"event":"position.created","data":{"id":1}})", "position"},
        {R"({"event":"deal.update","data":{"id":1}})", "deal:1"},
        {R"({"event":"deal.opened","data":{"id":1}})", "deal:0"},
        {R"({"event":"deal.opened","data":{"id":" "}})", ""},
        {R"({"event":"credit_transferred","data":{"amount":5,"to_profile_id":2}})", "credit"},
        {R"({"event":"wallet","data":{"profile_id":2,"credit_balance":1}})", "snapshot"},
        {R"({"event":"rejection_log.created","data":{"id":3}})", "rejection"},
        {R"({"event":"binary_trades","data":{"id":3}})", "binary"},
        {R"({"channel":"binary_trade","data":{"id":3}})", "binary"},
        {R"({"event":"order.updated","data":{"id":3}})", "order"},
        {R"({"event":"subscription.subscribed"})", "order"},
        {R"({"event":"market_status.updated","data":{"reason":"x"}})", "market"},
        {R"({"event":"script_quantity.updated","data":{"profile_id":3}})", "quantity"},
        {R"({"event":"brokerage.updated","data":{"profile_id":3}})", "brokerage"},
        {R"({"event":"support_chat.message","data":{"conversation_id":"c"}})", "chat"},
        {R"({"event":"support_chat.receipt","data":{"conversation_id":"c"}})", "receipt"},
        {R"({"event":"support_chat.message_deleted","data":{"conversation_id":"c"}})", "chat"},
        {R"({"event":"support_chat.typing","data":{"conversation_id":"c"}})", "chat"},
        {R"({"event":"custom","channel":"support_chat","data":{"conversation_id":"c"}})", "chat"},
        {R"({"event":"notification.created","data":{"title":"t"}})", "feed"},
        {R"({"channel":"notifications","data":{"title":"t"}})", "feed"},
        {R"({"channel":"groups","data":{"x":1}})", ""},
        {R"({"event":"totally.unknown","data":{"x":1}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        seen.clear();
        service->handleFrame(WsFrame::decode(QString::fromLatin1(c.frame)));
        QCoreApplication::processEvents();
        // Joining the marks also catches double routing: a frame landing on two signals would read
        // "order,feed" and fail, while one landing nowhere gives the empty string.
        EXPECT_EQ(seen.join(u','), QString::fromLatin1(c.expected));
    }
}

// The connection is not opened in this test, so each request to the server can be read from the
// pending queue.
TEST_F(OrdersStreamServiceTest, BinarySymbolsAreNormalisedAndOnlySubscribedOnesUnsubscribe) {
    // Three entries shrink to one symbol: the padded one is trimmed, the second then equals it,
    // and the empty one is dropped.
    service->subscribeBinaryTrades({QStringLiteral(" EURUSD "), QStringLiteral("EURUSD"), QString()});
    EXPECT_EQ(service->binarySymbols(), QStringList{QStringLiteral("EURUSD")});
    service->subscribeBinaryTrades({QStringLiteral("GBPUSD")});
    // A second call adds to the set, and the request sent lists the whole set, not just the new
    // symbol.
    EXPECT_TRUE(connection->pendingQueue().last().contains(u"[\"EURUSD\",\"GBPUSD\"]"));
    const qsizetype queued = connection->pendingQueue().size();
    // XAU was not subscribed, so there is nothing to tell the server and the queue must keep its
    // length.
    service->unsubscribeBinaryTrades({QStringLiteral("XAU")});
    EXPECT_EQ(connection->pendingQueue().size(), queued);
}

// The coordinator's alerts: one per order and kind within 15 s of the first, across the order
// event and the notification paths.
class CoordinatorAlertTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so connection, pages, feeds and settings
    // exist before the service and coordinator that use them. The flag, the counter and the clock
    // are declared after the coordinator, so its callbacks may read them only once construction is
    // over.
    CoordinatorAlertTest()
        : connection(
              QStringLiteral("stream"), [] { return QUrl(); }, [] { return test::standardHeaders(); }),
          service(OrdersStreamService::Dependencies{
              .connection = connection, .pages = pages, .readEvent = ordersStreamEventReader()}),
          coordinator(AccountStreamCoordinator::Dependencies{.service = service,
                                                             .feeds = feeds,
                                                             .settings = [this] { return &settings; },
                                                             .isClientSession = [this] { return client; },
                                                             .playAlert = [this] { ++sounds; },
                                                             .now = [this] { return now; }}) {}

    // Pumps the event loop before returning, so a caller can check sounds and feeds on the very
    // next line.
    void feed(const char* frame) {
        service.handleFrame(WsFrame::decode(QString::fromLatin1(frame)));
        QCoreApplication::processEvents();
    }

    WSService connection;
    OrdersStreamPageRegistry pages;
    AccountStreamRegistry feeds;
    NotificationSettingsStore settings{std::make_shared<HiveStorage>()}; // no box: every kind on
    OrdersStreamService service;
    AccountStreamCoordinator coordinator;
    // Whether the session belongs to a client. The coordinator asks through a callback, so a test
    // can change it at any time before feeding a frame.
    bool client = true;
    int sounds = 0;
    // Stands still unless a test moves it, which makes the alert window exact instead of dependent
    // on how fast the test runs.
    QDateTime now = QDateTime(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC);
};

// Repeating this one frame repeats the same order and kind, so its alerts share the key
// "77:pendingOrder" and compete for one window.
constexpr const char* kLimitCreated =
    R"({"event":"order.created","data":{"id":77,"order_type":"LIMIT","side":"BUY","lots":"2","symbol":"GOLD","price":"61250.0"}})";

TEST_F(CoordinatorAlertTest, DedupeWindowAcrossBothPaths) {
    coordinator.start();
    feed(kLimitCreated);
    EXPECT_EQ(sounds, 1);
    // Ten seconds after the first alert is still inside the 15 s window, so the repeat stays
    // silent. It must not restart the window either, or the frame at 16 s would be silent too.
    now = now.addSecs(10);
    feed(kLimitCreated);
    EXPECT_EQ(sounds, 1);
    now = now.addSecs(6); // 16 s after the first: the window ran from the first alert
    feed(kLimitCreated);
    EXPECT_EQ(sounds, 2);
    now = now.addSecs(1);
    // Arrives 1 s after the second alert and names the same order and kind, so it makes no sound.
    // The notification itself is still stored: the window holds back the alert, not the feed
    // entry.
    feed(
        R"({"event":"notification.created","data":{"body":"Buy Limit pending order placed","order_id":77,"created_at":"2025-01-01T10:00:00Z"}})");
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(feeds.notifications().size(), 1);
    // Stopping empties the feeds and also forgets past alerts. The clock has not moved since the
    // silent notification, yet the same order sounds again after the restart.
    coordinator.stop();
    EXPECT_TRUE(feeds.notifications().isEmpty());
    coordinator.start();
    feed(kLimitCreated);
    EXPECT_EQ(sounds, 3);
}

TEST_F(CoordinatorAlertTest, AlertBodyAndWhoGetsAlerts) {
    OrderRecord order;
    order.id = 77;
    order.orderType = QStringLiteral("LIMIT");
    order.side = QStringLiteral("BUY");
    order.lots = QStringLiteral("2");
    order.symbol = QStringLiteral("GOLD");
    order.price = QStringLiteral("61250.0");
    const auto placed = PendingOrderLocalAlert::fromOrder(OrderStreamEventKind::created, order);
    // Numbers lose their trailing zeros: "61250.0" is shown as 61250, and further down "2.50" lots
    // as 2.5.
    EXPECT_EQ(placed->body, QStringLiteral("Buy Limit placed \u2014 2 GOLD @ 61250"));
    EXPECT_EQ(placed->dedupeKey, QStringLiteral("77:pendingOrder"));
    // Once an execution price is set, the filled alert shows it in place of the order's own price,
    // here 61250.5 instead of 61250.
    order.executionPrice = QStringLiteral("61250.5");
    order.lots = QStringLiteral("2.50");
    const auto filled = PendingOrderLocalAlert::fromOrder(OrderStreamEventKind::filled, order);
    EXPECT_EQ(filled->title, QStringLiteral("Order executed"));
    EXPECT_EQ(filled->body, QStringLiteral("Buy Limit executed \u2014 2.5 GOLD @ 61250.5"));
    // An update that leaves the order OPEN is no news to the user and gives no alert; nor does the
    // creation of a MARKET order below.
    order.status = QStringLiteral("OPEN");
    EXPECT_FALSE(PendingOrderLocalAlert::fromOrder(OrderStreamEventKind::updated, order));
    order.orderType = QStringLiteral("MARKET");
    EXPECT_FALSE(PendingOrderLocalAlert::fromOrder(OrderStreamEventKind::created, order));

    // Outside a client session order events make no sound, but a notification with a recognised
    // body still does, even when its created_at cannot be read as a date. The "Hello there" one is
    // silent, and both are stored in the feed.
    client = false;
    coordinator.start();
    feed(kLimitCreated);
    EXPECT_EQ(sounds, 0);
    feed(R"({"event":"notification.created","data":{"body":"Order executed","order_id":5,"created_at":"x"}})");
    EXPECT_EQ(sounds, 1);
    feed(R"({"event":"notification.created","data":{"body":"Hello there","id":"n2"}})");
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(feeds.notifications().size(), 2);
}

TEST_F(CoordinatorAlertTest, StopRacesAFrameInALoop) {
    for (int i = 0; i < 200; ++i) {
        coordinator.start();
        // Calls handleFrame directly rather than feed(), which would pump the event loop and
        // deliver the notification before stop() gets its turn.
        service.handleFrame(
            WsFrame::decode(QString::fromLatin1(R"({"event":"notification.created","data":{"body":"b","id":"n"}})")));
        coordinator.stop(); // the queued delivery must find nobody
        QCoreApplication::processEvents();
        ASSERT_TRUE(feeds.notifications().isEmpty()) << i;
    }
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

// The bus is checked without pumping the event loop, so its events are expected to be delivered
// inside handleFrame itself.
TEST_F(OrdersStreamServiceTest, SupportChatEventsReachTheBus) {
    QList<SupportChatWsEvent> events;
    QList<SupportChatReceiptEvent> receipts;
    QObject::connect(&chat, &SupportChatRealtimeBus::messageEvent, &chat,
                     [&](const SupportChatWsEvent& e) { events << e; });
    QObject::connect(&chat, &SupportChatRealtimeBus::receiptEvent, &chat,
                     [&](const SupportChatReceiptEvent& r) { receipts << r; });
    auto frame = [this](const char* text) { service->handleFrame(WsFrame::decode(QString::fromLatin1(text))); };
    frame(
        R"({"event":"support_chat.message_edited","data":{"conversation_id":"c1","message_id":"m","sender_profile_id":"42"}})");
    frame(R"({"event":"support_chat.mention","data":{"conversation_id":"c1","sender_profile_id":"4.2"}})");
    frame(R"({"event":"support_chat.message","data":{"text":"no ids"}})");
    frame(
        R"({"event":"support_chat.receipt","conversation_id":"c2","data":{"last_read_at":5,"last_delivered_at":"2025-01-01T00:00:00Z"}})");
    frame(R"({"event":"support_chat.receipt","data":{"status":"read"}})");
    // Three chat message frames went in and two come out: the one without a conversation_id is
    // dropped.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].kind, SupportChatWsKind::edited);
    EXPECT_EQ(events[0].senderProfileId, 42);
    EXPECT_EQ(events[1].kind, SupportChatWsKind::mention);
    // A sender id given as text must be a whole number: "42" is read as 42, while "4.2" becomes 0
    // and the event is still delivered.
    EXPECT_EQ(events[1].senderProfileId, 0);
    // The receipt that has only a status is dropped for want of a conversation. The other one has
    // its conversation_id beside data rather than inside it, and is found there.
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts[0].conversationId, QStringLiteral("c2"));
    EXPECT_EQ(receipts[0].status, QStringLiteral("delivered"));
    // A bare number is not taken as a time, so last_read_at stays unset without costing the
    // receipt its valid last_delivered_at.
    EXPECT_FALSE(receipts[0].lastReadAt);
    EXPECT_TRUE(receipts[0].lastDeliveredAt);
}

// The ping is recognised whatever its case or surrounding spaces, and also when the event name
// sits inside data.
TEST_F(OrdersStreamServiceTest, PingIsAnsweredAndNotRouted) {
    int routed = 0;
    QObject::connect(service.get(), &OrdersStreamService::feedItems, service.get(), [&routed] { ++routed; });
    service->handleFrame(WsFrame::decode(QStringLiteral(R"({"event":"PING"})")));
    service->handleFrame(WsFrame::decode(QStringLiteral(R"({"data":{"event":" ping "}})")));
    QCoreApplication::processEvents();
    EXPECT_EQ(routed, 0);
    // With the connection closed the answers stay queued, one for each ping.
    EXPECT_EQ(connection->pendingQueue().count(QStringLiteral(R"({"event":"pong"})")), 2);
}

TEST_F(OrdersStreamServiceTest, DisconnectDuringConnectSuppressesTheSubscriptionInALoop) {
    for (int i = 0; i < 50; ++i) {
        received.clear();
        // A QCoro task starts running when it is called, up to its first suspension. The
        // disconnect therefore begins while the connect is still under way, and only afterwards
        // are both run to their end.
        auto connecting = service->connect();
        auto closing = service->disconnect();
        runTask(std::move(connecting));
        runTask(std::move(closing));
        // Gives anything still queued by the abandoned connect a chance to run, so a late
        // subscription or activation would show in the checks.
        QCoreApplication::processEvents();
        ASSERT_FALSE(service->isActive()) << i;
        ASSERT_FALSE(connection->isConnected()) << i;
        ASSERT_EQ(subscriptions(), 0) << i;
    }
}

// Each fill returns a token, and only the holder of the current one can empty the slot. A screen
// that closes after its successor has opened thus cannot remove the successor's handler.
TEST(OrdersStreamPageRegistry, TokensKeepANewerScreensSlotAndClearKeepsFlags) {
    OrdersStreamPageRegistry registry;
    int older = 0;
    int newer = 0;
    const quint64 first = registry.dealsHandler.fill([&older](const DealStreamMessage&) { ++older; });
    registry.dealsHandler.fill([&newer](const DealStreamMessage&) { ++newer; });
    EXPECT_FALSE(registry.dealsHandler.release(first)); // the closing older screen
    registry.dispatchDeal(DealStreamMessage{});
    EXPECT_EQ(older, 0);
    EXPECT_EQ(newer, 1);
    registry.tradesIsClient = false;
    // Clearing empties the handler slots but leaves tradesIsClient at the value set just before.
    registry.clear();
    EXPECT_FALSE(registry.dealsHandler.isFilled());
    EXPECT_FALSE(registry.tradesIsClient);

    AccountStreamRegistry feeds;
    AccountStreamFeedItem a;
    a.id = QStringLiteral("n1");
    a.title = QStringLiteral("first");
    AccountStreamFeedItem b = a;
    b.title = QStringLiteral("second");
    // Both items have the id n1, so the second replaces the first instead of joining it: one entry
    // remains, with the newer title.
    feeds.prepend(a);
    feeds.prepend(b);
    ASSERT_EQ(feeds.notifications().size(), 1);
    EXPECT_EQ(feeds.notifications().first().title, QStringLiteral("second"));
    a.channel = AccountStreamChannel::orders;
    feeds.prepend(a);
    EXPECT_TRUE(feeds.messages().isEmpty());
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

// Malformed frames: cut, with bytes changed or with values of other kinds, never crash the
// handling and leave later frames handled.
TEST(OrdersStreamServiceRobustness, MangledFramesAreDroppedAndLaterFramesStillHandled) {
    WSService connection(
        QStringLiteral("stream"), [] { return QUrl(); }, [] { return test::standardHeaders(); });
    OrdersStreamPageRegistry pages;
    SupportChatRealtimeBus chat;
    OrdersStreamService service(OrdersStreamService::Dependencies{
        .connection = connection, .pages = pages, .supportChat = &chat, .readEvent = ordersStreamEventReader()});
    // Even unedited, the seeds hold values of unexpected kinds: lists or objects where a number or
    // text belongs, JSON packed into strings, nulls inside arrays. Each reaches a different part
    // of the reader.
    const QStringList seeds = {
        QStringLiteral(R"({"event":"order.filled","data":{"id":1,"order":{"lots":"2"},"price":[1,2]}})"),
        QStringLiteral(
            R"({"event":"wallet.updated","data":{"profile_id":2,"amount":{"x":1},"transaction":"{\"amount\":3}"}})"),
        QStringLiteral(R"({"event":"deal.closed","data":[null,"{\"deal\":{\"id\":9}}",{"record":[]}]})"),
        QStringLiteral(
            R"({"event":"script_quantity.updated","data":{"profile_id":1,"exchanges":[{"groups":[{"symbols":[7,null]}]}]}})"),
        QStringLiteral(
            R"({"events":[{"event":"rejection.created","data":{"id":"5","lots":true}},{"channel":"notifications","data":[{"title":1}]}]})"),
        QStringLiteral(R"({"event":"support_chat.receipt","data":{"conversation_id":{"a":1},"last_read_at":"x"}})"),
    };
    // A fixed seed makes a failure repeatable. The engine's output is set by the C++ standard, and
    // plain remainders are used because the library distributions may give different results
    // between implementations.
    std::mt19937 random(22);
    int handled = 0;
    QObject::connect(&service, &OrdersStreamService::marketStatusMessages, &service, [&handled] { ++handled; });
    for (int i = 0; i < 2000; ++i) {
        QString frame = seeds[i % seeds.size()];
        // Between 0 and 3 edits, so some frames pass through whole.
        const int edits = int(random() % 4);
        // A cut at position 0 leaves the frame empty, and the next position would then be a
        // remainder by zero, so the loop ends there.
        for (int e = 0; e < edits && !frame.isEmpty(); ++e) {
            const int at = int(random() % frame.size());
            switch (random() % 3) {
            case 0:
                frame.truncate(at);
                break;
            case 1:
                // The ten characters are mostly JSON punctuation, which breaks structure more
                // often than random letters would. The remainder by 10 stays clear of the
                // literal's closing null.
                frame[at] = QChar(u"{}[]\":,0an"[random() % 10]);
                break;
            default:
                frame.remove(at, 1);
            }
        }
        service.handleFrame(WsFrame::decode(frame));
        // A sound frame follows every mangled one. If a damaged frame left the service stuck, or
        // stopped it from handling the next, the total would fall short of 2000.
        service.handleFrame(
            WsFrame::decode(QStringLiteral(R"({"event":"market_status.updated","data":{"reason":"ok"}})")));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 2000);
}

} // namespace
} // namespace brakenvale
