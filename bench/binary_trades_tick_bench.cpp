// The binary trade history's one-second tick: 5,000 trades listed, 20 of them open, each tick
// moving the clock by a second and the open trades' live marks. Reports the UI-thread time of
// one tick (the state applied to the list model) and how many rows it repainted.
#include "features/binary_trading/presentation/widgets/binary_trades_list_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale::binary;

// The trades run from newest to oldest: ids fall from 10000 to 5001 while the start times go back
// a minute per trade. The first 20 are open, the rest settled.
BinaryTradingState listedState() {
    BinaryTradingState state;
    // A fixed time instead of the system clock, so that each run lists the same trades and time
    // moves only where the bench moves it.
    state.now = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);
    for (int i = 0; i < 5; ++i) {
        BinarySymbol symbol;
        symbol.id = i + 1;
        symbol.symbol = QStringLiteral("SYM%1").arg(i);
        symbol.title = QStringLiteral("Symbol %1.fx").arg(i);
        state.symbols.append(symbol);
    }
    for (int i = 0; i < 5000; ++i) {
        BinaryTrade t;
        t.id = 10000 - i;
        t.symbolId = i % 5 + 1;
        t.assetSymbol = t.priceSymbol = QStringLiteral("SYM%1").arg(i % 5);
        t.direction = i % 2 ? QStringLiteral("UP") : QStringLiteral("DOWN");
        t.amount = 100 + i % 7;
        t.payoutPercent = 85;
        t.entryPrice = 100 + i % 13;
        t.createdAt = t.entryTime = state.now.addSecs(-60 * i);
        // Trade 3, for example, started 180 s ago and runs for 300 s, so it has 120 s left; trade
        // 20 started 1,200 s ago and ended after 60 s.
        t.expiryTime = t.entryTime->addSecs(i < 20 ? 300 : 60);
        if (i < 20) {
            t.status = QStringLiteral("OPEN");
        } else {
            // Status, exit price and profit all turn on the same remainder, so they agree. Trade
            // 21 is a loss, in at 108 and out at 107 with -100; trade 22 is a win, in at 109 and
            // out at 110 with 85.
            t.status = i % 3 ? QStringLiteral("WIN") : QStringLiteral("LOSS");
            t.exitPrice = *t.entryPrice + (i % 3 ? 1 : -1);
            t.profit = i % 3 ? 85 : -100;
        }
        state.trades.append(t);
    }
    return state;
}

void BM_BinaryTradesOneSecondTick(benchmark::State& bench) {
    BinaryTradesListModel model;
    BinaryTradingState state = listedState();
    // The first apply, which brings in all 5,000 trades, stays outside the timed loop, so that the
    // loop measures ticks alone.
    model.apply(state);
    int tick = 0;
    long repainted = 0;
    for (auto _ : bench) {
        ++tick;
        state.now = state.now.addSecs(1);
        for (int i = 0; i < 20; ++i) {
            BinaryTradeLiveProgress live;
            live.tradeId = state.trades.at(i).id;
            // Both values differ from the tick before for each open trade, so none of the 20 looks
            // unchanged to the model. Trade 0 goes from mark 101 and 7 percent on the first tick
            // to 102 and 14 on the second. The insert below replaces the old entry, so the map
            // stays at 20.
            live.markPrice = 100 + (tick + i) % 5;
            live.winningPct = (tick * 7 + i) % 100;
            state.liveByTradeId.insert(live.tradeId, live);
        }
        model.apply(state);
        repainted += model.lastChangedRows();
    }
    bench.counters["rows_repainted_per_tick"] = benchmark::Counter(double(repainted) / double(bench.iterations()));
}
BENCHMARK(BM_BinaryTradesOneSecondTick)->Unit(benchmark::kMillisecond);

// A poll that changed one settled trade: the list is rebuilt, one row repainted.
void BM_BinaryTradesRebuildAfterAPage(benchmark::State& bench) {
    BinaryTradesListModel model;
    BinaryTradingState state = listedState();
    model.apply(state);
    long repainted = 0;
    int round = 0;
    for (auto _ : bench) {
        // The list still shares its data with the state here; the write on the next line detaches
        // it, so the copying of 5,000 trades is part of the measured time.
        QList<BinaryTrade> trades = state.trades;
        // Trade 100 is a settled win listed with a profit of 85. The rounds set 86, 85, 86 and so
        // on, so each apply finds one real difference from the one before.
        trades[100].profit = 85 + (++round % 2);
        state.trades = trades;
        model.apply(state);
        repainted += model.lastChangedRows();
    }
    bench.counters["rows_repainted_per_apply"] = benchmark::Counter(double(repainted) / double(bench.iterations()));
}
BENCHMARK(BM_BinaryTradesRebuildAfterAPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
