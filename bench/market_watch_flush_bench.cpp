// The market watch's 50 ms tick flush: 500 symbols ticking 10 times a second (250 ticks per
// window) against 300 loaded rows. Reports the time of one flush (the intake of the window's
// ticks and the one emitted state) and the states emitted per second of simulated time.
// BM_MarketWatchTenSecondsOfTicks runs 10 simulated seconds (200 windows) through the flush
// timer itself, with ticks that carry the range and the quantities; it reports the flush time
// per batch (mean and worst) and the states emitted per simulated second.
// BM_MarketWatchFlushAtScale runs frames against up to 100,000 quoted rows (rows, tick rate and
// the number of symbols that tick as arguments; 0 ticks them all).
// BM_MarketWatchMergeDefaults merges 2,000 default rows with 100 local rows;
// BM_MarketWatchMergeAndEnrichDefaults enriches the result from 2,000 symbol settings too.
#include "bench/market_watch_bench_fakes.h"
#include "core/socket/market_data_repository.h"
#include "features/market_watch/domain/market_rows_enrich.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;

QString benchSymbol(int i) {
    return QStringLiteral("SYM%1").arg(i, 3, 10, QLatin1Char('0'));
}

MarketWatchData benchLoadedRows(int rows) {
    MarketWatchData loaded;
    for (int i = 0; i < rows; ++i) {
        MarketItem row;
        row.id = QString::number(i);
        row.exchange = QStringLiteral("NSE");
        row.symbol = benchSymbol(i);
        row.spreadIsActive = i % 3 == 0;
        row.spreadPct = i % 3 == 0 ? 0.25 : 0;
        row.useFloorCeiling = i % 6 == 0;
        loaded.items.append(row);
    }
    loaded.filteredItems = loaded.items;
    return loaded;
}

void BM_MarketWatchFlush(benchmark::State& state) {
    constexpr int kSymbols = 500;
    constexpr int kRows = 300;
    constexpr int kTicksPerWindow = kSymbols * 10 / 20; // 10 ticks/s per symbol, 20 windows/s
    bench::BenchPriceConnection connection;
    bench::BenchMarketData marketData;
    MarketWatchBloc::Options options;
    options.hasActiveAuthSession = [] { return true; };
    options.flushInterval = std::chrono::hours(1); // the benchmark flushes by itself
    MarketWatchBloc bloc(connection, marketData, nullptr, options);
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(benchLoadedRows(kRows))});
    bloc.add(StartWebSocketConnectionEvent{false});

    QList<WsFrame> frames;
    for (int i = 0; i < kSymbols * 2; ++i)
        frames.append(WsFrame::fromTick(WsTick{benchSymbol(i % kSymbols), 100.0 + i, 100.5 + i, 100.2 + i, 0.5}));
    int states = 0;
    QObject::connect(&bloc, &StateHolder::stateChanged, [&] { ++states; });
    qsizetype next = 0;
    qint64 windows = 0;
    for (auto _ : state) {
        for (int t = 0; t < kTicksPerWindow; ++t) {
            connection.deliver(frames[next]);
            next = (next + 1) % frames.size();
        }
        bloc.add(FlushPendingWebSocketTicksEvent{});
        ++windows;
    }
    state.counters["ticks_per_flush"] = kTicksPerWindow;
    state.counters["states_per_flush"] = windows ? double(states) / double(windows) : 0;
    state.counters["states_per_sim_second"] = windows ? double(states) / double(windows) * 20 : 0;
    state.counters["flushes_per_s"] = benchmark::Counter(double(windows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarketWatchFlush)->Unit(benchmark::kMicrosecond);

void BM_MarketWatchTenSecondsOfTicks(benchmark::State& state) {
    constexpr int kSymbols = 500;
    constexpr int kWindows = 200; // 10 s of 50 ms windows
    constexpr int kTicksPerWindow = kSymbols * 10 / 20;
    bench::BenchPriceConnection connection;
    bench::BenchMarketData marketData;
    MarketWatchBloc::Options options;
    options.hasActiveAuthSession = [] { return true; };
    options.flushInterval = std::chrono::milliseconds(0); // the timer fires at the next turn of the loop
    MarketWatchBloc bloc(connection, marketData, nullptr, options);
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(benchLoadedRows(300))});
    bloc.add(StartWebSocketConnectionEvent{false});
    QCoreApplication::processEvents();

    QList<WsFrame> frames;
    for (int i = 0; i < kSymbols * 2; ++i) {
        const double price = 100.0 + i;
        frames.append(
            WsFrame::fromTick(WsTick{benchSymbol(i % kSymbols), price, price + 0.5, price + 0.2, 0.5, price + 3,
                                     price - 3, price - 1, price - 0.5, 10 + i, 20 + i, 1000 + i, 2000 + i}));
    }
    int states = 0;
    QObject::connect(&bloc, &StateHolder::stateChanged, [&] { ++states; });
    qsizetype next = 0;
    double flushNanos = 0;
    double worstNanos = 0;
    qint64 batches = 0;
    int runs = 0;
    for (auto _ : state) {
        states = 0;
        for (int w = 0; w < kWindows; ++w) {
            for (int t = 0; t < kTicksPerWindow; ++t) {
                connection.deliver(frames[next]);
                next = (next + 1) % frames.size();
            }
            QElapsedTimer flushTime;
            flushTime.start();
            while (bloc.flushPending())
                QCoreApplication::processEvents();
            const double nanos = double(flushTime.nsecsElapsed());
            flushNanos += nanos;
            worstNanos = std::max(worstNanos, nanos);
            ++batches;
        }
        ++runs;
    }
    state.counters["flush_us_per_batch"] = batches ? flushNanos / double(batches) / 1000.0 : 0;
    state.counters["worst_flush_us"] = worstNanos / 1000.0;
    state.counters["states_per_sim_second"] = double(states) / 10.0; // of the last run
    state.counters["ticks_per_batch"] = kTicksPerWindow;
}
BENCHMARK(BM_MarketWatchTenSecondsOfTicks)->Unit(benchmark::kMillisecond)->Iterations(5);

