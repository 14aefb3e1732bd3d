// The chart history service over the sandbox: the fall-through from the history endpoint to the
// paged candles and to raw ticks, the cache in front of it, the sandbox's text and duplicate
// times through the bar reader, and symbol resolution with its per-session cache.
#include "core/network/request_layer.h"
#include "features/trading_chart/data/chart_bar_readers.h"
#include "features/trading_chart/data/chart_history_data_service.h"
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "sandbox/chart_routes.h"
#include "sandbox/market_stream.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale {
namespace {

constexpr qint64 kSbTestNow = 1'704'431'400'000; // Friday 2024-01-05 05:10 UTC, 10:40 IST
constexpr qint64 kSbTestMin = 60'000;

class ChartHistorySandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        data()->setNowMs(kSbTestNow);
        sandbox::MarketStream::of(server())->setTicking(false);
        RequestLayer* requests = &layer();
        service = std::make_unique<ChartHistoryDataService>(
            [requests](QString url) { return requests->apiType().getApi(std::move(url)); }, layer().api(), &cache,
            [] { return kSbTestNow; });
    }
    void TearDown() override {
        service.reset();
        RequestLayerFixture::TearDown();
    }
    sandbox::ChartMarketData* data() { return sandbox::ChartMarketData::of(server()); }
    int requests(const char* path) { return int(server().captured(QLatin1String(path)).size()); }
    OhlcCandles fetch(const QString& symbol, qint64 interval, std::optional<ChartCandleRange> range = std::nullopt) {
        return *test::runTask(service->fetchCandleData(symbol, interval, range));
    }

    ChartCandleCache cache{{}, [] { return kSbTestNow; }};
    std::unique_ptr<ChartHistoryDataService> service;
};

constexpr const char* kHistoryPath = "/api/v1/market/chart/history";
constexpr const char* kCandlesPath = "/api/v1/market/candles";
constexpr const char* kTicksPath = "/api/v1/market/ticks";

TEST_F(ChartHistorySandboxTest, FallsThroughHistoryCandlesAndTicks) {
    const double price = sandbox::MarketStream::of(server())->priceOf(QStringLiteral("GOLD"));
    const OhlcCandles history = fetch(QStringLiteral("GOLD"), kSbTestMin);
    ASSERT_FALSE(history.isEmpty());
    EXPECT_NEAR(history.last().close, price, 0.01) << "the history ends at the stream's price";
    EXPECT_EQ(requests(kCandlesPath), 0);

    test::runTask(cache.clear());
    data()->setEmpty(sandbox::ChartMarketData::Endpoint::history, true);
    const OhlcCandles candles = fetch(QStringLiteral("NIFTY"), 5 * kSbTestMin);
    ASSERT_FALSE(candles.isEmpty());
    ASSERT_EQ(requests(kCandlesPath), 1);
    const auto q = server().captured(QLatin1String(kCandlesPath)).first().query;
    EXPECT_EQ(q.queryItemValue(QStringLiteral("limit")), QStringLiteral("120"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("interval")), QStringLiteral("5m"));
    EXPECT_FALSE(q.hasQueryItem(QStringLiteral("from")));
    EXPECT_EQ(candles.size(), 120);
    EXPECT_EQ(requests(kTicksPath), 0);

    data()->setEmpty(sandbox::ChartMarketData::Endpoint::candles, true);
    const OhlcCandles ticks = fetch(QStringLiteral("EURUSD"), kSbTestMin);
    ASSERT_FALSE(ticks.isEmpty());
    ASSERT_EQ(requests(kTicksPath), 1);
    const auto ticksQuery = server().captured(QLatin1String(kTicksPath)).first().query;
    EXPECT_EQ(ticksQuery.queryItemValue(QStringLiteral("limit")), QStringLiteral("1460"));
    EXPECT_EQ(ticksQuery.queryItemValue(QStringLiteral("interval")), QStringLiteral("1m"));
    EXPECT_EQ(ticksQuery.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded), chartIsoZ(kSbTestNow));

    data()->setEmpty(sandbox::ChartMarketData::Endpoint::ticks, true);
    EXPECT_TRUE(fetch(QStringLiteral("SILVER"), kSbTestMin).isEmpty()) << "every source empty: an empty list";
    EXPECT_FALSE(cache.peekMemory(QStringLiteral("SILVER"), kSbTestMin)) << "nothing cached from a failed chain";
}

