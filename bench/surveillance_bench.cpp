// The alert inbox under live alerts: what one live alert costs the UI thread (the duplicate scan
// over every row held and the keyed insert), and the quiet refresh's merge of a first page into
// the rows held with the sort by id, over inboxes of a few thousand rows.
#include "core/widgets/desktop/table/live_table_rows.h"
#include "features/surveillance/presentation/surveillance_inbox_rules.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace brakenvale;
using namespace brakenvale::surveillance;

namespace {

// Generates an inbox with the newest alert first and times two operations on a LiveTableRows
// filled from it. The live benchmark keeps one table and offers it an alert with a new id on every
// pass, scanning for duplicates before the insert. The refresh benchmark starts each pass from a
// fresh table, takes in a page of changed rows, then collects and sorts the ids.
std::vector<SurveillanceAlert> inbox(int count) {
    std::vector<SurveillanceAlert> rows;
    rows.reserve(std::size_t(count));
    const QDateTime at = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        SurveillanceAlert a;
        // Ids fall from count to 1 while the times go back a second per row, so id order and time
        // order agree.
        a.id = count - i;
        a.alertType = QStringLiteral("SAME_IP");
        a.message = QStringLiteral("Alert %1").arg(a.id);
        a.exchange = QStringLiteral("NSE");
        a.script = QStringLiteral("TCS");
        a.createdAt = at.addSecs(-i);
        rows.push_back(std::move(a));
    }
    return rows;
}

LiveTableRows<SurveillanceAlert>::Functions functions() {
    LiveTableRows<SurveillanceAlert>::Functions fn;
    // The id is the row's identity: a refreshed alert with a held id has the same key as the held
    // row.
    fn.rowKey = [](const SurveillanceAlert& a) { return QString::number(a.id); };
    fn.cellBuilder = [](const SurveillanceAlert& a, const ViewTableColumn&) {
        return CellContent::textCell(a.message);
    };
    return fn;
}

void BM_LiveInsertWithDuplicateScan(benchmark::State& state) {
    const int count = int(state.range(0));
    LiveTableRows<SurveillanceAlert> rows(inbox(count), functions());
    const SurveillanceInboxApplied applied;
    // Seeded ids end at count, so live ids start above them and never repeat.
    qint64 next = count + 1;
    for (auto _ : state) {
        LiveSurveillanceAlert live;
        live.id = next++;
        live.dedupKey = QStringLiteral("key");
        live.alertType = QStringLiteral("SAME_IP");
        live.message = QStringLiteral("new");
        live.createdAt = QDateTime::currentDateTime();
        // Walks the slots and stops at the first match, so an alert without a duplicate costs a
        // visit to every slot. hasRow comes first because row() is meant for slots that hold one.
        const auto anyRow = [&rows](const std::function<bool(const SurveillanceAlert&)>& test) {
            for (int slot = 0; slot < rows.rowCount(); ++slot)
                if (rows.hasRow(slot) && test(rows.row(slot)))
                    return true;
            return false;
        };
        // Inserted alerts stay in the table, so later passes scan more rows than the starting
        // count.
        if (surveillanceLiveOutcome(live, applied, anyRow) == SurveillanceLiveOutcome::inserted)
            rows.upsert(surveillanceAlertFromLive(live));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveInsertWithDuplicateScan)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_QuietRefreshMergeAndSort(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<SurveillanceAlert> held = inbox(count);
    // The page is the newest 100 alerts, or all of them in a smaller inbox: with 1,000 held, ids
    // 1000 down to 901. Marking them read makes them differ from the held rows.
    std::vector<SurveillanceAlert> page(held.begin(), held.begin() + std::min(100, count));
    for (SurveillanceAlert& a : page)
        a.isRead = true;
    for (auto _ : state) {
        // Refilling the table is kept out of the time. Without a new table, later passes would
        // merge a page that is already in it.
        state.PauseTiming();
        LiveTableRows<SurveillanceAlert> rows(held, functions());
        state.ResumeTiming();
        LiveRead read = rows.openRead();
        // Passes a copy, since the same page is needed again on the next pass; the copying is
        // timed.
        rows.takeRead(read, std::vector<SurveillanceAlert>(page), false);
        std::vector<qint64> ids;
        ids.reserve(std::size_t(rows.rowCount()));
        for (int slot = 0; slot < rows.rowCount(); ++slot)
            if (rows.hasRow(slot))
                ids.push_back(rows.row(slot).id);
        // Highest id first, the order in which the inbox was seeded.
        std::sort(ids.begin(), ids.end(), std::greater<>());
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_QuietRefreshMergeAndSort)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
