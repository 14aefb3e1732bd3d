// Hot paths of the chart engine, measured on the offscreen platform.
#include "chart/helpers/chart_animation.h"
#include "chart/helpers/paint_helpers.h"
#include "chart/series/barriers.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"
#include "chart/theme/chart_theme.h"
#include "chart/x_axis/time_grid.h"
#include "chart/x_axis/x_axis_model.h"
#include "chart/x_axis/x_axis_widget.h"
#include "chart/y_axis/basic_chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brakenvale::chart;

namespace {

// Epochs are in milliseconds here, so this is one minute.
constexpr Epoch kBenchMinute = 60'000;
// A fixed start, so that the same arguments give the same candles in each run.
constexpr Epoch kBenchStart = 1'772'409'600'000;

// `count` one-minute candles with a night gap after every `perSession` of them.
CandleList benchCandles(int count, int perSession) {
    // A pure function of its two arguments. The prices follow two sine waves around 100, so closes
    // stay within 3.6 of it and the wicks within 3.8, which the fixed price scales of the paint
    // benches below rely on.
    std::vector<Candle> out;
    out.reserve(static_cast<std::size_t>(count));
    Epoch epoch = kBenchStart;
    for (int i = 0; i < count; ++i) {
        // The gap of 17 h 45 min comes on top of the minute already added after the last candle.
        // With 375 per session, candle 375 starts 17 h 46 min after candle 374. A session longer
        // than the count gives no gap at all.
        if (i > 0 && i % perSession == 0)
            epoch += 17 * 3'600'000 + 45 * kBenchMinute;
        const double close = 100 + 3 * std::sin(i / 40.0) + 0.6 * std::sin(i / 3.0);
        // The close formula taken one step earlier, so a candle opens exactly where the previous
        // one closed, also across a night gap.
        const double open = 100 + 3 * std::sin((i - 1) / 40.0) + 0.6 * std::sin((i - 1) / 3.0);
        out.emplace_back(epoch, std::max(open, close) + 0.2, std::min(open, close) - 0.2, open, close, epoch);
        epoch += kBenchMinute;
    }
    return CandleList(out);
}

// A simple moving average in one pass: the running sum takes in the newest close and drops the one
// leaving the window, so the cost does not grow with the period. With a period of 5, the first
// average is at index 4, and index 5 drops candle 0.
TickList benchAverage(const CandleList& candles, std::size_t period) {
    std::vector<Tick> out;
    double sum = 0;
    for (std::size_t i = 0; i < candles.size(); ++i) {
        sum += candles[i].close;
        if (i >= period)
            sum -= candles[i - period].close;
        // Entries before the first full window are NaN instead of being left out, so the result
        // has one tick per candle, at the same epochs.
        out.emplace_back(candles[i].epoch, i + 1 >= period ? sum / static_cast<double>(period) : std::nan(""));
    }
    return TickList(out);
}

// xFromEpoch over 100,000 candles with 500 gaps: every candle's x once per iteration, in order.
void BM_XFromEpochWithGaps(benchmark::State& state) {
    const CandleList candles = benchCandles(100'000, 200);
    // The model's clock reads this variable by reference, so it is declared before the model and
    // has to outlive it. It is not changed, so time stands still during the measurement.
    Epoch now = candles.back().epoch;
    XAxisModel model([&] { return now; }, candles, 60000, std::nullopt, std::nullopt, 20, {});
    model.setWidth(2000);
    model.scale(0.1);
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < candles.size(); ++i)
            sum += model.xFromEpoch(candles[i].epoch);
        // Using the sum keeps the compiler from dropping the look-ups as unused work.
        benchmark::DoNotOptimize(sum);
    }
    // Counts candles, not passes, so the report also gives a rate per look-up.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(candles.size()));
    state.counters["gaps"] = static_cast<double>(model.gaps().gaps().size());
}
BENCHMARK(BM_XFromEpochWithGaps)->Unit(benchmark::kMillisecond);

