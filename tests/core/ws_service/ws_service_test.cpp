#include "core/ws_service/ws_service.h"

#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include "sandbox/market_stream.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QWebSocket>

#include <gmock/gmock.h>

namespace brakenvale::test {
namespace {

using sandbox::SandboxServer;

class WSServiceTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::MarketStream::of(server())->setTicking(false);
        QObject::connect(&server(), &SandboxServer::socketTextReceived, &server(),
                         [this](const QString& path, const QString& text) {
                             if (path == QLatin1String(SandboxServer::kMarketStreamPath))
                                 received.append(text);
                         });
        service = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
    }
    void TearDown() override {
        service.reset();
        SandboxFixture::TearDown();
    }

    QList<QStringList> receivedSymbolBatches() const {
        QList<QStringList> out;
        for (const QString& text : received)
            out.append(QJsonDocument::fromJson(text.toUtf8())
                           .object()
                           .value(QLatin1String("symbols"))
                           .toVariant()
                           .toStringList());
        return out;
    }

    QStringList received;
    std::unique_ptr<WSService> service;
};

TEST_F(WSServiceTest, ConnectsWithTheStandardHeadersAndBatchesSubscriptions) {
    ASSERT_TRUE(runTask(service->connect()));
    ASSERT_TRUE(service->isConnected());
    const auto sockets = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath));
    ASSERT_EQ(sockets.size(), 1);
    EXPECT_EQ(sockets.first()->request().rawHeader("deviceType"), "windows");
    EXPECT_EQ(sockets.first()->request().rawHeader("deviceToken"), "xxxx");

    QStringList symbols;
    for (int i = 0; i < 120; ++i)
        symbols.append(QStringLiteral("S%1").arg(i));
    service->subscribeToTickers(symbols);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    const auto batches = receivedSymbolBatches();
    EXPECT_EQ(batches[0].size(), 50);
    EXPECT_EQ(batches[1].size(), 50);
    EXPECT_EQ(batches[2].size(), 20);
    EXPECT_EQ(batches[2].last(), QStringLiteral("S119"));
    EXPECT_TRUE(received[0].startsWith(QStringLiteral("{\"action\":\"subscribe\",\"symbols\":[")));

    received.clear();
    service->subscribeToTickers({QStringLiteral("  ABC "), QStringLiteral("ABC"), QString()});
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], QStringLiteral("{\"action\":\"subscribe\",\"symbols\":[\"ABC\"]}"));
}

