#include "features/orders/data/orders_remote_data_source.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/decimal_amount.h"
#include "features/orders/data/orders_endpoints.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {
namespace {

QJsonObject bulkCancelBody(const QList<qint64>& orderIds) {
    QJsonArray ids;
    for (qint64 id : orderIds)
        ids.append(id);
    QJsonObject body;
    body.insert(QStringLiteral("order_ids"), ids);
    return body;
}

QJsonObject tradeActionBody(const QString& reason, const QString& fallback) {
    QJsonObject body;
    const QString trimmed = reason.trimmed();
    body.insert(QStringLiteral("reason"), trimmed.isEmpty() ? fallback : trimmed);
    return body;
}

} // namespace

OrdersRemoteDataSourceImpl::OrdersRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Scope scope)
    : m_api(api), m_endpoints(endpoints), m_scope(std::move(scope)) {}

QCoro::Task<Result<OrdersPage>> OrdersRemoteDataSourceImpl::fetchOrders(GetOrdersParams params) {
    OrdersListQuery query;
    query.page = params.pageNumber;
    query.pageSize = params.pageSize;
    query.status = params.status;
    query.symbol = params.symbol;
    const QString exchange = params.exchange.trimmed();
    if (!exchange.isEmpty() && exchange.compare(u"all", Qt::CaseInsensitive) != 0 && m_scope.resolveExchangeId) {
        auto resolving = m_scope.resolveExchangeId(exchange);
        const std::optional<qint64> id = co_await resolving;
        if (id && *id > 0)
            query.exchangeId = *id;
    }
    query.orderType =
        params.orderType.trimmed().compare(u"all", Qt::CaseInsensitive) == 0 ? QString() : params.orderType;
    query.profileIds = params.profileIds;
    std::optional<qint64> profile = params.profileId;
    if (!profile && params.profileIds.isEmpty() && m_scope.selectedProfileId) {
        const std::optional<qint64> chosen = m_scope.selectedProfileId();
        if (chosen && *chosen > 0)
            profile = chosen;
    }
    query.profileId = profile;
    if (!profile && params.profileIds.isEmpty())
        query.username = params.username;
    query.dateFrom = params.fromDate.value_or(QString()).trimmed();
    query.dateTo = params.toDate.value_or(QString()).trimmed();
    auto request = m_api.getApi(OrdersEndpoints(m_endpoints).ordersList(query));
    const ApiResponse reply = co_await request;
    if (!reply.data.isObject())
        co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch orders.")));
    if (!ApiJsonHelpers::succeeded(reply.data))
        co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to fetch orders.")));
    co_return OrdersPageModel::fromApiRoot(reply.data.toObject());
}

QJsonObject OrdersRemoteDataSourceImpl::updateBody(const std::optional<QString>& orderType, const QString& price,
                                                   const QString& quantity, const QString& stopPrice) {
    QJsonObject body;
    if (orderType && !orderType->trimmed().isEmpty())
        body.insert(QStringLiteral("order_type"), orderType->trimmed());
    if (!quantity.trimmed().isEmpty())
        body.insert(QStringLiteral("quantity"), quantity.trimmed());
    if (!stopPrice.trimmed().isEmpty()) {
        body.insert(QStringLiteral("price"), QString());
        body.insert(QStringLiteral("stop_price"), stopPrice.trimmed());
    } else if (!price.trimmed().isEmpty()) {
        body.insert(QStringLiteral("price"), price.trimmed());
    }
    return body;
}