// One frame of scrolling through 100,000 candles: move the axis, find the window, update min/max.
void BM_ScrollWindowAndMinMax(benchmark::State& state) {
    const CandleList candles = benchCandles(100'000, 375);
    Epoch now = candles.back().epoch;
    XAxisModel model([&] { return now; }, candles, 60000, std::nullopt, std::nullopt, 20, {});
    model.setWidth(2000);
    // The scale is a factor on the 20 passed to the model: an argument of 2 gives 0.1, and 20
    // gives 1, which leaves the zoom as it was.
    model.scale(static_cast<double>(state.range(0)) / 20.0); // px per candle
    CandleSeries series(candles);
    // Sets up the first window before timing starts, so that the loop measures moves from one
    // window to the next.
    series.update(model.leftBoundEpoch(), model.rightBoundEpoch());
    double direction = -3;
    for (auto _ : state) {
        model.scrollBy(direction);
        // Turning round at a limit keeps the view moving however many iterations the library
        // chooses; otherwise the later frames would stand still at the edge and time an unchanged
        // window.
        if (model.hasHitLimit())
            direction = -direction;
        series.update(model.leftBoundEpoch(), model.rightBoundEpoch());
        benchmark::DoNotOptimize(series.maxValue());
    }
    // Taken from the window where the scrolling happened to stop.
    state.counters["visible"] = static_cast<double>(series.visibleEntries().size());
}
BENCHMARK(BM_ScrollWindowAndMinMax)->Arg(2)->Arg(20)->Unit(benchmark::kMicrosecond);

// Reference: clearing a 1920 × 1080 canvas, the floor of any full repaint.
void BM_ClearCanvas(benchmark::State& state) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ClearCanvas)->Unit(benchmark::kMicrosecond);

// The loading stripes over the whole of a 1920 × 1080 canvas, antialiased as the chart paints,
// drifting a little each frame; beside the canvas's clearing above.
void BM_LoadingStripes(benchmark::State& state) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double progress = 0;
    for (auto _ : state) {
        // Each frame starts from black, so stripes of earlier frames neither show through nor
        // satisfy the check after the loop.
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        paintLoadingAnimation(canvas, QSizeF(1920, 1080), progress, 1920);
        // Ends the painting before the image's pixels are read below.
        canvas.end();
        // Wraps the progress so that it stays below 1 however long the bench runs.
        progress = std::fmod(progress + 0.01, 1.0);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Looks at 60 pixels in the middle row of the last frame. The canvas was cleared to black, so
    // any red must come from the stripes; without this check, painting nothing would pass as a
    // very fast result.
    bool painted = false;
    for (int x = 900; x < 960; ++x)
        painted = painted || qRed(image.pixel(x, 540)) > 0;
    if (!painted)
        state.SkipWithError("no stripes were painted");
}
BENCHMARK(BM_LoadingStripes)->Unit(benchmark::kMicrosecond);

// Painting N candles on a 1920 × 1080 canvas (no animation).
void BM_PaintCandles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // A session one longer than the count leaves no night gap, so the plain linear mapping from
    // time to x used below spreads the candles evenly.
    const CandleList candles = benchCandles(count, count + 1);
    CandleSeries series(candles);
    series.update(candles.front().epoch, candles.back().epoch);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const ChartDefaultDarkTheme theme;
    const ChartConfig config{2, 60000, {}};
    // The candles span 1,900 px and the mapping adds 10, so they run from x = 10 to x = 1910 on
    // the 1,920 px canvas. With 1,000 candles, a pixel is about 31,547 ms and a candle takes about
    // 1.9 px; with 10,000, about 0.19 px.
    const double msPerPx = static_cast<double>(candles.back().epoch - candles.front().epoch) / 1900.0;
    const Epoch first = candles.front().epoch;
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter canvas(&image);
        // Price 100 lies at the middle, y = 540, with 100 px per unit, so 101 is at y = 440. The
        // largest possible range, 96.2 to 103.8, falls between y = 920 and y = 160, so no candle
        // is cut off at the top or bottom.
        series.paint(ChartPaintArgs{canvas, QSizeF(1920, 1080),
                                    [&](Epoch e) { return static_cast<double>(e - first) / msPerPx + 10; },
                                    [](double q) { return 540 - (q - 100) * 100; }, AnimationInfo{}, config, theme,
                                    ChartScaleModel{msPerPx, 60000}, nullptr});
    }
}
BENCHMARK(BM_PaintCandles)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Painting a line series of N visible points on a 1920 × 1080 canvas.
void BM_PaintLine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const CandleList candles = benchCandles(count, count + 1);
    auto style = std::make_shared<LineStyle>();
    style->hasArea = state.range(1) != 0;
    // The line is the 5-candle average, so its first four points are NaN and the rest have values.
    LineSeries series(benchAverage(candles, 5), QStringLiteral("line"), style);
    series.update(candles.front().epoch, candles.back().epoch);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const ChartDefaultDarkTheme theme;
    const ChartConfig config{2, 60000, {}};
    const double msPerPx = static_cast<double>(candles.back().epoch - candles.front().epoch) / 1900.0;
    const Epoch first = candles.front().epoch;
    // The canvas is cleared and the painter opened once, before the loop, so the time is that of
    // the line alone; unlike with the candles above, each frame is drawn over the previous one.
    QPainter canvas(&image);
    for (auto _ : state) {
        series.paint(ChartPaintArgs{canvas, QSizeF(1920, 1080),
                                    [&](Epoch e) { return static_cast<double>(e - first) / msPerPx + 10; },
                                    [](double q) { return 540 - (q - 100) * 100; }, AnimationInfo{}, config, theme,
                                    ChartScaleModel{msPerPx, 60000}, nullptr});
    }
}
// Args: points, and whether the gradient area under the line is filled.
BENCHMARK(BM_PaintLine)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