TEST_F(WSServiceTest, MergesSubscriptionsWhileDownAndFlushesQueuedMessagesFirst) {
    const QJsonObject channelSubscribe{{QStringLiteral("action"), QStringLiteral("subscribe")},
                                       {QStringLiteral("symbols"), QJsonArray{}},
                                       {QStringLiteral("channels"), QJsonArray{QStringLiteral("orders")}}};
    service->send(QJsonObject{{QStringLiteral("action"), QStringLiteral("hello")}});
    service->subscribeToTickers({QStringLiteral("X"), QStringLiteral("Y")});
    service->send(channelSubscribe);
    service->subscribeToTickers({QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("W")});
    // Subscribe then unsubscribe while down must leave W unsubscribed.
    service->send(QJsonObject{{QStringLiteral("action"), QStringLiteral("unsubscribe")},
                              {QStringLiteral("symbols"), QJsonArray{QStringLiteral("W")}}});
    EXPECT_EQ(service->pendingSymbols(), (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(service->pendingQueue().size(), 3);

    ASSERT_TRUE(runTask(service->connect()));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received[0], QStringLiteral("{\"action\":\"hello\"}"));
    EXPECT_TRUE(received[1].contains(QStringLiteral("\"channels\":[\"orders\"]")));
    EXPECT_EQ(received[2], QStringLiteral("{\"action\":\"unsubscribe\",\"symbols\":[\"W\"]}"));
    EXPECT_EQ(received[3], QStringLiteral("{\"action\":\"subscribe\",\"symbols\":[\"X\",\"Y\",\"Z\"]}"));
    EXPECT_EQ(sandbox::MarketStream::of(server())->subscriptionCounts(),
              (QHash<QString, int>{{"X", 1}, {"Y", 1}, {"Z", 1}}));
}

TEST_F(WSServiceTest, QueueWhileDownKeepsTheNewest2000) {
    for (int i = 0; i <= 2000; ++i)
        service->send(QJsonObject{{QStringLiteral("n"), i}});
    ASSERT_EQ(service->pendingQueue().size(), 2000);
    EXPECT_EQ(service->pendingQueue().first(), QStringLiteral("{\"n\":1}"));
    EXPECT_EQ(service->pendingQueue().last(), QStringLiteral("{\"n\":2000}"));
}

TEST_F(WSServiceTest, ReconnectsByItselfAfterALossButNotAfterARequestedClose) {
    ASSERT_TRUE(runTask(service->connect()));
    server().dropSockets(QString::fromLatin1(SandboxServer::kMarketStreamPath));
    ASSERT_TRUE(waitUntil([&] { return !service->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return service->isConnected(); }));
    EXPECT_EQ(service->reconnectAttempts(), 0);

    ASSERT_TRUE(runTask(service->disconnect()));
    EXPECT_FALSE(service->isConnected());
    EXPECT_FALSE(service->reconnectPending());
    EXPECT_TRUE(waitUntil([&] { return server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).isEmpty(); }));
}

TEST_F(WSServiceTest, FailedConnectSchedulesBackoffAndNeverFailsTheCaller) {
    auto dead = makeService(QStringLiteral("market"), QUrl(QStringLiteral("ws://127.0.0.1:1/api/v1/ws/market")));
    QList<qint64> delays;
    QObject::connect(dead.get(), &WSService::reconnectScheduled,
                     [&](std::chrono::milliseconds delay) { delays.append(delay.count()); });
    ASSERT_TRUE(runTask(dead->connect()));
    EXPECT_FALSE(dead->isConnected());
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 3; }));
    ASSERT_TRUE(runTask(dead->dispose()));
    const qint64 count = delays.size();
    EXPECT_FALSE(dead->reconnectPending());
    ASSERT_TRUE(runTask(dead->connect()));
    EXPECT_EQ(delays.size(), count);
}

TEST_F(WSServiceTest, DecodesFramesInTheWorker) {
    // Only the price stream reads ticks in the worker; the other connections publish objects.
    for (const QString& name : {QStringLiteral("market"), QStringLiteral("stream")}) {
        SCOPED_TRACE(name.toStdString());
        auto connection = makeService(name, streamUrl(server(), SandboxServer::kMarketStreamPath));
        QList<WsFrame> frames;
        QObject::connect(connection.get(), &WSService::frameReceived, [&](const WsFrame& frame) { frames.append(frame); });
        ASSERT_TRUE(runTask(connection->connect()));
        QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).last();
        peer->sendTextMessage(QStringLiteral("{\"symbol\":\"GOLD\",\"bid\":2}"));
        peer->sendTextMessage(QStringLiteral("{\"event\":\"ping\"}"));
        peer->sendTextMessage(QStringLiteral("[1,2]"));
        peer->sendTextMessage(QStringLiteral("pong"));
        peer->sendBinaryMessage(QByteArray("a\xff" "b"));
        ASSERT_TRUE(waitUntil([&] { return frames.size() == 5; }));
        const QJsonObject tickObject{{QStringLiteral("symbol"), QStringLiteral("GOLD")}, {QStringLiteral("bid"), 2}};
        EXPECT_EQ(frames[0], name == QLatin1String("market")
                                 ? WsFrame::fromTick(WsTick{QStringLiteral("GOLD"), 2, 0, 0, std::nullopt})
                                 : WsFrame::fromObject(tickObject));
        EXPECT_EQ(frames[1], WsFrame::fromObject(QJsonObject{{QStringLiteral("event"), QStringLiteral("ping")}}));
        EXPECT_EQ(frames[2], WsFrame::fromList(QJsonArray{1, 2}));
        EXPECT_EQ(frames[3], WsFrame::fromText(QStringLiteral("pong")));
        EXPECT_EQ(frames[4], WsFrame::fromText(QStringLiteral("a\uFFFDb")));
        ASSERT_TRUE(runTask(connection->dispose()));
    }
}

