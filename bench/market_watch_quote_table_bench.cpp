// The market watch's quote table under a full live load: 1,000 rows, each quoted 20 times a
// second, for 10 s of simulated time at 60 frames a second. Ticks go the real way (the price
// connection's frames, the holder's 50 ms flush, one state per window); every frame the table's
// model reports its changed cells and the shown table paints them with its real cell painter,
// offscreen. One iteration is one frame; the counters give the UI thread's time per frame (mean,
// 99th percentile, worst), the frames over 16.7 ms (dropped), the cell spans reported per frame
// and the model resets (which must stay 0). Arg 0 runs the holder alone (ticks and flushes, no
// table), arg 1 with the shown table: the table's own share is the difference.
#include "bench/market_watch_bench_fakes.h"
#include "core/socket/market_data_repository.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <time.h>

namespace {

using namespace brakenvale;

QString quoteBenchSymbol(int i) {
    return QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0'));
}

void BM_QuoteTable1000Rows20PerSecondFrame(benchmark::State& state) {
    const bool withTable = state.range(0) == 1;
    constexpr int kRows = 1000;
    constexpr double kFrameMs = 1000.0 / 60;
    constexpr double kTicksPerMs = kRows * 20 / 1000.0; // 20 quotes a second per row
    constexpr double kWindowMs = 50;                    // the holder's flush
    bench::BenchPriceConnection connection;
    bench::BenchMarketData marketData;
    MarketWatchBloc::Options options;
    options.hasActiveAuthSession = [] { return true; };
    options.flushInterval = std::chrono::hours(1); // flushed by the benchmark at each window's end
    MarketWatchBloc bloc(connection, marketData, nullptr, options);
    MarketWatchData loaded;
    QStringList symbols;
    for (int i = 0; i < kRows; ++i) {
        MarketItem row;
        row.id = QString::number(i);
        row.exchange = QStringLiteral("NSE");
        row.symbol = quoteBenchSymbol(i);
        row.ltp = 100 + i;
        row.lut = QDateTime::fromMSecsSinceEpoch(1'790'000'000'000, Qt::UTC);
        loaded.items.append(row);
        symbols << row.symbol;
    }
    loaded.filteredItems = loaded.items;
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
    bloc.add(StartWebSocketConnectionEvent{false});
    bloc.add(SubscribeSymbolsForLiveQuotesEvent{symbols});

    ArrangeSymbolBloc arrangement;
    SymbolFontBloc font;
    double simMs = 0;
    MarketDataTableOptions tableOptions;
    tableOptions.nowMs = [&] { return qint64(simMs); };
    tableOptions.priceConnected = [] { return true; };
    std::optional<MarketDataTable> shownTable;
    std::optional<ViewDataTableModel> idleModel; // the holder alone: what the table adds is the difference
    if (withTable) {
        shownTable.emplace(bloc, arrangement, font, tableOptions);
        shownTable->resize(1600, 900);
        shownTable->show();
    } else {
        idleModel.emplace();
    }
    QCoreApplication::processEvents();
    auto& model = withTable ? shownTable->table().model() : *idleModel;
    model.setFrameInterval(std::chrono::hours(1)); // the benchmark's frames report the cells
    int resets = 0;
    qint64 spans = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++spans; });

    std::mt19937 rng(11);
    std::uniform_real_distribution<double> step(-0.5, 0.5);
    std::vector<double> last(kRows);
    for (int i = 0; i < kRows; ++i)
        last[std::size_t(i)] = 100 + i;
    double tickCarry = 0;
    int nextRow = 0;
    double nextFlush = kWindowMs;
    std::vector<double> frames;
    frames.reserve(600);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        simMs += kFrameMs;
        for (tickCarry += kTicksPerMs * kFrameMs; tickCarry >= 1; tickCarry -= 1) {
            double& p = last[std::size_t(nextRow)];
            p = std::max(1.0, p + step(rng));
            WsTick tick{quoteBenchSymbol(nextRow), p - 0.05, p + 0.05, p, (p - 100) / 100};
            tick.high = p + 3;
            tick.low = p - 3;
            tick.totalBuyQty = qint64(p * 10);
            tick.totalSellQty = qint64(p * 11);
            connection.deliver(WsFrame::fromTick(tick));
            nextRow = (nextRow + 1) % kRows;
        }
        if (simMs >= nextFlush) {
            bloc.add(FlushPendingWebSocketTicksEvent{});
            nextFlush += kWindowMs;
        }
        model.flushPendingChanges();
        QCoreApplication::processEvents(); // paints the changed cells
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double f : frames)
        total += f;
    state.counters["mean_ms"] = total / double(frames.size());
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["max_ms"] = sorted.back();
    state.counters["dropped"] =
        double(std::count_if(frames.begin(), frames.end(), [&](double f) { return f > kFrameMs; }));
    state.counters["spans/frame"] = double(spans) / double(frames.size());
    state.counters["resets"] = resets;
    state.counters["rows"] = model.rowCount();
    if (withTable)
        shownTable.reset();
}
BENCHMARK(BM_QuoteTable1000Rows20PerSecondFrame)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A bare Qt table: a model over a vector of prices that reports each ticked row's cells, under a
// plain QTableView, shown and painted offscreen like the quote table.
class BareQuoteModel final : public QAbstractTableModel {
public:
    explicit BareQuoteModel(int rows) : m_last(std::size_t(rows), 100.0) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_last.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const double p = m_last[std::size_t(index.row())];
        return index.column() == 0 ? QVariant(quoteBenchSymbol(index.row()))
                                   : QVariant(QString::number(p + index.column(), 'f', 2));
    }
    void tick(int row, double price) {
        m_last[std::size_t(row)] = price;
        m_dirty.push_back(row);
    }
    void frame() {
        for (int row : m_dirty)
            Q_EMIT dataChanged(index(row, 0), index(row, 7), {Qt::DisplayRole});
        m_dirty.clear();
    }

