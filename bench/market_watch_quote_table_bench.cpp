// The market watch's quote table under a full live load: 1,000 rows, each quoted 20 times a
// second, for 10 s of simulated time at 60 frames a second. Ticks go the real way (the price
// connection's frames, the holder's 50 ms flush, one state per window); every frame the table's
// model reports its changed cells and the shown table paints them with its real cell painter,
// offscreen. One iteration is one frame; the counters give the UI thread's time per frame (mean,
// 99th percentile, worst), the frames over 16.7 ms (dropped), the cell spans reported per frame
// and the model resets (which must stay 0). Arg 0 runs the holder alone (ticks and flushes, no
// table), arg 1 with the shown table: the table's own share is the difference.
#include "bench/market_watch_bench_fakes.h"
#include "bench/ui_stall_probe.h"
#include "core/socket/market_data_repository.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Gives the holder `rows` rows of the bench's symbols (last prices from 100, `spread` apart at the
// most), live and subscribed.
void loadQuoteBenchRows(MarketWatchBloc& bloc, int rows, int spread) {
    MarketWatchData loaded;
    QStringList symbols;
    for (int i = 0; i < rows; ++i) {
        MarketItem row;
        row.id = QString::number(i);
        row.exchange = QStringLiteral("NSE");
        row.symbol = quoteBenchSymbol(i);
        row.ltp = 100 + i % spread;
        row.lut = QDateTime::fromMSecsSinceEpoch(1'790'000'000'000, Qt::UTC);
        loaded.items.append(row);
        symbols << row.symbol;
    }
    loaded.filteredItems = loaded.items;
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
    bloc.add(StartWebSocketConnectionEvent{false});
    bloc.add(SubscribeSymbolsForLiveQuotesEvent{symbols});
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
    loadQuoteBenchRows(bloc, kRows, kRows);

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

// One table fed 20,000 quotes a second spread over `rows` rows at 60 frames a second, on a
// simulated clock. Mode 0: the holder alone (ticks and flushes, no table); 1: with the shown quote
// table (its share is the difference to mode 0); 2: the bare table. `warm` quotes every row once
// first, so that a run is a session's steady state, in which every symbol was quoted before
// (without it most of a run's ticks are their symbols' first). Each frame() is one frame of
// UI-thread work, with the wall time and the CPU time it took.
class QuoteFrameRig {
public:
    static constexpr double kFrameMs = 1000.0 / 60;
    static constexpr double kWindowMs = 50;

    QuoteFrameRig(int rows, int mode, bool warm) : m_rows(rows), m_last(std::size_t(rows), 100.0) {
        MarketWatchBloc::Options options;
        options.hasActiveAuthSession = [] { return true; };
        options.flushInterval = std::chrono::hours(1);
        if (mode == 2) {
            m_bare.emplace(rows);
            m_bareView.emplace();
            m_bareView->setModel(&*m_bare);
            m_bareView->resize(1600, 900);
            m_bareView->show();
        } else {
            m_bloc.emplace(m_connection, m_marketData, nullptr, options);
            loadQuoteBenchRows(*m_bloc, rows, 500);
            if (mode == 1) {
                MarketDataTableOptions tableOptions;
                tableOptions.nowMs = [this] { return qint64(m_simMs); };
                tableOptions.priceConnected = [] { return true; };
                m_shownTable.emplace(*m_bloc, m_arrangement, m_font, tableOptions);
                m_shownTable->resize(1600, 900);
                m_shownTable->show();
                m_shownTable->table().model().setFrameInterval(std::chrono::hours(1));
            }
        }
        QCoreApplication::processEvents();
        // The symbols are made before the run, as the bare table is fed its prices alone: a frame
        // costs what the holder and the table do with the ticks, not the making of the ticks. Each
        // carries its number as the price connection's frame reader gives it.
        if (!m_bare) {
            m_symbolOf.reserve(std::size_t(rows));
            m_idOf.reserve(std::size_t(rows));
            for (int i = 0; i < rows; ++i) {
                m_symbolOf.push_back(quoteBenchSymbol(i));
                m_idOf.push_back(wsSymbolId(m_symbolOf.back()));
            }
        }
        if (warm && m_bloc) {
            for (int i = 0; i < rows; ++i) {
                WsTick tick{m_symbolOf[std::size_t(i)], 99.95, 100.05, 100, 0};
                tick.symbolId = m_idOf[std::size_t(i)];
                m_connection.deliver(WsFrame::fromTick(tick));
            }
            m_bloc->add(FlushPendingWebSocketTicksEvent{});
            if (m_shownTable)
                m_shownTable->table().model().flushPendingChanges();
            QCoreApplication::processEvents();
        }
        // A long list's rows are built a share per turn: the run starts once the shown table holds
        // them all and has taken its last steps, so that no share of the build falls in a measured
        // frame of this table or of another rig sharing the event loop.
        if (m_shownTable) {
            bench::UiStallProbe::pumpUntil([&] { return m_shownTable->table().model().rowCount() == rows; });
            bench::UiStallProbe::pumpUntil([] { return false; }, 20);
        }
    }

    ~QuoteFrameRig() {
        m_shownTable.reset();
        m_bareView.reset();
    }

    struct Took {
        double wallMs = 0;
        double cpuMs = 0;
    };

    Took frame() {
        constexpr double kTicksPerMs = 20.0; // 20,000 a second, whatever the number of rows
        // A frame's ticks are drawn before its clocks start, for both tables alike: the price
        // connection's worker reads them off the UI thread and hands them over in one batch, and
        // the bare table is fed its prices alone. What a frame costs is the taking in of its ticks.
        m_frameTicks.clear();
        m_batch.clear();
        for (m_tickCarry += kTicksPerMs * kFrameMs; m_tickCarry >= 1; m_tickCarry -= 1) {
            const int at = m_anyRow(m_rng);
            double& p = m_last[std::size_t(at)];
            p = std::max(1.0, p + m_step(m_rng));
            if (m_bare) {
                m_frameTicks.emplace_back(at, p);
                continue;
            }
            WsTick tick{m_symbolOf[std::size_t(at)], p - 0.05, p + 0.05, p, (p - 100) / 100};
            tick.high = p + 3;
            tick.low = p - 3;
            tick.symbolId = m_idOf[std::size_t(at)];
            m_batch.push_back(WsFrame::fromTick(std::move(tick)));
        }
        QElapsedTimer timer;
        timer.start();
        timespec c0{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        m_simMs += kFrameMs;
        for (const auto& [at, p] : m_frameTicks)
            m_bare->tick(at, p);
        for (const WsFrame& frame : m_batch)
            m_connection.deliver(frame);
        m_batch.clear(); // the batch is let go of on the UI thread, as the connection's is
        if (m_bloc && m_simMs >= m_nextFlush) {
            m_bloc->add(FlushPendingWebSocketTicksEvent{});
            m_nextFlush += kWindowMs;
        }
        if (m_bare)
            m_bare->frame();
        if (m_shownTable)
            m_shownTable->table().model().flushPendingChanges();
        QCoreApplication::processEvents();
        timespec c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        return {double(timer.nsecsElapsed()) / 1e6,
                double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) / 1e6};
    }

private:
    int m_rows = 0;
    bench::BenchPriceConnection m_connection;
    bench::BenchMarketData m_marketData;
    std::optional<MarketWatchBloc> m_bloc;
    ArrangeSymbolBloc m_arrangement;
    SymbolFontBloc m_font;
    double m_simMs = 0;
    std::optional<MarketDataTable> m_shownTable;
    std::optional<BareQuoteModel> m_bare;
    std::optional<QTableView> m_bareView;
    std::mt19937 m_rng{11};
    std::uniform_real_distribution<double> m_step{-0.5, 0.5};
    std::uniform_int_distribution<int> m_anyRow{0, m_rows - 1};
    std::vector<double> m_last;
    std::vector<QString> m_symbolOf;
    std::vector<WsSymbolId> m_idOf;
    double m_tickCarry = 0;
    double m_nextFlush = kWindowMs;
    std::vector<std::pair<int, double>> m_frameTicks;
    std::vector<WsFrame> m_batch;
};

// The quote table against a bare QTableView fed the same ticks: 1,000, 10,000 or 100,000 rows,
// for 5 s of simulated time; the second argument is the rig's mode and the third its warm start.
// Reported per frame: the UI thread's time (mean, 99th percentile, worst) and its CPU time.
void BM_QuoteTableVsBareFrame(benchmark::State& state) {
    QuoteFrameRig rig(int(state.range(0)), int(state.range(1)), state.range(2) == 1);
    std::vector<double> frames, cpu;
    for (auto _ : state) {
        const QuoteFrameRig::Took took = rig.frame();
        frames.push_back(took.wallMs);
        cpu.push_back(took.cpuMs);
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
    const std::size_t firstWindow =
        std::min(cpu.size() - 1, std::size_t(std::ceil(2 * QuoteFrameRig::kWindowMs / QuoteFrameRig::kFrameMs)));
    double steadyCpu = 0;
    for (std::size_t i = firstWindow; i < cpu.size(); ++i)
        steadyCpu += cpu[i];
    state.counters["cpu_steady_ms"] = steadyCpu / double(cpu.size() - firstWindow);
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["max_ms"] = sorted.back();
    state.counters["dropped"] =
        double(std::count_if(frames.begin(), frames.end(), [&](double f) { return f > QuoteFrameRig::kFrameMs; }));
}
BENCHMARK(BM_QuoteTableVsBareFrame)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}, {0}})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {1}})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The shown quote table (warm, the session's steady state) beside the bare table in one run: a frame
// of each in turn over the same rows and ticks, so that both see the same load. Reported: each one's
// mean CPU time per frame after the first two flush windows and cpu_ratio, the quote table's over
// the bare table's. Argument: the number of rows. Each table runs beside the other's rows and
// window here, so the bare table's figure is above its figure alone in BM_QuoteTableVsBareFrame
// (at 100,000 rows about 0.09 ms against 0.06): read both.
void BM_QuoteTableRatioToBare(benchmark::State& state) {
    const int rows = int(state.range(0));
    QuoteFrameRig quoteTable(rows, 1, true);
    QuoteFrameRig bare(rows, 2, false);
    const int settle = int(std::ceil(2 * QuoteFrameRig::kWindowMs / QuoteFrameRig::kFrameMs));
    double ownCpu = 0, bareCpu = 0;
    int counted = 0;
    int frame = 0;
    for (auto _ : state) {
        // Both windows are shown: what one frame left queued for the other window is drawn between
        // the two frames, outside both clocks.
        const double own = quoteTable.frame().cpuMs;
        QCoreApplication::processEvents();
        const double theirs = bare.frame().cpuMs;
        QCoreApplication::processEvents();
        if (frame++ < settle)
            continue;
        ownCpu += own;
        bareCpu += theirs;
        ++counted;
    }
    if (counted == 0 || bareCpu <= 0) {
        state.SkipWithError("no frame was measured");
        return;
    }
    state.counters["quote_table_cpu_ms"] = ownCpu / counted;
    state.counters["bare_cpu_ms"] = bareCpu / counted;
    state.counters["cpu_ratio"] = ownCpu / bareCpu;
}
BENCHMARK(BM_QuoteTableRatioToBare)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(300)->Unit(benchmark::kMicrosecond);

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

// A state of `rows` rows whose every symbol has a quote that turns the loaded order round (the
// loaded last prices rise with the row, the quoted ones fall), as a session's state after its
// first flush: a sort by a live column reads each row's latest quote.
MarketWatchData quoteSortBenchState(int rows) {
    MarketWatchData s;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'790'000'000'000, Qt::UTC);
    for (int i = 0; i < rows; ++i) {
        MarketItem row;
        row.id = QString::number(i);
        row.exchange = i % 3 == 0 ? QStringLiteral("NSE") : QStringLiteral("MCX");
        row.symbol = quoteBenchSymbol(i);
        row.ltp = 100 + i % 500;
        row.lut = at;
        s.items.append(row);
        MarketQuoteTick q;
        q.last = 5000 - (i * 7919) % 4000 / 10.0; // many ties, in no order of the rows
        q.bid = q.last - 0.05;
        q.ask = q.last + 0.05;
        q.receivedAt = at;
        s.liveQuotesBySymbol.insert(row.symbol, q);
    }
    s.filteredItems = s.items;
    return s;
}

