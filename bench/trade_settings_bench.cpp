// Reading symbol trade settings as a whole exchange's read does: the records of one exchange
// (a page of 100, an exchange of 2,000) turned into display records on the UI thread; and a
// group's symbols read from their records and written as the CSV download (1,200 and 20,000).
#include "features/trade_settings/data/group_model.h"
#include "features/trade_settings/data/trade_setting_model.h"
#include "features/trade_settings/presentation/group_symbols_csv_export.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace brakenvale::trade_settings;

namespace {

QJsonArray symbolRecords(int count) {
    QJsonArray records;
    for (int i = 1; i <= count; ++i)
        records.append(QJsonObject{{"id", i},
                                   {"symbol_id", i},
                                   {"exchange_id", 201},
                                   {"exchange_name", "CE/PE"},
                                   {"symbol", QStringLiteral("CEPE%1").arg(i, 4, 10, QLatin1Char('0'))},
                                   {"market_kind", "FUTURES"},
                                   {"brokerage_type", "TURNOVER_WISE"},
                                   {"brokerage_turnover", 120 + i % 5},
                                   {"margin_type", "PERCENTAGE"},
                                   {"margin_pct", 15},
                                   {"cf_margin_pct", 30.5},
                                   {"leverage", "01:05"},
                                   {"updated_at", "2026-01-05T08:30:00Z"},
                                   {"updated_by", QJsonObject{{"username", "superadmin"}}}});
    return records;
}

void BM_ReadSymbolTradeSettings(benchmark::State& state) {
    const QJsonArray records = symbolRecords(int(state.range(0)));
    for (auto _ : state) {
        QList<TradeSetting> read;
        read.reserve(records.size());
        for (const QJsonValue& record : records)
            read.append(TradeSettingModel::fromJson(record.toObject()));
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSymbolTradeSettings)->Arg(100)->Arg(2000);

QJsonArray groupSymbolRecords(int count) {
    QJsonArray records;
    for (int i = 1; i <= count; ++i)
        records.append(QJsonObject{{"id", i},
                                   {"symbol_name", QStringLiteral("SYM%1").arg(i)},
                                   {"symbol_title", QStringLiteral("Symbol %1").arg(i)},
                                   {"type", "QUANTITY"},
                                   {"quantity_max", 1000 + i},
                                   {"lot_max", 50},
                                   {"break_quantity", 100},
                                   {"break_up_lot", 5},
                                   {"lot_size", 25},
                                   {"updated_at", "2026-01-05T08:30:00Z"},
                                   {"updated_by", QJsonObject{{"username", "superadmin"}}}});
    return records;
}

void BM_ReadGroupSymbols(benchmark::State& state) {
    const QJsonArray records = groupSymbolRecords(int(state.range(0)));
    for (auto _ : state) {
        QList<GroupSymbol> read;
        read.reserve(records.size());
        for (const QJsonValue& record : records)
            read.append(GroupSymbolModel::fromApiMap(record.toObject(), QStringLiteral("1"), QStringLiteral("11")));
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadGroupSymbols)->Arg(1200)->Arg(20000);

void BM_GroupSymbolsCsv(benchmark::State& state) {
    QList<GroupSymbol> symbols;
    for (const QJsonValue& record : groupSymbolRecords(int(state.range(0))))
        symbols.append(GroupSymbolModel::fromApiMap(record.toObject(), QStringLiteral("1"), QStringLiteral("11")));
    for (auto _ : state) {
        const QByteArray csv = GroupSymbolsCsvExport::buildCsv(symbols).toUtf8();
        benchmark::DoNotOptimize(csv);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupSymbolsCsv)->Arg(1200)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
