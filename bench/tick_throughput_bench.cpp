// Price-tick throughput: from frame text arriving at the "market" connection's worker to a
// PriceTick delivered on the UI thread, through the whole live path (the worker hands the texts
// to its decoding thread, which reads them into frames, the queued signal carries them to
// WSService on the UI thread, the supervised connection and the price feed repository turn each
// into a PriceTick).
//
// A local WebSocket server on a thread of its own sends a burst of ticks (the sandbox market
// stream's two formats, flat and nested under "data", in turn; the ratio to the transport also
// with the book and the day's figures each tick of the sandbox carries) when the client asks;
// each iteration times one burst until its last tick reached the UI thread. Reported per
// benchmark: items_per_second (ticks per second, median over the repetitions) and
// ui_ns_per_tick (CPU time the UI thread spent per tick, measured with the thread's own CPU
// clock, so the time it sleeps waiting for the socket is not counted).
//
// Anchors in the same run: BM_TickTransportBaseline (the same bursts to a bare QWebSocket on a
// thread that only counts the frames: what the socket alone allows), and
// BM_SimdjsonOnDemandPerTick (the on-demand parser reading the same fields from the same frames'
// UTF-8 text, which the worker's reader is compared with). BM_WorkerDecodePerTickGeneral is the
// general decoder (QJsonDocument into a frame object), the reader the worker used before.
// The ratios to the anchors come from one run each, in alternating rounds so that both sides see
// the same load: BM_TickThroughputRatioToTransport (throughput_ratio, the live path's ticks per
// second over the bare transport's) and BM_FrameDecodeRatioToOnDemand (decode_ratio, the worker's
// reader's time per frame over the on-demand parse's).
#include "core/socket/market_data_repository_impl.h"
#include "core/socket/socket_keys.h"
#include "core/socket/socket_manager.h"
#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_frame_reader.h"
#include "core/ws_service/ws_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace brakenvale;

constexpr int kBurst = 20000;

qint64 uiThreadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Ticks in the two formats of the price stream, for five symbols, as a random walk.
QStringList tickTexts(int count) {
    const QStringList symbols{QStringLiteral("GOLD"), QStringLiteral("SILVER"), QStringLiteral("CRUDEOIL"),
                              QStringLiteral("EURUSD"), QStringLiteral("NIFTY")};
    QList<double> prices{71250.0, 88400.0, 6420.0, 1.0842, 22150.0};
    QRandomGenerator random(20240611);
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int s = i % symbols.size();
        const double previous = prices[s];
        prices[s] += (random.generateDouble() - 0.5) * 0.002 * previous;
        const double bid = prices[s];
        const double ask = bid * 1.0002;
        const double changePercent = (bid - previous) / previous * 100.0;
        const QJsonObject tick =
            (i / symbols.size()) % 2 == 1
                ? QJsonObject{{QStringLiteral("s"), symbols[s]},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("bp"), bid},
                                                                   {QStringLiteral("ap"), ask},
                                                                   {QStringLiteral("c"), bid},
                                                                   {QStringLiteral("cp"), changePercent}}}}
                : QJsonObject{{QStringLiteral("symbol"), symbols[s]},
                              {QStringLiteral("bid"), bid},
                              {QStringLiteral("ask"), ask},
                              {QStringLiteral("ltp"), bid},
                              {QStringLiteral("change_percent"), changePercent}};
        out.append(QString::fromUtf8(QJsonDocument(tick).toJson(QJsonDocument::Compact)));
    }
    return out;
}

QStringList depthTickTexts(int count);

// Lives on its own thread: sends `count` ticks to the asking socket on {"action":"blast"}.
class BurstServer : public QObject {
public:
    explicit BurstServer(QStringList ticks) : m_ticks(std::move(ticks)) {}

    quint16 listen() {
        m_server = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this);
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
                    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                    if (message.value(QLatin1String("action")).toString() != QLatin1String("blast"))
                        return;
                    const int count = message.value(QLatin1String("count")).toInt();
                    for (int i = 0; i < count; ++i)
                        socket->sendTextMessage(m_ticks[i % m_ticks.size()]);
                    socket->flush();
                });
            }
        });
        return m_server->serverPort();
    }

