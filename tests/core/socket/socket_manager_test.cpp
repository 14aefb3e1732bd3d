/*
 * Follows the socket layer from the folding of single states up to three live sockets on the
 * sandbox server. The plain tests look at one function or at a connection that is down; the
 * fixture tests put a SocketManager over a market, an account and a surveillance service and run
 * sessions on it. Symbols enter through the manager or the repository and reach the server as
 * subscriptions, while ticks and status changes come back as signals. Where a reconnect could lose
 * or double something, the server's own counts are compared, not just the client's view.
 */
#include "core/socket/socket_manager.h"

#include "core/socket/connection_status_cubit.h"
#include "core/socket/market_data_repository_impl.h"
#include "core/socket/socket_keys.h"
#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include "sandbox/market_stream.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using sandbox::SandboxServer;
using State = SocketConnectionState;

ConnectionStatus statusOf(const char* key, State state) { return ConnectionStatus{QString::fromLatin1(key), state, {}, {}}; }

TEST(AggregateState, FoldsTheStatuses) {
    struct Case {
        QList<State> states;
        State expected;
    };
    // Connected needs all of them to be up: one live socket beside two offline ones still gives
    // offline. A single connecting one turns the mix into reconnecting, even with another offline,
    // and an empty list counts as offline.
    const Case cases[] = {
        {{State::connected, State::connected, State::connected}, State::connected},
        {{State::connected, State::connecting, State::offline}, State::reconnecting},
        {{State::connected, State::offline, State::offline}, State::offline},
        {{State::offline, State::offline, State::offline}, State::offline},
        {{}, State::offline},
    };
    for (const Case& c : cases) {
        QList<ConnectionStatus> statuses;
        for (State state : c.states)
            statuses.append(statusOf("k", state));
        EXPECT_EQ(aggregateState(statuses), c.expected);
    }
}

