#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct OrdersListQuery {
    QString dateFrom{};
    QString dateTo{};
    OptionalId exchangeId{};
    QString orderType{};
    int page = 1;
    int pageSize = 20;
    OptionalId profileId{};
    QList<qint64> profileIds{};
    QString status{};
    QString symbol{};
    QString username{};
};

// The orders book's endpoints: the list of orders, an order's update and rejection, and the bulk cancel.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class OrdersEndpoints {
public:
    explicit OrdersEndpoints(const Api& api) : m_api(api) {}

    QString ordersList(const OrdersListQuery& query) const;
    QString orderUpdate(qint64 orderId) const;
    QString orderReject(qint64 orderId) const;
    QString ordersCancelBulk() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
