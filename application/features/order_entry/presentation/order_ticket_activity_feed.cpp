/*
 * Condenses the state changes of the ticket and placement blocs into two signals, changed and
 * orderPlaced, by comparing each new state with the one remembered before it.
 */
#include "features/order_entry/presentation/order_ticket_activity_feed.h"

#include "features/order_entry/presentation/order_dialog_bloc.h"

namespace brakenvale {

OrderTicketActivityFeed::OrderTicketActivityFeed(std::shared_ptr<OrderDialogBloc> dialog,
                                                 std::shared_ptr<PlaceOrderBloc> placement)
    : m_dialog(std::move(dialog)), m_placement(std::move(placement)) {
    // Both baselines are taken before connecting, so a placement already loaded at construction is
    // not announced.
    m_last = current();
    m_lastPlacement = m_placement->state();
    connect(m_dialog.get(), &StateHolder::stateChanged, this, [this] {
        const OrderTicketSnapshot now = current();
        if (now == m_last)
            return;
        m_last = now;
        Q_EMIT changed();
    });
    connect(m_placement.get(), &StateHolder::stateChanged, this, [this] {
        const PlaceOrderState now = m_placement->state();
        // Only the move into loaded counts: loading to loaded with an order signals once, a
        // further loaded state does not.
        const bool placed =
            now.status == LoadStatus::loaded && now.order && m_lastPlacement.status != LoadStatus::loaded;
        m_lastPlacement = now;
        if (placed)
            Q_EMIT orderPlaced();
    });
}

// Quantity and client are not copied, so editing them alone emits nothing.
OrderTicketSnapshot OrderTicketActivityFeed::current() const {
    const OrderDialogState& state = m_dialog->state();
    OrderTicketSnapshot snapshot;
    snapshot.open = state.isOpen();
    snapshot.isSell = state.isSell();
    snapshot.orderType = state.orderType;
    snapshot.price = state.price;
    return snapshot;
}

} // namespace brakenvale
