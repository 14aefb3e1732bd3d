// The symbol lookups that order entry, market depth and the spread ask for on every dialog:
// a cached answer, and many lookups at once that share one scan per symbol; and reading the
// administrator's symbol records a page and an exchange at a time.
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <vector>

using namespace brakenvale;
using namespace brakenvale::symbol_settings;

namespace {

void BM_CachedLookup(benchmark::State& state) {
    SymbolLookupCache cache;
    const int symbols = int(state.range(0));
    for (int i = 0; i < symbols; ++i) {
        SymbolSetting s;
        s.symbolId = i + 1;
        cache.finish(SymbolLookupCache::key(QStringLiteral("SYM%1").arg(i), QStringLiteral("NSE"), 0, 1),
                     cache.start(SymbolLookupCache::key(QStringLiteral("SYM%1").arg(i), QStringLiteral("NSE"), 0, 1)),
                     std::optional<SymbolSetting>(s));
    }
    int i = 0;
    for (auto _ : state) {
        const QString key =
            SymbolLookupCache::key(QStringLiteral(" Sym%1 ").arg(i++ % symbols), QStringLiteral("nse"), 0, 1);
        benchmark::DoNotOptimize(cache.cached(key));
    }
}
BENCHMARK(BM_CachedLookup)->Arg(50)->Arg(5000);

// `lookups` callers over `symbols` keys arrive before any scan answers: one scan per key.
QCoro::Task<> joinOrScan(SymbolLookupCache& cache, QString key, int& scans,
                         QList<std::pair<QString, std::shared_ptr<SymbolLookupCache::Pending>>>& started) {
    if (cache.cached(key))
        co_return;
    if (std::shared_ptr<SymbolLookupCache::Pending> running = cache.running(key)) {
        SymbolLookupCache::Pending::Awaiter waiting{running};
        benchmark::DoNotOptimize(co_await waiting);
        co_return;
    }
    ++scans;
    started.append({key, cache.start(key)});
}

void BM_ConcurrentLookupsShareScans(benchmark::State& state) {
    const int lookups = int(state.range(0));
    const int symbols = int(state.range(1));
    int scans = 0;
    for (auto _ : state) {
        SymbolLookupCache cache;
        scans = 0;
        QList<std::pair<QString, std::shared_ptr<SymbolLookupCache::Pending>>> started;
        std::vector<QCoro::Task<>> waiting;
        waiting.reserve(lookups);
        for (int i = 0; i < lookups; ++i)
            waiting.push_back(joinOrScan(
                cache, SymbolLookupCache::key(QStringLiteral("SYM%1").arg(i % symbols), QStringLiteral("NSE"), 0, 1),
                scans, started));
        for (auto& [key, pending] : started)
            cache.finish(key, pending, std::optional<SymbolSetting>());
    }
    state.counters["scans"] = scans; // at most one per symbol
}
BENCHMARK(BM_ConcurrentLookupsShareScans)->Args({1000, 50});

void BM_ReadAdminSymbolRecords(benchmark::State& state) {
    QJsonArray records;
    for (int i = 1; i <= state.range(0); ++i)
        records.append(QJsonObject{{"symbol_id", i},
                                   {"exchange_id", 2},
                                   {"exchange_name", "MCX"},
                                   {"symbol", QStringLiteral("SYM%1").arg(i)},
                                   {"lot_size", 50.0},
                                   {"tick_size", "0.05"},
                                   {"status", "OPEN"},
                                   {"expiry_date", "2026-12-31T00:00:00Z"},
                                   {"cut_time", "15:30"},
                                   {"margin_type", "PERCENTAGE"},
                                   {"updated_at", "2026-01-05T08:30:00Z"},
                                   {"updated_by", QJsonObject{{"username", "superadmin"}}}});
    for (auto _ : state) {
        QList<SymbolSetting> read;
        read.reserve(records.size());
        for (const QJsonValue& record : records)
            read.append(SymbolSettingReader::fromAdminApiRecord(record.toObject()));
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAdminSymbolRecords)->Arg(100)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
