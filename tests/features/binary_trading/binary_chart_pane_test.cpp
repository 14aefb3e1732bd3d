// The binary chart pane: open trades become spans and fresh results markers, the chart is made
// anew for another symbol, and the state's clock never sets its inputs again.
#include "features/binary_trading/presentation/widgets/binary_chart_pane.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/domain/trading_chart_services.h"
#include "features/trading_chart/domain/trading_chart_views.h"
#include "tests/features/binary_trading/binary_trading_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::binary;
using namespace brakenvale::binary::fakes;

namespace {

// Answers at once with no candles, so a chart finishes loading without any market data.
class FlatCandles final : public ChartDataService {
public:
    QCoro::Task<OhlcCandles> fetchCandleData(QString, qint64, std::optional<ChartCandleRange>) override {
        co_return OhlcCandles{};
    }
};

// Counts the charts made, which shows whether the pane kept its chart or asked for another.
class FakeCharts final : public TradingChartServices {
public:
    std::unique_ptr<TradingChartCubit> createCubit(const QString& symbol, qint64 timeframeMs,
                                                   QObject* parent) override {
        ++created;
        TradingChartCubit::Dependencies deps;
        // The cubit keeps a pointer to this object's candles, so the fake must outlive its charts.
        // The test below declares it before the pane, which is therefore destroyed first.
        deps.source = &candles;
        // Waits end immediately, so no delay inside the chart slows the test.
        deps.wait = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        // The clock stands still at the very second openTrade uses as its entry time, given here
        // in milliseconds.
        deps.nowMs = [] { return qint64(1'760'000'000'000); };
        return std::make_unique<TradingChartCubit>(deps, symbol, timeframeMs, parent);
    }
    FlatCandles candles;
    int created = 0;
};

// An open trade of 60 seconds without an expiry time, so its end has to be worked out from entry
// and duration.
BinaryTrade openTrade(qint64 id, qint64 symbolId) {
    BinaryTrade t;
    t.id = id;
    t.symbolId = symbolId;
    t.status = QStringLiteral("OPEN");
    t.direction = QStringLiteral("UP");
    t.amount = 100;
    t.payoutPercent = 85;
    t.entryPrice = 100;
    t.entryTime = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);
    t.timeframeDurationSeconds = 60;
    return t;
}

} // namespace

TEST(BinaryChartRecords, SpansAndResults) {
    BinaryTrade t = openTrade(7, 5);
    const std::optional<ChartBinaryTradeSpan> span = binaryTradeToChartSpan(t);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->tradeId, QStringLiteral("7"));
    // The 60 seconds of the trade's duration become 60,000 ms between open and expiry.
    EXPECT_EQ(span->expiryEpochMs - span->openEpochMs, 60'000);
    t.entryTime.reset();
    t.expiryTime = QDateTime::fromSecsSinceEpoch(1'760'000'060, Qt::UTC);
    EXPECT_FALSE(binaryTradeToChartSpan(t)); // an expiry without a start
    BinaryTrade won = openTrade(8, 5);
    won.status = QStringLiteral("WIN");
    won.exitPrice = 101;
    const std::optional<ChartBinaryTradeResult> result = binaryTradeToChartResult(won);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->won);
    // The win pays 85 percent of the stake: 100 * 85 / 100 = 85.
    EXPECT_EQ(result->pnl, 85);
    EXPECT_EQ(result->exitPrice, 101);
    // A trade still open has no result to mark.
    EXPECT_FALSE(binaryTradeToChartResult(openTrade(9, 5)));
}

TEST(BinaryChartPane, ClockTicksDoNotRebuildTheChart) {
    auto repository = std::make_shared<FakeRepository>();
    repository->symbols = {symbolOf(5, "GOLD", "Gold"), symbolOf(9, "SILVER", "Silver")};
    repository->timeframes = {timeframeOf(1, 60, 10, 1000, 1)};
    // The one trade belongs to symbol 5, GOLD, so SILVER's chart must come up without spans.
    repository->trades = {openTrade(7, 5)};
    auto scheduler = std::make_shared<ManualScheduler>();
    FakeChannel channel;
    BinaryTradingBloc::Dependencies deps;
    deps.getSymbols = std::make_shared<GetBinarySymbols>(repository);
    deps.getTimeframes = std::make_shared<GetBinaryTimeframes>(repository);
    deps.getTrades = std::make_shared<GetBinaryTrades>(repository);
    deps.placeTrade = std::make_shared<PlaceBinaryTrade>(repository);
    deps.channel = &channel;
    deps.scheduler = scheduler;
    BinaryTradingBloc bloc(std::move(deps));
    FakeCharts charts;
    BinaryChartPane pane(bloc, &charts, true);
    pane.resize(800, 600);
    bloc.add(BinaryTradingStarted{QStringLiteral("GOLD")});
    // The pane makes its chart only after the bloc has loaded, so both are awaited before the
    // chart is read.
    ASSERT_TRUE(test::waitUntil([&] { return !bloc.state().historyLoading && pane.chart() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().chartTimeframe == std::chrono::seconds(60); }));
    EXPECT_EQ(pane.chart()->inputs().binaryTradeSpans.size(), 1);
    // The count so far is the baseline; loading may have set the inputs more than once.
    const int set = pane.chartInputsSet();
    scheduler->advance(std::chrono::seconds(3)); // three ticks of the holder's clock
    // Runs whatever the ticks have queued, so that a late setting of the inputs would be counted
    // as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.chartInputsSet(), set);
    EXPECT_EQ(charts.created, 1);
    bloc.add(BinarySymbolSelected{9});
    // Checked without waiting: the second chart must exist by the time add returns.
    EXPECT_EQ(charts.created, 2);
    EXPECT_EQ(pane.chart()->objectName(), QStringLiteral("binary_chart_SILVER"));
    EXPECT_TRUE(pane.chart()->inputs().binaryTradeSpans.isEmpty());
    // Closed while the channel, scheduler and pane are still alive.
    bloc.close();
}
