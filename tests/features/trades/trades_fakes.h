#pragma once

#include "features/orders/domain/orders_repository.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace brakenvale::test {

// One call the test answers when it chooses.
class TradesAnswerGate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open() {
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

template <class T>
struct TradesPendingCall {
    std::shared_ptr<TradesAnswerGate> gate = std::make_shared<TradesAnswerGate>();
    std::shared_ptr<std::optional<Result<T>>> answer = std::make_shared<std::optional<Result<T>>>();
    void reply(Result<T> result) const {
        *answer = std::move(result);
        gate->open();
    }
};

// An orders repository whose calls wait for the test, or answer at once when an answer is set.
class GatedOrdersRepository final : public OrdersRepository {
public:
    QList<GetOrdersParams> fetchParams;
    QList<TradesPendingCall<OrdersPage>> fetches;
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
