// The market watch's 50 ms tick flush: 500 symbols ticking 10 times a second (250 ticks per
// window) against 300 loaded rows. Reports the time of one flush (the intake of the window's
// ticks and the one emitted state) and the states emitted per second of simulated time.
// BM_MarketWatchTenSecondsOfTicks runs 10 simulated seconds (200 windows) through the flush
// timer itself, with ticks that carry the range and the quantities; it reports the flush time
// per batch (mean and worst) and the states emitted per simulated second.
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

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;

QString benchSymbol(int i) {
    return QStringLiteral("SYM%1").arg(i, 3, 10, QLatin1Char('0'));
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
    MarketWatchLoaded loaded;
    for (int i = 0; i < kRows; ++i) {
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
    bloc.add(RestoreMarketWatchStateEvent{MarketWatchState(loaded)});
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

MarketWatchLoaded benchLoadedRows(int rows) {
    MarketWatchLoaded loaded;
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
    bloc.add(RestoreMarketWatchStateEvent{MarketWatchState(benchLoadedRows(300))});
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
