// Hot paths of the data table: sorting, filtering into a new list and content fit over
// 100,000 rows; live price ticks on 1,000 rows as the UI thread pays for them per frame; a
// keyed live list of 100,000 rows under a shown table; removals from keyed lists of up to
// 10,000,000 rows; a page appended to 50,000 rows.
#include "core/widgets/desktop/table/column_state.h"
#include "core/widgets/desktop/table/content_fit_measurer.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace brakenvale;

namespace {

struct Row {
    QString symbol;
    double ltp;
    qint64 qty;
};

QList<ViewTableColumn> columns() {
    QList<ViewTableColumn> out;
    for (const char* id : {"symbol", "ltp", "chg", "qty"}) {
        ViewTableColumn c;
        c.id = QString::fromLatin1(id);
        c.label = c.id.toUpper();
        c.width = 100;
        c.numeric = c.id != "symbol";
        out << c;
    }
    return out;
}

std::vector<Row> makeRows(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> price(10, 5000);
    std::vector<Row> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("SYM%1").arg(i), price(rng), qint64(rng() % 10000)});
    return rows;
}

TableRows<Row>::Functions functions() {
    TableRows<Row>::Functions fn;
    fn.rowKey = [](const Row& r) { return r.symbol; };
    fn.cellBuilder = [](const Row& r, const ViewTableColumn& c) {
        if (c.id == "symbol")
            return CellContent::textCell(r.symbol);
        auto cell = CellContent::numberCell(c.id == "qty" ? double(r.qty) : c.id == "ltp" ? r.ltp : r.ltp - 100);
        cell.decimals = c.id == "qty" ? std::optional<int>() : 2;
        return cell;
    };
    fn.sortValue = [](const Row& r, const QString& id) -> SortValue {
        if (id == "symbol")
            return r.symbol;
        return id == "qty" ? SortValue(r.qty) : SortValue(r.ltp);
    };
    fn.fitText = [](const Row& r, const ViewTableColumn& c) {
        return c.id == "symbol" ? r.symbol : QString::number(r.ltp, 'f', 2);
    };
    return fn;
}

void BM_Sort100k(benchmark::State& state) {
    auto rows = std::make_shared<TableRows<Row>>(makeRows(100000), functions());
    ViewDataTableModel model;
    model.setColumns(columns());
    model.setRows(rows, 1);
    bool asc = true;
    for (auto _ : state) {
        model.setSort(QStringLiteral("ltp"), asc);
        asc = !asc;
    }
}
BENCHMARK(BM_Sort100k)->Unit(benchmark::kMillisecond);

void BM_Filter100k(benchmark::State& state) {
    const auto all = makeRows(100000);
    ViewDataTableModel model;
    model.setColumns(columns());
    quint64 generation = 0;
    for (auto _ : state) {
        std::vector<Row> kept;
        for (const auto& r : all) {
            if (r.symbol.contains(QLatin1String("99")))
                kept.push_back(r);
        }
        model.setRows(std::make_shared<TableRows<Row>>(std::move(kept), functions()), ++generation);
    }
}
BENCHMARK(BM_Filter100k)->Unit(benchmark::kMillisecond);

// The table's content fit: every cell text of every row, the widest per column.
void BM_ContentFit100k(benchmark::State& state) {
    const auto rows = makeRows(100000);
    const auto fn = functions();
    const ContentFitMeasurer cell(ViewTableCellStyles::getTextFont(13));
    for (auto _ : state) {
        ColumnState s;
        s.activeColumns = columns();
        table_columns::ContentFitInput input;
        input.rowCount = int(rows.size());
        input.fitText = [&](int r, const ViewTableColumn& c) { return fn.fitText(rows[std::size_t(r)], c); };
        input.measureCell = [&](const QString& t) { return cell.width(t); };
        input.measureHeader = input.measureCell;
        input.widestCell = [&](const QStringList& texts) { return cell.widest(texts); };
        table_columns::applyContentFit(s, s.activeColumns, input);
        benchmark::DoNotOptimize(s.columnWidths);
    }
}
BENCHMARK(BM_ContentFit100k)->Unit(benchmark::kMillisecond);

