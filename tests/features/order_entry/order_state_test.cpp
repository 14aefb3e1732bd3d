/*
 * Sends events to the ticket, order-placing and wallet blocs and checks the state each is left in.
 * The ticket's state is read straight after add(), so its events must take effect inside that
 * call. The order test holds the repository's coroutine on a timer instead, which lets it look at
 * the loading state before it releases the reply and waits for the outcome. The wallet fake
 * replies without suspending, so its test needs no wait.
 */
#include "features/order_entry/presentation/order_dialog_bloc.h"
#include "features/order_entry/presentation/place_order_bloc.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// With no quantity given the bloc picks one itself; price is fixed at 0, so a test that needs a
// price sends it as a later event.
OrderDialogState openTicket(OrderDialogBloc& bloc, qint64 lotSize, double tickSize = 0,
                            std::optional<qint64> quantity = std::nullopt) {
    bloc.add(OpenBuyOrderEvent{{.exchange = "MCX",
                                .symbol = "NIFTY",
                                .price = 0,
                                .lotSize = lotSize,
                                .tickSize = tickSize,
                                .quantity = quantity}});
    return bloc.state();
}

TEST(OrderDialogBloc, OpeningAndLotSizes) {
    OrderDialogBloc bloc;
    // Lot size 0, tick -1 and quantity 0 are all out of range and come back as 1, 0 and 1.
    OrderDialogState s = openTicket(bloc, 0, -1, 0);
    EXPECT_EQ(s.lotSize, 1);
    EXPECT_DOUBLE_EQ(s.tickSize, 0);
    EXPECT_EQ(s.quantity, 1);
    EXPECT_EQ(s.orderType, "MARKET");
    s = openTicket(bloc, 100, 0, 250);
    EXPECT_DOUBLE_EQ(s.lot, 2.5);
    EXPECT_EQ(s.quantity, 250);

    struct Case {
        const char* name;
        qint64 from;
        qint64 quantity; // 0: a fresh ticket
        qint64 to;
        double lot;
        qint64 wantQuantity;
    };
    // Leaving lot size 1 keeps the lot count: 10 lots become 10 x 50 = 500 units. Leaving any
    // other size shown here keeps the units: 30 stay 30, and the lot turns from 30 / 25 = 1.2 into
    // 30 / 50 = 0.6.
    const Case cases[] = {{"one lot stays one lot", 1, 0, 50, 1, 50},
                          {"lots kept from units", 1, 10, 50, 10, 500},
                          {"quantity kept otherwise", 25, 30, 50, 0.6, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bloc is shared by the cases, so each one reopens the ticket to replace what the last
        // one left.
        openTicket(bloc, c.from, 0, c.quantity > 0 ? std::optional<qint64>(c.quantity) : std::nullopt);
        bloc.add(SetLotSizeEvent{c.to});
        EXPECT_EQ(bloc.state().lotSize, c.to);
        EXPECT_NEAR(bloc.state().lot, c.lot, 1e-9);
        EXPECT_EQ(bloc.state().quantity, c.wantQuantity);
    }
    // The last case ended on lot size 50 and tick 0, so both events below repeat values already
    // held.
    int changes = 0;
    QObject::connect(&bloc, &StateHolder::stateChanged, [&changes] { ++changes; });
    bloc.add(SetLotSizeEvent{50});
    bloc.add(SetTickSizeEvent{0});
    EXPECT_EQ(changes, 0); // nothing changed, nothing emitted
}

TEST(OrderDialogBloc, StepsPricesAndClients) {
    OrderDialogBloc bloc;
    openTicket(bloc, 100);
    // One lot less than one lot would be 0, so the ticket stops at its smallest size: 1 unit, or 1
    // / 100 = 0.01 lot.
    bloc.add(DecrementLotEvent{});
    EXPECT_NEAR(bloc.state().lot, 0.01, 1e-9);
    EXPECT_EQ(bloc.state().quantity, 1);
    bloc.add(DecrementLotEvent{}); // one unit below one lot: nothing
    EXPECT_EQ(bloc.state().quantity, 1);
    bloc.add(UpdateQuantityEvent{50});
    bloc.add(DecrementLotEvent{});
    EXPECT_EQ(bloc.state().quantity, 49);
    EXPECT_NEAR(bloc.state().lot, 0.49, 1e-9);
    // Going up from 0.49 lot lands on the next whole lot, 100 units, and not on 1.49 lots.
    bloc.add(IncrementLotEvent{});
    EXPECT_EQ(bloc.state().quantity, 100);
    bloc.add(UpdateLotEvent{-3});
    EXPECT_EQ(bloc.state().quantity, 1); // the smallest ticket

    // With no tick a stop order's price is rounded to two decimals, while a market order keeps the
    // number as given.
    bloc.add(UpdateOrderTypeEvent{"STOP LOSS"});
    bloc.add(UpdatePriceEvent{101.237});
    EXPECT_DOUBLE_EQ(bloc.state().price, 101.24);
    bloc.add(UpdateOrderTypeEvent{"MARKET"});
    bloc.add(UpdatePriceEvent{101.237});
    EXPECT_DOUBLE_EQ(bloc.state().price, 101.237);
    bloc.add(UpdateOrderTypeEvent{"LIMIT"});
    bloc.add(SetTickSizeEvent{0.05});
    // No new price was sent: the 101.237 kept under MARKET has been rounded since. The tick of
    // 0.05 sets how many decimals stay and does not snap the price, as 101.24 is no multiple of
    // it.
    EXPECT_DOUBLE_EQ(bloc.state().price, 101.24);
    bloc.add(UpdatePriceEvent{0.3});
    bloc.add(SetTickSizeEvent{-1}); // back to no tick: the ordinary step of 0.5
    bloc.add(DecrementPriceEvent{});
    // 0.3 - 0.5 would be negative, so the price stops at 0.
    EXPECT_DOUBLE_EQ(bloc.state().price, 0);
    bloc.add(DecrementPriceEvent{});
    EXPECT_DOUBLE_EQ(bloc.state().price, 0);

    bloc.add(UpdateClientNameEvent{"bob", 5});
    EXPECT_EQ(bloc.state().clientProfileId, 5);
    // Profile id 0 means no profile and clears the 5 set before.
    bloc.add(UpdateClientNameEvent{"bob", 0});
    EXPECT_FALSE(bloc.state().clientProfileId);
    bloc.add(SetOrderSideEvent{true});
    EXPECT_TRUE(bloc.state().isSell());
    bloc.add(CloseOrderDialogEvent{});
    EXPECT_EQ(bloc.state(), OrderDialogState{});
    bloc.add(UpdatePriceEvent{5}); // the closed state changes too; the next open replaces it
    EXPECT_DOUBLE_EQ(bloc.state().price, 5);
    EXPECT_DOUBLE_EQ(openTicket(bloc, 1).price, 0);
}

// A repository whose replies wait until the test releases them (a timer it starts).
class HeldOrderRepository : public TradeOrderRepository {
public:
    QCoro::Task<Result<PlacedOrder>> placeOrder(PlaceOrderParams params) override {
        // Recorded before the wait, so a test can count orders still in flight.
        sent.append(params);
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        gates.append(gate);
        co_await brakenvale::test::SignalOnce(gate.get(), &QTimer::timeout);
        // Read only after the gate opens, so a test must set it before the timer fires.
        if (fail)
            co_return Failure(ServerFailure(QStringLiteral("Insufficient margin")));
        co_return PlacedOrder{.symbol = params.symbol, .lots = QStringLiteral("1")};
    }
    // A zero timer fires from the event loop and not within this call, so replies arrive once the
    // test waits. Gates stay in the list after firing and are started again by a later call, when
    // their coroutines have already finished.
    void releaseAll() {
        for (const std::shared_ptr<QTimer>& gate : gates)
            if (!gate->isActive())
                gate->start(0);
    }
    QList<std::shared_ptr<QTimer>> gates;
    QList<PlaceOrderParams> sent;
    bool fail = false;
};

TEST(PlaceOrderBloc, OneOrderInFlightOutcomesAndSounds) {
    for (int round = 0; round < 50; ++round) {
        // The bloc's orders land in this very object, so it is declared before the bloc and
        // outlives it.
        HeldOrderRepository repository;
        QList<bool> sounds;
        PlaceOrderBloc bloc(PlaceOrder(repository), [&sounds](bool ok) { sounds.append(ok); });
        PlaceOrderState previous = bloc.state();
        QList<bool> transitions;
        QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            // The comparison needs the state before the change, so previous moves on only
            // afterwards.
            transitions.append(PlaceOrderState::isApiResultTransition(previous, bloc.state()));
            previous = bloc.state();
        });
        bloc.add(SubmitPlaceOrderEvent{{.symbol = "GOLD", .orderType = "MARKET", .volume = 1}});
        bloc.add(SubmitPlaceOrderEvent{{.symbol = "SILVER", .orderType = "MARKET", .volume = 1}});
        ASSERT_EQ(repository.sent.size(), 1); // the second is ignored while the first loads
        EXPECT_EQ(bloc.state().status, LoadStatus::loading);
        repository.releaseAll();
        ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
        EXPECT_EQ(bloc.state().order->symbol, "GOLD");
        EXPECT_FALSE(bloc.state().errorMessage);
        repository.fail = true;
        bloc.add(SubmitPlaceOrderEvent{{.symbol = "GOLD", .orderType = "MARKET", .volume = 1}});
        EXPECT_TRUE(bloc.state().order); // the earlier order stays while loading
        repository.releaseAll();
        ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
        EXPECT_FALSE(bloc.state().order);
        EXPECT_EQ(bloc.state().errorMessage, QString("Insufficient margin"));
        // One sound per outcome; the ignored SILVER order makes none.
        EXPECT_EQ(sounds, (QList<bool>{true, false}));
        // The four changes are loading, loaded, loading and failure, and only arriving at a result
        // counts.
        EXPECT_EQ(transitions, (QList<bool>{false, true, false, true}));
        bloc.add(ResetPlaceOrderEvent{});
        EXPECT_EQ(bloc.state(), PlaceOrderState{});
    }
}

