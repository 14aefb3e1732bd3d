// The trade SL/limit list with thousands of rows loaded: a page of 100 read from its reply and
// merged by row id after them, and the local search run once over every loaded row (a keystroke).
#include "features/operations/domain/external_setting_records.h"

#include <QJsonArray>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using namespace brakenvale::operations;

namespace {

QJsonObject benchTradeLimitRecord(int i) {
    return QJsonObject{{"symbol_id", i + 1},
                       {"exchange_id", 3},
                       {"exchange_name", "MCX"},
                       {"symbol", QStringLiteral("SYM%1").arg(i)},
                       {"symbol_title", QStringLiteral("Symbol %1").arg((i * 7919) % 100000)},
                       {"interval_time", 5},
                       {"total_quantity", 100},
                       {"trade_sl_limit_pct", 2.5},
                       {"updated_at", "2026-12-16T10:00:00Z"},
                       {"updated_by_name", "admin"}};
}

QList<ExternalSettingBulkOrder> benchTradeLimitRows(int first, int count) {
    QList<ExternalSettingBulkOrder> rows;
    for (int i = first; i < first + count; ++i)
        rows.append(*ExternalSettingBulkOrder::fromExternalTradeLimitRecord(benchTradeLimitRecord(i)));
    return rows;
}

// Rows loaded before the page: state.range(0).
void BM_TradeLimitPageAppend(benchmark::State& state) {
    const int loaded = int(state.range(0));
    const QList<ExternalSettingBulkOrder> existing = benchTradeLimitRows(0, loaded);
    QJsonArray records;
    for (int i = loaded; i < loaded + 100; ++i)
        records.append(benchTradeLimitRecord(i));
    for (auto _ : state) {
        QList<ExternalSettingBulkOrder> page;
        for (const QJsonValue& record : records)
            page.append(*ExternalSettingBulkOrder::fromExternalTradeLimitRecord(record.toObject()));
        benchmark::DoNotOptimize(appendExternalSettingRows(existing, page));
    }
}
BENCHMARK(BM_TradeLimitPageAppend)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// One search keystroke over state.range(0) loaded rows.
void BM_TradeLimitSearchKeystroke(benchmark::State& state) {
    const QList<ExternalSettingBulkOrder> rows = benchTradeLimitRows(0, int(state.range(0)));
    const QString query = QStringLiteral("symbol 12");
    for (auto _ : state)
        benchmark::DoNotOptimize(filterExternalSettingRows(rows, query));
}
BENCHMARK(BM_TradeLimitSearchKeystroke)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
