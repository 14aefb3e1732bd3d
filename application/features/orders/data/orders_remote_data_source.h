#pragma once

#include "core/errors/result.h"
#include "core/network/device_identity.h"
#include "features/orders/domain/orders_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// What the client reads of the session: the shared user filter's choice and the like.
struct OrdersClientScope {
    // The profile of the user chosen in the shared user filter (none when nobody is).
    std::function<std::optional<qint64>()> selectedProfileId = [] { return std::optional<qint64>(); };
    // The id of a visible exchange by name (none when unknown).
    std::function<QCoro::Task<std::optional<qint64>>(QString)> resolveExchangeId{};
    // This machine's device details, sent as "X-Device-Id" and "X-Device-Type" with a delete or
    // reject (none: the headers are left out).
    std::function<QCoro::Task<LoginDeviceDetails>()> deviceDetails{};
};

// The orders list, the change of one order and the bulk cancel, over the REST client. Keeps no
// state: a failed call can simply be repeated.
class OrdersRemoteDataSourceImpl final : public OrdersRepository {
public:
    using Scope = OrdersClientScope;

    OrdersRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Scope scope = {});

    QCoro::Task<Result<OrdersPage>> fetchOrders(GetOrdersParams params) override;
    // The server's message on success (else "Order updated successfully.").
    QCoro::Task<Result<QString>> updateOrder(qint64 orderId, std::optional<QString> orderType, QString price,
                                             QString quantity, QString stopPrice) override;
    // The whole reply of a successful bulk cancel (read by the order books).
    QCoro::Task<Result<QJsonObject>> cancelOrdersBulk(QList<qint64> orderIds) override;
    // DELETE "/orders/{id}" with {"reason"} and the device headers; "Order deleted." by default.
    QCoro::Task<Result<QString>> deleteOrder(qint64 orderId, QString reason) override;
    // POST "/orders/{id}/reject" likewise; "Order rejected." by default.
    QCoro::Task<Result<QString>> rejectOrder(qint64 orderId, QString reason) override;

    // The body of a change; empty when nothing is to change.
    static QJsonObject updateBody(const std::optional<QString>& orderType, const QString& price,
                                  const QString& quantity, const QString& stopPrice);
    static QString formatOrderPrice(double price);
    static QString formatOrderQuantity(qint64 quantity);

private:
    enum class TradeAction { remove, reject };
    QCoro::Task<Result<QString>> sendTradeAction(TradeAction action, qint64 orderId, QString reason);

    ApiType& m_api;
    const Api& m_endpoints;
    Scope m_scope;
};

} // namespace brakenvale
