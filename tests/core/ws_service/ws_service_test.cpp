/*
 * Runs a WSService against a sandbox server in the same process and checks what each side sees.
 * Subscriptions and queued messages leave the service and are recorded as the server receives
 * them; texts sent by the server's peer socket come back as WsFrame values through frameReceived.
 * Frames cross sockets and threads on the way, so the tests wait for a count or a state before
 * they compare. The large tests send thousands of frames to span several batches, then check
 * order, completeness and that the threads end. The backoff calculation is tested last, without a
 * socket.
 */
#include "core/ws_service/ws_frame_decoder.h"
#include "core/ws_service/ws_service.h"

#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include "sandbox/market_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QWebSocket>

#include <gmock/gmock.h>

#include <algorithm>

namespace brakenvale::test {
namespace {

using sandbox::SandboxServer;

class WSServiceTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        // With the sandbox's own ticks off, the frames that arrive are those a test sends; a stray
        // tick would upset the exact counts below.
        sandbox::MarketStream::of(server())->setTicking(false);
        QObject::connect(&server(), &SandboxServer::socketTextReceived, &server(),
                         [this](const QString& path, const QString& text) {
                             if (path == QLatin1String(SandboxServer::kMarketStreamPath))
                                 received.append(text);
                         });
        // The service is built but not connected, so a test can also use it while it is down.
        service = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
    }
    // The service goes first, while the server it talks to still exists.
    void TearDown() override {
        service.reset();
        SandboxFixture::TearDown();
    }

    // Gives one inner list for each received text, in order of arrival. A text without symbols
    // gives an empty list, so the indexes match those of received.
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

    // Texts the server got on the market path, oldest first. Tests clear it to count anew.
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
    // The 120 symbols are sent at most 50 to a message, which makes 50, 50 and 20. The last entry,
    // S119, shows that the order is kept across messages.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    const auto batches = receivedSymbolBatches();
    EXPECT_EQ(batches[0].size(), 50);
    EXPECT_EQ(batches[1].size(), 50);
    EXPECT_EQ(batches[2].size(), 20);
    EXPECT_EQ(batches[2].last(), QStringLiteral("S119"));
    EXPECT_TRUE(received[0].startsWith(QStringLiteral("{\"action\":\"subscribe\",\"symbols\":[")));

    received.clear();
    // Names are trimmed, then repeats and empty names are dropped, so these three entries leave a
    // single ABC.
    service->subscribeToTickers({QStringLiteral("  ABC "), QStringLiteral("ABC"), QString()});
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], QStringLiteral("{\"action\":\"subscribe\",\"symbols\":[\"ABC\"]}"));
}

TEST_F(WSServiceTest, MergesSubscriptionsWhileDownAndFlushesQueuedMessagesFirst) {
    // This message names a channel and no symbols, so it cannot be merged into the symbol list and
    // has to wait in the queue as it is.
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
    // The two calls ask for X, Y and then Y, Z, W. Y is kept once, and the unsubscribe takes W out
    // again.
    EXPECT_EQ(service->pendingSymbols(), (QStringList{"X", "Y", "Z"}));
    // The queue holds hello, the channel message and the unsubscribe; the ticker subscriptions are
    // kept apart as pending symbols.
    EXPECT_EQ(service->pendingQueue().size(), 3);

    ASSERT_TRUE(runTask(service->connect()));
    // Four texts are due: the three queued ones in the order they were sent, then one subscribe
    // for all pending symbols.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received[0], QStringLiteral("{\"action\":\"hello\"}"));
    EXPECT_TRUE(received[1].contains(QStringLiteral("\"channels\":[\"orders\"]")));
    EXPECT_EQ(received[2], QStringLiteral("{\"action\":\"unsubscribe\",\"symbols\":[\"W\"]}"));
    EXPECT_EQ(received[3], QStringLiteral("{\"action\":\"subscribe\",\"symbols\":[\"X\",\"Y\",\"Z\"]}"));
    // Y was asked for twice while down, yet the server counts one subscription for it.
    EXPECT_EQ(sandbox::MarketStream::of(server())->subscriptionCounts(),
              (QHash<QString, int>{{"X", 1}, {"Y", 1}, {"Z", 1}}));
}