// The holders a shown quote table follows, with a signed-in session and no flush of their own.
struct QuoteTableHolders {
    static MarketWatchBloc::Options options() {
        MarketWatchBloc::Options o;
        o.hasActiveAuthSession = [] { return true; };
        o.flushInterval = std::chrono::hours(1);
        return o;
    }
    bench::BenchPriceConnection connection{};
    bench::BenchMarketData marketData{};
    MarketWatchBloc bloc{connection, marketData, nullptr, options()};
    ArrangeSymbolBloc arrangement{};
    SymbolFontBloc font{};
};

// Starts a change with `start`, then turns the loop until `showsIt` holds: the worker's share of
// the work takes a count of turns that depends on the machine, so the wait is bounded by time
// instead. The time until it shows is added to `untilShown`; false, with the bench failed for
// `why`, when it never shows.
template <class Start, class Shows>
bool measureUntilShown(benchmark::State& state, bench::UiStallProbe& probe, double& untilShown, Start start,
                       Shows showsIt, const char* why) {
    QElapsedTimer whole;
    whole.start();
    probe.begin();
    start();
    bench::UiStallProbe::pumpUntil([&] { return showsIt() || whole.elapsed() > 10'000; },
                                   std::numeric_limits<int>::max());
    const bool shown = showsIt();
    probe.end();
    untilShown += double(whole.nsecsElapsed()) / 1e6;
    if (!shown)
        bench::failBench(state, why);
    return shown;
}

// 1,000, 10,000 and 100,000 rows, each with both values of the two other arguments.
void slicesAtEverySize(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {0, 1}})->Iterations(6)->Unit(benchmark::kMillisecond);
}