// Label layout: price texts laid out for the first time, and again from the cache; time labels.
void BM_PriceLabelLayoutFresh(benchmark::State& state) {
    const ChartDefaultDarkTheme theme;
    const ChartTextStyle style = theme.gridStyle().yLabelStyle;
    // Steps of 0.01 from 1000.00 to 2999.99 give 200,000 different texts before the first one
    // returns.
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(makeTextPainter(chartQuoteText(1000 + (n++ % 200000) * 0.01, 2), style).width);
}
BENCHMARK(BM_PriceLabelLayoutFresh);

// The counterpart of the fresh layout above: just 12 texts, 100.00 to 105.50 in steps of 0.5, go
// round, so from the thirteenth pass on each has been laid out before.
void BM_PriceLabelLayoutCached(benchmark::State& state) {
    const ChartDefaultDarkTheme theme;
    const ChartTextStyle style = theme.gridStyle().yLabelStyle;
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(makeTextPainter(chartQuoteText(100 + (n++ % 12) * 0.5, 2), style).width);
}
BENCHMARK(BM_PriceLabelLayoutCached);

void BM_TimeGridOfAWindow(benchmark::State& state) {
    const CandleList candles = benchCandles(10'000, 375);
    Epoch now = candles.back().epoch;
    XAxisModel model([&] { return now; }, candles, 60000, std::nullopt, std::nullopt, 20, {});
    model.setWidth(1920);
    model.scale(0.1);
    for (auto _ : state) {
        // Times the choice of the grid's timestamps and the making of their labels; nothing is
        // laid out or painted here.
        const auto times = model.getNoOverlapGridTimestamps();
        for (const Epoch time : times)
            benchmark::DoNotOptimize(timeLabel(time));
    }
}
BENCHMARK(BM_TimeGridOfAWindow)->Unit(benchmark::kMicrosecond);

// One barrier of each kind painted on a 1920 × 1080 canvas.
void BM_PaintBarrier(benchmark::State& state) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const ChartDefaultDarkTheme theme;
    const ChartConfig config{2, 60000, {}};
    std::shared_ptr<Series> barrier;
    if (state.range(0) == 0)
        barrier = std::make_shared<HorizontalBarrier>(100.0, nullptr, HorizontalBarrier::Options{});
    else
        barrier = std::make_shared<VerticalBarrier>(500, nullptr);
    // The window of 0 to 1000 takes in the vertical barrier's epoch of 500. With the mappings
    // below it stands at x = 500, and the horizontal one at 100 lies at y = 500, so both are on
    // the canvas.
    barrier->update(0, 1000);
    QPainter canvas(&image);
    for (auto _ : state) {
        barrier->paint(ChartPaintArgs{canvas, QSizeF(1920, 1080), [](Epoch e) { return double(e); },
                                      [](double q) { return q * 5; }, AnimationInfo{}, config, theme,
                                      ChartScaleModel{1, 60000}, nullptr});
    }
}
BENCHMARK(BM_PaintBarrier)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A price area with overlay lines and annotations, as the entry element's main chart has them.
class BenchPriceArea : public BasicChart {
public:
    BenchPriceArea(XAxisModel* axis, ChartFrameClock* clock, const ChartTheme* theme, YAxisConfig* yAxis, Inputs inputs,
                   ChartDataList overlays, ChartDataList annotations)
        : BasicChart(axis, clock, theme, yAxis, std::move(inputs)), m_overlays(std::move(overlays)),
          m_annotations(std::move(annotations)) {}

protected:
    // The base class is not given the overlays and annotations, so they get the new window here.
    // Without this they would keep the bounds of an earlier view while the main series scrolls on.
    void updateVisibleData() override {
        BasicChart::updateVisibleData();
        for (const ChartDataList* list : {&m_overlays, &m_annotations})
            for (const auto& item : *list)
                item->update(xAxis()->leftBoundEpoch(), xAxis()->rightBoundEpoch());
    }
    // All overlays share one layer, while each annotation has its own. The layers are members, so
    // they live on from frame to frame, and the resize leaves them in place as long as the number
    // of annotations is the same.
    void paintOverlayLayers(QPainter& canvas, const QSize& size) override {
        BaseChartDataPainter::Inputs in = dataPainterInputs();
        // A copy of the chart's own painter inputs with the series list swapped, so the overlays
        // are drawn with the same settings as the main series.
        in.seriesList = m_overlays;
        m_overlayLayer.render(canvas, std::make_unique<BaseChartDataPainter>(in), size, 1);
        m_layers.resize(m_annotations.size());
        for (std::size_t i = 0; i < m_annotations.size(); ++i)
            m_layers[i].render(canvas, std::make_unique<ChartPainter>(in, m_annotations[i]), size, 1);
    }

private:
    ChartDataList m_overlays;
    ChartDataList m_annotations;
    PainterLayer m_overlayLayer;
    std::vector<PainterLayer> m_layers;
};