// Whichever way a worker's thread ends, what holds timers there ends on that thread: Qt says so
// on the console ("Timers cannot be stopped from another thread") when it does not.
TEST_F(WSServiceTest, WorkerThreadsEndWithoutTimersLeftToOtherThreads) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QLatin1String("Timer")))
                warnings.append(text);
        });
    enum class Ending { dispose, destroyConnected, disconnectThenDestroy, threadQuitsUnderTheSocket };
    for (const Ending ending : {Ending::dispose, Ending::destroyConnected, Ending::disconnectThenDestroy,
                                Ending::threadQuitsUnderTheSocket}) {
        SCOPED_TRACE(int(ending));
        auto connection = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
        ASSERT_TRUE(runTask(connection->connect()));
        ASSERT_TRUE(connection->isConnected());
        if (ending == Ending::dispose) {
            ASSERT_TRUE(runTask(connection->dispose()));
        }
        if (ending == Ending::disconnectThenDestroy) {
            ASSERT_TRUE(runTask(connection->disconnect()));
        }
        if (ending == Ending::threadQuitsUnderTheSocket) {
            QPointer<QThread> thread = connection->workerThread();
            ASSERT_TRUE(thread);
            thread->quit();
            ASSERT_TRUE(waitUntil([&] { return !thread || connection->workerThread() != thread.data(); }));
        }
        connection.reset();
        QCoreApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Frames of one read arrive as one batch; whatever the batching, their order is the socket's,
// across ticks and other frames, and nothing is lost or repeated.
TEST_F(WSServiceTest, BatchedFramesKeepTheirOrder) {
    QList<WsFrame> frames;
    QObject::connect(service.get(), &WSService::frameReceived, [&](const WsFrame& frame) { frames.append(frame); });
    ASSERT_TRUE(runTask(service->connect()));
    QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).first();
    constexpr int kCount = 6000; // more than one batch
    for (int i = 0; i < kCount; ++i) {
        peer->sendTextMessage(i % 7 == 0 ? QStringLiteral("[%1]").arg(i)
                                         : QStringLiteral("{\"s\":\"S\",\"data\":{\"bp\":%1}}").arg(i));
    }
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= kCount; }));
    ASSERT_EQ(frames.size(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const WsFrame& frame = frames[i];
        const double value = frame.isList() ? frame.list.first().toDouble() : frame.tick.bid;
        ASSERT_EQ(value, double(i)) << i;
        ASSERT_EQ(frame.isList(), i % 7 == 0) << i;
    }
}

TEST(BackoffDelay, DoublesToThirtySecondsWithJitter) {
    const BackoffPolicy policy;
    const RandomSource random = seededRandom(3);
    const qint64 floors[] = {2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int attempt = 1; attempt <= 7; ++attempt) {
        const qint64 delay = backoffDelay(policy, attempt, random).count();
        EXPECT_GE(delay, floors[attempt - 1]) << attempt;
        EXPECT_LE(delay, floors[attempt - 1] + 2000) << attempt;
    }
    const RandomSource top = [](qint64, qint64 high) { return high; };
    EXPECT_EQ(backoffDelay(policy, 1, top).count(), 4000);
    EXPECT_EQ(backoffDelay(policy, 0, top).count(), 4000); // clamped to the first attempt
}

} // namespace
} // namespace brakenvale::test