QCoro::Task<Result<QString>> OrdersRemoteDataSourceImpl::updateOrder(qint64 orderId, std::optional<QString> orderType,
                                                                     QString price, QString quantity,
                                                                     QString stopPrice) {
    const QJsonObject body = updateBody(orderType, price, quantity, stopPrice);
    if (body.isEmpty())
        co_return ServerFailure(QStringLiteral("No fields to update."));
    auto request = m_api.updateSpecificApi(OrdersEndpoints(m_endpoints).orderUpdate(orderId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    if (reply.status() >= 400)
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Request failed (%1).").arg(reply.status())));
    if (ApiJsonHelpers::succeeded(reply.data))
        co_return ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Order updated successfully."));
    co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to update order.")));
}

QCoro::Task<Result<QJsonObject>> OrdersRemoteDataSourceImpl::cancelOrdersBulk(QList<qint64> orderIds) {
    if (orderIds.isEmpty())
        co_return CacheFailure(QStringLiteral("No orders selected to cancel."));
    auto request = m_api.postApi(OrdersEndpoints(m_endpoints).ordersCancelBulk(), QJsonValue(bulkCancelBody(orderIds)));
    const ApiResponse reply = co_await request;
    if (ApiJsonHelpers::succeeded(reply.data))
        co_return QJsonObject(reply.data.toObject());
    co_return ServerFailure(ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Failed to cancel orders.")));
}

QCoro::Task<Result<QString>> OrdersRemoteDataSourceImpl::deleteOrder(qint64 orderId, QString reason) {
    auto sending = sendTradeAction(TradeAction::remove, orderId, std::move(reason));
    Result<QString> out = co_await sending;
    co_return out;
}

QCoro::Task<Result<QString>> OrdersRemoteDataSourceImpl::rejectOrder(qint64 orderId, QString reason) {
    auto sending = sendTradeAction(TradeAction::reject, orderId, std::move(reason));
    Result<QString> out = co_await sending;
    co_return out;
}

QCoro::Task<Result<QString>> OrdersRemoteDataSourceImpl::sendTradeAction(TradeAction action, qint64 orderId,
                                                                         QString reason) {
    const bool removing = action == TradeAction::remove;
    // The form the action was pressed in, taken before the wait for the device.
    const ActingForm::Weak form = ActingForm::current();
    ApiHeaders headers;
    if (m_scope.deviceDetails) {
        auto resolving = m_scope.deviceDetails();
        const LoginDeviceDetails device = co_await resolving;
        headers = device.toApiHeaders();
    }
    const QJsonObject body =
        tradeActionBody(reason, removing ? QStringLiteral("Admin delete") : QStringLiteral("Admin reject"));
    ApiResponse reply;
    if (removing) {
        auto request = ActingForm::sendFrom(form, [&] {
            return m_api.deleteApi(OrdersEndpoints(m_endpoints).orderUpdate(orderId), QJsonValue(body), headers);
        });
        reply = co_await request;
    } else {
        auto request = ActingForm::sendFrom(form, [&] {
            return m_api.postApi(OrdersEndpoints(m_endpoints).orderReject(orderId), QJsonValue(body), headers);
        });
        reply = co_await request;
    }
    if (reply.status() >= 400)
        co_return ServerFailure(
            ApiJsonHelpers::messageOr(reply.data, QStringLiteral("Request failed (%1).").arg(reply.status())));
    if (ApiJsonHelpers::succeeded(reply.data))
        co_return ApiJsonHelpers::messageOr(reply.data, removing ? QStringLiteral("Order deleted.")
                                                                 : QStringLiteral("Order rejected."));
    co_return ServerFailure(ApiJsonHelpers::messageOr(
        reply.data, removing ? QStringLiteral("Failed to delete order.") : QStringLiteral("Failed to reject order.")));
}

QString OrdersRemoteDataSourceImpl::formatOrderPrice(double price) {
    const double magnitude = std::fabs(price);
    if (!(magnitude > 0))
        return {};
    if (const std::optional<qint64> whole = checkedExactWholeNumber(magnitude))
        return QString::number(*whole);
    return realToFixed(magnitude);
}

QString OrdersRemoteDataSourceImpl::formatOrderQuantity(qint64 quantity) {
    return quantity > 0 ? QString::number(quantity) : QStringLiteral("1");
}

} // namespace brakenvale
