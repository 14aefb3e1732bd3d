// One frame of the market watch's ticker strip as the idle window paints it 21 times a second:
// four quotes scrolling on the top bar's width (1,326 px over a bar that fills its background),
// each frame painted at once. BM_TickerStripQuoteFrame also brings new prices every tenth frame
// (a tick every 500 ms). BM_EmptyOpaqueWidgetFrame repaints an opaque widget of the same size that
// draws nothing: the floor the window's painting and flushing set for any frame.
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;

constexpr int kFrameMs = 48;

QList<MarketTickerQuote> benchQuotes(int tick) {
    const double move = tick * 0.05;
    return {{QStringLiteral("NIFTY"), 24510.35 + move, 24510.1 + move, 24510.6 + move, 0.42},
            {QStringLiteral("GOLD"), 71230.0 + move, 71229.0 + move, 71231.0 + move, -0.18},
            {QStringLiteral("SILVER"), 88210.5 + move, 88209.5 + move, 88211.5 + move, 1.05},
            {QStringLiteral("CRUDEOIL"), 6810.0 + move, 6809.0 + move, 6811.0 + move, -0.61}};
}

// The top bar's row: a bar that fills its background, the strip over most of it and a neighbour.
struct BarWindow {
    QWidget window;
    QWidget* bar = new QWidget(&window);

    explicit BarWindow(QWidget* child) {
        window.resize(1440, 120);
        bar->setAutoFillBackground(true);
        bar->setGeometry(0, 0, 1440, 48);
        child->setParent(bar);
        child->setGeometry(100, 10, 1326, 28);
        auto* neighbour = new QWidget(bar);
        neighbour->setGeometry(0, 10, 96, 28);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

void runStrip(benchmark::State& state, int quoteEvery) {
    auto* strip = new MarketWatchTickerStrip;
    strip->setQuotes(benchQuotes(0));
    const BarWindow bar(strip);
    QCoreApplication::processEvents();
    int frame = 0;
    for (auto _ : state) {
        if (quoteEvery > 0 && ++frame % quoteEvery == 0)
            strip->setQuotes(benchQuotes(frame));
        strip->advance(kFrameMs);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TickerStripFrame(benchmark::State& state) {
    runStrip(state, 0);
}
BENCHMARK(BM_TickerStripFrame)->Unit(benchmark::kMicrosecond);

void BM_TickerStripQuoteFrame(benchmark::State& state) {
    runStrip(state, 10);
}
BENCHMARK(BM_TickerStripQuoteFrame)->Unit(benchmark::kMicrosecond);

class EmptyOpaque final : public QWidget {
public:
    EmptyOpaque() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter painter(this); }
};

void BM_EmptyOpaqueWidgetFrame(benchmark::State& state) {
    auto* widget = new EmptyOpaque;
    const BarWindow bar(widget);
    for (auto _ : state)
        widget->repaint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyOpaqueWidgetFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