TEST(ManagedSocketConnection, TracksSymbolsWhileDownAndUnsubscribesIgnoringCase) {
    // The service is not connected in this test, so what the connection would send stays in its
    // outbox, where it can be counted and read.
    WSService service(QStringLiteral("market"), [] { return QUrl(); }, [] { return standardHeaders(); });
    ManagedSocketConnection connection(SocketKeys::priceFeed, std::chrono::seconds(12), &service, fastConnectionOptions());
    // Three entries leave one symbol: " abc " is trimmed to the same name and the empty one is
    // dropped. The repeated call adds no symbol and no message, so the outbox holds a single
    // entry.
    connection.subscribeSymbols({QStringLiteral("abc"), QStringLiteral(" abc "), QString()});
    connection.subscribeSymbols({QStringLiteral("abc")});
    EXPECT_EQ(connection.trackedSymbols(), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(connection.outbox().size(), 1);

    // ABC matches the tracked abc, and the message names the symbol as it was tracked, not as it
    // was passed here. NOPE is not tracked and must not appear in the message.
    connection.unsubscribeSymbols({QStringLiteral("ABC"), QStringLiteral("NOPE")});
    EXPECT_TRUE(connection.trackedSymbols().isEmpty());
    ASSERT_EQ(connection.outbox().size(), 2);
    EXPECT_EQ(connection.outbox().last(), QStringLiteral("{\"action\":\"unsubscribe\",\"symbols\":[\"abc\"]}"));
    // With no tracked symbol left to match, no message is queued at all, not even one with an
    // empty list.
    connection.unsubscribeSymbols({QStringLiteral("NOPE")});
    EXPECT_EQ(connection.outbox().size(), 2);

    // One symbol more than fits into a message, so this call adds two messages and takes the
    // outbox from 2 to 4.
    QStringList many;
    for (int i = 0; i < 51; ++i)
        many.append(QStringLiteral("S%1").arg(i));
    connection.subscribeSymbols(many);
    EXPECT_EQ(connection.outbox().size(), 4); // 50 + 1
}

TEST(ManagedSocketConnection, ControlFrames) {
    EXPECT_TRUE(ManagedSocketConnection::isControlFrame(WsFrame::fromText(QStringLiteral(" PING "))));
    EXPECT_TRUE(ManagedSocketConnection::isControlFrame(WsFrame::decode(QStringLiteral("{\"event\":\"pong\"}"))));
    // The type is looked at before the event: a tick that also carries the event ping is data and
    // must not be swallowed as a control frame. An array is no control frame whatever it holds.
    EXPECT_FALSE(ManagedSocketConnection::isControlFrame(WsFrame::decode(QStringLiteral("{\"type\":\"tick\",\"event\":\"ping\"}"))));
    EXPECT_FALSE(ManagedSocketConnection::isControlFrame(WsFrame::decode(QStringLiteral("[\"ping\"]"))));
}

// Creates the services for each test but leaves the manager to makeManager, so that a test can
// choose how long the price feed may stay silent before it counts as stale.
class SocketManagerTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        stream = sandbox::MarketStream::of(server());
        // With its own ticking off, the stream sends prices when a test calls step, which makes
        // the number of ticks predictable.
        stream->setTicking(false);
        market = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
        account = makeService(QStringLiteral("stream"), streamUrl(server(), SandboxServer::kAccountStreamPath));
        surveillance = makeService(QStringLiteral("surveillance"), streamUrl(server(), SandboxServer::kSurveillanceStreamPath));
    }
    void TearDown() override {
        // The manager holds plain pointers to the three services and has to be gone before they
        // are.
        manager.reset();
        market.reset();
        account.reset();
        surveillance.reset();
        // A gone service resumes what still waited on it (a forced reconnect's close) from the
        // event loop: let those waits end before the test does.
        QCoreApplication::processEvents();
        SandboxFixture::TearDown();
    }
    void makeManager(std::chrono::milliseconds priceStale = std::chrono::seconds(12)) {
        SocketManagerOptions options;
        options.connection = fastConnectionOptions();
        // The limit is captured by value because the manager may keep this function after
        // makeManager has returned. Keys other than the price feed keep their usual limits.
        options.staleAfter = [priceStale](const QString& key) {
            return key == SocketKeys::priceFeed ? priceStale : SocketKeys::staleAfterFor(key);
        };
        manager = std::make_unique<SocketManager>(
            QList<std::pair<QString, WSService*>>{{SocketKeys::priceFeed, market.get()},
                                                 {SocketKeys::orders, account.get()},
                                                 {SocketKeys::surveillance, surveillance.get()}},
            options);
    }
    // Counts sockets as the server sees them, so an old socket left open beside its successor
    // shows up as 2.
    int socketsOn(const char* path) { return int(server().sockets(QString::fromLatin1(path)).size()); }

    sandbox::MarketStream* stream = nullptr;
    std::unique_ptr<WSService> market, account, surveillance;
    std::unique_ptr<SocketManager> manager;
};

TEST_F(SocketManagerTest, SessionsConnectTheirKeysAndAggregateOverThem) {
    makeManager();
    ConnectionStatusCubit cubit(*manager);
    EXPECT_EQ(cubit.state().overall, State::offline);
    // Before a session both calls succeed but open nothing, since no key has been asked for yet.
    ASSERT_TRUE(runTask(manager->ensureConnected()));
    ASSERT_TRUE(runTask(manager->reconnectAll()));
    EXPECT_FALSE(market->isConnected());

    ASSERT_TRUE(runTask(manager->startSession({SocketKeys::priceFeed, SocketKeys::orders})));
    EXPECT_TRUE(market->isConnected());
    EXPECT_TRUE(account->isConnected());
    EXPECT_FALSE(surveillance->isConnected());
    EXPECT_EQ(cubit.state().overall, State::connected);
    // The cubit reports the keys of the session, two here, and not the three that the manager
    // knows.
    EXPECT_EQ(cubit.state().statuses.size(), 2);
    // Within a partial session this covers the keys of that session and must not pull in the
    // surveillance socket.
    ASSERT_TRUE(runTask(manager->ensureConnected()));
    EXPECT_FALSE(surveillance->isConnected());

    ASSERT_TRUE(runTask(manager->endSession()));
    EXPECT_FALSE(market->isConnected());
    // The connection object outlives the session and can still be asked for its status.
    EXPECT_EQ(manager->connection(SocketKeys::priceFeed)->status().state, State::offline);
    EXPECT_EQ(cubit.state().overall, State::offline);

    // Without a list the session takes in the three keys given to the manager.
    ASSERT_TRUE(runTask(manager->startSession()));
    EXPECT_TRUE(market->isConnected() && account->isConnected() && surveillance->isConnected());
    EXPECT_EQ(cubit.state().statuses.size(), 3);
    EXPECT_EQ(cubit.state().overall, State::connected);
}