// 1,000 rows, 20 ticks a second each: about 333 row updates per 60 Hz frame, then one flush.
void BM_LiveFrame1000(benchmark::State& state) {
    auto rows = std::make_shared<TableRows<Row>>(makeRows(1000), functions());
    ViewDataTableModel model;
    model.setColumns(columns());
    model.setRows(rows, 1);
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 4; ++c)
            (void)model.cellAt(r, c); // every row has been painted
    std::mt19937 rng(3);
    int spans = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++spans; });
    for (auto _ : state) {
        QList<int> changed;
        for (int i = 0; i < 333; ++i) {
            const int r = int(rng() % 1000);
            Row next = rows->row(r);
            next.ltp += 0.05;
            rows->replaceRow(r, next);
            changed << r;
        }
        model.updateRows(changed);
        model.flushPendingChanges();
    }
    state.counters["spans/frame"] = benchmark::Counter(spans, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveFrame1000)->Unit(benchmark::kMicrosecond);

LiveTableRows<Row>::Functions liveFunctions() {
    const auto fn = functions();
    LiveTableRows<Row>::Functions live;
    live.rowKey = fn.rowKey;
    live.cellBuilder = fn.cellBuilder;
    live.sortValue = fn.sortValue;
    live.fitText = fn.fitText;
    return live;
}

ViewDataTableOptions liveTableOptions() {
    ViewDataTableOptions o;
    o.columns = columns();
    return o;
}

// A shown live table of `rows`, 1200 x 800: unsorted, or sorted by the price.
std::unique_ptr<ViewDataTable> shownLiveTable(std::shared_ptr<LiveTableRows<Row>> rows, bool sortedByPrice) {
    auto o = liveTableOptions();
    if (sortedByPrice)
        o.initialSortColumn = QStringLiteral("ltp");
    auto table = std::make_unique<ViewDataTable>(o);
    table->resize(1200, 800);
    table->setRows(rows, 1);
    table->show();
    QCoreApplication::processEvents();
    return table;
}