// A service gone (its window closed) while a reply is awaited reads no further: the empty history
// ends the read instead of falling through to the next endpoint over the freed service.
TEST_F(ChartHistorySandboxTest, AServiceGoneWhileAReplyIsAwaitedReadsNoFurther) {
    data()->setEmpty(sandbox::ChartMarketData::Endpoint::history, true);
    auto read = service->fetchCandleData(QStringLiteral("GOLD"), kSbTestMin);
    service.reset();
    ASSERT_TRUE(test::waitUntil([&] { return read.isReady(); }));
    EXPECT_EQ(requests(kHistoryPath), 1);
    EXPECT_EQ(requests(kCandlesPath), 0);
    EXPECT_EQ(requests(kTicksPath), 0);
}

// The demo source goes with the engine that made it while a chart may still wait for its
// candles: the wait ends with none, and nothing of the freed source is read.
TEST(ChartDemoSource, GoneWhileItWaitsItAnswersNoCandles) {
    auto demo =
        std::make_unique<ChartDataServiceImpl>(std::mt19937_64(7), [](std::chrono::milliseconds) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        });
    auto read = demo->fetchCandleData(QStringLiteral("DEMO"), kSbTestMin);
    demo.reset();
    ASSERT_TRUE(test::waitUntil([&] { return read.isReady(); }));
    EXPECT_EQ(test::runTask(std::move(read))->size(), 0);
}

// Its own delay ends with it too: the read is back on the next turns of the event loop, not once
// the delay is over, so nothing waits past the source (nor past the program's end).
TEST(ChartDemoSource, GoneWhileItsOwnDelayRunsTheReadEndsAtOnce) {
    auto demo = std::make_unique<ChartDataServiceImpl>(std::mt19937_64(7));
    auto read = demo->fetchCandleData(QStringLiteral("DEMO"), kSbTestMin);
    auto later = demo->fetchCandleData(QStringLiteral("DEMO"), kSbTestMin);
    demo.reset();
    for (int turn = 0; turn < 5 && !(read.isReady() && later.isReady()); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(read.isReady() && later.isReady()) << "a read still waits for the delay of a source gone";
    EXPECT_EQ(test::runTask(std::move(read))->size(), 0);
    EXPECT_EQ(test::runTask(std::move(later))->size(), 0);
}

TEST_F(ChartHistorySandboxTest, CacheAnswersTheLatestAndRangesGoToTheServer) {
    const OhlcCandles first = fetch(QStringLiteral("GOLD"), 5 * kSbTestMin);
    ASSERT_FALSE(first.isEmpty());
    const int sent = int(server().captured().size());
    EXPECT_EQ(fetch(QStringLiteral(" gold "), 5 * kSbTestMin), first);
    EXPECT_EQ(int(server().captured().size()), sent) << "a cache hit sends nothing";

    const ChartCandleRange range{first.first().timeMs - 86'400'000, first.first().timeMs - 1};
    test::runTask(cache.clear());
    const OhlcCandles older = fetch(QStringLiteral("GOLD"), 5 * kSbTestMin, range);
    ASSERT_FALSE(older.isEmpty());
    EXPECT_LT(older.last().timeMs, first.first().timeMs);
    EXPECT_FALSE(cache.peekMemory(QStringLiteral("GOLD"), 5 * kSbTestMin)) << "a range never writes the cache";
    const auto q = server().captured(QLatin1String(kHistoryPath)).last().query;
    EXPECT_EQ(q.queryItemValue(QStringLiteral("from")).toLongLong(), range.fromMs / 1000);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("to")).toLongLong(), range.toMs / 1000);
}