TEST_F(SocketManagerTest, SymbolsBeforeTheSessionAreSubscribedOnFirstConnectAndTicksFlow) {
    makeManager();
    MarketDataRepositoryImpl repository(*manager);
    QList<PriceTick> ticks;
    QObject::connect(&repository.ticks(), &MarketDataRepository::tickReceived,
                     [&](const PriceTick& tick) { ticks.append(tick); });
    repository.ticks(); // a second use does not listen twice
    repository.subscribe({QStringLiteral("GOLD"), QStringLiteral("SILVER")});
    ASSERT_TRUE(runTask(manager->startSession()));
    // Both symbols have to be known to the server before the first step: two symbols in two steps
    // make the four ticks awaited below, and an early step would yield fewer.
    ASSERT_TRUE(waitUntil([&] { return stream->subscriptionCounts().size() == 2; }));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    stream->step();
    stream->step(); // flat, then nested
    ASSERT_TRUE(waitUntil([&] { return ticks.size() == 4; }));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // The first tick comes from the flat step and the last from the nested one, so both shapes are
    // seen to deliver prices.
    EXPECT_GT(ticks[0].quote.bid, 0);
    EXPECT_GT(ticks[3].quote.last, 0);
    // Each is stamped with the time it came in, in UTC.
    for (const PriceTick& tick : ticks) {
        EXPECT_TRUE(tick.receivedAt >= before && tick.receivedAt <= after) << tick.receivedAt.toString().toStdString();
        EXPECT_EQ(tick.receivedAt.timeSpec(), Qt::UTC);
        EXPECT_EQ(tick.quote.receivedAt, tick.receivedAt);
    }
    EXPECT_EQ(stream->subscriptionCounts(), (QHash<QString, int>{{"GOLD", 1}, {"SILVER", 1}}));
}

TEST_F(SocketManagerTest, QuietPriceFeedIsReconnectedButOrdersAreLeftAlone) {
    // The watchdog looks every 20 ms, so 60 ms of silence is found quickly, while the orders
    // connection keeps the limit that SocketKeys gives it.
    makeManager(std::chrono::milliseconds(60));
    QStringList priceDetails, orderDetails;
    // Both listeners are attached before the session starts, so no status change of the first
    // connect is missed. A status without a detail is recorded as an empty string.
    QObject::connect(manager->connection(SocketKeys::priceFeed), &ManagedSocketConnection::statusChanged,
                     [&](const ConnectionStatus& s) { priceDetails.append(s.detail.value_or(QString())); });
    QObject::connect(manager->connection(SocketKeys::orders), &ManagedSocketConnection::statusChanged,
                     [&](const ConnectionStatus& s) { orderDetails.append(s.detail.value_or(QString())); });
    manager->subscribeSymbols({QStringLiteral("GOLD")});
    ASSERT_TRUE(runTask(manager->startSession()));
    stream->setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return priceDetails.contains(QStringLiteral("stale connection")); }));
    // Seeing the stale detail is not enough: the feed must also be up again with its symbol
    // subscribed exactly once.
    ASSERT_TRUE(waitUntil([&] {
        return market->isConnected() && stream->subscriptionCounts() == QHash<QString, int>{{"GOLD", 1}};
    }));
    EXPECT_FALSE(orderDetails.contains(QStringLiteral("stale connection")));
    EXPECT_TRUE(account->isConnected());

    // Paused heartbeats do not notice the silence.
    manager->pauseHeartbeats();
    // Details recorded before the pause have to go, or the check would find the old stale entry.
    // The 200 ms watched below are more than three times the limit of 60 ms.
    priceDetails.clear();
    EXPECT_FALSE(waitUntil([&] { return priceDetails.contains(QStringLiteral("stale connection")); },
                           std::chrono::milliseconds(200)));
}