// The UI thread's own CPU time so far, in ms.
double threadCpuMs() {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

void reportSlices(benchmark::State& state, const bench::UiStallProbe& probe, double untilShown) {
    state.counters["slice_ms"] = probe.longestMs();
    state.counters["slice_cpu_ms"] = probe.longestCpuMs();
    state.counters["until_shown_ms"] = untilShown / double(state.iterations());
}

// A sort of 1,000, 10,000 or 100,000 quoted rows by the last price (a live column, read through
// each row's latest quote) or by the symbol (text), the direction flipped on every iteration,
// from the new sort until its order is shown. Mode 0: the display order alone (the table's
// QuoteTableOrder, its keys read a share per turn and sorted on the worker, until it gives the
// new order); mode 1: the shown quote table (a click on the column's header, until the table's
// first and last rows are the new order's). Reported: the longest slice of
// UI-thread work in between (the event loop not turning; `slice_cpu_ms` on the thread's own
// clock, `slice_ms` on the wall clock) and the whole time until the order shows
// (`until_shown_ms`). Fails when the new order never shows.
void BM_QuoteTableSort(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QString column = state.range(1) == 0 ? QStringLiteral("ltp") : QStringLiteral("symbol");
    const bool wholeTable = state.range(2) == 1;
    const MarketWatchData loaded = quoteSortBenchState(rows);
    // The first and last ids each direction must show, worked out on the spot outside the clocks.
    const auto endsOf = [&](bool ascending) {
        QuoteTableOrder order;
        order.setSort(column, ascending);
        const QList<MarketItem>& out = order.sortedItems(loaded);
        return std::pair(out.front().id, out.back().id);
    };
    const std::pair<QString, QString> ends[2] = {endsOf(false), endsOf(true)};

    QuoteTableHolders holders;
    MarketWatchBloc& bloc = holders.bloc;
    ArrangeSymbolBloc& arrangement = holders.arrangement;
    SymbolFontBloc& font = holders.font;
    std::optional<MarketDataTable> table;
    QObject receiver;
    QuoteTableOrder order;
    MarketWatchData current = loaded;
    QWidget* header = nullptr;
    QPoint headerPoint;
    if (wholeTable) {
        bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
        table.emplace(bloc, arrangement, font);
        table->resize(1600, 900);
        table->show();
        bench::UiStallProbe::pumpUntil([&] { return table->table().model().rowCount() == rows; });
        if (table->table().model().rowCount() != rows) {
            bench::failBench(state, "the rows were not shown");
            return;
        }
        // The middle of the column's header, where a person clicks.
        const auto& columns = table->table().model().columns();
        const auto at = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.id == column; });
        if (at == columns.end()) {
            bench::failBench(state, "the column is not shown");
            return;
        }
        const int index = int(at - columns.begin());
        int x = table->table().view().columnWidth(index) / 2;
        for (int i = 0; i < index; ++i)
            x += table->table().view().columnWidth(i);
        header = &table->table().header();
        headerPoint = QPoint(x, header->height() / 2);
    } else {
        order.sortOffThread(
            &receiver, [&] { return &current; }, [] {});
    }
    bench::UiStallProbe probe;
    double untilShown = 0;
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        const std::pair<QString, QString>& want = ends[ascending ? 1 : 0];
        current.sortColumnId = column;
        current.sortAscending = ascending;
        const auto showsIt = [&] {
            if (!wholeTable) {
                const QList<MarketItem>& now = order.sortedItems(current);
                return !order.sorting() && now.front().id == want.first && now.back().id == want.second;
            }
            auto& model = table->table().model();
            return model.rowCount() == rows && model.rowKey(0) == QuoteRow::instrumentKey(want.first) &&
                   model.rowKey(rows - 1) == QuoteRow::instrumentKey(want.second);
        };
        const auto start = [&] {
            if (wholeTable)
                QTest::mouseClick(header, Qt::LeftButton, {}, headerPoint);
            else
                order.setSort(column, ascending);
        };
        if (!measureUntilShown(state, probe, untilShown, start, showsIt, "the new order was not shown"))
            return;
    }
    reportSlices(state, probe, untilShown);
}
BENCHMARK(BM_QuoteTableSort)->Apply(slicesAtEverySize);

