// A large credit ledger as the credit tab receives it: rows sorted newest first and
// de-duplicated by id and fingerprint, with a share of live copies ("-c" ids) and repeats.
#include "features/user_activity/domain/user_credit.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using brakenvale::DecimalAmount;
using brakenvale::UserCreditTransaction;

QList<UserCreditTransaction> ledgerRows(int count) {
    QRandomGenerator random(11);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    QList<UserCreditTransaction> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        UserCreditTransaction row;
        // One row in ten is the live copy of an earlier one.
        row.id = i % 10 == 9 ? QString::number(i - 1) + QStringLiteral("-c") : QString::number(i);
        row.dateTime = start.addSecs(random.bounded(14 * 86'400));
        row.type = i % 3 == 0 ? QStringLiteral("Debit") : QStringLiteral("Credit");
        row.amount = DecimalAmount::fromInteger(random.bounded(1, 100'000));
        row.balance = DecimalAmount::fromInteger(random.bounded(0, 10'000'000));
        row.comment = QStringLiteral("Weekly credit %1").arg(i % 50);
        row.creditBook = i % 4 == 0 ? QStringLiteral("EQUITY") : QStringLiteral("FUTURES");
        rows.append(row);
    }
    return rows;
}

void BM_CreditLedgerSortAndUnique(benchmark::State& state) {
    const QList<UserCreditTransaction> rows = ledgerRows(int(state.range(0)));
    for (auto _ : state) {
        QList<UserCreditTransaction> sorted = rows;
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const UserCreditTransaction& a, const UserCreditTransaction& b) { return a.dateTime > b.dateTime; });
        benchmark::DoNotOptimize(brakenvale::uniqueUserCreditTransactions(sorted));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreditLedgerSortAndUnique)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
