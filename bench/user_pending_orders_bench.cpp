// Live order messages into a user's pending orders tab: each message is matched to the viewed
// user, turned into a row and merged by id into the rows held, then the rows are filtered again.
#include "features/user_activity/presentation/user_pending_order_bloc.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;

// Answers from memory for both repository interfaces, so one object can serve the three use cases
// the bloc needs. No method awaits anything, so each task finishes without waiting on the event
// loop.
struct BenchPendingRepository : UserOrderTabsRepository, UserPositionRepository {
    QList<UserPendingOrder> rows;
    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams) override {
        // Hands out a copy, so the seeded rows stay as they were whatever the caller does with its
        // list.
        co_return QList<UserPendingOrder>(rows);
    }
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams) override { co_return UserTradesPage{}; }
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        co_return UserPositionsResult{};
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList(); }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList(); }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams) override {
        co_return TradeImportResult{};
    }
};

// The record follows from the id alone, so a repeated id brings the same order again. Id 6, for
// example, is a SELL of SYM6 on MCX, and id 7 a BUY of SYM7 on NSE.
OrderRecord benchOrder(qint64 id) {
    OrderRecord r;
    r.id = id;
    // The same id the bench loads the orders for, so the messages match the viewed user.
    r.profileId = QStringLiteral("5");
    r.exchangeName = id % 2 ? QStringLiteral("NSE") : QStringLiteral("MCX");
    r.symbol = QStringLiteral("SYM%1").arg(id % 40);
    r.side = id % 3 ? QStringLiteral("BUY") : QStringLiteral("SELL");
    r.orderType = QStringLiteral("LIMIT");
    r.quantity = QStringLiteral("10");
    r.price = QStringLiteral("101.5");
    r.status = QStringLiteral("PENDING");
    r.createdAt = QStringLiteral("2026-12-16T09:15:00Z");
    return r;
}

// Per message: `state.range(0)` orders held, an exchange filter on, one in four messages closing.
void BM_PendingOrderMessages(benchmark::State& state) {
    auto repository = std::make_shared<BenchPendingRepository>();
    const int held = int(state.range(0));
    for (int i = 0; i < held; ++i)
        repository->rows.append(OrderToUserPendingOrderMapper::fromOrderRecord(benchOrder(i + 1)));
    UserPendingOrderBloc bloc(std::make_shared<GetUserPendingOrders>(repository),
                              std::make_shared<GetUserPositionFilterExchanges>(repository),
                              std::make_shared<GetUserPositionFilterSymbols>(repository));
    bloc.add(LoadUserPendingOrders{{QStringLiteral("5")}});
    // Lets the load run before the filter is set and the timing starts.
    QCoreApplication::processEvents();
    // Odd ids are on NSE, so half of the seeded rows pass the filter: 250 of 500.
    bloc.add(FilterUserPendingOrders{QStringLiteral("NSE"), {}, {}, false});
    qint64 next = 0;
    for (auto _ : state) {
        OrderStreamMessage message;
        // Ids cycle through a quarter more than are held: with 500 held they run from 1 to 625, so
        // 501 to 625 are not among the seeded rows and the rest meet a row loaded at the start.
        const qint64 id = 1 + (next++ % (held + held / 4));
        // The counter has already moved on, so messages 4, 8, 12 and so on close an order. In the
        // first cycle those are ids 4, 8 and 12, all on MCX and so outside the filter.
        message.kind = next % 4 == 0 ? OrderStreamEventKind::cancelled : OrderStreamEventKind::updated;
        message.order = benchOrder(id);
        bloc.add(HandleUserPendingOrderStreamMessageEvent{message, QStringLiteral("77"), QStringLiteral("ann")});
    }
    // One message per iteration, so the items rate reads as messages per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PendingOrderMessages)->Arg(500)->Arg(5'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The event loop turn in the bench needs an application object; with no widgets, the core one
    // is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
