#pragma once

#include "features/order_entry/domain/order_ticket_activity.h"
#include "features/order_entry/presentation/place_order_bloc.h"

#include <memory>

namespace brakenvale {

class OrderDialogBloc;
class PlaceOrderBloc;

// The ticket's state holders, seen as the ticket's activity.
class OrderTicketActivityFeed final : public OrderTicketActivity {
    Q_OBJECT
public:
    OrderTicketActivityFeed(std::shared_ptr<OrderDialogBloc> dialog, std::shared_ptr<PlaceOrderBloc> placement);
    OrderTicketSnapshot current() const override;

private:
    std::shared_ptr<OrderDialogBloc> m_dialog;
    std::shared_ptr<PlaceOrderBloc> m_placement;
    OrderTicketSnapshot m_last;
    PlaceOrderState m_lastPlacement;
};

} // namespace brakenvale