// A server's keep-alive frames count as activity: a stream with nothing else to say stays up.
TEST_F(SocketManagerTest, KeepAliveFramesKeepAQuietStreamConnected) {
    makeManager(std::chrono::milliseconds(150));
    QStringList priceDetails;
    QObject::connect(manager->connection(SocketKeys::priceFeed), &ManagedSocketConnection::statusChanged,
                     [&](const ConnectionStatus& s) { priceDetails.append(s.detail.value_or(QString())); });
    stream->setSilent(true);
    // A keep-alive every 30 ms fits five times into the limit of 150 ms. The 600 ms watched below
    // span four such limits, so a feed that ignored these frames would be found stale in that
    // time.
    server().setKeepAlive(std::chrono::milliseconds(30));
    ASSERT_TRUE(runTask(manager->startSession({SocketKeys::priceFeed})));
    EXPECT_FALSE(waitUntil([&] { return priceDetails.contains(QStringLiteral("stale connection")); },
                           std::chrono::milliseconds(600)));
    EXPECT_TRUE(market->isConnected());

    // Without them the same stream is found stale.
    server().setKeepAlive(std::chrono::milliseconds(0));
    EXPECT_TRUE(waitUntil([&] { return priceDetails.contains(QStringLiteral("stale connection")); }));
}

// Every connection is dropped 100 times; after each drop every connection comes back with
// exactly its subscriptions: no symbol lost, none subscribed twice.
TEST_F(SocketManagerTest, EveryConnectionRecoversItsSubscriptionsAfterRepeatedDrops) {
    // The default limit of 12 s is well above the 3 s a round may take, so the quiet feed is not
    // reconnected for staleness in the middle of one.
    makeManager();
    const QStringList symbols = {QStringLiteral("GOLD"), QStringLiteral("SILVER"), QStringLiteral("EURUSD")};
    manager->subscribeSymbols(symbols);
    ASSERT_TRUE(runTask(manager->startSession()));
    const QHash<QString, int> expected{{"GOLD", 1}, {"SILVER", 1}, {"EURUSD", 1}};
    // Asks both sides, because the client can already report connected while the server still
    // holds the old socket or has not yet read the subscriptions.
    const auto allBack = [&] {
        return market->isConnected() && account->isConnected() && surveillance->isConnected() &&
               socketsOn(SandboxServer::kMarketStreamPath) == 1 && socketsOn(SandboxServer::kAccountStreamPath) == 1 &&
               socketsOn(SandboxServer::kSurveillanceStreamPath) == 1 && stream->subscriptionCounts() == expected;
    };
    int connects = 0;
    QObject::connect(&server(), &SandboxServer::socketConnected, [&](const QString& path) {
        if (path == QLatin1String(SandboxServer::kMarketStreamPath))
            ++connects;
    });
    ASSERT_TRUE(waitUntil(allBack));
    for (int round = 0; round < 100; ++round) {
        // Just after a drop the old sockets can still look whole, and allBack would hold at once.
        // Requiring a connect beyond this count makes the round wait for a new market socket.
        const int before = connects;
        stream->dropAll();
        ASSERT_TRUE(waitUntil([&] { return connects > before && allBack(); }, std::chrono::seconds(3))) << "round " << round << ": "
                                                                 << stream->subscriptionCounts().size();
    }
    // Settled: nothing further arrives late.
    EXPECT_FALSE(waitUntil([&] { return !allBack(); }, std::chrono::milliseconds(100)));
    EXPECT_EQ(manager->aggregateStatus().overall, State::connected);
}

} // namespace
} // namespace brakenvale::test
