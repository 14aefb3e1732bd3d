// The user settings tabs' hot paths over large groups: the quantity overlay of the saved values
// and the written entries, a live script quantity message patched into the rows, the trade
// margin rows of many exchanges' symbols, and a live brokerage message patched into the rows.
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/domain/user_trade_margin.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"
#include "ui_stall_probe.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

QList<UserQuantitySetting> benchQuantityRows(int count) {
    QList<UserQuantitySetting> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        UserQuantitySetting row;
        row.exchangeId = 1;
        row.groupId = 11;
        row.symbolId = 1000 + i;
        row.symbol = QStringLiteral("S%1FUT").arg(i);
        row.type = i % 10 == 0 ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
        row.id = QStringLiteral("1::11::%1::%2").arg(row.symbolId).arg(row.symbol);
        rows.append(row);
    }
    return rows;
}

// The saved values of every row laid over the rows, as a read does.
void BM_QuantityProfileOverlay(benchmark::State& state) {
    const int count = int(state.range(0));
    const QList<UserQuantitySetting> rows = benchQuantityRows(count);
    QList<QJsonObject> saved;
    for (int i = 0; i < count; ++i)
        saved.append(QJsonObject{{"exchange_id", 1},
                                 {"group_id", 11},
                                 {"symbol_id", 1000 + i},
                                 {"lot_max", i % 50},
                                 {"quantity_max", 500},
                                 {"type", "LOT"}});
    const GetUserQuantitySettingsParams params{QStringLiteral("6"), 1, 11, QString()};
    for (auto _ : state) {
        const auto patches = UserQuantitySettingsReaders::profilePatches(saved, params);
        benchmark::DoNotOptimize(UserQuantitySettingsReaders::applyPatches(rows, patches));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QuantityProfileOverlay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The written entries and the stored records laid over the rows read back after a write.
void BM_QuantityWriteMerge(benchmark::State& state) {
    const int count = int(state.range(0));
    const QList<UserQuantitySetting> rows = benchQuantityRows(count);
    QList<UpdateUserQuantitySettingEntry> entries;
    QList<QJsonObject> records;
    for (int i = 0; i < count; ++i) {
        entries.append({1, 11, 1000 + i, QStringLiteral("LOT"), 500, 9, 100, 5});
        if (i % 2 == 0)
            records.append(QJsonObject{{"exchange_id", 1}, {"group_id", 11}, {"symbol_id", 1000 + i}, {"lot_max", 8}});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(UserQuantitySettingsReaders::mergeUpdated(rows, records, entries));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QuantityWriteMerge)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One live message of 50 symbols patched into a group's rows.
void BM_QuantityLivePatch(benchmark::State& state) {
    const int count = int(state.range(0));
    const QList<UserQuantitySetting> rows = benchQuantityRows(count);
    QList<ScriptQuantityStreamSymbolPatch> patches;
    for (int i = 0; i < 50; ++i)
        patches.append({1, 11, 1000 + i * (count / 50), QStringLiteral("X"), QStringLiteral("LOT"), 7, 2, 300, 30});
    for (auto _ : state)
        benchmark::DoNotOptimize(patchUserQuantitySettings(1, 11, patches, 6, rows));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QuantityLivePatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The symbol rows of 20 exchanges of `count` symbols each over the user's and the parent's
// entries, as opening each exchange builds them.
void BM_TradeMarginSymbolRows(benchmark::State& state) {
    const int count = int(state.range(0));
    QList<UserSettingsCatalogSymbol> symbols;
    symbols.reserve(count);
    for (int i = 0; i < count; ++i)
        symbols.append({1000 + i, QStringLiteral("S%1FUT").arg((i * 7919) % count), QString(), QString(),
                        QStringLiteral("5"), QString(), QString(), QString()});
    UserDetailsTradeSettingEntry entry;
    entry.exchangeId = 1;
    entry.values.marginType = QStringLiteral("PERCENTAGE");
    for (int i = 0; i < count; i += 10)
        entry.symbols.append(UserDetailsTradeSettingSymbolEntry{1000 + i, {}});
    UserDetailsTradeSettingEntry floor = entry;
    floor.values.marginPct = 2;
    // Each exchange's rows are built on the UI thread as it opens: the longest of them is the stall.
    bench::UiStallProbe probe;
    const double before = bench::residentMb();
    for (auto _ : state)
        for (int exchange = 1; exchange <= 20; ++exchange) {
            probe.begin();
            const auto rows = UserTradeMarginMapper::symbolRowsFromAdminSymbols(QStringLiteral("BOTH"), entry, exchange,
                                                                                QStringLiteral("EX"), floor, symbols);
            probe.end();
            benchmark::DoNotOptimize(rows);
            if (rows.isEmpty()) {
                bench::failBench(state, "no symbol rows built");
                return;
            }
        }
    state.SetItemsProcessed(state.iterations() * 20 * count);
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
BENCHMARK(BM_TradeMarginSymbolRows)->Arg(200)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A brokerage message of five exchanges patched into `count` rows.
void BM_BrokerageLivePatch(benchmark::State& state) {
    const int count = int(state.range(0));
    QList<UserBrokerageSetting> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        UserBrokerageSetting row;
        row.exchangeId = 1 + i % 40;
        const bool symbol = i >= 40;
        row.id = symbol ? QStringLiteral("sym-%1-%2").arg(row.exchangeId).arg(i) : QStringLiteral("ex-%1-LOT").arg(i);
        if (symbol) {
            row.symbolId = i;
            row.symbolName = QStringLiteral("S%1").arg(i);
        }
        rows.append(row);
    }
    QList<BrokerageStreamExchangePatch> patches;
    for (int e = 1; e <= 5; ++e)
        patches.append({e, 100.0 + e, 20.0, false, false});
    for (auto _ : state)
        benchmark::DoNotOptimize(UserBrokerageBloc::patchedRows(patches, rows));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BrokerageLivePatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
