// The symbol administration's hot paths, by size: a lookup answered from the engine's cache, many
// concurrent lookups of few symbols sharing their scans, ban pages appended to a long list, and
// the NSE ban order of a whole exchange.
#include "core/utils/json_readers.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/domain/script_setting.h"

#include <benchmark/benchmark.h>

using namespace brakenvale;
using namespace brakenvale::symbol_settings;

namespace {

SymbolSetting benchSymbol(qint64 id) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeId = 2;
    s.exchangeName = QStringLiteral("MCX");
    s.symbol = QStringLiteral("SYM%1").arg(id);
    s.lotSize = 100;
    return s;
}

// A lookup whose answer is cached, among `range(0)` cached answers: the key and the read.
void BM_SymbolLookupCached(benchmark::State& state) {
    const qint64 stored = state.range(0);
    SymbolLookupCache cache;
    for (qint64 id = 1; id <= stored; ++id) {
        const QString key = SymbolLookupCache::key(QStringLiteral("SYM%1").arg(id), QStringLiteral("MCX"), 0, 2);
        cache.finish(key, cache.start(key), SymbolLookupCache::Found(std::optional<SymbolSetting>(benchSymbol(id))));
    }
    const QString symbol = QStringLiteral("SYM%1").arg(stored / 2 + 1);
    for (auto _ : state) {
        const QString key = SymbolLookupCache::key(symbol, QStringLiteral(" mcx "), 0, 2);
        benchmark::DoNotOptimize(cache.cached(key));
    }
    state.SetComplexityN(stored);
}
BENCHMARK(BM_SymbolLookupCached)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

// `range(0)` lookups at once over `range(1)` symbols, entered the way the data source enters them
// (cached, else running, else a new scan), then every scan finishing: the "scans" counter is the
// number of scans, at most one per symbol.
void BM_ConcurrentLookupsShareScans(benchmark::State& state) {
    const int lookups = int(state.range(0));
    const int symbols = int(state.range(1));
    int scans = 0;
    for (auto _ : state) {
        SymbolLookupCache cache;
        QList<QPair<QString, std::shared_ptr<SymbolLookupCache::Pending>>> started;
        scans = 0;
        for (int i = 0; i < lookups; ++i) {
            const QString key =
                SymbolLookupCache::key(QStringLiteral("SYM%1").arg(i % symbols), QStringLiteral("MCX"), 0, 2);
            if (cache.cached(key) || cache.running(key))
                continue;
            started.append({key, cache.start(key)});
            ++scans;
        }
        for (const auto& [key, pending] : started)
            cache.finish(key, pending, SymbolLookupCache::Found(std::optional<SymbolSetting>(std::nullopt)));
        benchmark::DoNotOptimize(cache.size());
    }
    state.counters["scans"] = scans;
}
BENCHMARK(BM_ConcurrentLookupsShareScans)->Args({1000, 50})->Unit(benchmark::kMicrosecond);

// One page of 100 ban rows merged by id into a list of `range(0)` rows already loaded (no
// reset): the cost of the last page of a long list.
void BM_BanPageAppend(benchmark::State& state) {
    const int loaded = int(state.range(0));
    QList<ScriptSetting> rows;
    for (int i = 0; i < loaded; ++i)
        rows.append(ScriptSetting::fromSymbolSettingForBan(benchSymbol(i + 1)));
    QList<ScriptSetting> page;
    for (int i = loaded; i < loaded + 100; ++i)
        page.append(ScriptSetting::fromSymbolSettingForBan(benchSymbol(i + 1)));
    const auto idOf = [](const ScriptSetting& row) { return std::optional<QString>(row.id); };
    for (auto _ : state)
        benchmark::DoNotOptimize(appendPagedItems(rows, page, idOf).size());
    state.SetComplexityN(loaded);
}
BENCHMARK(BM_BanPageAppend)->Arg(1000)->Arg(9900)->Unit(benchmark::kMillisecond)->Complexity();

// The whole NSE ban list put in its order once.
void BM_NseBanOrder(benchmark::State& state) {
    const int total = int(state.range(0));
    static const QString kBenchNames[] = {QStringLiteral("RELIANCE"), QStringLiteral("NIFTY"),
                                          QStringLiteral("Bank Nifty"), QStringLiteral("FINNIFTY"),
                                          QStringLiteral("TCS")};
    QList<ScriptSetting> rows;
    for (int i = 0; i < total; ++i) {
        ScriptSetting row;
        row.id = QString::number(i + 1);
        row.symbol = kBenchNames[i % 5] + QString::number(total - i);
        rows.append(row);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sortBanScriptSymbolsForNse(rows, QStringLiteral("NSE")).size());
    state.SetComplexityN(total);
}
BENCHMARK(BM_NseBanOrder)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
