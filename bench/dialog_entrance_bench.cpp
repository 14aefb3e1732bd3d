// One frame of a dialog's entrance on a shown window, as the UI thread pays for it while the
// dialog fades in over a page of fields and tab strips (a wizard's first page), and one paint
// of a long tab strip.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/common_dialog_internal.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

// Two benches drive painting by hand on a shown window. One opens a dialog over a page of tab
// strips and fields, stops its animations and then sets the entrance's progress itself before each
// repaint; the other repaints one tab strip of 6 or 16 tabs. The dialog bench reports an error
// when there is no entrance effect or when no frame took a snapshot.
QStringList labels(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("Segment %1 (%2)").arg(i + 1).arg((i + 1) * 137);
    return out;
}

QWidget* wizardPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    for (int i = 0; i < 3; ++i)
        column->addWidget(new AppTabBar(labels(12), 0));
    auto* grid = new QGridLayout;
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 3; ++col) {
            // Label and field sit side by side: pair col takes grid columns 2 * col and 2 * col +
            // 1, so three pairs fill columns 0 to 5.
            grid->addWidget(new QLabel(QStringLiteral("Field %1.%2").arg(row).arg(col)), row, 2 * col);
            grid->addWidget(new QLineEdit(QStringLiteral("value %1").arg(row * col)), row, 2 * col + 1);
        }
    column->addLayout(grid);
    return page;
}

void entranceFrame(benchmark::State& state) {
    QWidget window;
    window.resize(1440, 900);
    (new ThemeController(false))->attachTo(&window);
    window.show();
    auto* dialog = CommonDialog::show(&window, {.title = "Edit", .content = wizardPage(), .width = 1100});
    // The frames are stepped here, not by the clock.
    for (auto* animation : dialog->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        animation->stop();
    QApplication::processEvents();
    auto* effect = dynamic_cast<DialogEntranceEffect*>(dialog->graphicsEffect());
    if (!effect) {
        state.SkipWithError("the dialog plays no entrance");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Progress steps by 0.05 from 0.1 to 0.85 and wraps after 16 frames, so it changes on
        // every frame and never reaches either end of the entrance.
        effect->setProgress(0.1 + 0.8 * double(frame++ % 16) / 16);
        // repaint draws before it returns, whereas update would only queue the paint and leave it
        // outside the loop.
        window.repaint();
    }
    if (effect->snapshotsTaken() == 0)
        state.SkipWithError("no frame drew the card");
    state.SetItemsProcessed(state.iterations());
}

void tabStripPaint(benchmark::State& state) {
    QWidget window;
    window.resize(1440, 120);
    (new ThemeController(false))->attachTo(&window);
    auto* bar = new AppTabBar(labels(int(state.range(0))), 0, {}, &window);
    // No layout manages the bar, so it gets its size here: 1,400 wide at its own preferred height.
    bar->resize(1400, bar->sizeHint().height());
    window.show();
    QApplication::processEvents();
    for (auto _ : state)
        bar->repaint();
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(entranceFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(tabStripPaint)->ArgName("tabs")->Arg(6)->Arg(16)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
