// One round of the sandbox's market at a broker's size: the broker seed's day of 50,000 fills and
// its 5,000 symbols, with a hundred orders waiting for their price. Every round ticks the
// subscribed symbols, matches the waiting orders and looks for positions to square off at the
// day's end; it runs twice a second on the thread that also answers the client's requests, so
// what it costs is a wait added to every reply. Reported: the orders and open positions it had
// before it, and the orders still waiting after it.
#include "sandbox/large_seed.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_routes.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "ui_stall_probe.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace brakenvale;

void BM_SandboxMarketRoundAtBrokerSize(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    sandbox::SandboxServer server;
    sandbox::registerAllRoutes(server);
    const sandbox::LargeSeed seed = sandbox::seedLarge(server);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server);
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server);
    if (!stream || !engine || seed.trades == 0) {
        bench::failBench(state, "the sandbox has no market or no seeded day");
        return;
    }
    stream->setTicking(false);
    // Buy limits far below the market, so that they wait through every round.
    int waiting = 0;
    for (int i = 0; i < 100; ++i) {
        const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolById(seed.firstSymbolId + i);
        const std::optional<sandbox::EngineQuote> quote = symbol ? engine->quote(symbol->symbol) : std::nullopt;
        if (!quote)
            continue;
        sandbox::EngineOrderRequest request;
        request.profileId = seed.firstClientId + i;
        request.symbolId = symbol->id;
        request.type = sandbox::EngineOrderType::limit;
        request.lots = 1;
        request.price = sandbox::MarketStream::tickPrice(quote->bid * 0.5);
        const sandbox::EngineResult placed = engine->place(request);
        waiting += placed.order && placed.order->status == sandbox::EngineOrderStatus::pending ? 1 : 0;
    }
    const qint64 orders = engine->orders().size();
    const QList<sandbox::EnginePosition> positions = engine->positions();
    const qint64 open =
        std::count_if(positions.cbegin(), positions.cend(), [](const sandbox::EnginePosition& p) { return p.isOpen(); });
    int rounds = 0;
    QObject::connect(stream, &sandbox::MarketStream::stepped, [&rounds] { ++rounds; });
    for (auto _ : state)
        stream->step();
    if (rounds == 0 || waiting == 0) {
        bench::failBench(state, "no round ran, or no order waited through one");
        return;
    }
    state.counters["orders"] = double(orders);
    state.counters["ticking_symbols"] = double(stream->symbols().size());
    state.counters["open_positions"] = double(open);
    state.counters["waiting_before"] = waiting;
    state.counters["waiting_after"] = double(engine->pendingOrders().size());
}
BENCHMARK(BM_SandboxMarketRoundAtBrokerSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
