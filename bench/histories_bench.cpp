// A burst of live rejections into a long rejection log: what each event costs the UI thread in
// the held rows (the id merge and the shown rows kept in step), each event delivered twice as
// the account stream does (registry slot, then broadcast).
#include "features/histories/domain/rejection_log_book.h"

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

RejectionLogModel benchRejection(int id, const QDateTime& at) {
    RejectionLogModel row;
    row.id = QString::number(id);
    row.time = at;
    row.userName = QStringLiteral("client%1").arg(id % 40);
    row.exchange = QStringLiteral("MCX");
    row.symbol = QStringLiteral("GOLD");
    row.comment = QStringLiteral("Insufficient margin");
    return row;
}

void BM_RejectionLogLiveBurst(benchmark::State& state) {
    const int held = int(state.range(0));
    constexpr int kBurst = 1000;
    const QDate today = QDate::currentDate();
    const QDateTime at(today, QTime(10, 0));
    QList<RejectionLogModel> rows;
    for (int i = 0; i < held; ++i)
        rows.append(benchRejection(i + 1, at));
    RejectionLogFilters filters;
    filters.days = {today, today};
    filters.exchange = QStringLiteral("mcx");
    int next = held + 1;
    for (auto _ : state) {
        state.PauseTiming();
        RejectionLogBook book;
        book.resetTo(rows, held, {{today, today}, std::nullopt}, filters);
        QList<RejectionLogModel> burst;
        for (int i = 0; i < kBurst; ++i)
            burst.append(benchRejection(next++, at));
        state.ResumeTiming();
        for (const RejectionLogModel& row : burst) {
            book.upsertLive(row);
            book.upsertLive(row);
        }
        benchmark::DoNotOptimize(book.shown().size());
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_RejectionLogLiveBurst)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
