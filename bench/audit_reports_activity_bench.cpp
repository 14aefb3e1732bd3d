// The activity reports' UI-thread costs at scale: building the display rows of every loaded
// change of a profile's category (with the trade-margin rows and a date filter), and appending
// a page of 100 changes to the change-log panel's rows (merge by id, totals, paging).
#include "features/audit_reports/domain/activity_views_table.h"
#include "features/audit_reports/presentation/activity_detail_state.h"
#include "features/audit_reports/presentation/change_log_panel_state.h"

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

QList<ProfileActivityChange> profileChanges(int n) {
    QList<ProfileActivityChange> out;
    out.reserve(n);
    const QDateTime start(QDate(2026, 5, 1), QTime(9, 0));
    for (int i = 0; i < n; ++i) {
        ProfileActivityChange c;
        c.id = QString::number(i);
        c.category = QStringLiteral("trade_margin");
        c.exchange = i % 2 ? QStringLiteral("NSE") : QStringLiteral("MCX");
        c.oldValue = QString::number(i % 40);
        c.newValue = QString::number(i % 40 + 1);
        c.oldIntMarginPct = QString::number(10 + i % 7);
        c.newIntMarginPct = QString::number(11 + i % 7);
        c.oldCfMarginAmt = QString::number(1000 + i);
        c.updatedBy = QStringLiteral("admin");
        c.updatedOn = start.addSecs(qint64(i) * 60);
        out.append(c);
    }
    return out;
}

QList<BackOfficeActivityChange> backOfficeChanges(int first, int n) {
    QList<BackOfficeActivityChange> out;
    out.reserve(n);
    for (int i = first; i < first + n; ++i) {
        BackOfficeActivityChange c;
        c.id = QString::number(i);
        c.category = QStringLiteral("trade_setting");
        c.exch = QStringLiteral("NSE");
        c.oldIntMarginPct = QString::number(i % 9);
        c.newIntMarginPct = QString::number(i % 9 + 1);
        c.updatedOnText = QStringLiteral("01/05/2026 | 09:00:00 AM");
        c.updatedBy = QStringLiteral("admin");
        out.append(c);
    }
    return out;
}

// The rows of `changes` as the trade-margin view shows them, after a date filter over all of them.
void BM_ActivityDisplayRows(benchmark::State& state) {
    const QList<ProfileActivityChange> changes = profileChanges(int(state.range(0)));
    const ActivityDetailFilters filters{DateRange{QDate(2026, 4, 1), QDate(2026, 12, 31)}, std::nullopt};
    for (auto _ : state) {
        const QList<const ProfileActivityChange*> visible = activityVisibleChanges(changes, filters);
        QList<ActivityDisplayRow> rows, intraday, carry;
        rows.reserve(visible.size());
        for (const ProfileActivityChange* c : visible) {
            rows.append(activityDisplayRow(QStringLiteral("trade_margin"), *c));
            auto [i, cf] = tradeMarginDisplayRows(*c);
            intraday.append(std::move(i));
            carry.append(std::move(cf));
        }
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(carry);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ActivityDisplayRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One page of 100 new changes appended to `range(0)` held rows.
void BM_ChangeLogAppendPage(benchmark::State& state) {
    const int held = int(state.range(0));
    ChangeLogPanelModel base;
    base.begin(false);
    BackOfficeActivityChangePage first;
    first.items = backOfficeChanges(0, held);
    first.totalRecordCount = held + 1000;
    base.applyPage(false, held / 100, first);
    BackOfficeActivityChangePage next;
    next.items = backOfficeChanges(held, 100);
    next.totalRecordCount = held + 1000;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeLogPanelModel m = base;
        m.rows.detach();
        state.ResumeTiming();
        m.begin(true);
        m.applyPage(true, m.currentPage + 1, next);
        benchmark::DoNotOptimize(m.rows);
    }
}
BENCHMARK(BM_ChangeLogAppendPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
