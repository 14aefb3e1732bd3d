// The histories' hot paths: a burst of live rejections into a long rejection log (the id merge
// and the shown rows kept in step, each event delivered twice as the account stream does:
// registry slot, then broadcast), and a day of intraday candles collected from range pages.
#include "features/histories/domain/intraday_candles.h"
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

// A day of candles collected over 40 range pages of 500, a tenth of each page repeating the one
// before: de-duplication by epoch millisecond, the day filter and the newest-first sort.
void BM_IntradayDayCollection(benchmark::State& state) {
    const int pages = int(state.range(0));
    constexpr int kPageSize = 500;
    const QDate day(2025, 3, 7);
    const QDateTime from = IntradayDayWindow::forDate(day).from;
    QList<QList<IntradayCandle>> replies;
    int second = 0;
    for (int p = 0; p < pages; ++p) {
        QList<IntradayCandle> page;
        second -= kPageSize / 10;
        for (int i = 0; i < kPageSize; ++i, ++second) {
            IntradayCandle c;
            c.timestamp = from.addSecs(qMax(0, second) * 4);
            c.close = i;
            page.append(c);
        }
        replies.append(page);
    }
    for (auto _ : state) {
        IntradayDayCollector collector;
        for (const QList<IntradayCandle>& reply : replies)
            collector.add(keepIntradayDay(reply, day));
        benchmark::DoNotOptimize(collector.newestFirst().size());
    }
    state.SetItemsProcessed(state.iterations() * pages * kPageSize);
}
BENCHMARK(BM_IntradayDayCollection)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