// The holder at scale: `rows` rows (one symbol each, every one quoted once before the run) and
// a stream of `ticks per second` spread over them, frame by frame at 60 frames a second with a
// flush every third frame (50 ms). One iteration is one frame: the intake of its ticks and, every
// third frame, the flush with its one emitted state. Reports the mean, p99 and worst frame, the
// frames over 16.7 ms, and the flush's cost per tick it carried and per quote it wrote (ticks of
// one symbol within a window are one quote). Arguments: rows, ticks per second
// and the symbols that tick.
void BM_MarketWatchFlushAtScale(benchmark::State& state) {
    const int rows = int(state.range(0));
    const int ticksPerSecond = int(state.range(1));
    // The symbols that tick, among the rows (all of them unless a third argument names fewer).
    const int ticking = state.range(2) > 0 ? std::min(rows, int(state.range(2))) : rows;
    bench::BenchPriceConnection connection;
    bench::BenchMarketData marketData;
    MarketWatchBloc::Options options;
    options.hasActiveAuthSession = [] { return true; };
    options.flushInterval = std::chrono::hours(1); // the benchmark flushes by itself
    MarketWatchBloc bloc(connection, marketData, nullptr, options);
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(benchLoadedRows(rows))});
    bloc.add(StartWebSocketConnectionEvent{false});
    // The frames are made before the run: a frame's cost is the holder's alone.
    std::vector<WsFrame> ticks[2];
    for (int variant = 0; variant < 2; ++variant) {
        ticks[variant].reserve(std::size_t(rows));
        for (int i = 0; i < rows; ++i) {
            const double price = 100.0 + i + variant * 0.05;
            WsTick tick{benchSymbol(i), price, price + 0.5, price + 0.2, 0.5};
            tick.symbolId = wsSymbolId(tick.symbol); // as the price connection's frame reader numbers it
            ticks[variant].push_back(WsFrame::fromTick(std::move(tick)));
        }
    }
    for (int i = 0; i < rows; ++i)
        connection.deliver(ticks[0][std::size_t(i)]);
    bloc.add(FlushPendingWebSocketTicksEvent{});
    const MarketWatchData* loaded = loadedStateOf(bloc.state());
    if (!loaded || loaded->liveQuotesBySymbol.size() != rows) {
        state.SkipWithError("the rows were not quoted");
        return;
    }

    // Symbols in a fixed stride, so that a window quotes distinct symbols while it carries no
    // more ticks than there are rows.
    const int stride = ticking > 7919 ? 7919 : 7;
    int symbol = 0;
    int n = 0;
    double carry = 0;
    int frame = 0;
    qint64 windowTicks = 0;
    double flushNanos = 0;
    qint64 flushedTicks = 0;
    qint64 writtenQuotes = 0;
    std::vector<double> frames;
    frames.reserve(600);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        carry += double(ticksPerSecond) / 60;
        for (; carry >= 1; carry -= 1) {
            connection.deliver(ticks[++n % 2][std::size_t(symbol)]);
            symbol = (symbol + stride) % ticking;
            ++windowTicks;
        }
        if (++frame % 3 == 0) {
            const int pending = bloc.pendingTickCount();
            QElapsedTimer flushTimer;
            flushTimer.start();
            bloc.add(FlushPendingWebSocketTicksEvent{});
            flushNanos += double(flushTimer.nsecsElapsed());
            flushedTicks += windowTicks;
            writtenQuotes += pending;
            windowTicks = 0;
        }
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double ms : frames)
        total += ms;
    state.counters["rows"] = rows;
    state.counters["ticking"] = ticking;
    state.counters["mean_frame_ms"] = total / double(frames.size());
    state.counters["p99_frame_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["max_frame_ms"] = sorted.back();
    state.counters["frames_over_16_7ms"] =
        double(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.7; }));
    state.counters["flush_ns_per_tick"] = flushedTicks ? flushNanos / double(flushedTicks) : 0;
    state.counters["flush_ns_per_quote"] = writtenQuotes ? flushNanos / double(writtenQuotes) : 0;
}
// The last two hold 30,000 and 100,000 rows of which 300 tick: a tick's cost follows how many
// distinct quotes the stream touches (what stays in the processor's caches), not the rows held.
BENCHMARK(BM_MarketWatchFlushAtScale)
    ->Args({1000, 20000, 0})
    ->Args({100000, 20000, 0})
    ->Args({300, 6000, 0})
    ->Args({30000, 6000, 0})
    ->Args({300, 20000, 0})
    ->Args({30000, 20000, 0})
    ->Args({30000, 20000, 300})
    ->Args({100000, 20000, 300})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// Merging 2,000 default rows into 100 local rows: the All-tab union, de-duplication and the
