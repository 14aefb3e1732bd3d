// One frame of the sign-in showcase animation rendered and painted the way the view does it on
// the UI thread, at a small and a large panel size; every iteration shows the next frame.
#include "brakenvale_source_dir.h"
#include "core/widgets/common/lottie_view.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

void renderFrame(benchmark::State& state) {
    LottieView view(QStringLiteral("animations/login_header_animation.json"));
    if (!view.isAnimated()) {
        state.SkipWithError("animation not loaded (built without the player?)");
        return;
    }
    view.setFit(state.range(2) ? LottieView::Fit::cover : LottieView::Fit::contain);
    view.resize(int(state.range(0)), int(state.range(1)));
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        view.seekFrame(++frame);
        canvas.fill(Qt::transparent);
        view.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(renderFrame)
    ->ArgNames({"w", "h", "cover"})
    ->Args({480, 360, 0})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LottieView::setAssetRoot(QStringLiteral(BRAKENVALE_SOURCE_DIR "/data/assets"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