// The rows of 1,000, 10,000 or 100,000 quoted rows replaced by the holder with the same ids and
// new loaded prices (as a reload of the tab brings them), in the holder's order (arg 1 = 0) or
// sorted by the last price (1), with no spacer rows (arg 2 = 0) or one under every tenth row (1),
// which makes the table build every row again. From the new rows until the shown table's first
// and last rows show their new last prices. Reported: the longest slice of UI-thread work in
// between (`slice_cpu_ms` on the thread's own clock, `slice_ms` on the wall clock) and the whole
// time until the new rows show (`until_shown_ms`). The first slice is the holder's: it takes the
// new state in (its CPU time in `holder_cpu_ms`, the longest) and hands it to the table, which
// starts its build there; `table_slice_cpu_ms` is the longest slice after it, the table's own
// building and taking in of the rows. Fails when they never show.
void BM_QuoteTableRebuild(benchmark::State& state) {
    const int rows = int(state.range(0));
    const bool sorted = state.range(1) == 1;
    const bool spacers = state.range(2) == 1;
    MarketWatchData loaded = quoteSortBenchState(rows);
    loaded.liveQuotesBySymbol.clear(); // the loaded prices show as they are
    if (sorted) {
        loaded.sortColumnId = QStringLiteral("ltp");
        loaded.sortAscending = true;
    }
    if (spacers)
        for (int i = 0; i < rows; i += 10)
            loaded.expandedRowCounts.insert(QString::number(i), 1);
    // Each iteration's rows: the loaded ones with every last price moved by the iteration.
    const auto rowsAt = [&](int round) {
        MarketWatchData next = loaded;
        QList<MarketItem> items;
        items.reserve(rows);
        for (MarketItem row : std::as_const(loaded.items)) {
            row.ltp += round;
            items.append(std::move(row));
        }
        next.items = items;
        next.filteredItems = items;
        return next;
    };

    QuoteTableHolders holders;
    MarketWatchBloc& bloc = holders.bloc;
    ArrangeSymbolBloc& arrangement = holders.arrangement;
    SymbolFontBloc& font = holders.font;
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(rowsAt(0))});
    MarketDataTable table(bloc, arrangement, font);
    table.resize(1600, 900);
    table.show();
    auto& model = table.table().model();
    const int shownRows = rows + (spacers ? (rows + 9) / 10 : 0);
    bench::UiStallProbe::pumpUntil([&] { return model.rowCount() == shownRows; });
    const auto& columns = model.columns();
    const auto ltp = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.id == "ltp"; });
    if (model.rowCount() != shownRows || ltp == columns.end()) {
        bench::failBench(state, "the rows were not shown");
        return;
    }
    const int ltpColumn = int(ltp - columns.begin());
    const auto lastInstrumentRow = [&] {
        for (int r = model.rowCount() - 1; r >= 0; --r)
            if (model.rowKey(r).startsWith(QLatin1String("parent_")))
                return r;
        return -1;
    };
    bench::UiStallProbe probe;
    bench::UiStallProbe afterHolder;
    double holderCpuMs = 0;
    double untilShown = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        state.PauseTiming();
        MarketWatchData next = rowsAt(round);
        // What the first and last rows show once the new rows are in, worked out outside the clocks.
        QuoteTableOrder order;
        order.setSort(next.sortColumnId, next.sortAscending);
        const QList<MarketItem>& want = order.sortedItems(next);
        const QString firstText = quotePriceText(want.front().ltp, false);
        const QString lastText = quotePriceText(want.back().ltp, false);
        state.ResumeTiming();
        const auto showsIt = [&] {
            const int last = lastInstrumentRow();
            return model.rowCount() == shownRows && last >= 0 && model.cellAt(0, ltpColumn).text == firstText &&
                   model.cellAt(last, ltpColumn).text == lastText;
        };
        const auto start = [&] {
            const double before = threadCpuMs();
            bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(std::move(next))});
            holderCpuMs = std::max(holderCpuMs, threadCpuMs() - before);
            afterHolder.begin();
        };
        const bool shown = measureUntilShown(state, probe, untilShown, start, showsIt, "the new rows were not shown");
        afterHolder.end();
        if (!shown)
            return;
    }
    reportSlices(state, probe, untilShown);
    state.counters["holder_cpu_ms"] = holderCpuMs;
    state.counters["table_slice_cpu_ms"] = afterHolder.longestCpuMs();
}
BENCHMARK(BM_QuoteTableRebuild)->Apply(slicesAtEverySize);

