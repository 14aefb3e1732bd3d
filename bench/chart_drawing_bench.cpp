// The drawing layer's hit test per mouse move: 50 drawings of the line, channel, rectangle, fan
// and trend kinds over a 1280 x 720 chart, the pointer moving across it. Each iteration is one
// mouse move: every drawing is asked, as the layer does (those not under the pointer lose their
// marks).
#include "chart/drawings/drawing_kinds.h"
#include "chart/drawings/drawing_tool_layer.h"
#include "chart/store/drawing_tool_config.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace brakenvale::chart;

namespace {

// Times how long fifty chart drawings take to answer one pointer move. benchDrawings builds the
// set, giving each entry a configuration, data with a single drawing part, and edge-point handles.
// One untimed paint passes every part a callback that updates handle positions, and the timed loop
// then hit-tests the same parts with the same start and end handles. The paint has to come first:
// the hit test is given no coordinate functions, so pixel positions must be left over from
// painting.
struct BenchDrawing {
    std::shared_ptr<DrawingToolConfig> config;
    std::shared_ptr<DrawingData> data;
    DraggableEdgePoint start, middle, end;
};

std::vector<BenchDrawing> benchDrawings() {
    std::vector<BenchDrawing> out;
    for (int i = 0; i < 50; ++i) {
        BenchDrawing d;
        // The ranges keep every drawing on the chart once the paint maps 1000 epoch units, or one
        // quote unit, to a pixel. Starts fall at x 0 to 900, ends 300 further right, and quotes of
        // 100 to 499 at y 620 up to 221. For i = 7, x runs from 700 to 1000 and qa is 100 + 259 =
        // 359, drawn at y 361.
        const Epoch a = Epoch(i % 10) * 100'000;
        const Epoch b = a + 300'000;
        const double qa = 100 + (i * 37) % 400;
        const double qb = 100 + (i * 53) % 400;
        std::shared_ptr<Drawing> part;
        switch (i % 5) {
        case 0: {
            d.config = std::make_shared<LineDrawingToolConfig>();
            part = std::make_shared<LineDrawing>();
            break;
        }
        case 1: {
            d.config = std::make_shared<ChannelDrawingToolConfig>();
            auto channel = std::make_shared<ChannelDrawing>();
            // The part holds its own finished flag and end point beside those in the data and
            // configuration, so both places get matching values.
            channel->isDrawingFinished = true;
            channel->endEdgePoint = {b, qb};
            part = channel;
            break;
        }
        case 2: {
            d.config = std::make_shared<RectangleDrawingToolConfig>();
            auto box = std::make_shared<RectangleDrawing>();
            box->endEdgePoint = {b, qb};
            part = box;
            break;
        }
        case 3:
            d.config = std::make_shared<FibfanDrawingToolConfig>();
            part = std::make_shared<FibfanDrawing>();
            break;
        default: {
            d.config = std::make_shared<LineDrawingToolConfig>();
            part = std::make_shared<HorizontalDrawing>();
            break;
        }
        }
        d.config->edgePoints = {{a, qa}, {b, qb}};
        // A channel takes a third point, 40 quotes above its end at the same epoch. For i = 1, qb
        // is 153, so the two lie at y 567 and 527.
        if (i % 5 == 1)
            d.config->edgePoints.push_back({b, qb + 40});
        d.data = std::make_shared<DrawingData>();
        d.data->isDrawingFinished = true;
        d.data->drawingParts = {part};
        out.push_back(std::move(d));
    }
    return out;
}

void BM_HitTestFiftyDrawingsPerMouseMove(benchmark::State& state) {
    std::vector<BenchDrawing> drawings = benchDrawings();
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter canvas(&image);
        const auto toX = [](Epoch e) { return double(e) / 1000; };
        const auto toY = [](double q) { return 720 - q; };
        for (BenchDrawing& d : drawings)
            for (const auto& part : d.data->drawingParts)
                part->onPaint(DrawingPaintArgs{canvas, QSizeF(1280, 720), toY, *d.config, *d.data, nullptr, nullptr,
                                               [&](const EdgePoint& p, DraggableEdgePoint& h) {
                                                   return h.updatePosition(p.epoch, p.quote, toX, toY);
                                               },
                                               d.start, d.end, &d.middle, toX});
    }
    double x = 0;
    int hits = 0;
    for (auto _ : state) {
        const QPointF at(x, 360 + 200 * std::sin(x / 90));
        // One sweep visits x = 0, 7, 14 and so on to 1281, then starts again at 0, which makes 184
        // moves, while y swings between 160 and 560.
        x = x > 1280 ? 0 : x + 7;
        for (BenchDrawing& d : drawings) {
            // The callbacks need somewhere to write, but only the return value of hitTest is
            // counted.
            bool overStart = false, overEnd = false, overMiddle = false;
            for (const auto& part : d.data->drawingParts)
                hits += part->hitTest(DrawingHitArgs{at, *d.config, d.start, [&](bool v) { overStart = v; }, d.end,
                                                     [&](bool v) { overEnd = v; }, [&](bool v) { overMiddle = v; }})
                            ? 1
                            : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTestFiftyDrawingsPerMouseMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so this must be set
    // earlier; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
