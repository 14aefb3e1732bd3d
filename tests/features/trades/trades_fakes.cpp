/*
 * Stands in for an orders repository by recording calls: a fetch waits on its own pending call,
 * while deletes and rejects finish without suspending, using one shared answer table.
 */
#include "tests/features/trades/trades_fakes.h"

namespace brakenvale::test {

QCoro::Task<Result<OrdersPage>> GatedOrdersRepository::fetchOrders(GetOrdersParams params) {
    fetchParams.append(params);
    PendingCall<OrdersPage> call;
    // Stored before the co_await, so the entry is already in fetches while this coroutine is
    // suspended.
    fetches.append(call);
    auto waiting = answerOf(call);
    Result<OrdersPage> out = co_await waiting;
    co_return out;
}

QCoro::Task<Result<QString>> GatedOrdersRepository::updateOrder(qint64, std::optional<QString>, QString, QString,
                                                                QString) {
    co_return Result<QString>(ServerFailure(QStringLiteral("unused")));
}

QCoro::Task<Result<QJsonObject>> GatedOrdersRepository::cancelOrdersBulk(QList<qint64>) {
    co_return Result<QJsonObject>(ServerFailure(QStringLiteral("unused")));
}

QCoro::Task<Result<QString>> GatedOrdersRepository::deleteOrder(qint64 orderId, QString reason) {
    deletes.append({orderId, reason});
    // Looked up by order id alone and not erased: an entry for order 7 answers each delete and
    // reject of 7, and ids without one get "done".
    const auto found = actionAnswers.find(orderId);
    co_return found == actionAnswers.end() ? Result<QString>(QStringLiteral("done")) : Result<QString>(found->second);
}

QCoro::Task<Result<QString>> GatedOrdersRepository::rejectOrder(qint64 orderId, QString reason) {
    rejects.append({orderId, reason});
    const auto found = actionAnswers.find(orderId);
    co_return found == actionAnswers.end() ? Result<QString>(QStringLiteral("done")) : Result<QString>(found->second);
}

} // namespace brakenvale::test