// carrying over of the previous rows' prices.
void BM_MarketWatchMergeDefaults(benchmark::State& state) {
    QList<MarketItem> defaults;
    for (int i = 0; i < 2000; ++i) {
        MarketItem row;
        row.id = QStringLiteral("adm_%1").arg(i);
        row.exchange = i % 2 ? QStringLiteral("NSE") : QStringLiteral("MCX");
        row.symbol = benchSymbol(i);
        row.symbolId = i + 1;
        row.sequence = 2000 - i;
        row.lotSize = 10;
        defaults.append(row);
    }
    QList<MarketItem> local;
    for (int i = 0; i < 100; ++i) {
        MarketItem row = defaults[i * 7];
        row.lotSize = 0;
        row.title.clear();
        row.ltp = 100 + i;
        local.append(row);
    }
    for (auto _ : state) {
        QList<MarketItem> merged = market_rows_merge::mergeAllTabWithWatchlistDefaults(local, defaults, {});
        merged = market_rows_merge::dedupeByExchangeAndSymbol(merged);
        merged = market_rows_merge::overlayLivePrices(merged, local);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MarketWatchMergeDefaults)->Unit(benchmark::kMicrosecond);

void BM_MarketWatchMergeAndEnrichDefaults(benchmark::State& state) {
    QList<MarketItem> defaults;
    QList<SymbolSetting> settings;
    for (int i = 0; i < 2000; ++i) {
        MarketItem row;
        row.id = QStringLiteral("adm_%1").arg(i);
        row.exchange = i % 2 ? QStringLiteral("NSE") : QStringLiteral("MCX");
        row.symbol = benchSymbol(i);
        row.symbolId = i + 1;
        row.sequence = 2000 - i;
        row.lotSize = i % 4 == 0 ? 0 : 10;
        row.ltp = 100 + i;
        defaults.append(row);
        SymbolSetting setting;
        setting.symbolId = i + 1;
        setting.exchangeName = row.exchange;
        setting.symbol = row.symbol;
        setting.title = QStringLiteral("Title %1").arg(i);
        setting.lotSize = 10;
        setting.spreadIsActive = i % 3 == 0;
        setting.spreadPct = i % 3 == 0 ? 0.25 : 0;
        settings.append(setting);
    }
    QList<MarketItem> local;
    for (int i = 0; i < 100; ++i) {
        MarketItem row = defaults[i * 7];
        row.lotSize = 0;
        row.title.clear();
        local.append(row);
    }
    for (auto _ : state) {
        QList<MarketItem> merged = market_rows_merge::mergeAllTabWithWatchlistDefaults(local, defaults, {});
        merged = market_rows_merge::dedupeByExchangeAndSymbol(merged);
        merged = market_rows_merge::overlayLivePrices(merged, local);
        std::optional<market_rows_enrich::EnrichedLists> enriched =
            market_rows_enrich::enrichLists(merged, merged, {}, settings);
        benchmark::DoNotOptimize(enriched);
    }
}
BENCHMARK(BM_MarketWatchMergeAndEnrichDefaults)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
