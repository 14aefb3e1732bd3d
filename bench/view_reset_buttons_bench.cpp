// One frame of a list's "View" button as the UI thread paints it on a shown window: at rest,
// while its hover shadow grows (every frame a new shadow) and while it spins for a load.
#include "core/widgets/desktop/table/view_reset_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

enum class Look { rest, hovered, loading };

void paintViewButton(benchmark::State& state) {
    const auto look = Look(state.range(0));
    QWidget bar;
    bar.resize(1440, 64);
    auto* row = new QHBoxLayout(&bar);
    row->addStretch();
    auto* buttons = new ViewResetButtons({}, &bar);
    row->addWidget(buttons);
    bar.show();
    QApplication::processEvents();
    QAbstractButton* view = buttons->viewButton();
    if (look == Look::loading)
        buttons->setLoading(true);
    if (look == Look::hovered) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(view, &enter);
    }
    QApplication::processEvents();
    for (auto _ : state) {
        view->repaint();
        // A frame of the running animations between two paints, as the screen shows them.
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(paintViewButton)->ArgName("look")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