private:
    std::vector<double> m_last;
    std::vector<int> m_dirty;
};

// The quote table against a bare QTableView fed the same ticks: 20,000 quotes a second spread
// over 1,000, 10,000 or 100,000 rows, 60 frames a second, for 5 s of simulated time. Mode 0: the
// holder alone (ticks and flushes, no table); 1: with the shown quote table (its share is the
// difference to mode 0); 2: the bare table. The third argument, 1, quotes every row once before
// the run, so that the run is a session's steady state, in which every symbol was quoted before
// (with 0 most of the run's ticks are their symbols' first). Reported per frame: the UI thread's
// time (mean, 99th percentile, worst) and its CPU time.
void BM_QuoteTableVsBareFrame(benchmark::State& state) {
    const int rows = int(state.range(0));
    const int mode = int(state.range(1));
    const bool warm = state.range(2) == 1;
    constexpr double kFrameMs = 1000.0 / 60;
    constexpr double kTicksPerMs = 20.0; // 20,000 a second, whatever the number of rows
    constexpr double kWindowMs = 50;
    bench::BenchPriceConnection connection;
    bench::BenchMarketData marketData;
    MarketWatchBloc::Options options;
    options.hasActiveAuthSession = [] { return true; };
    options.flushInterval = std::chrono::hours(1);
    std::optional<MarketWatchBloc> bloc;
    ArrangeSymbolBloc arrangement;
    SymbolFontBloc font;
    double simMs = 0;
    std::optional<MarketDataTable> shownTable;
    std::optional<BareQuoteModel> bare;
    std::optional<QTableView> bareView;
    if (mode == 2) {
        bare.emplace(rows);
        bareView.emplace();
        bareView->setModel(&*bare);
        bareView->resize(1600, 900);
        bareView->show();
    } else {
        bloc.emplace(connection, marketData, nullptr, options);
        MarketWatchData loaded;
        QStringList symbols;
        for (int i = 0; i < rows; ++i) {
            MarketItem row;
            row.id = QString::number(i);
            row.exchange = QStringLiteral("NSE");
            row.symbol = quoteBenchSymbol(i);
            row.ltp = 100 + i % 500;
            row.lut = QDateTime::fromMSecsSinceEpoch(1'790'000'000'000, Qt::UTC);
            loaded.items.append(row);
            symbols << row.symbol;
        }
        loaded.filteredItems = loaded.items;
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
        bloc->add(StartWebSocketConnectionEvent{false});
        bloc->add(SubscribeSymbolsForLiveQuotesEvent{symbols});
        if (mode == 1) {
            MarketDataTableOptions tableOptions;
            tableOptions.nowMs = [&] { return qint64(simMs); };
            tableOptions.priceConnected = [] { return true; };
            shownTable.emplace(*bloc, arrangement, font, tableOptions);
            shownTable->resize(1600, 900);
            shownTable->show();
            shownTable->table().model().setFrameInterval(std::chrono::hours(1));
        }
    }
    QCoreApplication::processEvents();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> step(-0.5, 0.5);
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    std::vector<double> last(std::size_t(rows), 100.0);
    // The symbols are made before the run, as the bare table is fed its prices alone: a frame
    // costs what the holder and the table do with the ticks, not the making of the ticks. Each
    // carries its number as the price connection's frame reader gives it.
    std::vector<QString> symbolOf;
    std::vector<WsSymbolId> idOf;
    if (!bare) {
        symbolOf.reserve(std::size_t(rows));
        idOf.reserve(std::size_t(rows));
        for (int i = 0; i < rows; ++i) {
            symbolOf.push_back(quoteBenchSymbol(i));
            idOf.push_back(wsSymbolId(symbolOf.back()));
        }
    }
    if (warm && bloc) {
        for (int i = 0; i < rows; ++i) {
            WsTick tick{symbolOf[std::size_t(i)], 99.95, 100.05, 100, 0};
            tick.symbolId = idOf[std::size_t(i)];
            connection.deliver(WsFrame::fromTick(tick));
        }
        bloc->add(FlushPendingWebSocketTicksEvent{});
        if (shownTable)
            shownTable->table().model().flushPendingChanges();
        QCoreApplication::processEvents();
    }
    double tickCarry = 0;
    double nextFlush = kWindowMs;
    std::vector<double> frames, cpu;
    // A frame's ticks are drawn before its clocks start, for both tables alike: the price
    // connection's worker reads them off the UI thread and hands them over in one batch, and the
    // bare table is fed its prices alone. What a frame costs is the taking in of its ticks.
    std::vector<std::pair<int, double>> frameTicks;
    std::vector<WsFrame> batch;
    for (auto _ : state) {
        frameTicks.clear();
        batch.clear();
        for (tickCarry += kTicksPerMs * kFrameMs; tickCarry >= 1; tickCarry -= 1) {
            const int at = anyRow(rng);
            double& p = last[std::size_t(at)];
            p = std::max(1.0, p + step(rng));
            if (bare) {
                frameTicks.emplace_back(at, p);
                continue;
            }
            WsTick tick{symbolOf[std::size_t(at)], p - 0.05, p + 0.05, p, (p - 100) / 100};
            tick.high = p + 3;
            tick.low = p - 3;
            tick.symbolId = idOf[std::size_t(at)];
            batch.push_back(WsFrame::fromTick(std::move(tick)));
        }
        QElapsedTimer timer;
        timer.start();
        timespec c0{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        simMs += kFrameMs;
        for (const auto& [at, p] : frameTicks)
            bare->tick(at, p);
        for (const WsFrame& frame : batch)
            connection.deliver(frame);
        batch.clear(); // the batch is let go of on the UI thread, as the connection's is
        if (bloc && simMs >= nextFlush) {
            bloc->add(FlushPendingWebSocketTicksEvent{});
            nextFlush += kWindowMs;
        }
        if (bare)
            bare->frame();
        if (shownTable)
            shownTable->table().model().flushPendingChanges();
        QCoreApplication::processEvents();
        timespec c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) / 1e6);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double total = 0, totalCpu = 0;
    for (double f : frames)
        total += f;
    for (double f : cpu)
        totalCpu += f;
    state.counters["mean_ms"] = total / double(frames.size());
    state.counters["cpu_ms"] = totalCpu / double(cpu.size());
    const std::size_t firstWindow = std::min(cpu.size() - 1, std::size_t(std::ceil(2 * kWindowMs / kFrameMs)));
    double steadyCpu = 0;
    for (std::size_t i = firstWindow; i < cpu.size(); ++i)
        steadyCpu += cpu[i];
    state.counters["cpu_steady_ms"] = steadyCpu / double(cpu.size() - firstWindow);
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["max_ms"] = sorted.back();
    state.counters["dropped"] =
        double(std::count_if(frames.begin(), frames.end(), [&](double f) { return f > kFrameMs; }));
    shownTable.reset();
    bareView.reset();
}
BENCHMARK(BM_QuoteTableVsBareFrame)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}, {0}})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {1}})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// One built cell of a quoted row, every column of the default set in turn (the cells a tick on a
// shown row rebuilds): the column's rule found, its text formatted, its paint set up.
void BM_QuoteTableCellBuild(benchmark::State& state) {
    MarketItem item;
    item.id = QStringLiteral("1");
    item.exchange = QStringLiteral("NSE");
    item.symbol = quoteBenchSymbol(1);
    item.ltp = 2412.35;
    item.buyPrice = 2412.3;
    item.sellPrice = 2412.4;
    item.high = 2430;
    item.low = 2398.5;
    item.open = 2401;
    item.close = 2399.75;
    item.netChange = 12.6;
    item.netChangePercent = 0.52;
    item.buyQty = 1200;
    item.sellQty = 800;
    item.tbq = 125000;
    item.tsq = 98000;
    const QuoteRow row = quoteInstrumentRow(item, LiveQuoteMap{});
    QList<ViewTableColumn> columns;
    for (const ColumnItem& c : TableColumnHelper::defaultColumns())
        columns.append(ViewTableColumn{.id = c.id, .numeric = findQuoteColumn(c.id)->numeric});
    const auto look = std::make_shared<const QuoteTableLook>();
    qsizetype built = 0;
    for (auto _ : state) {
        for (int i = 0; i < columns.size(); ++i) {
            CellContent cell = buildQuoteCell(row, columns[i], i, look);
            benchmark::DoNotOptimize(cell);
            built += cell.displayText().isEmpty() ? 0 : 1;
        }
    }
    if (built == 0)
        state.SkipWithError("no cell was built");
    state.SetItemsProcessed(state.iterations() * columns.size());
}
BENCHMARK(BM_QuoteTableCellBuild)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