TEST_F(WSServiceTest, QueueWhileDownKeepsTheNewest2000) {
    // The loop includes 2000 and so sends 2001 messages, one more than the queue holds. The
    // oldest, n = 0, is dropped and n = 1 becomes the first.
    for (int i = 0; i <= 2000; ++i)
        service->send(QJsonObject{{QStringLiteral("n"), i}});
    ASSERT_EQ(service->pendingQueue().size(), 2000);
    EXPECT_EQ(service->pendingQueue().first(), QStringLiteral("{\"n\":1}"));
    EXPECT_EQ(service->pendingQueue().last(), QStringLiteral("{\"n\":2000}"));
}

TEST_F(WSServiceTest, ReconnectsByItselfAfterALossButNotAfterARequestedClose) {
    ASSERT_TRUE(runTask(service->connect()));
    server().dropSockets(QString::fromLatin1(SandboxServer::kMarketStreamPath));
    // The loss has to be seen first; without this wait the next one could pass on the old
    // connection.
    ASSERT_TRUE(waitUntil([&] { return !service->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return service->isConnected(); }));
    // A successful reconnect sets the counter back, so a later loss starts again from the shortest
    // delay.
    EXPECT_EQ(service->reconnectAttempts(), 0);

    ASSERT_TRUE(runTask(service->disconnect()));
    EXPECT_FALSE(service->isConnected());
    EXPECT_FALSE(service->reconnectPending());
    // The server learns of the close a little later than the service, so its socket list is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).isEmpty(); }));
}

TEST_F(WSServiceTest, FailedConnectSchedulesBackoffAndNeverFailsTheCaller) {
    // Port 1 on loopback is expected to have no listener, so each attempt is refused.
    auto dead = makeService(QStringLiteral("market"), QUrl(QStringLiteral("ws://127.0.0.1:1/api/v1/ws/market")));
    QList<qint64> delays;
    QObject::connect(dead.get(), &WSService::reconnectScheduled,
                     [&](std::chrono::milliseconds delay) { delays.append(delay.count()); });
    // The call succeeds although the attempt failed; the failure shows in isConnected and in the
    // scheduled delays.
    ASSERT_TRUE(runTask(dead->connect()));
    EXPECT_FALSE(dead->isConnected());
    // One connect call leads to at least three delays, so each failed retry schedules the next by
    // itself.
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 3; }));
    ASSERT_TRUE(runTask(dead->dispose()));
    const qint64 count = delays.size();
    EXPECT_FALSE(dead->reconnectPending());
    // After dispose, connect still completes for the caller but must not schedule anything, so the
    // number of delays stays the same.
    ASSERT_TRUE(runTask(dead->connect()));
    EXPECT_EQ(delays.size(), count);
}

