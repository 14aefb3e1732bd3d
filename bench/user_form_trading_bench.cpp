// The wizard's trading steps at their largest. The exchange allow step: N allowed exchanges of
// three groups each.
// What one change of the selection costs the UI thread: the dependent data worked out again
// (allowed items, groups, exchange-setting rows and trade limits) and the cache entry encoded.
#include "features/user_wizard/presentation/user_form_trading_handlers.h"

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

UserFormState manyExchangesState(int exchanges) {
    UserFormState s;
    s.userType = QStringLiteral("Master");
    s.stepTitles = UserFormState::getStepTitles(s.userType);
    s.totalSteps = int(s.stepTitles.size());
    s.draftId = QStringLiteral("d1");
    for (int i = 0; i < exchanges; ++i) {
        const QString id = QString::number(i + 1);
        ExchangeAllowItem item{id, QStringLiteral("EXCH%1").arg(i), {}, QStringLiteral("FUTURES")};
        for (int g = 0; g < 3; ++g)
            item.groups.append({QStringLiteral("%1%2").arg(id).arg(g), QStringLiteral("G%1").arg(g), g == 0});
        s.exchangeAllowItems.append(item);
        s.selectedExchanges.insert(id);
        s.exchangeGroups.insert(id, {QStringLiteral("G0")});
    }
    return s;
}

void BM_UserFormExchangeAllowSync(benchmark::State& bench) {
    // The wizard after its first synchronisation (rows and trade limits in place), then one
    // exchange taken away as the selection handler does it.
    const UserFormState start = manyExchangesState(int(bench.range(0)));
    const UserFormState before = UserFormExchangeAllowRules::withDependentData(start, start);
    UserFormState changed = before;
    changed.selectedExchanges.remove(QStringLiteral("1"));
    changed.confirmedAllowedExchanges.clear();
    for (auto _ : bench) {
        const UserFormState next = UserFormExchangeAllowRules::withDependentData(changed, before);
        const QString cached = UserFormExchangeCacheCodec::encode(next);
        benchmark::DoNotOptimize(next.confirmedAllowedExchanges.size());
        benchmark::DoNotOptimize(cached.size());
    }
}
BENCHMARK(BM_UserFormExchangeAllowSync)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_UserFormExchangeAllowBody(benchmark::State& bench) {
    const UserFormState state = manyExchangesState(int(bench.range(0)));
    for (auto _ : bench)
        benchmark::DoNotOptimize(UserFormExchangeAllowRules::request(state).toJson());
}
BENCHMARK(BM_UserFormExchangeAllowBody)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// An exchange's symbol read laid on a wizard that already holds N symbols of another exchange:
// the state copy and the symbol choices, once per read.
void BM_UserFormSymbolsMerged(benchmark::State& bench) {
    const int count = int(bench.range(0));
    UserFormState state = manyExchangesState(10);
    QList<TradeSetting> held;
    QList<TradeSetting> read;
    for (int i = 0; i < count; ++i) {
        TradeSetting symbol;
        symbol.exchange = QStringLiteral("EXCH1");
        symbol.exchangeId = 2;
        symbol.symbolId = 1000 + i;
        symbol.symbol = QStringLiteral("SYM%1").arg(i);
        read.append(symbol);
        symbol.exchange = QStringLiteral("EXCH0");
        held.append(symbol);
    }
    state = UserFormTradingSteps::withLoadedSymbols(state, QStringLiteral("EXCH0"), held);
    for (auto _ : bench) {
        const UserFormState next = UserFormTradingSteps::withLoadedSymbols(state, QStringLiteral("EXCH1"), read);
        benchmark::DoNotOptimize(next == state);
    }
}
BENCHMARK(BM_UserFormSymbolsMerged)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
