#pragma once

#include "core/errors/result.h"
#include "features/orders/domain/order_record_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// What the order-based books ask of the orders list: one page, the change of one order and the
// cancellation of several. Failures carry a message ready for display.
class OrdersRepository {
public:
    virtual ~OrdersRepository() = default;
    virtual QCoro::Task<Result<OrdersPage>> fetchOrders(GetOrdersParams params) = 0;
    // The server's message on success.
    virtual QCoro::Task<Result<QString>> updateOrder(qint64 orderId, std::optional<QString> orderType, QString price,
                                                     QString quantity, QString stopPrice) = 0;
    // The whole reply of a successful bulk cancel.
    virtual QCoro::Task<Result<QJsonObject>> cancelOrdersBulk(QList<qint64> orderIds) = 0;
    // The removal of an executed order by an administrator (a blank reason reads "Admin
    // delete"); the server's message on success.
    virtual QCoro::Task<Result<QString>> deleteOrder(qint64 orderId, QString reason) = 0;
    // The rejection of an executed order (a blank reason reads "Admin reject").
    virtual QCoro::Task<Result<QString>> rejectOrder(qint64 orderId, QString reason) = 0;
};

} // namespace brakenvale