TEST_F(ChartHistorySandboxTest, TextAndDuplicateTimesReadAsOneCandleEach) {
    const OhlcCandles plain = fetch(QStringLiteral("GOLD"), kSbTestMin);
    test::runTask(cache.clear());
    data()->setTextTimes(true);
    data()->setDuplicateTimes(true);
    const OhlcCandles odd = fetch(QStringLiteral("GOLD"), kSbTestMin);
    ASSERT_EQ(odd.size(), plain.size());
    for (qsizetype i = 1; i < odd.size(); ++i)
        ASSERT_LT(odd[i - 1].timeMs, odd[i].timeMs);
    EXPECT_EQ(odd.first().timeMs, plain.first().timeMs);
    EXPECT_GT(odd.last().close, plain.last().close) << "the last copy of a time wins";
}

TEST_F(ChartHistorySandboxTest, ResolvesOnceUntilTheSessionEnds) {
    const Result<ResolvedChartSymbol> first = *test::runTask(service->resolve(QStringLiteral("EURUSD")));
    ASSERT_TRUE(first.isOk());
    EXPECT_EQ(first.value().pipSize, 5);
    EXPECT_EQ(*test::runTask(service->resolve(QStringLiteral("  eurusd "))), first);
    EXPECT_EQ(requests("/api/v1/market/chart/resolve"), 1);
    service->clearResolveCache();
    test::runTask(service->resolve(QStringLiteral("NIFTY 50&X")));
    const auto q = server().captured(QStringLiteral("/api/v1/market/chart/resolve")).last().query;
    EXPECT_EQ(sandbox::formQueryValue(q, QStringLiteral("symbol")), QStringLiteral("NIFTY 50&X"))
        << "the symbol travels encoded";
    const Result<ResolvedChartSymbol> gold = *test::runTask(service->resolve(QStringLiteral("GOLD")));
    EXPECT_EQ(gold.value().pipSize, 2);
    data()->setEmpty(sandbox::ChartMarketData::Endpoint::resolve, true);
    EXPECT_EQ(test::runTask(service->resolve(QStringLiteral("ABC")))->value().pipSize, 2);
}

TEST_F(ChartHistorySandboxTest, SessionsLeaveNightsAndWeekendsEmpty) {
    const OhlcCandles hourly =
        fetch(QStringLiteral("NIFTY"), 60 * kSbTestMin, ChartCandleRange{kSbTestNow - 7 * 86'400'000, kSbTestNow});
    ASSERT_FALSE(hourly.isEmpty());
    for (const OhlcCandle& c : hourly) {
        const QDateTime ist = QDateTime::fromMSecsSinceEpoch(c.timeMs + 19'800'000, Qt::UTC);
        EXPECT_LE(ist.date().dayOfWeek(), 5);
        EXPECT_TRUE(sandbox::ChartMarketData::isOpen(QStringLiteral("NIFTY"), c.timeMs) ||
                    sandbox::ChartMarketData::isOpen(QStringLiteral("NIFTY"), c.timeMs + 3'600'000 - 1));
    }
    // A symbol of the binary exchange, traded at any hour: a bar every hour of the week, nights
    // and weekends too, up to the present one.
    const OhlcCandles binary =
        fetch(QStringLiteral("SYM4_001"), 60 * kSbTestMin, ChartCandleRange{kSbTestNow - 7 * 86'400'000, kSbTestNow});
    ASSERT_GE(binary.size(), 7 * 24 - 1);
    for (qsizetype i = 1; i < binary.size(); ++i)
        EXPECT_EQ(binary[i].timeMs - binary[i - 1].timeMs, 3'600'000) << "no hour left out";
    EXPECT_GT(binary.last().timeMs, kSbTestNow - 3'600'000);
}

// A server's candles of a symbol traded around the clock, in pages oldest first with no limit of
// its own, at `stepMinutes` whatever the interval asked (a server finer than asked sends more).
struct AroundTheClockCandles {
    qint64 firstMs = 0;
    qint64 lastMs = 0;
    qint64 stepMs = kSbTestMin;
    QList<int> pagesAsked;

