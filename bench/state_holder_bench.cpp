// The emit path of a state holder: what every live update pays.
#include "core/state/cubit.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Times a Cubit given a state that differs on every pass, with one slot connected, and given back
// the state it already holds, with no slot. Both run with 10 and 1,000 prices, which shows how far
// the cost depends on the size of the list.
struct QuoteState {
    QList<double> prices;
    qint64 revision = 0;
    bool operator==(const QuoteState&) const = default;
};

void BM_CubitEmitChanged(benchmark::State& state) {
    brakenvale::Cubit<QuoteState> cubit(QuoteState{QList<double>(state.range(0), 1.0), 0});
    int received = 0;
    QObject::connect(&cubit, &brakenvale::StateHolder::stateChanged, [&] { ++received; });
    for (auto _ : state) {
        cubit.updateState([](QuoteState s) {
            // The new revision alone makes the states unequal; writing to prices also makes the
            // list detach if its data is still shared.
            ++s.revision;
            s.prices[0] += 0.05;
            return s;
        });
    }
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_CubitEmitChanged)->Arg(10)->Arg(1000);

void BM_CubitEmitEqual(benchmark::State& state) {
    brakenvale::Cubit<QuoteState> cubit(QuoteState{QList<double>(state.range(0), 1.0), 0});
    for (auto _ : state)
        cubit.emitState(cubit.state());
}
BENCHMARK(BM_CubitEmitEqual)->Arg(10)->Arg(1000);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
