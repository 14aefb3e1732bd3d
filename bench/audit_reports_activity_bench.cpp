// The activity reports' UI-thread costs at scale: building the display rows of every loaded
// change of a profile's category (with the trade-margin rows and a date filter), appending a
// page of 100 changes to the change-log panel's rows (merge by id, totals, paging), and the
// same append as a person meets it: the shown panel of the trade-setting dialog scrolled to
// its end, through the table's update and the next frame.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/audit_reports/domain/activity_views_table.h"
#include "features/audit_reports/presentation/activity_detail_state.h"
#include "features/audit_reports/presentation/change_log_panel_state.h"
#include "features/audit_reports/presentation/desktop/backoffice_activity_columns.h"
#include "features/audit_reports/presentation/desktop/change_log_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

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

// One page of 100 new changes appended to `range(0)` held rows. Each iteration starts from its
// own copy of the held rows, with room for the page as a list grown by appends has; making and
// dropping the copy is not timed.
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
    std::unique_ptr<ChangeLogPanelModel> m;
    for (auto _ : state) {
        state.PauseTiming();
        m.reset();
        m = std::make_unique<ChangeLogPanelModel>(base);
        m->rows.reserve(m->rows.size() + next.items.size());
        m->positions.reserve(m->positions.size() + next.items.size());
        state.ResumeTiming();
        m->begin(true);
        m->applyPage(true, m->currentPage + 1, next);
        benchmark::DoNotOptimize(m->rows);
    }
}
BENCHMARK(BM_ChangeLogAppendPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The trade-setting dialog's panel holding `range(0)` changes, scrolled to its end: the time from
// the scroll to the next page shown (the answer arrives at once), paint included; with
// `range(1)` the table is sorted by its first column, as after a header click. The server's
// total stays ahead of the rows, so every iteration appends another 100.
void BM_ChangeLogPanelAppendPage(benchmark::State& state) {
    const int held = int(state.range(0));
    BackOfficeActivityReport category;
    category.key = QStringLiteral("trade_setting");
    category.activity = QStringLiteral("Trade Setting");
    const BackOfficeDialogShape& shape = backOfficeDialogFor(category);
    ChangeLogPanelOptions o;
    o.category = category.key;
    o.columnsFor = [&shape](const QString& tab) { return backOfficeChangeColumns(shape, tab, false); };
    o.defaultToToday = false;
    const qint64 total = qint64(held) * 100;
    o.load = [held, total](BackOfficeChangesQuery q) -> QCoro::Task<Result<BackOfficeActivityChangePage>> {
        BackOfficeActivityChangePage page;
        // The first page holds every change the panel starts with; each later one the next 100.
        page.items =
            q.pageNumber <= 1 ? backOfficeChanges(0, held) : backOfficeChanges(held + (q.pageNumber - 2) * 100, 100);
        page.totalRecordCount = total;
        co_return Result<BackOfficeActivityChangePage>(std::move(page));
    };
    auto window = std::make_unique<QWidget>();
    window->resize(1100, 700);
    (new ThemeController(false))->attachTo(window.get());
    auto* panel = new ChangeLogPanel(std::move(o), window.get());
    panel->resize(1050, 620);
    window->show();
    QCoreApplication::processEvents();
    if (state.range(1))
        panel->table()->headerClicked(panel->table()->columnState().activeColumns.first().id);
    QScrollBar* bar = panel->table()->view().verticalScrollBar();
    double worst = 0;
    for (auto _ : state) {
        const qsizetype before = panel->model().rows.size();
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->maximum());
        for (int spins = 0; spins < 100 && panel->model().rows.size() == before; ++spins)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the frame that shows the page
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
        if (panel->model().rows.size() == before)
            state.SkipWithError("no page was appended");
    }
    state.counters["max_ms"] = worst;
    state.counters["rows"] = double(panel->model().rows.size());
}
BENCHMARK(BM_ChangeLogPanelAppendPage)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