// A whole frame at 1920 × 1080: 10,000 candles zoomed out to the limit (about 1,000 visible),
// the time grid, three barriers and five line series, the view moved by one pixel each frame.
void BM_ZoomedOutFrame(benchmark::State& state) {
    const CandleList candles = benchCandles(10'000, 375);
    const ChartDefaultDarkTheme theme;
    // Starts 20 s into the last candle's minute. The clock, theme and y-axis settings are passed
    // on by pointer, so they are declared before the axis and outlive it.
    ManualFrameClock clock(candles.back().epoch + 20'000);
    YAxisConfig yAxis;
    XAxisWidget::Settings settings;
    settings.entries = candles;
    settings.pipSize = 2;
    settings.chartConfig = ChartConfig{2, 60000, {}};
    XAxisWidget axis(&clock, &theme, &yAxis, settings);
    axis.resize(1920, 1080);
    const bool withLines = state.range(0) & 1;
    const bool withBarriers = state.range(0) & 2;
    ChartDataList lines;
    for (const std::size_t period : {5, 10, 20, 50, 100}) {
        if (!withLines)
            break;
        auto style = std::make_shared<LineStyle>();
        // The hue follows the period, which gives the five lines the hues 15, 30, 60, 150 and 300.
        style->color = QColor::fromHsv(static_cast<int>(period * 3) % 360, 200, 255);
        lines.push_back(std::make_shared<LineSeries>(benchAverage(candles, period), QString::number(period), style));
    }
    HorizontalBarrier::Options live;
    live.id = QStringLiteral("live");
    HorizontalBarrier::Options order;
    order.id = QStringLiteral("order");
    ChartDataList barriers = {std::make_shared<HorizontalBarrier>(candles.back().close, nullptr, live),
                              std::make_shared<HorizontalBarrier>(candles.back().close + 1.5, nullptr, order),
                              std::make_shared<VerticalBarrier>(candles.back().epoch, nullptr)};
    // The barriers are built in any case and dropped here when not wanted; this is before the
    // timing, so it does not affect the result.
    if (!withBarriers)
        barriers.clear();
    auto* area = new BenchPriceArea(
        &axis.model(), &clock, &theme, &yAxis,
        BasicChart::Inputs{std::make_shared<CandleSeries>(candles), 2, 1, settings.chartConfig}, lines, barriers);
    axis.addChartArea(area);
    axis.model().scale(0.1);
    // Zoom and position are set first, then the area is rebuilt for that view and its tick
    // animation finished, so the timed frames start from a settled chart.
    axis.model().scrollToLastTick(false);
    area->rebuild();
    area->completeCurrentTickAnimation();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double step = -1;
    for (auto _ : state) {
        axis.model().scrollBy(step);
        // The view goes one pixel back and one forward in turn, so it changes in each frame but
        // stays near the last tick, with about the same candles in sight throughout.
        step = -step;
        QPainter canvas(&image);
        // Paints the widget and its children into the image at once, without a shown window or the
        // event loop.
        axis.render(&canvas);
    }
    // Brings the visible entries up to date with the final scroll position before they are
    // counted. The cast holds because the main series was made as a CandleSeries above.
    area->rebuild();
    state.counters["visible"] = static_cast<double>(
        std::dynamic_pointer_cast<CandleSeries>(area->inputs().mainSeries)->visibleEntries().size());
}
// Arg: 3 = five lines and three barriers (the whole frame), 1 = lines only, 2 = barriers only, 0 = neither.
BENCHMARK(BM_ZoomedOutFrame)->Arg(3)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application is constructed, which is when Qt picks its platform;
    // the widgets then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