TEST_F(WSServiceTest, DecodesFramesInTheWorker) {
    // Only the price stream reads ticks in the worker; the other connections publish objects.
    for (const QString& name : {QStringLiteral("market"), QStringLiteral("stream")}) {
        SCOPED_TRACE(name.toStdString());
        // Both connections use the same address, so the name alone decides whether a price becomes
        // a tick or stays an object.
        auto connection = makeService(name, streamUrl(server(), SandboxServer::kMarketStreamPath));
        QList<WsFrame> frames;
        QObject::connect(connection.get(), &WSService::frameReceived, [&](const WsFrame& frame) { frames.append(frame); });
        ASSERT_TRUE(runTask(connection->connect()));
        // The newest socket is taken, since the one from the round before may still be listed.
        QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).last();
        peer->sendTextMessage(QStringLiteral("{\"symbol\":\"GOLD\",\"bid\":2}"));
        peer->sendTextMessage(QStringLiteral("{\"event\":\"ping\"}"));
        peer->sendTextMessage(QStringLiteral("[1,2]"));
        peer->sendTextMessage(QStringLiteral("pong"));
        // The byte 0xff is not valid UTF-8 and is expected back as the replacement character
        // U+FFFD. The literal is split because the b would otherwise be read as part of the hex
        // escape.
        peer->sendBinaryMessage(QByteArray("a\xff" "b"));
        // Texts beyond ASCII, in and out of JSON, as the socket gave them.
        const QString symbol = QStringLiteral("ÄPFEL ✓ \U0001F4C8");
        peer->sendTextMessage(QStringLiteral("{\"symbol\":\"%1\",\"bid\":3}").arg(symbol));
        peer->sendTextMessage(QStringLiteral("naïve \U0001F4C8"));
        ASSERT_TRUE(waitUntil([&] { return frames.size() == 7; }));
        const QJsonObject tickObject{{QStringLiteral("symbol"), QStringLiteral("GOLD")}, {QStringLiteral("bid"), 2}};
        // Fields the message leaves out are expected as zero or as no value, so a tick with just
        // symbol and bid is still complete.
        EXPECT_EQ(frames[0], name == QLatin1String("market")
                                 ? WsFrame::fromTick(WsTick{QStringLiteral("GOLD"), 2, 0, 0, std::nullopt})
                                 : WsFrame::fromObject(tickObject));
        EXPECT_EQ(frames[1], WsFrame::fromObject(QJsonObject{{QStringLiteral("event"), QStringLiteral("ping")}}));
        EXPECT_EQ(frames[2], WsFrame::fromList(QJsonArray{1, 2}));
        EXPECT_EQ(frames[3], WsFrame::fromText(QStringLiteral("pong")));
        EXPECT_EQ(frames[4], WsFrame::fromText(QStringLiteral("a\uFFFDb")));
        EXPECT_EQ(frames[5], name == QLatin1String("market")
                                 ? WsFrame::fromTick(WsTick{symbol, 3, 0, 0, std::nullopt})
                                 : WsFrame::fromObject(
                                       QJsonObject{{QStringLiteral("symbol"), symbol}, {QStringLiteral("bid"), 3}}));
        EXPECT_EQ(frames[6], WsFrame::fromText(QStringLiteral("naïve \U0001F4C8")));
        ASSERT_TRUE(runTask(connection->dispose()));
    }
}

// The price stream reads later ticks into the batches the service gave back: every tick arrives
// as it was sent, with its own book and none left from the tick read there before, and a tick a
// listener keeps (every other one here, as a quote keeps the newest) stays as it was.
TEST_F(WSServiceTest, TicksReadIntoGivenBackBatchesArriveAndStayAsSent) {
    QList<WsFrame> expected;
    qsizetype arrived = 0;
    qsizetype differing = 0;
    QList<qsizetype> keptIndexes;
    QList<WsFrame> kept;
    QObject::connect(service.get(), &WSService::frameReceived, [&](const WsFrame& frame) {
        // Differences are counted rather than reported for each frame. A frame beyond the expected
        // ones counts as a difference too, and the size test keeps the index in range.
        differing += arrived < expected.size() && frame == expected[arrived] ? 0 : 1;
        // Every even arrival is copied together with its index, to be compared again once later
        // ticks have been read.
        if (arrived % 2 == 0) {
            keptIndexes.append(arrived);
            kept.append(frame);
        }
        ++arrived;
    });
    ASSERT_TRUE(runTask(service->connect()));
    QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).last();
    constexpr int kRounds = 6;
    constexpr int kPerRound = 700; // more than one batch each round
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPerRound; ++i) {
            // Numbers run on across the rounds, from 0 to 4199, so no two ticks carry the same
            // bid.
            const int n = round * kPerRound + i;
            const QString symbol = QStringLiteral("S%1").arg(n % 7);
            // Every third tick has no book, and the books differ in length.
            const bool book = n % 3 != 0;
            WsTick tick{symbol, double(n), 0, 0, std::nullopt};
            if (book) {
                // For n = 7 the book has one buy level at price 7 with quantity 8, and four sell
                // levels at 8, 9, 10 and 11 with quantities 1 to 4.
                tick.bidLevels = {{double(n), n % 50 + 1}};
                for (int level = 0; level <= n % 4; ++level)
                    tick.askLevels.append({double(n + level + 1), level + 1});
            }
            QStringList asks;
            for (const WsDepthLevel& level : std::as_const(tick.askLevels))
                asks.append(QStringLiteral(R"({"price":%1,"quantity":%2})").arg(level.price).arg(level.quantity));
            // %2 stands twice in the template and one arg call fills both places, so the bid and
            // the buy price are the same number, as in the expected tick.
            peer->sendTextMessage(
                book ? QStringLiteral(
                           R"({"symbol":"%1","bid":%2,"depth":{"buy":[{"price":%2,"quantity":%3}],"sell":[%4]}})")
                           .arg(symbol)
                           .arg(n)
                           .arg(n % 50 + 1)
                           .arg(asks.join(QLatin1Char(',')))
                     : QStringLiteral(R"({"symbol":"%1","bid":%2})").arg(symbol).arg(n));
            // The expected frame is added after the send, yet in time: delivery needs the event
            // loop, which next runs in the wait below.
            expected.append(WsFrame::fromTick(tick));
        }
        // Each round is delivered before the next is sent, so its batches are given back first.
        ASSERT_TRUE(waitUntil([&] { return arrived == (round + 1) * kPerRound; }));
    }
    EXPECT_EQ(differing, 0);
    qsizetype keptDiffering = 0;
    // Compared after all rounds, so a kept tick that shared storage with a reused batch would show
    // up here.
    for (qsizetype i = 0; i < kept.size(); ++i)
        keptDiffering += kept[i] == expected[keptIndexes[i]] ? 0 : 1;
    EXPECT_EQ(keptDiffering, 0);
    ASSERT_TRUE(runTask(service->dispose()));
}