private:
    QStringList m_ticks;
    QWebSocketServer* m_server = nullptr;
};

// A burst server of `ticks` started on `thread`, which ends it; the port it listens on.
quint16 startBurstServer(QThread& thread, QStringList ticks) {
    auto* server = new BurstServer(std::move(ticks));
    server->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.setObjectName(QStringLiteral("burst_server")); // the threads are named for perf
    thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server, [server, &port] { port = server->listen(); }, Qt::BlockingQueuedConnection);
    return port;
}

// The live path of one engine, connected to a burst server of `ticks`.
struct LivePath {
    QThread serverThread;
    std::unique_ptr<WSService> market;
    std::unique_ptr<SocketManager> manager;
    std::unique_ptr<MarketDataRepositoryImpl> repository;
    qint64 delivered = 0;
    double checksum = 0;

    explicit LivePath(QStringList ticks = tickTexts(1000)) {
        const quint16 port = startBurstServer(serverThread, std::move(ticks));

        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/api/v1/ws/market").arg(port));
        market = std::make_unique<WSService>(
            QStringLiteral("market"), [url] { return url; }, []() -> QCoro::Task<WsHeaders> { co_return WsHeaders{}; });
        manager = std::make_unique<SocketManager>(
            QList<std::pair<QString, WSService*>>{{SocketKeys::priceFeed, market.get()}});
        repository = std::make_unique<MarketDataRepositoryImpl>(*manager);
        QObject::connect(&repository->ticks(), &MarketDataRepository::tickReceived, [this](const PriceTick& tick) {
            ++delivered;
            checksum += tick.quote.bid;
        });

        QEventLoop loop;
        bool done = false;
        const QStringList keys{SocketKeys::priceFeed};
        auto start = [&]() -> QCoro::Task<> {
            co_await manager->startSession(keys);
            done = true;
            loop.quit();
        };
        auto running = start();
        if (!done) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    ~LivePath() {
        repository.reset();
        manager.reset();
        market.reset();
        serverThread.quit();
        serverThread.wait();
    }

    bool connected() const { return market->isConnected(); }

    // Asks for a burst and runs the event loop until its last tick arrived.
    bool burst(int count) {
        const qint64 target = delivered + count;
        QEventLoop loop;
        QMetaObject::Connection stop =
            QObject::connect(repository.get(), &MarketDataRepository::tickReceived, &loop, [&] {
                if (delivered >= target)
                    loop.quit();
            });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        market->send(
            QJsonObject{{QStringLiteral("action"), QStringLiteral("blast")}, {QStringLiteral("count"), count}});
        loop.exec();
        QObject::disconnect(stop);
        return delivered >= target;
    }
};

void BM_TickThroughputWorkerToUiThread(benchmark::State& state) {
    LivePath path;
    if (!path.connected()) {
        state.SkipWithError("the market connection did not open");
        return;
    }
    path.burst(2000); // warm-up
    qint64 ticks = 0;
    qint64 uiNanos = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        const qint64 cpuBefore = uiThreadCpuNanos();
        wall.start();
        if (!path.burst(kBurst)) {
            state.SkipWithError("a burst did not arrive in full");
            return;
        }
        const qint64 elapsed = wall.nsecsElapsed();
        uiNanos += uiThreadCpuNanos() - cpuBefore;
        ticks += kBurst;
        state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
    }
    benchmark::DoNotOptimize(path.checksum);
    state.SetItemsProcessed(ticks);
    state.counters["ui_ns_per_tick"] = static_cast<double>(uiNanos) / static_cast<double>(ticks);
}
BENCHMARK(BM_TickThroughputWorkerToUiThread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The UI thread's share alone: frames as the market worker hands them over (already read
// ticks) given to WSService's message stream on the UI thread, through the supervised
// connection and the repository to a PriceTick (no event-queue hop, no socket). Argument 0:
// decoded as JSON objects, as the worker handed them over before.
void BM_UiThreadCostPerTick(benchmark::State& state) {
    LivePath path;
    if (!path.connected()) {
        state.SkipWithError("the market connection did not open");
        return;
    }
    QList<WsFrame> frames;
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    for (const QString& text : tickTexts(1000))
        frames.append(state.range(0) == 0 ? WsFrame::decode(text) : reader.read(text));
    qsizetype i = 0;
    for (auto _ : state) {
        Q_EMIT path.market->frameReceived(frames[i]);
        i = (i + 1) % frames.size();
    }
    benchmark::DoNotOptimize(path.checksum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiThreadCostPerTick)
    ->ArgName("ticks")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Reads each text in turn into a frame, from its UTF-8 bytes as the decoding threads are handed
// them; every one must be settled by the on-demand reader. Reported beside the time:
// plain_share, the share of frames read straight from their characters, without the parser.
void runWorkerDecode(benchmark::State& state, const QStringList& texts) {
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    std::vector<QByteArray> bytes;
    for (const QString& text : texts)
        bytes.push_back(text.toUtf8());
    size_t i = 0;
    for (auto _ : state) {
        WsFrame frame;
        reader.readInto(QByteArrayView(bytes[i]), frame);
        benchmark::DoNotOptimize(frame);
        i = (i + 1) % bytes.size();
    }
    if (reader.fastReads() != quint64(state.iterations()))
        state.SkipWithError("a tick frame missed the on-demand reader");
    state.SetItemsProcessed(state.iterations());
    state.counters["plain_share"] = double(reader.plainReads()) / double(state.iterations());
}

// The worker's share: reading one frame's text into a frame.
void BM_WorkerDecodePerTick(benchmark::State& state) {
    runWorkerDecode(state, tickTexts(1000));
}
BENCHMARK(BM_WorkerDecodePerTick)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The plain ticks, each written again by `rewrite` from the tick's object, whether its prices
// stand under "data", its prices and its index.
template <class Rewrite>
QStringList rewrittenTickTexts(int count, Rewrite rewrite) {
    QStringList out;
    out.reserve(count);
    const QStringList plain = tickTexts(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject tick = QJsonDocument::fromJson(plain[i].toUtf8()).object();
        const bool nested = tick.contains(QStringLiteral("data"));
        QJsonObject prices = nested ? tick.value(QStringLiteral("data")).toObject() : tick;
        out.append(rewrite(tick, nested, prices, i));
    }
    return out;
}

// The plain ticks with a five-level book around the quote and the day's figures, as the sandbox
// sends them.
QStringList depthTickTexts(int count) {
    return rewrittenTickTexts(count, [](QJsonObject tick, bool nested, QJsonObject prices, int i) {
        const double bid = prices.value(nested ? QStringLiteral("bp") : QStringLiteral("bid")).toDouble();
        const double ask = prices.value(nested ? QStringLiteral("ap") : QStringLiteral("ask")).toDouble();
        auto rounded = [](double price) { return std::round(price * 100) / 100; };
        const double step = std::max(0.05, rounded(bid * 0.0001));
        QJsonArray bids;
        QJsonArray asks;
        for (int level = 0; level < 5; ++level) {
            bids.append(QJsonObject{{QStringLiteral("price"), rounded(bid - step * level)},
                                    {QStringLiteral("quantity"), 1 + (i * 7 + level * 13) % 200}});
            asks.append(QJsonObject{{QStringLiteral("price"), rounded(ask + step * level)},
                                    {QStringLiteral("quantity"), 1 + (i * 11 + level * 17) % 200}});
        }
        prices.insert(QStringLiteral("depth"),
                      QJsonObject{{QStringLiteral("buy"), bids}, {QStringLiteral("sell"), asks}});
        prices.insert(QStringLiteral("buy_qty"), 1 + (i * 7) % 200);
        prices.insert(QStringLiteral("sell_qty"), 1 + (i * 11) % 200);
        prices.insert(QStringLiteral("timestamp"), 1765869569123.0 + i);
        prices.insert(QStringLiteral("tbq"), 3549 + i % 97);
        prices.insert(QStringLiteral("tsq"), 1869 + i % 89);
        prices.insert(QStringLiteral("volume"), double(1200 + i));
        prices.insert(QStringLiteral("average_price"), rounded(bid * 0.999));
        prices.insert(QStringLiteral("open"), rounded(bid * 0.998));
        prices.insert(QStringLiteral("high_24h"), rounded(bid * 1.004));
        prices.insert(QStringLiteral("low_24h"), rounded(bid * 0.996));
        prices.insert(QStringLiteral("prev_close"), rounded(bid * 0.995));
        prices.insert(QStringLiteral("lower_circuit_limit"), rounded(bid * 0.9));
        prices.insert(QStringLiteral("upper_circuit_limit"), rounded(bid * 1.1));
        if (nested)
            tick.insert(QStringLiteral("data"), prices);
        else
            tick = prices;
        return QString::fromUtf8(QJsonDocument(tick).toJson(QJsonDocument::Compact));
    });
}

// The worker's share for a tick that carries its book.
void BM_WorkerDecodePerDepthTick(benchmark::State& state) {
    runWorkerDecode(state, depthTickTexts(1000));
}
BENCHMARK(BM_WorkerDecodePerDepthTick)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The plain ticks with every price written with 20 digits after the point (as a feed that
// prints decimals at a fixed precision does): the reader's own reading of such numbers is not
// trusted, each is read again from its text.
QStringList longDigitTickTexts(int count) {
    return rewrittenTickTexts(count, [](const QJsonObject& tick, bool nested, const QJsonObject& prices, int) {
        QString text = nested
                           ? QStringLiteral(R"({"s":"%1","data":{)").arg(tick.value(QStringLiteral("s")).toString())
                           : QStringLiteral(R"({"symbol":"%1",)").arg(tick.value(QStringLiteral("symbol")).toString());
        QStringList fields;
        for (auto it = prices.begin(); it != prices.end(); ++it) {
            if (it->isDouble())
                fields.append(QStringLiteral(R"("%1":%2)").arg(it.key(), QString::number(it->toDouble(), 'f', 20)));
        }
        text += fields.join(u',') + (nested ? QStringLiteral("}}") : QStringLiteral("}"));
        return text;
    });
}

// The worker's share for a tick whose prices carry long digits.
void BM_WorkerDecodePerLongDigitTick(benchmark::State& state) {
    runWorkerDecode(state, longDigitTickTexts(1000));
}
BENCHMARK(BM_WorkerDecodePerLongDigitTick)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The general decoder: the frame's text into a JSON object frame.
void BM_WorkerDecodePerTickGeneral(benchmark::State& state) {
    const QStringList texts = tickTexts(1000);
    qsizetype i = 0;
    for (auto _ : state) {
        WsFrame frame = WsFrame::decode(texts[i]);
        benchmark::DoNotOptimize(frame);
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkerDecodePerTickGeneral)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The frames' UTF-8 texts, each with the parser's padding behind it.
std::vector<std::string> paddedUtf8(const QStringList& frames) {
    std::vector<std::string> texts;
    for (const QString& text : frames) {
        std::string utf8 = text.toStdString();
        utf8.reserve(utf8.size() + simdjson::SIMDJSON_PADDING);
        texts.push_back(std::move(utf8));
    }
    return texts;
}

// Anchor: the on-demand parser on one frame's UTF-8 text, reading the symbol and the four prices
// of either format by key. False when the frame did not parse.
bool onDemandReadTick(simdjson::ondemand::parser& parser, const std::string& text, double& checksum) {
    namespace od = simdjson::ondemand;
    od::document document;
    od::object outer;
    if (parser.iterate(simdjson::padded_string_view(text.data(), text.size(), text.capacity())).get(document) ||
        document.get_object().get(outer))
        return false;
    std::string_view symbol;
    double prices[4] = {0, 0, 0, 0};
    for (auto entry : outer) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        if (key == "symbol" || key == "s") {
            if (field.value().get_string().get(symbol))
                return false;
        } else if (key == "data") {
            od::object nested;
            if (field.value().get_object().get(nested))
                return false;
            for (auto inner : nested) {
                od::field price;
                std::string_view name;
                double number = 0;
                if (std::move(inner).get(price) || price.unescaped_key().get(name) ||
                    price.value().get_double().get(number))
                    return false;
                prices[name == "bp" ? 0 : name == "ap" ? 1 : name == "c" ? 2 : 3] = number;
            }
        } else {
            double number = 0;
            if (field.value().get_double().get(number))
                return false;
            prices[key == "bid" ? 0 : key == "ask" ? 1 : key == "ltp" ? 2 : 3] = number;
        }
    }
    checksum += prices[0] + double(symbol.size());
    return true;
}

// Anchor: the on-demand parser on the same frames' UTF-8 text (padded once, outside the loop).
void BM_SimdjsonOnDemandPerTick(benchmark::State& state) {
    const std::vector<std::string> texts = paddedUtf8(tickTexts(1000));
    simdjson::ondemand::parser parser;
    double checksum = 0;
    size_t i = 0;
    for (auto _ : state) {
        if (!onDemandReadTick(parser, texts[i], checksum)) {
            state.SkipWithError("a frame did not parse");
            return;
        }
        benchmark::DoNotOptimize(checksum);
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimdjsonOnDemandPerTick)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One side of a ratio: the counter its median is reported as, and one round of it, which gives
// the round's figure or none when the round failed (with the words the benchmark fails with).
struct RoundSide {
    const char* name;
    std::function<std::optional<double>()> round;
};

// `rounds` rounds of each side in turn, so that both see the same load; reports each side's median
// and `ratio`, the first's over the second's. Fails the benchmark at a failed round.
void alternateRounds(benchmark::State& state, int rounds, const RoundSide& own, const RoundSide& anchor,
                     const char* ratio) {
    std::vector<double> ownFigures;
    std::vector<double> anchorFigures;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const std::optional<double> mine = own.round();
            const std::optional<double> theirs = mine ? anchor.round() : std::nullopt;
            if (!mine || !theirs) {
                state.SkipWithError(mine ? "a round of the anchor failed" : "a round failed");
                return;
            }
            ownFigures.push_back(*mine);
            anchorFigures.push_back(*theirs);
        }
    }
    const double ownMedian = medianOf(ownFigures);
    const double anchorMedian = medianOf(anchorFigures);
    state.counters[own.name] = ownMedian;
    state.counters[anchor.name] = anchorMedian;
    state.counters[ratio] = anchorMedian > 0 ? ownMedian / anchorMedian : 0;
}

// One frame's decode beside its anchor in one run: rounds of the worker's reader and of the bare
// on-demand parse over the same 1,000 frames, in turn, so that both see the same load. Reported:
// each one's median ns per frame over the rounds and decode_ratio, the reader's over the anchor's.
void BM_FrameDecodeRatioToOnDemand(benchmark::State& state) {
    constexpr int kFramesPerRound = 20'000;
    const QStringList frames = tickTexts(1000);
    const std::vector<std::string> texts = paddedUtf8(frames);
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    simdjson::ondemand::parser parser;
    double checksum = 0;
    quint64 read = 0;
    const RoundSide own{"reader_ns", [&]() -> std::optional<double> {
                            QElapsedTimer clock;
                            clock.start();
                            for (int i = 0; i < kFramesPerRound; ++i)
                                checksum += reader.read(frames[i % frames.size()]).tick.bid;
                            read += kFramesPerRound;
                            // Every frame must be settled by the on-demand reader.
                            if (reader.fastReads() != read)
                                return std::nullopt;
                            return double(clock.nsecsElapsed()) / kFramesPerRound;
                        }};
    const RoundSide anchor{"anchor_ns", [&]() -> std::optional<double> {
                               QElapsedTimer clock;
                               clock.start();
                               for (int i = 0; i < kFramesPerRound; ++i) {
                                   if (!onDemandReadTick(parser, texts[size_t(i) % texts.size()], checksum))
                                       return std::nullopt;
                               }
                               return double(clock.nsecsElapsed()) / kFramesPerRound;
                           }};
    alternateRounds(state, 15, own, anchor, "decode_ratio");
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_FrameDecodeRatioToOnDemand)->Iterations(1)->Unit(benchmark::kMillisecond);

// Anchor: the same bursts to a bare QWebSocket on a thread of its own that only counts frames.
class CountingClient : public QObject {
    Q_OBJECT
public:
    void open(const QUrl& url) {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        QObject::connect(m_socket, &QWebSocket::connected, this, &CountingClient::opened);
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            m_bytes += text.size();
            if (++m_count == m_target)
                Q_EMIT reached();
        });
        m_socket->open(url);
    }
    void blast(int count) {
        m_target = m_count + count;
        m_socket->sendTextMessage(QStringLiteral("{\"action\":\"blast\",\"count\":%1}").arg(count));
    }
    void close() { m_socket->abort(); }

Q_SIGNALS:
    void opened();
    void reached();

private:
    QWebSocket* m_socket = nullptr;
    qint64 m_count = 0;
    qint64 m_target = -1;
    qint64 m_bytes = 0;
};

