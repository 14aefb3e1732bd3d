// What the net positions book does on every market watch change, for N rows (size argument),
// the market watch's own merge left out: a new quote book over the market watch state (half the symbols with a live
// quote, the other half priced from their market rows), every row's live M2M as the table's cells ask for it, and the
// P&L sum and margin footer of the rows.
#include "bench/market_watch_bench_fakes.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_position_quotes.h"
#include "features/positions/presentation/net_position_footer_figures.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;

QString figuresBenchSymbol(int i) {
    return QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0'));
}

void BM_NetPositionFiguresPerQuoteChange(benchmark::State& state) {
    const int rows = int(state.range(0));
    bench::BenchPriceConnection connection;
    bench::BenchMarketData marketData;
    MarketWatchBloc::Options options;
    options.flushInterval = std::chrono::hours(1);
    auto bloc = std::make_shared<MarketWatchBloc>(connection, marketData, nullptr, options);
    MarketWatchPositionQuotes quotes(bloc);
    MarketWatchData loaded;
    QList<NetPosition> positions;
    for (int i = 0; i < rows; ++i) {
        MarketItem item;
        item.id = QString::number(i);
        item.exchange = QStringLiteral("MCX");
        item.symbol = figuresBenchSymbol(i);
        item.buyPrice = 100 + i;
        item.sellPrice = 101 + i;
        item.ltp = 100.5 + i;
        item.spreadIsActive = i % 3 == 0;
        item.spreadPct = i % 3 == 0 ? 0.25 : 0;
        loaded.items.append(item);
        NetPosition row;
        row.id = QString::number(i);
        row.exchange = QStringLiteral("MCX");
        row.symbol = figuresBenchSymbol(i);
        row.netQty = i % 2 ? 5 : -5;
        row.netAvgPrice = 100 + i;
        row.cmp = 100 + i;
        row.realizedPnl = 1.25;
        row.brokerage = 0.5;
        positions.append(row);
    }
    NetPositionFooterInputs in;
    in.rows = positions;
    in.result = NetPositionsResult{};
    in.summary = PositionSummary{};
    in.summary->creditBalance = QStringLiteral("100000");
    in.summary->totalMarginUsed = QStringLiteral("20000");
    in.client = true;
    int round = 0;
    for (auto _ : state) {
        // A merged batch of ticks: new live quotes for every other symbol (not timed: the
        // market watch's own work).
        state.PauseTiming();
        MarketWatchData next = loaded;
        for (int i = 0; i < rows; i += 2) {
            MarketQuoteTick tick;
            tick.bid = 100 + i + round % 7;
            tick.ask = tick.bid + 1;
            tick.last = tick.bid + 0.5;
            next.liveQuotesBySymbol.insert(figuresBenchSymbol(i), tick);
        }
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
        ++round;
        state.ResumeTiming();
        in.quotes = quotes.quotes();
        double cells = 0;
        for (const NetPosition& row : positions)
            cells += NetPositionLivePnl::liveM2m(row, NetPositionLivePnl::quoteFor(in.quotes, row), in.quotes, false);
        benchmark::DoNotOptimize(cells);
        const NetPositionFormulaFigures formula = netPositionFormulaFigures(in);
        benchmark::DoNotOptimize(netPositionMarginFigures(in, formula));
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_NetPositionFiguresPerQuoteChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
