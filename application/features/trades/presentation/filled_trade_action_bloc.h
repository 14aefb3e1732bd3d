#pragma once

#include "core/state/cubit.h"
#include "core/state/load_states.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

class OrdersRepository;

enum class FilledTradeActionKind { remove, reject };

struct FilledTradeActionState {
    LoadStatus status = LoadStatus::initial; // loaded: the trade was deleted or rejected
    FilledTradeActionKind kind = FilledTradeActionKind::remove;
    QString message{};
    bool operator==(const FilledTradeActionState&) const = default;
};

// Deletes or rejects one executed trade and reports the outcome, for a view of a single trade.
// A refusal (an order id below 1, a failed request) is reported once and followed at once by
// the initial state, so the view can submit again; a success stays until the next submit.
class FilledTradeActionBloc final : public Cubit<FilledTradeActionState> {
    Q_OBJECT
public:
    explicit FilledTradeActionBloc(OrdersRepository* orders, QObject* parent = nullptr);

    // A blank reason is sent as "Admin delete for QA / reversal scenario" or "Admin reject for QA".
    QCoro::Task<> submit(qint64 orderId, QString reason, FilledTradeActionKind kind);

private:
    void fail(const QString& message);

    OrdersRepository* m_orders;
};

} // namespace brakenvale