// Whichever way a worker's thread ends, what holds timers there ends on that thread: Qt says so
// on the console ("Timers cannot be stopped from another thread") when it does not.
TEST_F(WSServiceTest, WorkerThreadsEndWithoutTimersLeftToOtherThreads) {
    // A message handler is a plain function pointer and its lambda cannot capture, so the list has
    // to be static. It is cleared because it outlives a single run.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QLatin1String("Timer")))
                warnings.append(text);
        });
    // Each value is one way to end a connected service. destroyConnected has no branch of its own
    // in the loop: the reset at the end is the whole case.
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
            // The thread object may be deleted while the test waits, and QPointer then turns null
            // instead of dangling.
            QPointer<QThread> thread = connection->workerThread();
            ASSERT_TRUE(thread);
            thread->quit();
            // Either the old thread object is gone or the service has moved on to a new one; both
            // mean that the quit took effect.
            ASSERT_TRUE(waitUntil([&] { return !thread || connection->workerThread() != thread.data(); }));
        }
        connection.reset();
        // Runs what is still queued for this thread, so that late warnings fall into the round
        // that caused them.
        QCoreApplication::processEvents();
    }
    // The old handler goes back before the result is reported, so the report itself is not
    // filtered.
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
        // Every seventh frame is a list and the others are ticks, and both carry their index: 14
        // is sent as [14], 15 as a tick with bid 15.
        peer->sendTextMessage(i % 7 == 0 ? QStringLiteral("[%1]").arg(i)
                                         : QStringLiteral("{\"s\":\"S\",\"data\":{\"bp\":%1}}").arg(i));
    }
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= kCount; }));
    // The wait accepts a surplus and this check does not, so a repeated frame fails the test here.
    ASSERT_EQ(frames.size(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const WsFrame& frame = frames[i];
        // Reads the index back from either kind of frame, so one comparison covers the order
        // across both.
        const double value = frame.isList() ? frame.list.first().toDouble() : frame.tick.bid;
        ASSERT_EQ(value, double(i)) << i;
        ASSERT_EQ(frame.isList(), i % 7 == 0) << i;
    }
}

// The ids of the threads of this process whose name starts with `prefix` (the kernel keeps 15
// characters). A thread names itself once it runs.
QStringList threadsNamed(const QByteArray& prefix) {
    // On Linux, /proc/self/task has one folder for each thread of the process, named by its id,
    // and comm in it holds the thread's name.
    QStringList ids;
    for (const QFileInfo& task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        // A thread may end between the listing and this line. Its file then fails to open and the
        // thread is left out.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ids.append(task.fileName());
    }
    return ids;
}

