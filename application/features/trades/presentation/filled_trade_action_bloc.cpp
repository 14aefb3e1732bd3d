/*
 * Carries one delete or reject from the view to the orders repository and turns the reply into
 * states. A submit passes through loading and ends either in loaded, with the server's words or a
 * default text, or in a failure that falls back to the initial state.
 */
#include "features/trades/presentation/filled_trade_action_bloc.h"

#include "features/orders/domain/orders_repository.h"

#include <QPointer>

namespace brakenvale {

FilledTradeActionBloc::FilledTradeActionBloc(OrdersRepository* orders, QObject* parent)
    : Cubit<FilledTradeActionState>(FilledTradeActionState{}, parent), m_orders(orders) {}

void FilledTradeActionBloc::fail(const QString& message) {
    // The message exists only in this first emission, so a listener has to take it there and not
    // read the state later.
    emitState({.status = LoadStatus::failure, .kind = state().kind, .message = message});
    emitState({});
}

QCoro::Task<> FilledTradeActionBloc::submit(qint64 orderId, QString reason, FilledTradeActionKind kind) {
    if (isClosed())
        co_return;
    if (orderId <= 0) {
        fail(QStringLiteral("Invalid order id."));
        co_return;
    }
    const bool removing = kind == FilledTradeActionKind::remove;
    QString sent = reason.trimmed();
    if (sent.isEmpty())
        sent = removing ? QStringLiteral("Admin delete for QA / reversal scenario")
                        : QStringLiteral("Admin reject for QA");
    emitState({.status = LoadStatus::loading, .kind = kind, .message = QString()});
    // The bloc may be destroyed during the request; the pointer is tested before any member is
    // touched again.
    QPointer<FilledTradeActionBloc> self(this);
    // Only a starting value: both branches below overwrite it.
    Result<QString> result = Failure(ServerFailure(QString()));
    if (removing) {
        auto sending = m_orders->deleteOrder(orderId, sent);
        result = co_await sending;
    } else {
        auto sending = m_orders->rejectOrder(orderId, sent);
        result = co_await sending;
    }
    if (!self || isClosed())
        co_return;
    if (result.isFailure()) {
        fail(result.failure().message());
        co_return;
    }
    QString message = result.value();
    if (message.isEmpty())
        message =
            removing ? QStringLiteral("Trade deleted successfully") : QStringLiteral("Trade rejected successfully");
    emitState({.status = LoadStatus::loaded, .kind = kind, .message = message});
}

} // namespace brakenvale
