// Hot paths of the data table: sorting, filtering into a new list and content fit over
// 100,000 rows; live price ticks on 1,000 rows as the UI thread pays for them per frame.
#include "core/widgets/desktop/table/column_state.h"
#include "core/widgets/desktop/table/content_fit_measurer.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QApplication>
#include <QFontMetricsF>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