    QCoro::Task<ApiResponse> get(QString url) {
        const QUrlQuery q(QUrl(url).query());
        const auto at = [&](const char* key) {
            return QDateTime::fromString(q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded), Qt::ISODate)
                .toMSecsSinceEpoch();
        };
        const qint64 from = std::max(firstMs, at("from"));
        const qint64 to = std::min(lastMs, at("to"));
        const int page = q.queryItemValue(QStringLiteral("page")).toInt();
        const int size = q.queryItemValue(QStringLiteral("sizePerPage")).toInt();
        pagesAsked.append(page);
        QJsonArray candles;
        const qint64 start = (from + stepMs - 1) / stepMs * stepMs + qint64(page - 1) * size * stepMs;
        for (qint64 t = start; t <= to && candles.size() < size; t += stepMs)
            candles.append(
                QJsonObject{{"time", double(t)}, {"open", 1.0}, {"high", 2.0}, {"low", 0.5}, {"close", 1.5}});
        ApiResponse reply;
        reply.statusCode = 200;
        reply.data = QJsonObject{{"success", true}, {"data", QJsonObject{{"candles", candles}}}};
        co_return reply;
    }
};

// A range of more candles than one read's pages hold is read from its newest end, next to the
// candles shown, and what lies before comes on the next ask (the chart's, as it is scrolled
// back): no candle is left out between them. Candles finer than asked fail the read with what it
// could read, in place of a part shown as if it were whole.
TEST_F(ChartHistorySandboxTest, ALongRangeIsReadFromItsNewestEndAndTheRestOnTheNextAsk) {
    constexpr qint64 kDay = 86'400'000;
    constexpr qint64 kEnd = kSbTestNow / kSbTestMin * kSbTestMin;
    struct Case {
        const char* name;
        qint64 firstMs;
        qint64 lastMs;
        qint64 stepMs;
        int firstRead; // candles of the first read; 0: a failure
        int secondRead;
    };
    const Case cases[] = {
        {"eight days around the clock", kEnd - 8 * kDay, kEnd - kSbTestMin, kSbTestMin, 9999, 8 * 1440 - 9999},
        {"candles only in the range's oldest day", kEnd - 8 * kDay, kEnd - 7 * kDay - kSbTestMin, kSbTestMin, 1440, 0},
        {"half-minute candles for minutes", kEnd - 8 * kDay, kEnd - kSbTestMin, kSbTestMin / 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AroundTheClockCandles server{c.firstMs, c.lastMs, c.stepMs, {}};
        ApiChartDataService candles([&server](QString url) { return server.get(std::move(url)); }, layer().api());
        const ChartCandleRange range{kEnd - 8 * kDay, kEnd - 1};
        const Result<OhlcCandles> first =
            *test::runTask(candles.fetchCandles(QStringLiteral("BTCUSD"), kSbTestMin, range));
        for (int page : server.pagesAsked)
            EXPECT_LE(page, ApiChartDataService::kMaxPages);
        if (c.firstRead == 0) {
            ASSERT_TRUE(first.isFailure());
            EXPECT_EQ(
                first.failure().message(),
                QStringLiteral("The chart's history holds more than 10000 candles here; only those could be read."));
            continue;
        }
        ASSERT_TRUE(first.isOk());
        const OhlcCandles& newest = first.value();
        ASSERT_EQ(newest.size(), c.firstRead);
        EXPECT_EQ(newest.last().timeMs, std::min(c.lastMs, range.toMs / kSbTestMin * kSbTestMin))
            << "the read ends at the range's newest candle";
        for (qsizetype i = 1; i < newest.size(); ++i)
            ASSERT_EQ(newest[i].timeMs - newest[i - 1].timeMs, kSbTestMin) << "no candle left out";
        const Result<OhlcCandles> second = *test::runTask(candles.fetchCandles(
            QStringLiteral("BTCUSD"), kSbTestMin, ChartCandleRange{range.fromMs, newest.first().timeMs - 1}));
        ASSERT_TRUE(second.isOk());
        ASSERT_EQ(second.value().size(), c.secondRead);
        if (c.secondRead > 0) {
            EXPECT_EQ(second.value().last().timeMs, newest.first().timeMs - kSbTestMin)
                << "the next ask meets the first";
            EXPECT_EQ(second.value().first().timeMs, range.fromMs);
        }
    }
}

} // namespace
} // namespace brakenvale
