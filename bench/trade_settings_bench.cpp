// The group page over a large group: the local search of its symbols (run on each debounced
// query) and the CSV of the whole group.
#include "features/trade_settings/presentation/desktop/group_page.h"
#include "features/trade_settings/presentation/group_symbols_csv_export.h"

#include <benchmark/benchmark.h>

using namespace brakenvale::trade_settings;

namespace {

// Builds the same rows for a given count on each call, so runs are comparable. Ids start at 1
// while the name's number starts at 0.
QList<GroupSymbol> benchGroupSymbols(int count) {
    QList<GroupSymbol> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        GroupSymbol s;
        s.id = QString::number(i + 1);
        // Zero-padding to five digits keeps names equally long up to index 99,999. Every seventh
        // row is GOLD: 7 gives SYM00007_GOLD, 8 gives SYM00008_MINI, so 1,000 rows hold 143 GOLD
        // names.
        s.symbolName = QStringLiteral("SYM%1_%2").arg(i, 5, 10, QChar(u'0')).arg(i % 7 == 0 ? "GOLD" : "MINI");
        s.symbolTitle = s.symbolName;
        s.quantityMax = 1000 + i;
        s.lotMax = 50;
        s.breakQuantity = 100;
        s.breakUpLot = 5;
        out.append(s);
    }
    return out;
}

void BM_GroupSymbolSearch(benchmark::State& state) {
    // Built before the loop, so the timing leaves out the cost of making the rows.
    const QList<GroupSymbol> symbols = benchGroupSymbols(int(state.range(0)));
    for (auto _ : state) {
        QList<GroupSymbol> shown = GroupPage::filterSymbols(symbols, QStringLiteral("gold"));
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(shown);
    }
    // Gives Complexity() the row count to fit the times of both sizes against.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GroupSymbolSearch)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GroupSymbolsCsv(benchmark::State& state) {
    const QList<GroupSymbol> symbols = benchGroupSymbols(int(state.range(0)));
    for (auto _ : state) {
        QString csv = GroupSymbolsCsvExport::buildCsv(symbols);
        benchmark::DoNotOptimize(csv);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GroupSymbolsCsv)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
// This main creates no QApplication, so code measured here must not construct a widget;
// filterSymbols is called without a GroupPage object.
BENCHMARK_MAIN();
