// The trades book over 100,000 trades: a tab's trades picked out and put in the order of a
// column by the book's column description (its sort key of each row, then the table's order),
// every cell of a screenful of rows built through the description, and one live trade upserted
// into the keyed rows under a shown table sorted by price, with the frame's flush (the page's
// path).
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/sort_order.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/trades/domain/trade.h"
#include "features/trades/domain/trades_book_rules.h"
#include "features/trades/presentation/trades_book_columns.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace brakenvale;

namespace {

QList<Trade> benchTrades(int count) {
    std::mt19937 rng(7);
    QList<Trade> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Trade t;
        t.id = QString::number(1'000'000 + i);
        t.userName = QStringLiteral("client%1").arg(i % 400);
        t.exchange = i % 2 ? QStringLiteral("NSE") : QStringLiteral("MCX");
        t.symbol = QStringLiteral("SYM%1").arg(i % 900);
        t.buySell = i % 3 ? QStringLiteral("BUY") : QStringLiteral("SELL");
        t.qty = double(1 + rng() % 500) * (i % 3 ? 1 : -1);
        t.tradedPrice = 100 + double(rng() % 100000) / 100;
        t.marketKind = i % 2 ? QStringLiteral("EQUITY") : QStringLiteral("FUTURE");
        out.append(t);
    }
    return out;
}

TableColumnDescriptions<Trade> benchColumns() {
    return tradesBookColumns({.roles = TradesBookRoles{.admin = true}, .tab = TradesBookTab::equity});
}

// The screen's sort of one tab: each row's key read once through the description, then ordered.
void tradesSortBench(benchmark::State& state, const QString& column) {
    const QList<Trade> all = benchTrades(100'000);
    const TableColumnDescriptions<Trade> entries = benchColumns();
    bool ascending = true;
    for (auto _ : state) {
        const QList<int> equity = tradesOfMarket(all, true);
        std::vector<SortValue> keys;
        keys.reserve(std::size_t(equity.size()));
        for (const int place : equity)
            keys.push_back(entries.sortKey(all.at(place), column));
        std::vector<SortItem> items;
        items.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            items.push_back(SortItem{&keys[i], qint64(i), equity.at(qsizetype(i))});
        const std::vector<int> sorted = sortedItemIds(std::move(items), ascending);
        benchmark::DoNotOptimize(sorted.data());
        ascending = !ascending;
    }
}
void BM_TradesFilterAndSortByQty100k(benchmark::State& state) {
    tradesSortBench(state, QStringLiteral("qty"));
}
BENCHMARK(BM_TradesFilterAndSortByQty100k)->Unit(benchmark::kMillisecond);
void BM_TradesFilterAndSortBySymbol100k(benchmark::State& state) {
    tradesSortBench(state, QStringLiteral("symbol"));
}
BENCHMARK(BM_TradesFilterAndSortBySymbol100k)->Unit(benchmark::kMillisecond);

// Every cell of 40 rows (a screenful) of the administrator's equity layout.
void BM_TradesScreenfulOfCells(benchmark::State& state) {
    const QList<Trade> all = benchTrades(40);
    const TableColumnDescriptions<Trade> entries = benchColumns();
    const QList<ViewTableColumn> columns = entries.columns();
    for (auto _ : state) {
        for (const Trade& t : all) {
            for (const ViewTableColumn& c : columns)
                benchmark::DoNotOptimize(entries.cell(t, c));
        }
    }
}
BENCHMARK(BM_TradesScreenfulOfCells)->Unit(benchmark::kMicrosecond);

void BM_TradesLiveUpsertInto100k(benchmark::State& state) {
    const QList<Trade> all = benchTrades(100'000);
    LiveTableRows<Trade>::Functions fn;
    fn.rowKey = [](const Trade& t) { return t.id; };
    fn.cellBuilder = [](const Trade& t, const ViewTableColumn& c) {
        return c.id == u"price" ? CellContent::numberCell(t.tradedPrice) : CellContent::textCell(t.symbol);
    };
    fn.sortValue = [](const Trade& t, const QString& id) -> SortValue {
        return id == u"price" ? SortValue(t.tradedPrice) : SortValue(t.symbol);
    };
    fn.fitText = [](const Trade& t, const ViewTableColumn&) { return t.symbol; };
    auto rows = std::make_shared<LiveTableRows<Trade>>(std::vector<Trade>(all.begin(), all.end()), fn);
    ViewDataTableOptions o;
    for (const char* id : {"symbol", "price"}) {
        ViewTableColumn c;
        c.id = QString::fromLatin1(id);
        c.label = c.id.toUpper();
        c.width = 120;
        o.columns << c;
    }
    o.initialSortColumn = QStringLiteral("price");
    ViewDataTable table(o);
    table.resize(1200, 800);
    table.setRows(rows, 1);
    table.show();
    QCoreApplication::processEvents();
    std::mt19937 rng(3);
    int next = 2'000'000;
    for (auto _ : state) {
        Trade fresh = all[int(rng() % all.size())];
        if (rng() % 2) {
            fresh.id = QString::number(next++); // a new fill
        }
        fresh.tradedPrice += 0.5;
        rows->upsert(std::move(fresh));
        table.model().flushPendingChanges();
    }
}
BENCHMARK(BM_TradesLiveUpsertInto100k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
