// Reading symbol trade settings as a whole exchange's read does: the records of one exchange
// (a page of 100, an exchange of 2,000) turned into display records on the UI thread.
#include "features/trade_settings/data/trade_setting_model.h"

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

} // namespace

BENCHMARK_MAIN();
