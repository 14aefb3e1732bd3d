/*
 * Handlers turn ticket events into whole new states: most copy the current state, change a few
 * fields and emit the copy. Opening builds its state from defaults instead, so no client or order
 * type carries over from an earlier ticket. Edits of lot, quantity or lot size go through
 * TradeLotQuantity and store both resulting numbers together. The price edits consult the order
 * type held at that moment, and normalise the price for limit and stop orders alone.
 */
#include "features/order_entry/presentation/order_dialog_bloc.h"

#include "features/order_entry/domain/trade_lot_quantity.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

using DialogEmit = Emitter<OrderDialogState>;

// Zero stands for having no tick; a negative or NaN size fails the comparison and ends up as zero
// too.
double effectiveTick(const OrderDialogState& s) {
    return s.tickSize > 0 ? s.tickSize : 0;
}

double normalizedTicketPrice(const OrderDialogState& s, double price) {
    return TradeOrderPricePrecision::normalizeLimitStopPrice(price, effectiveTick(s));
}

OrderDialogState withPair(OrderDialogState s, TradeLotQuantityValues pair) {
    s.lot = pair.lot;
    s.quantity = pair.quantity;
    return s;
}

// The order type stays at the default MARKET, so the incoming price is stored without normalising.
// The lot size is raised to at least 1 before the converter is built from it. A missing quantity,
// or one below 1, takes the converter's initial pair.
OrderDialogState openedTicket(const OpenOrderFields& e, OrderDialogTypeEnum side) {
    OrderDialogState s;
    s.dialogType = side;
    s.lotSize = std::max<qint64>(1, e.lotSize);
    s.tickSize = e.tickSize > 0 ? e.tickSize : 0;
    const TradeLotQuantity converter(s.lotSize);
    const TradeLotQuantityValues pair =
        !e.quantity || *e.quantity < 1 ? converter.initialOrderValues() : converter.fromQuantity(*e.quantity);
    s.lot = pair.lot;
    s.quantity = pair.quantity;
    s.symbolId = e.symbolId;
    s.price = e.price;
    s.exchange = e.exchange;
    s.symbol = e.symbol;
    s.symbolTitle = e.symbolTitle.trimmed();
    return s;
}

} // namespace

// Inner blanks are removed too, so " Stop Loss " is read as STOPLOSS and counts.
bool OrderDialogState::isLimitOrStop() const {
    QString t = orderType.trimmed().toUpper();
    t.remove(QRegularExpression(QStringLiteral("\\s+")));
    return t == u"LIMIT" || t == u"STOP" || t == u"STOPLOSS";
}