// The bare transport: a burst server of `ticks` and a counting client, each on a thread of its own.
struct TransportAnchor {
    QThread serverThread;
    QThread clientThread;
    CountingClient* client = nullptr;
    bool opened = false;

    explicit TransportAnchor(QStringList ticks = tickTexts(1000)) {
        const quint16 port = startBurstServer(serverThread, std::move(ticks));

        client = new CountingClient;
        client->moveToThread(&clientThread);
        QObject::connect(&clientThread, &QThread::finished, client, &QObject::deleteLater);
        clientThread.setObjectName(QStringLiteral("bare_client"));
        clientThread.start();
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/api/v1/ws/market").arg(port));
        QEventLoop loop;
        QObject::connect(client, &CountingClient::opened, &loop, [&] {
            opened = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QMetaObject::invokeMethod(client, [this, url] { client->open(url); });
        loop.exec();
    }

    ~TransportAnchor() {
        QMetaObject::invokeMethod(
            client, [this] { client->close(); }, Qt::BlockingQueuedConnection);
        clientThread.quit();
        clientThread.wait();
        serverThread.quit();
        serverThread.wait();
    }

    // Asks for a burst and waits until the client counted all of it.
    bool burst(int count) {
        QEventLoop loop;
        bool reached = false;
        QObject::connect(client, &CountingClient::reached, &loop, [&] {
            reached = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        QMetaObject::invokeMethod(client, [this, count] { client->blast(count); });
        loop.exec();
        return reached;
    }
};

void BM_TickTransportBaseline(benchmark::State& state) {
    TransportAnchor anchor;
    if (!anchor.opened) {
        state.SkipWithError("the bare connection did not open");
        return;
    }
    anchor.burst(2000);
    qint64 ticks = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        if (!anchor.burst(kBurst)) {
            state.SkipWithError("a burst did not arrive in full");
            return;
        }
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        ticks += kBurst;
    }
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_TickTransportBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The CPU time each thread of the process has run so far, in ns, by thread id (the scheduler's
// own count, to the nanosecond).
std::map<int, qint64> threadCpuNanos() {
    std::map<int, qint64> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            out[tid.toInt()] = file.readAll().split(' ').value(0).toLongLong();
    }
    return out;
}

// The name a thread of the process was given (as the system keeps it, cut to 15 characters).
QByteArray threadName(int tid) {
    QFile file(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// What the threads ran between two counts, per tick: all of them, the busiest one alone, and the
// threads that bound a side by name: the market connection's socket worker, the busiest of its
// decoding threads, the bare transport's client.
struct CpuPerTick {
    double total = 0;
    double busiest = 0;
    double socketWorker = 0;
    double decoder = 0;
    double bareClient = 0;
};

CpuPerTick cpuPerTick(const std::map<int, qint64>& before, const std::map<int, qint64>& after, int ticks) {
    CpuPerTick out;
    for (const auto& [tid, nanos] : after) {
        const auto it = before.find(tid);
        const double ran = double(nanos - (it == before.end() ? 0 : it->second)) / ticks;
        out.total += ran;
        out.busiest = std::max(out.busiest, ran);
        const QByteArray name = threadName(tid);
        double* const named = name.startsWith("ws_market_work")   ? &out.socketWorker
                              : name.startsWith("ws_market_deco") ? &out.decoder
                              : name == "bare_client"             ? &out.bareClient
                                                                  : nullptr;
        if (named)
            *named = std::max(*named, ran);
    }
    return out;
}

// The live path beside the bare transport in one run: bursts of 20,000 ticks through each in turn,
// so that both see the same load; argument 0 the plain ticks, 1 the ticks with their book and the
// day's figures, as the sandbox's price stream sends them. Reported: each one's median ticks per second over the rounds
// and throughput_ratio, the live path's over the transport's; and, as the machine's load moves
// the throughput a lot, each side's median CPU time per tick of all its threads (live_cpu_ns,
// transport_cpu_ns) and of its busiest thread (live_busiest_ns, transport_busiest_ns), which on
// shared cores decides how fast a side can go; which thread that is shows beside it: the live
// path's socket worker (live_socket_worker_ns) and busiest decoding thread (live_decoder_ns), and
// the bare transport's client (transport_client_ns), which does the socket's share alone.
void BM_TickThroughputRatioToTransport(benchmark::State& state) {
    const QStringList ticks = state.range(0) == 0 ? tickTexts(1000) : depthTickTexts(1000);
    LivePath path(ticks);
    TransportAnchor anchor(ticks);
    if (!path.connected() || !anchor.opened) {
        state.SkipWithError("a connection did not open");
        return;
    }
    path.burst(2000); // warm-up
    anchor.burst(2000);
    std::vector<CpuPerTick> liveCpu;
    std::vector<CpuPerTick> transportCpu;
    // Ticks per second of one burst through `burst`; none when it did not arrive in full.
    auto perSecond = [](auto& side, std::vector<CpuPerTick>& cpu) -> std::optional<double> {
        const std::map<int, qint64> before = threadCpuNanos();
        QElapsedTimer wall;
        wall.start();
        if (!side.burst(kBurst))
            return std::nullopt;
        const qint64 elapsed = wall.nsecsElapsed();
        cpu.push_back(cpuPerTick(before, threadCpuNanos(), kBurst));
        return kBurst / (double(elapsed) / 1e9);
    };
    alternateRounds(state, 9, {"live_per_second", [&] { return perSecond(path, liveCpu); }},
                    {"transport_per_second", [&] { return perSecond(anchor, transportCpu); }}, "throughput_ratio");
    auto median = [](const std::vector<CpuPerTick>& rounds, double CpuPerTick::*figure) {
        std::vector<double> values;
        for (const CpuPerTick& round : rounds)
            values.push_back(round.*figure);
        return medianOf(values);
    };
    state.counters["live_cpu_ns"] = median(liveCpu, &CpuPerTick::total);
    state.counters["transport_cpu_ns"] = median(transportCpu, &CpuPerTick::total);
    state.counters["live_busiest_ns"] = median(liveCpu, &CpuPerTick::busiest);
    state.counters["transport_busiest_ns"] = median(transportCpu, &CpuPerTick::busiest);
    state.counters["live_socket_worker_ns"] = median(liveCpu, &CpuPerTick::socketWorker);
    state.counters["live_decoder_ns"] = median(liveCpu, &CpuPerTick::decoder);
    state.counters["transport_client_ns"] = median(transportCpu, &CpuPerTick::bareClient);
}
BENCHMARK(BM_TickThroughputRatioToTransport)
    ->ArgName("book")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The connection's diagnostics would otherwise be part of what is measured.
    QLoggingCategory::setFilterRules(
        QStringLiteral("ws.debug=false\nws.info=false\nsocket.debug=false\nsocket.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "tick_throughput_bench.moc"
