#pragma once

#include "features/user_activity/domain/user_order_tabs.h"

namespace brakenvale {

class OrdersRepository;

// The user details' order tabs over the shared orders reader: every pending order of a profile
// (pages of 100 until the counts say the last one came, ending too on an empty page or at
// `kMaxPages`) and one page of its filled orders in a range.
class UserOrderTabsDataSourceImpl : public UserOrderTabsRepository {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 200;

    explicit UserOrderTabsDataSourceImpl(OrdersRepository& orders) : m_orders(orders) {}

    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams params) override;
    QCoro::Task<Result<QList<UserPendingOrder>>> readUserPendingOrders(GetUserPendingOrdersParams params,
                                                                       std::function<bool()> stillWanted) override;
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams params) override;

private:
    OrdersRepository& m_orders;
};

} // namespace brakenvale