// The columns of 1,000, 10,000 or 100,000 rows fitted again (the symbol and exchange columns take
// the width of their longest text): arg 1 = 0 a new font size, 1 the exchange and symbol columns
// swapped, 2 the client's positions given or taken away (their markers widen the symbol
// column), each iteration turning the change one way or back. From the change until the shown
// table's columns have the widths a table made with that font, columns and positions has, and its
// first row the texts.
// Reported: the longest slice of UI-thread work in between (`slice_cpu_ms` on the thread's own
// clock, `slice_ms` on the wall clock) and the time until the widths show (`until_shown_ms`).
// Fails when they never show.
void BM_QuoteTableRefit(benchmark::State& state) {
    const int rows = int(state.range(0));
    const int change = int(state.range(1));
    MarketWatchData loaded = quoteSortBenchState(rows);
    loaded.liveQuotesBySymbol.clear();
    // Symbols longer than the symbol column's own width, so that their texts give its width.
    QList<MarketItem> items;
    items.reserve(rows);
    for (MarketItem row : std::as_const(loaded.items)) {
        row.symbol = QStringLiteral("LONGERINSTRUMENT") + row.symbol;
        items.append(std::move(row));
    }
    loaded.items = items;
    loaded.filteredItems = items;
    QuoteTableHolders holders;
    holders.bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
    const QList<QuoteTablePosition> positions{QuoteTablePosition{"NSE", items[0].symbol, {}, {}, std::nullopt, 5},
                                              QuoteTablePosition{"MCX", items[1].symbol, {}, {}, std::nullopt, -2}};
    // Turns the change on (`on`) or off for a table over `arrangement` and `font`.
    const auto apply = [&](MarketDataTable& table, ArrangeSymbolBloc& arrangement, SymbolFontBloc& font, bool on) {
        if (change == 0) {
            font.add(SelectFontSizeEvent{on ? 11 : 16});
        } else if (change == 1) {
            if (arrangement.state().columns.isEmpty())
                arrangement.add(LoadColumnsEvent{});
            // The first of the two fitted columns moves after the second.
            const QList<ColumnItem>& columns = arrangement.state().columns;
            int exchange = -1, symbol = -1;
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].id == "exchange")
                    exchange = i;
                if (columns[i].id == "symbol")
                    symbol = i;
            }
            const int first = std::min(exchange, symbol);
            arrangement.add(ReorderColumnEvent{first, std::max(exchange, symbol) + 1});
        } else {
            table.setClientPositions(on ? positions : QList<QuoteTablePosition>{}, on);
        }
    };
    // What shows: each column's id and width and the first row's texts (its position marker too).
    const auto widthsOf = [](MarketDataTable& table) {
        QStringList out;
        auto& model = table.table().model();
        for (int c = 0; c < model.columnCount(); ++c)
            out << model.columns()[c].id + QLatin1Char(' ') + QString::number(model.columns()[c].width) +
                       QLatin1Char(' ') + (model.rowCount() > 0 ? model.cellAt(0, c).text : QString());
        return out;
    };
    // The widths each way, from tables made with the change off and on (outside the clocks).
    QStringList want[2];
    for (const bool on : {false, true}) {
        ArrangeSymbolBloc arrangement;
        SymbolFontBloc font;
        MarketDataTable reference(holders.bloc, arrangement, font);
        if (on)
            apply(reference, arrangement, font, true);
        bench::UiStallProbe::pumpUntil([&] { return reference.table().model().rowCount() == rows; });
        if (reference.table().model().rowCount() != rows) {
            bench::failBench(state, "the rows were not shown");
            return;
        }
        want[on ? 1 : 0] = widthsOf(reference);
    }
    if (want[0] == want[1]) {
        bench::failBench(state, "the change fits no column otherwise");
        return;
    }
    MarketDataTable table(holders.bloc, holders.arrangement, holders.font);
    table.resize(1600, 900);
    table.show();
    bench::UiStallProbe::pumpUntil(
        [&] { return table.table().model().rowCount() == rows && widthsOf(table) == want[0]; });
    if (widthsOf(table) != want[0]) {
        bench::failBench(state, "the first widths were not shown");
        return;
    }
    bench::UiStallProbe probe;
    double untilShown = 0;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const QStringList& expected = want[on ? 1 : 0];
        const auto showsIt = [&] { return table.table().model().rowCount() == rows && widthsOf(table) == expected; };
        const auto start = [&] { apply(table, holders.arrangement, holders.font, on); };
        if (!measureUntilShown(state, probe, untilShown, start, showsIt, "the new widths were not shown"))
            return;
    }
    reportSlices(state, probe, untilShown);
}
BENCHMARK(BM_QuoteTableRefit)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