// 100,000 rows under a shown table, 10 s of a live stream at 60 frames a second: 1,000
// upserts a second (one in ten a new key) and 100 removals, then the frame's flush. One
// iteration is one frame; arg 0: unsorted, 1: sorted by the price that the ticks change.
// With arg 2 the frame also paints (the table sorted).
void BM_LiveKeyed100kFrame(benchmark::State& state) {
    const bool sortedByPrice = state.range(0) >= 1;
    const bool paint = state.range(0) == 2;
    auto initial = makeRows(100000);
    auto rows = std::make_shared<LiveTableRows<Row>>(initial, liveFunctions());
    const std::unique_ptr<ViewDataTable> table = shownLiveTable(rows, sortedByPrice);
    int resets = 0;
    QObject::connect(&table->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> move(-0.5, 0.5);
    std::vector<QString> live;
    live.reserve(initial.size());
    for (const auto& r : initial)
        live.push_back(r.symbol);
    int next = 100000;
    double upsertCarry = 0, removeCarry = 0;
    double worst = 0, total = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        upsertCarry += 1000.0 / 60;
        removeCarry += 100.0 / 60;
        for (; upsertCarry >= 1; upsertCarry -= 1) {
            if (rng() % 10 == 0) {
                Row fresh{QStringLiteral("NEW%1").arg(next++), 10 + double(rng() % 5000), 1};
                live.push_back(fresh.symbol);
                rows->upsert(std::move(fresh));
            } else {
                const QString& key = live[rng() % live.size()];
                Row changed = *rows->find(key);
                changed.ltp += move(rng);
                rows->upsert(std::move(changed));
            }
        }
        for (; removeCarry >= 1; removeCarry -= 1) {
            const std::size_t at = rng() % live.size();
            rows->remove(live[at]);
            live[at] = live.back();
            live.pop_back();
        }
        table->model().flushPendingChanges();
        if (paint)
            QCoreApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        total += ms;
        frames.push_back(ms);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["mean_ms"] = total / double(frames.size());
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["max_ms"] = worst;
    state.counters["resets"] = resets;
    state.counters["rows"] = table->model().rowCount();
}
BENCHMARK(BM_LiveKeyed100kFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A live frame on a long keyed list under a shown table: ~17 upserts of known keys and ~2
// removals (1,000 upserts and 100 removals a second at 60 frames a second), then the frame's
// flush and paint. One iteration is one frame; the argument is the number of rows (100,000,
// 1,000,000 and 10,000,000): a frame should cost about the same at each. Unsorted, or sorted
// by the price the upserts change (each moves its row past the rows of its old price).
void liveKeyedRemovalFrame(benchmark::State& state, bool sortedByPrice) {
    const int count = int(state.range(0));
    std::vector<Row> initial;
    initial.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        initial.push_back({QStringLiteral("SYM%1").arg(i), 100 + double(i % 5000), qint64(i % 10000)});
    auto rows = std::make_shared<LiveTableRows<Row>>(std::move(initial), liveFunctions());
    const std::unique_ptr<ViewDataTable> table = shownLiveTable(rows, sortedByPrice);
    int resets = 0;
    QObject::connect(&table->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> move(-0.5, 0.5);
    std::vector<int> live(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        live[std::size_t(i)] = i;
    double upsertCarry = 0, removeCarry = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        upsertCarry += 1000.0 / 60;
        removeCarry += 100.0 / 60;
        for (; upsertCarry >= 1; upsertCarry -= 1) {
            const QString key = QStringLiteral("SYM%1").arg(live[rng() % live.size()]);
            Row changed = *rows->find(key);
            changed.ltp += move(rng);
            rows->upsert(std::move(changed));
        }
        for (; removeCarry >= 1; removeCarry -= 1) {
            const std::size_t at = rng() % live.size();
            rows->remove(QStringLiteral("SYM%1").arg(live[at]));
            live[at] = live.back();
            live.pop_back();
        }
        table->model().flushPendingChanges();
        QCoreApplication::processEvents();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double ms : frames)
        total += ms;
    state.counters["mean_ms"] = total / double(frames.size());
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["max_ms"] = sorted.back();
    state.counters["resets"] = resets;
    state.counters["rows"] = table->model().rowCount();
    if (table->model().rowCount() != int(live.size()))
        state.SkipWithError("the table lost track of its rows");
}
void BM_LiveKeyedRemovalFrame(benchmark::State& state) {
    liveKeyedRemovalFrame(state, false);
}
void BM_LiveKeyedRemovalFrameSorted(benchmark::State& state) {
    liveKeyedRemovalFrame(state, true);
}
BENCHMARK(BM_LiveKeyedRemovalFrame)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveKeyedRemovalFrameSorted)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond);

// A page of 500 appended to 50,000 shown rows (arg 0: unsorted, 1: sorted, the page's rows
// spread over the whole order).
void BM_AppendPage500To50k(benchmark::State& state) {
    const bool sortedByPrice = state.range(0) == 1;
    const auto all = makeRows(50500);
    const std::vector<Row> first(all.begin(), all.begin() + 50000);
    const std::vector<Row> page(all.begin() + 50000, all.end());
    auto o = liveTableOptions();
    if (sortedByPrice)
        o.initialSortColumn = QStringLiteral("ltp");
    ViewDataTable table(o);
    table.resize(1200, 800);
    table.show();
    quint64 generation = 0;
    int resets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rows = std::make_shared<LiveTableRows<Row>>(first, liveFunctions());
        table.setRows(rows, ++generation);
        QCoreApplication::processEvents();
        const int before = resets;
        auto connection = QObject::connect(&table.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        state.ResumeTiming();
        rows->appendPage(page);
        state.PauseTiming();
        QObject::disconnect(connection);
        if (table.model().rowCount() != 50500 || resets != before)
            state.SkipWithError("the page was not appended in place");
        state.ResumeTiming();
    }
    state.counters["resets"] = resets;
}
BENCHMARK(BM_AppendPage500To50k)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
