// What a ledger of exact amounts costs: reading the reply's values (reals and texts), summing
// them and writing each balance with fixed places.
#include "core/utils/decimal_amount.h"

#include <QJsonValue>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using brakenvale::DecimalAmount;

// Makes a ledger of amounts from 0.01 to 99,999.99, the same on each run because the generator's
// seed is fixed, with every third value as text and the others as reals. The bench then reads,
// adds and formats them in one pass per round.
std::vector<QJsonValue> ledgerValues(std::size_t count) {
    QRandomGenerator random(7);
    std::vector<QJsonValue> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double amount = double(random.bounded(1, 10'000'000)) / 100.0;
        if (i % 3 == 0)
            out.emplace_back(QString::number(amount, 'f', 2));
        else
            out.emplace_back(amount);
    }
    return out;
}

void BM_DecimalLedgerReadSumWrite(benchmark::State& state) {
    const auto values = ledgerValues(std::size_t(state.range(0)));
    for (auto _ : state) {
        DecimalAmount balance;
        QString last;
        for (const QJsonValue& value : values) {
            // A value that cannot be read counts as zero, so the pass goes on; the balance is
            // written after each value, not once at the end.
            balance += DecimalAmount::fromJson(value).value_or(DecimalAmount());
            last = balance.toFixed(2);
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecimalLedgerReadSumWrite)->Arg(1'000)->Arg(20'000);

} // namespace

BENCHMARK_MAIN();
