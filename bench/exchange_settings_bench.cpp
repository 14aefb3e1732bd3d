// A drag in a long Default Symbol list: the order after the drag and its minimal sequence
// changes, from the list's size (the drag moves the last row to the top, the worst case: every
// row's position changes).
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"

#include <benchmark/benchmark.h>

using namespace brakenvale::exchange_settings;

namespace {

void BM_DefaultSymbolDragItems(benchmark::State& state) {
    const int rows = int(state.range(0));
    QList<qint64> order;
    QHash<qint64, int> sequences;
    order.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        order.append(i + 1);
        sequences.insert(i + 1, i + 1);
    }
    for (auto _ : state) {
        const std::optional<QList<qint64>> moved = orderAfterDrag(order, rows - 1, 0);
        const QList<QPair<qint64, int>> items = sequenceChangesForOrder(*moved, sequences);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetComplexityN(rows);
}
BENCHMARK(BM_DefaultSymbolDragItems)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