// The price stream's frames are read on a thread of their own, yet reach the service in the
// socket's order: interleaved symbols each keep theirs (so the newest tick of a symbol comes
// last), and a frame that is no JSON is passed on as text in its place, named in a warning,
// without costing the frames around it.
TEST_F(WSServiceTest, PriceTicksKeepEachSymbolsOrderAroundUnreadableFrames) {
    // Static for the same reason as in the timer test: the handler's lambda cannot capture.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
    QList<WsFrame> frames;
    QObject::connect(service.get(), &WSService::frameReceived, [&](const WsFrame& frame) { frames.append(frame); });
    ASSERT_TRUE(runTask(service->connect()));
    QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).first();
    const QStringList symbols{QStringLiteral("GOLD"), QStringLiteral("SILVER"), QStringLiteral("EURUSD")};
    constexpr int kCount = 5000; // several batches of texts and of frames
    // True for 500, 1497, 2494, 3491 and 4488, five frames spread over the whole run.
    auto isBroken = [](int i) { return i % 997 == 500; };
    for (int i = 0; i < kCount; ++i) {
        // The broken text lacks its closing brace, which makes it invalid JSON, but it still
        // carries its index so that its place can be checked.
        peer->sendTextMessage(isBroken(i)
                                  ? QStringLiteral("{\"symbol\":\"GOLD\",\"bid\":%1").arg(i)
                                  : QStringLiteral("{\"symbol\":\"%1\",\"bid\":%2}").arg(symbols[i % 3]).arg(i));
    }
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= kCount; }));
    qInstallMessageHandler(previous);
    ASSERT_EQ(frames.size(), kCount);
    QHash<QString, double> newest;
    for (int i = 0; i < kCount; ++i) {
        const WsFrame& frame = frames[i];
        // A broken frame must come back as the exact text at its own index, and it does not count
        // towards the newest bids.
        if (isBroken(i)) {
            ASSERT_EQ(frame, WsFrame::fromText(QStringLiteral("{\"symbol\":\"GOLD\",\"bid\":%1").arg(i))) << i;
            continue;
        }
        ASSERT_TRUE(frame.isTick()) << i;
        ASSERT_EQ(frame.tick.symbol, symbols[i % 3]) << i;
        ASSERT_EQ(frame.tick.bid, double(i)) << i;
        newest[frame.tick.symbol] = frame.tick.bid;
    }
    // The last index of each symbol: 4998 leaves remainder 0 for GOLD, 4999 leaves 1 for SILVER
    // and 4997 leaves 2 for EURUSD.
    EXPECT_EQ(newest,
              (QHash<QString, double>{
                  {QStringLiteral("GOLD"), 4998}, {QStringLiteral("SILVER"), 4999}, {QStringLiteral("EURUSD"), 4997}}));
    const QStringList named = warnings.filter(QStringLiteral("not JSON"));
    // One warning is enough; the test does not ask for one per broken frame.
    ASSERT_FALSE(named.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The warning has to name the connection and quote the start of the frame, so that a log line
    // can be traced to its source.
    EXPECT_TRUE(named.first().contains(QStringLiteral("market"))) << named.first().toStdString();
    EXPECT_TRUE(named.first().contains(QStringLiteral("{\"symbol\":\"GOLD\",\"bid\":"))) << named.first().toStdString();
}

// Every frame the socket delivered before it was lost reaches the service before the loss does,
// though it is read on another thread.
TEST_F(WSServiceTest, PriceTicksBeforeALossAllArrive) {
    QList<WsFrame> frames;
    QObject::connect(service.get(), &WSService::frameReceived, [&](const WsFrame& frame) { frames.append(frame); });
    ASSERT_TRUE(runTask(service->connect()));
    QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).first();
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i)
        peer->sendTextMessage(QStringLiteral("{\"s\":\"S\",\"data\":{\"bp\":%1}}").arg(i));
    // Closed right behind the last text, so that much of the burst may still be undecoded when the
    // loss is noticed.
    peer->close();
    ASSERT_TRUE(waitUntil([&] { return !service->isConnected(); }));
    // There is no wait for frames here: once the service reports the loss, all 3000 must already
    // have been delivered.
    ASSERT_EQ(frames.size(), kCount);
    EXPECT_EQ(frames.last().tick.bid, double(kCount - 1));
}

