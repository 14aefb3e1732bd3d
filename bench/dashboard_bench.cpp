// The surface of a dashboard card (its soft shadow, border and fill) drawn on a 900 x 600
// canvas: on whole pixels, as the cards draw it, beside the whole drawing of its layers (a box a
// hair off the pixels) and beside the canvas's clearing, the floor of any repaint.
#include "core/themes/theme_palette.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/report_card.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

void BM_CardSurface(benchmark::State& state) {
    const bool whole = state.range(0) == 1;
    const DashboardColors colors = DashboardColors::forTheme(ThemePalette(false));
    QImage image(900, 600, QImage::Format_ARGB32_Premultiplied);
    const QRectF box = QRectF(24, 20, 840, 540).translated(whole ? 1e-4 : 0, 0);
    const QColor canvas(0x80, 0x80, 0x80);
    for (auto _ : state) {
        image.fill(canvas);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintDashboardCardDecoration(painter, box, colors);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // The card's fill and its shadow below it are on the canvas.
    if (image.pixel(450, 300) != colors.cardFill.rgba() || image.pixel(450, 562) == canvas.rgba())
        state.SkipWithError("the card's surface was not drawn");
}
BENCHMARK(BM_CardSurface)->Arg(0)->Arg(1)->ArgName("whole")->Unit(benchmark::kMicrosecond);

void BM_ClearCanvas(benchmark::State& state) {
    QImage image(900, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ClearCanvas)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
