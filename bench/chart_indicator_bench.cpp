// The indicator framework and the entry element on 100,000 candles: a live tick through each
// moving average, a full computation of each, and a panned frame with the overlay and one bottom
// chart.
#include "chart/entry/calyxo_chart.h"
#include "chart/indicators/channel_indicators.h"
#include "chart/indicators/ichimoku_indicators.h"
#include "chart/indicators/moving_average.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/series/ohlc_painters.h"
#include "chart/ta/moving_averages.h"
#include "chart/theme/chart_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brakenvale::chart;

namespace {

constexpr Epoch kIndicatorBenchMinute = 60'000;
constexpr Epoch kIndicatorBenchStart = 1'772'409'600'000;
constexpr int kIndicatorBenchCount = 100'000;
constexpr std::int64_t kIndicatorBenchPeriod = 21;

std::vector<Candle> indicatorBenchCandles(int count) {
    std::vector<Candle> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double close = 100 + 3 * std::sin(i / 40.0) + 0.6 * std::sin(i / 3.0);
        const double open = 100 + 3 * std::sin((i - 1) / 40.0) + 0.6 * std::sin((i - 1) / 3.0);
        const Epoch epoch = kIndicatorBenchStart + i * kIndicatorBenchMinute;
        out.emplace_back(epoch, std::max(open, close) + 0.2, std::min(open, close) - 0.2, open, close, epoch);
    }
    return out;
}

const CandleList& indicatorBenchList() {
    static const CandleList list(indicatorBenchCandles(kIndicatorBenchCount));
    return list;
}

// A live tick at the library level: the next frame's average is made over the input with its
// last candle changed, takes over the previous average's values and refreshes the last one.
void BM_LiveTickAverage(benchmark::State& state) {
    const auto kind = static_cast<ta::MovingAverageKind>(state.range(0));
    const CandleList base = indicatorBenchList();
    const Candle& last = base.back();
    const CandleList changed[2] = {
        base.withLastReplaced(Candle(last.epoch, last.high + 0.5, last.low, last.open, last.close + 0.4, last.epoch)),
        base.withLastReplaced(Candle(last.epoch, last.high + 0.7, last.low, last.open, last.close + 0.6, last.epoch)),
    };
    auto previous = ta::makeMovingAverage(
        kind, std::make_shared<ta::PriceFieldIndicator>(changed[0], ta::PriceField::close), kIndicatorBenchPeriod);
    previous->calculateAll();
    int flip = 1;
    const auto n = static_cast<std::int64_t>(base.size());
    for (auto _ : state) {
        auto next =
            ta::makeMovingAverage(kind, std::make_shared<ta::PriceFieldIndicator>(changed[flip], ta::PriceField::close),
                                  kIndicatorBenchPeriod);
        next->copyFrom(*previous);
        next->refresh(n - 1);
        benchmark::DoNotOptimize(next->value(n - 1));
        previous = std::move(next);
        flip ^= 1;
    }
}
BENCHMARK(BM_LiveTickAverage)->DenseRange(0, 10)->Unit(benchmark::kNanosecond);

// The same through the whole series: a new MASeries from the configuration, paired with the
// previous one (reuse test, copy, refresh, the result list's tail).
void BM_LiveTickSeries(benchmark::State& state) {
    MAIndicatorConfig config = MAIndicatorConfig::tradingChartOverlay();
    config.movingAverageType = static_cast<MovingAverageType>(state.range(0));
    const CandleList base = indicatorBenchList();
    const Candle& last = base.back();
    const CandleList changed[2] = {
        base.withLastReplaced(Candle(last.epoch, last.high + 0.5, last.low, last.open, last.close + 0.4, last.epoch)),
        base.withLastReplaced(Candle(last.epoch, last.high + 0.7, last.low, last.open, last.close + 0.6, last.epoch)),
    };
    auto previous = config.getSeries(IndicatorInput{changed[0], kIndicatorBenchMinute}).value();
    previous->didUpdate(nullptr);
    int flip = 1;
    for (auto _ : state) {
        auto next = config.getSeries(IndicatorInput{changed[flip], kIndicatorBenchMinute}).value();
        next->didUpdate(previous.get());
        previous = std::move(next);
        flip ^= 1;
    }
}
BENCHMARK(BM_LiveTickSeries)->Arg(0)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_FullAverage(benchmark::State& state) {
    const auto kind = static_cast<ta::MovingAverageKind>(state.range(0));
    const CandleList& list = indicatorBenchList();
    for (auto _ : state) {
        auto average = ta::makeMovingAverage(
            kind, std::make_shared<ta::PriceFieldIndicator>(list, ta::PriceField::close), kIndicatorBenchPeriod);
        average->calculateAll();
        benchmark::DoNotOptimize(average->value(kIndicatorBenchCount - 1));
    }
}
BENCHMARK(BM_FullAverage)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// A chart of minute candles `list` with its controller, theme and indicators, as the frame
// benchmarks draw it.
ChartInputs frameInputs(const CandleList& list, ChartController& controller, const ChartTheme& theme,
                        IndicatorRepository& store) {
    ChartInputs in;
    in.mainSeries = std::make_shared<CandleSeries>(list);
    in.granularity = kIndicatorBenchMinute;
    in.pipSize = 2;
    in.controller = &controller;
    in.onVisibleAreaChanged = [](Epoch, Epoch) {};
    in.theme = &theme;
    in.indicatorStore = &store;
    return in;
}

