// The trading chart on the offscreen platform: the UI thread's work for one live quote on a
// chart of 1,000, 10,000 or 100,000 candles (state, coalesced view build, engine build and a
// whole repaint), and a chart whose candles are in the memory cache from creation to its first
// painted frame.
#include "chart/entry/calyxo_chart.h"
#include "chart/helpers/chart_animation.h"
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/presentation/desktop/trading_chart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brakenvale;

namespace {

constexpr qint64 kBenchChartMinute = 60'000;
constexpr qint64 kBenchChartStart = 1'704'448'800'000;

OhlcCandles benchChartCandles(int count) {
    OhlcCandles out;
    for (int i = 0; i < count; ++i) {
        const double open = 100 + 3 * std::sin((i - 1) / 40.0) + 0.6 * std::sin((i - 1) / 3.0);
        const double close = 100 + 3 * std::sin(i / 40.0) + 0.6 * std::sin(i / 3.0);
        out.append(OhlcCandle{kBenchChartStart + i * kBenchChartMinute, open, std::max(open, close) + 0.2,
                              std::min(open, close) - 0.2, close, 0});
    }
    return out;
}

class BenchChartSource final : public ChartDataService {
public:
    explicit BenchChartSource(OhlcCandles candles) : m_candles(std::move(candles)) {}
    QCoro::Task<OhlcCandles> fetchCandleData(QString, qint64, std::optional<ChartCandleRange>) override {
        co_return OhlcCandles(m_candles);
    }

private:
    OhlcCandles m_candles;
};

void BM_QuoteEvery50ms(benchmark::State& state) {
    const OhlcCandles candles = benchChartCandles(int(state.range(0)));
    BenchChartSource source(candles);
    qint64 now = candles.last().timeMs + 1'000;
    chart::ManualFrameClock clock(now);
    TradingChartCubit::Dependencies deps;
    deps.source = &source;
    deps.nowMs = [&now] { return now; };
    TradingChartCubit cubit(std::move(deps), QStringLiteral("GOLD"), kBenchChartMinute);
    TradingChartInputs inputs;
    inputs.showCrosshairTarget = true;
    inputs.orderGuidePrice = 100;
    inputs.orderGuideKind = ChartOrderGuideKind::limit;
    inputs.onOrderGuidePriceChanged = [](double) {};
    TradingChart view(&cubit, inputs, TradingChart::Options{&clock, [&now] { return now; }});
    view.resize(1280, 720);
    view.show();
    auto loading = cubit.load();
    QApplication::processEvents();
    view.rebuildNow();
    clock.advance(16);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    // Where a quote's time goes: the state holder, the event-loop turn (the view's build and the
    // window's repaint), the engine's frame, and the explicit render of Arg 1.
    QElapsedTimer t;
    qint64 a = 0;
    qint64 b = 0;
    qint64 c = 0;
    qint64 d = 0;
    for (auto _ : state) {
        now += 50;
        clock.setNow(now);
        const double price = candles.last().close + 0.05 * std::sin(++i / 7.0);
        t.start();
        cubit.applyLiveQuote(price + 0.01, price - 0.01, price);
        a += t.nsecsElapsed();
        t.start();
        QApplication::processEvents(); // the view's coalesced build
        b += t.nsecsElapsed();
        t.start();
        clock.advance(0); // the engine's frame
        c += t.nsecsElapsed();
        t.start();
        if (state.range(1)) {
            QPainter painter(&image);
            view.render(&painter);
        }
        d += t.nsecsElapsed();
    }
    const double perQuoteUs = 1000.0 * double(state.iterations());
    state.counters["quote_us"] = double(a) / perQuoteUs;
    state.counters["turn_us"] = double(b) / perQuoteUs;
    state.counters["engine_us"] = double(c) / perQuoteUs;
    state.counters["render_us"] = double(d) / perQuoteUs;
    state.counters["candles"] = double(cubit.state().candles.size());
    state.counters["builds"] = double(view.buildCount());
    state.counters["frame_us"] = double(a + b + c) / perQuoteUs;
}
// The candles of the chart; then 1: with the repaint of the whole chart, 0: the state and the
// builds alone (frame_us: the quote, the view's build and the engine's frame).
BENCHMARK(BM_QuoteEvery50ms)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {1, 0}})
    ->ArgNames({"candles", "repaint"})
    ->Unit(benchmark::kMicrosecond);

void BM_CachedChartToFirstFrame(benchmark::State& state) {
    const OhlcCandles candles = benchChartCandles(800);
    BenchChartSource source(candles);
    qint64 now = candles.last().timeMs + 1'000;
    ChartCandleCache cache({}, [&now] { return now; });
    auto put = cache.put(QStringLiteral("GOLD"), kBenchChartMinute, candles);
    chart::ManualFrameClock clock(now);
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TradingChartCubit::Dependencies deps;
        deps.source = &source;
        deps.cache = &cache;
        deps.nowMs = [&now] { return now; };
        TradingChartCubit cubit(std::move(deps), QStringLiteral("GOLD"), kBenchChartMinute);
        TradingChart view(&cubit, TradingChartInputs{}, TradingChart::Options{&clock, [&now] { return now; }});
        view.resize(1280, 720);
        view.show();
        auto loading = cubit.load();
        view.rebuildNow();
        clock.advance(16);
        QPainter painter(&image);
        view.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(view.buildCount());
        auto closing = cubit.close();
    }
}
BENCHMARK(BM_CachedChartToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