class FakeWalletRepository : public TradeWalletRepository {
public:
    QCoro::Task<Result<SymbolTradeContext>> getSymbolTradeContext(qint64, std::optional<qint64>) override {
        co_return Failure(ServerFailure(QStringLiteral("no")));
    }
    QCoro::Task<Result<MarginSummary>> getMarginSummary() override {
        // The first call succeeds and later ones fail, which gives the bloc a summary to keep.
        ++calls;
        if (calls > 1)
            co_return Failure(ServerFailure(QStringLiteral("Failed to fetch margin summary.")));
        co_return MarginSummary{100, 5, 200, 1};
    }
    QCoro::Task<Result<WalletBalance>> getWalletBalance() override { co_return WalletBalance{}; }
    int calls = 0;
};

TEST(WalletMarginBloc, AFailedReloadKeepsTheSummary) {
    FakeWalletRepository wallet;
    WalletMarginBloc bloc{GetMarginSummary(wallet)};
    bloc.add(LoadWalletMarginEvent{});
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    bloc.add(LoadWalletMarginEvent{});
    EXPECT_EQ(bloc.state().status, LoadStatus::failure);
    EXPECT_EQ(bloc.state().summary, (MarginSummary{100, 5, 200, 1}));
    EXPECT_EQ(bloc.state().errorMessage, QString("Failed to fetch margin summary."));
}

} // namespace
} // namespace brakenvale