// Panning the whole chart: 100,000 candles, the trading chart's overlay and one bottom average,
// a 1280 x 720 frame. Each iteration is one frame of UI-thread work: the pan, the rebuilds it
// notifies and the paint.
void BM_PanFrameWithOverlayAndBottomChart(benchmark::State& state) {
    const CandleList& list = indicatorBenchList();
    ManualFrameClock clock(list.back().epoch + 30'000);
    ChartDefaultDarkTheme theme;
    ChartController controller;
    IndicatorRepository store(&IndicatorConfig::fromJson, QStringLiteral("bench"));
    store.add(std::make_shared<MAIndicatorConfig>(MAIndicatorConfig::tradingChartOverlay()));
    auto bottom = std::make_shared<MAIndicatorConfig>();
    bottom->isOverlay = false;
    bottom->period = 50;
    bottom->movingAverageType = MovingAverageType::exponential;
    store.add(bottom);
    CalyxoChart chart(&clock, frameInputs(list, controller, theme, store));
    chart.resize(1280, 720);
    chart.show();
    clock.advance(16);
    controller.scale(0.25); // 5 px candles: about 250 in view
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double step = -40;
    int frame = 0;
    for (auto _ : state) {
        chart.xAxis().onPanUpdate(step);
        if (++frame % 50 == 0)
            step = -step;
        QPainter canvas(&image);
        chart.render(&canvas);
    }
}
BENCHMARK(BM_PanFrameWithOverlayAndBottomChart)->Unit(benchmark::kMillisecond);

// The five indicators of a busy chart: a band overlay, the cloud, RSI, MACD and the directional
// index.
std::vector<std::shared_ptr<const IndicatorConfig>> fiveIndicators() {
    auto rsi = std::make_shared<RSIIndicatorConfig>();
    auto macd = std::make_shared<MACDIndicatorConfig>();
    auto adx = std::make_shared<ADXIndicatorConfig>();
    return {std::make_shared<BollingerBandsIndicatorConfig>(), std::make_shared<IchimokuCloudIndicatorConfig>(), rsi,
            macd, adx};
}

// One live tick through all five on 100,000 candles: each builds its series again from the
// configuration and takes over the previous one's results, recomputing the last value.
// Arg: the one indicator (0 to 4, in the order above), or 5 for all five.
void BM_LiveTickFiveIndicators(benchmark::State& state) {
    auto configs = fiveIndicators();
    if (state.range(0) < 5)
        configs = {configs[static_cast<std::size_t>(state.range(0))]};
    const CandleList base = indicatorBenchList();
    const Candle& last = base.back();
    const CandleList changed[2] = {
        base.withLastReplaced(Candle(last.epoch, last.high + 0.5, last.low, last.open, last.close + 0.4, last.epoch)),
        base.withLastReplaced(Candle(last.epoch, last.high + 0.7, last.low, last.open, last.close + 0.6, last.epoch)),
    };
    std::vector<std::shared_ptr<Series>> previous;
    for (const auto& config : configs) {
        previous.push_back(config->getSeries(IndicatorInput{changed[0], kIndicatorBenchMinute}).value());
        previous.back()->didUpdate(nullptr);
    }
    int flip = 1;
    for (auto _ : state) {
        // As the chart builds them: one input for all, and the same configuration object makes
        // each successor.
        const IndicatorInput input{changed[flip], kIndicatorBenchMinute};
        for (std::size_t i = 0; i < configs.size(); ++i) {
            auto next = configs[i]->getSuccessorSeries(input, *previous[i]).value();
            next->didUpdate(previous[i].get());
            previous[i] = std::move(next);
        }
        flip ^= 1;
    }
}
BENCHMARK(BM_LiveTickFiveIndicators)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The part of a live tick that builds the five series from their configurations (and drops them),
// without taking over any results: the floor under BM_LiveTickFiveIndicators.
// Arg: the one indicator (0 to 4), or 5 for all five.
void BM_BuildFiveIndicators(benchmark::State& state) {
    auto configs = fiveIndicators();
    if (state.range(0) < 5)
        configs = {configs[static_cast<std::size_t>(state.range(0))]};
    const CandleList base = indicatorBenchList();
    for (auto _ : state) {
        for (std::size_t i = 0; i < configs.size(); ++i) {
            auto next = configs[i]->getSeries(IndicatorInput{base, kIndicatorBenchMinute}).value();
            benchmark::DoNotOptimize(next);
        }
    }
}
BENCHMARK(BM_BuildFiveIndicators)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A zoomed-out frame of 10,000 candles with the five: the overlays on the main chart and three
// bottom charts, 1280 x 720, every candle in view.
void BM_ZoomedOutFrameFiveIndicators(benchmark::State& state) {
    const std::vector<Candle> candles = indicatorBenchCandles(10'000);
    const CandleList list(candles);
    ManualFrameClock clock(list.back().epoch + 30'000);
    ChartDefaultDarkTheme theme;
    ChartController controller;
    IndicatorRepository store(&IndicatorConfig::fromJson, QStringLiteral("bench"));
    for (const auto& config : fiveIndicators())
        store.add(config);
    CalyxoChart chart(&clock, frameInputs(list, controller, theme, store));
    chart.resize(1280, 720);
    chart.show();
    clock.advance(16);
    controller.scale(0.01); // as far out as the chart goes
    for (int i = 0; i < 30; ++i)
        clock.advance(16);
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double step = -2;
    int frame = 0;
    for (auto _ : state) {
        chart.xAxis().onPanUpdate(step);
        if (++frame % 50 == 0)
            step = -step;
        QPainter canvas(&image);
        chart.render(&canvas);
    }
    state.counters["msPerPx"] = chart.xAxis().msPerPx();
}
BENCHMARK(BM_ZoomedOutFrameFiveIndicators)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