OrderDialogBloc::OrderDialogBloc(QObject* parent) : Bloc(OrderDialogState{}, parent) {
    on<OpenBuyOrderEvent>(
        [](OpenBuyOrderEvent e, DialogEmit emit) { emit(openedTicket(e, OrderDialogTypeEnum::buy)); });
    on<OpenSellOrderEvent>(
        [](OpenSellOrderEvent e, DialogEmit emit) { emit(openedTicket(e, OrderDialogTypeEnum::sell)); });
    on<CloseOrderDialogEvent>([](CloseOrderDialogEvent, DialogEmit emit) { emit(OrderDialogState{}); });
    on<SetOrderSideEvent>([](SetOrderSideEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        s.dialogType = e.isSell ? OrderDialogTypeEnum::sell : OrderDialogTypeEnum::buy;
        emit(s);
    });
    on<UpdateClientNameEvent>([](UpdateClientNameEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        s.clientName = e.clientName;
        // Ids start at 1 here, so the event's default of 0 clears the client's id.
        s.clientProfileId = e.profileId < 1 ? std::nullopt : std::optional<qint64>(e.profileId);
        emit(s);
    });
    on<UpdateOrderTypeEvent>([](UpdateOrderTypeEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        s.orderType = e.orderType;
        emit(s);
    });
    on<UpdateQuantityEvent>([](UpdateQuantityEvent e, DialogEmit emit) {
        const OrderDialogState s = emit.state();
        emit(withPair(s, TradeLotQuantity(s.lotSize).fromQuantity(e.quantity)));
    });
    on<UpdateLotEvent>([](UpdateLotEvent e, DialogEmit emit) {
        const OrderDialogState s = emit.state();
        emit(withPair(s, TradeLotQuantity(s.lotSize).fromLot(e.lot < 0 ? 0 : e.lot)));
    });
    on<UpdatePriceEvent>([](UpdatePriceEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        s.price = s.isLimitOrStop() ? normalizedTicketPrice(s, e.price) : e.price;
        emit(s);
    });
    on<OrderUpdateExchangeEvent>([](OrderUpdateExchangeEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        s.exchange = e.exchange;
        emit(s);
    });
    on<OrderUpdateSymbolEvent>([](OrderUpdateSymbolEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        s.symbol = e.symbol;
        emit(s);
    });
    on<SetLotSizeEvent>([](SetLotSizeEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        const qint64 next = std::max<qint64>(1, e.lotSize);
        // Returning before the conversion leaves the lot and quantity pair untouched when the same
        // size arrives again.
        if (next == s.lotSize)
            return;
        const TradeLotQuantity current(s.lotSize);
        const TradeLotQuantity fresh(next);
        const TradeLotQuantityValues start = current.initialOrderValues();
        TradeLotQuantityValues pair;
        // A pair still at the old size's initial values is replaced by the new size's initial
        // values. Otherwise, going from size 1 to a larger one keeps the lots: 3 lots at size 1
        // pass 3 to fromLot at size 50. In the remaining cases the quantity is the input: 100
        // units going from size 50 to 25 are converted again from 100. The tolerance absorbs
        // floating-point noise in the lot.
        if (std::abs(s.lot - start.lot) <= 1e-9 && s.quantity == start.quantity)
            pair = fresh.initialOrderValues();
        else if (s.lotSize <= 1 && next > 1 && s.lot >= 1)
            pair = fresh.fromLot(s.lot);
        else
            pair = fresh.fromQuantity(s.quantity);
        s.lotSize = next;
        emit(withPair(s, pair));
    });
    on<SetTickSizeEvent>([](SetTickSizeEvent e, DialogEmit emit) {
        OrderDialogState s = emit.state();
        const double next = e.tickSize > 0 ? e.tickSize : 0;
        if (std::abs(next - s.tickSize) < 1e-12)
            return;
        // The tick must be stored first, because normalizedTicketPrice reads it from the state. A
        // price of 0 is left alone.
        s.tickSize = next;
        if (s.isLimitOrStop() && s.price > 0 && next > 0)
            s.price = normalizedTicketPrice(s, s.price);
        emit(s);
    });
    on<IncrementQuantityEvent>([](IncrementQuantityEvent, DialogEmit emit) {
        const OrderDialogState s = emit.state();
        emit(withPair(s, TradeLotQuantity(s.lotSize).fromQuantity(s.quantity + 1)));
    });
    on<DecrementQuantityEvent>([](DecrementQuantityEvent, DialogEmit emit) {
        const OrderDialogState s = emit.state();
        // At a quantity of 1 nothing is emitted, so this step never brings it to 0.
        if (s.quantity > 1)
            emit(withPair(s, TradeLotQuantity(s.lotSize).fromQuantity(s.quantity - 1)));
    });
    on<IncrementLotEvent>([](IncrementLotEvent, DialogEmit emit) {
        const OrderDialogState s = emit.state();
        // The fraction is dropped before adding, so 2.7 lots become 3 and 0.4 becomes 1; the clamp
        // caps the result at 999,999,999.
        const double whole = std::clamp((s.lot >= 1 ? std::floor(s.lot) : 0.0) + 1, 0.0, 999'999'999.0);
        emit(withPair(s, TradeLotQuantity(s.lotSize).fromLot(whole)));
    });
    on<DecrementLotEvent>([](DecrementLotEvent, DialogEmit emit) {
        const OrderDialogState s = emit.state();
        const TradeLotQuantity converter(s.lotSize);
        // From one lot upwards the step is a whole lot after dropping the fraction: 2.7 goes to 1,
        // and 1.5 to 0. Below one lot the quantity falls by a single unit instead, down to 1.
        if (s.lot >= 1) {
            emit(withPair(s, converter.fromLot(std::clamp(std::floor(s.lot) - 1, 0.0, 999'999'999.0))));
            return;
        }
        if (s.quantity > 1)
            emit(withPair(s, converter.fromQuantity(s.quantity - 1)));
    });
    on<IncrementPriceEvent>([](IncrementPriceEvent, DialogEmit emit) {
        OrderDialogState s = emit.state();
        const double step = TradeOrderPricePrecision::limitStopStep(s.symbol, s.symbolTitle, effectiveTick(s));
        s.price = s.isLimitOrStop() ? normalizedTicketPrice(s, s.price + step) : s.price + step;
        emit(s);
    });
    on<DecrementPriceEvent>([](DecrementPriceEvent, DialogEmit emit) {
        OrderDialogState s = emit.state();
        // Written as a negation so that a NaN price is turned away along with zero and negative
        // ones.
        if (!(s.price > 0))
            return;
        const double step = TradeOrderPricePrecision::limitStopStep(s.symbol, s.symbolTitle, effectiveTick(s));
        // A step larger than the price stops at 0, which then skips normalising: 0.03 less a step
        // of 0.05 gives 0.
        const double next = std::max(0.0, s.price - step);
        s.price = s.isLimitOrStop() && next > 0 ? normalizedTicketPrice(s, next) : next;
        emit(s);
    });
}

} // namespace brakenvale