// However the connection ends while a burst is still being read, its decoding threads end with
// it, nothing more is delivered, and what was queued is freed (the sanitizer build checks that).
TEST_F(WSServiceTest, EndingWhileTicksAreInFlightEndsTheDecodingThread) {
    enum class Ending { dispose, destroy, workerThreadQuits };
    for (const Ending ending : {Ending::dispose, Ending::destroy, Ending::workerThreadQuits}) {
        SCOPED_TRACE(int(ending));
        auto connection = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
        int delivered = 0;
        QObject::connect(connection.get(), &WSService::frameReceived, [&](const WsFrame&) { ++delivered; });
        ASSERT_TRUE(runTask(connection->connect()));
        QStringList decoders;
        // Threads take their name once they run, so the full number is waited for. The prefix is
        // exactly the 15 characters the kernel keeps, and the ids are stored for the check after
        // the end.
        ASSERT_TRUE(waitUntil([&] {
            decoders = threadsNamed("ws_market_decod");
            return decoders.size() == WsFrameDecoder::kMaxThreads;
        }));
        QWebSocket* peer = server().sockets(QString::fromLatin1(SandboxServer::kMarketStreamPath)).last();
        constexpr int kCount = 20000;
        for (int i = 0; i < kCount; ++i)
            peer->sendTextMessage(QStringLiteral("{\"symbol\":\"GOLD\",\"bid\":%1}").arg(i));
        // The first delivery shows that decoding is under way, so the ending below falls into the
        // burst of 20000 and not before it.
        ASSERT_TRUE(waitUntil([&] { return delivered > 0; }));
        switch (ending) {
        case Ending::dispose:
            ASSERT_TRUE(runTask(connection->dispose()));
            break;
        case Ending::destroy:
            connection.reset();
            break;
        case Ending::workerThreadQuits: {
            QPointer<QThread> thread = connection->workerThread();
            ASSERT_TRUE(thread);
            thread->quit();
            ASSERT_TRUE(waitUntil([&] { return !thread || connection->workerThread() != thread.data(); }));
            break;
        }
        }
        // Taken after the ending has completed. The waits and events that follow give late frames
        // a chance to arrive, and the count must not move.
        const int atEnd = delivered;
        // The connection's own decoding threads: a reconnect after the worker's end makes new ones.
        EXPECT_TRUE(waitUntil([&] {
            const QStringList running = threadsNamed("ws_market_decod");
            // Compared by thread id and not by name, because threads made by a reconnect carry the
            // same name.
            return std::none_of(decoders.begin(), decoders.end(),
                                [&](const QString& id) { return running.contains(id); });
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(delivered, atEnd);
        EXPECT_LE(delivered, kCount);
        connection.reset();
    }
}

TEST(BackoffDelay, DoublesToThirtySecondsWithJitter) {
    const BackoffPolicy policy;
    const RandomSource random = seededRandom(3);
    // The delay doubles from 2000 ms; the fifth step would be 32000 and is held at 30000. Up to
    // 2000 ms of jitter comes on top, so attempt 5 lies between 30000 and 32000.
    const qint64 floors[] = {2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int attempt = 1; attempt <= 7; ++attempt) {
        const qint64 delay = backoffDelay(policy, attempt, random).count();
        EXPECT_GE(delay, floors[attempt - 1]) << attempt;
        EXPECT_LE(delay, floors[attempt - 1] + 2000) << attempt;
    }
    // A source that returns its upper bound makes the result exact: 2000 ms plus the full 2000 ms
    // of jitter gives 4000.
    const RandomSource top = [](qint64, qint64 high) { return high; };
    EXPECT_EQ(backoffDelay(policy, 1, top).count(), 4000);
    EXPECT_EQ(backoffDelay(policy, 0, top).count(), 4000); // clamped to the first attempt
}

} // namespace
} // namespace brakenvale::test
