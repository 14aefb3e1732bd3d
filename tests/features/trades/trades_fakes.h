#pragma once

#include "features/orders/domain/orders_repository.h"
#include "tests/support/answer_gate.h"

#include <map>
#include <memory>
#include <optional>

namespace brakenvale::test {

// An orders repository whose calls wait for the test, or answer at once when an answer is set.
class GatedOrdersRepository final : public OrdersRepository {
public:
    QList<GetOrdersParams> fetchParams;
    QList<PendingCall<OrdersPage>> fetches;
    QList<std::pair<qint64, QString>> deletes;
    QList<std::pair<qint64, QString>> rejects;
    // The answer of every action call, by order id (success "done" when none is set).
    std::map<qint64, Result<QString>> actionAnswers;

    QCoro::Task<Result<OrdersPage>> fetchOrders(GetOrdersParams params) override;
    QCoro::Task<Result<QString>> updateOrder(qint64, std::optional<QString>, QString, QString, QString) override;
    QCoro::Task<Result<QJsonObject>> cancelOrdersBulk(QList<qint64>) override;
    QCoro::Task<Result<QString>> deleteOrder(qint64 orderId, QString reason) override;
    QCoro::Task<Result<QString>> rejectOrder(qint64 orderId, QString reason) override;
};

} // namespace brakenvale::test