// A row of 1,000, 10,000 or 100,000 rows dragged as a person drags it: pressed, moved over the
// rows below it one after another (the gap opening and moving under the pointer), and let go where
// it started. Each iteration is one drag. Reported: the longest slice of UI-thread work from the
// press to the release (`slice_cpu_ms` on the thread's own clock, `slice_ms` on the wall clock),
// and on the thread's clock apart that of the press and the move that starts the drag
// (`start_cpu_ms`), of the moves over the rows (`move_cpu_ms`) and of the release (`release_cpu_ms`).
// Fails when no gap opened or one is left after the release.
void BM_QuoteTableDrag(benchmark::State& state) {
    const int rows = int(state.range(0));
    MarketWatchData loaded = quoteSortBenchState(rows);
    loaded.liveQuotesBySymbol.clear();
    QuoteTableHolders holders;
    holders.bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
    MarketDataTable table(holders.bloc, holders.arrangement, holders.font);
    table.resize(1600, 900);
    table.show();
    auto& model = table.table().model();
    bench::UiStallProbe::pumpUntil([&] { return model.rowCount() == rows; });
    if (model.rowCount() != rows) {
        bench::failBench(state, "the rows were not shown");
        return;
    }
    QWidget* viewport = table.table().view().viewport();
    const int h = table.table().view().rowHeight(0);
    const QPoint start(viewport->width() / 3, h * 2 + h / 2);
    bench::UiStallProbe probe;
    bench::UiStallProbe starting;
    bench::UiStallProbe moving;
    bench::UiStallProbe letGo;
    for (auto _ : state) {
        probe.begin();
        starting.begin();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(0, 6));
        bench::UiStallProbe::pumpUntil([] { return false; }, 1);
        starting.end();
        moving.begin();
        bool gapOpened = false;
        for (int row = 3; row < 12; ++row) {
            QTest::mouseMove(viewport, QPoint(start.x(), row * h + h * 4 / 5));
            gapOpened = gapOpened || model.displayRowOfKey(QStringLiteral("drag_insert_gap")) >= 0;
            bench::UiStallProbe::pumpUntil([] { return false; }, 1);
        }
        moving.end();
        letGo.begin();
        QTest::mouseMove(viewport, start);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
        bench::UiStallProbe::pumpUntil([] { return false; }, 2);
        letGo.end();
        probe.end();
        if (!gapOpened || model.displayRowOfKey(QStringLiteral("drag_insert_gap")) >= 0 || model.rowCount() != rows) {
            bench::failBench(state, "the drag opened no gap or left one");
            return;
        }
    }
    state.counters["slice_ms"] = probe.longestMs();
    state.counters["slice_cpu_ms"] = probe.longestCpuMs();
    state.counters["start_cpu_ms"] = starting.longestCpuMs();
    state.counters["move_cpu_ms"] = moving.longestCpuMs();
    state.counters["release_cpu_ms"] = letGo.longestCpuMs();
}
BENCHMARK(BM_QuoteTableDrag)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return bench::benchExitCode();
}
