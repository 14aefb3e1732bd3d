#include "features/trades/presentation/trades_book.h"

#include "core/network/acting_form.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/orders/domain/orders_repository.h"
#include "features/trades/domain/trades_book_rules.h"
#include "features/trades/presentation/trade_action_confirm_dialog.h"
#include "features/trades/presentation/trades_book_columns.h"

namespace brakenvale {
namespace {

constexpr QLatin1StringView kTradesDeleteReason{"Admin delete for QA / reversal scenario"};
constexpr QLatin1StringView kTradesRejectReason{"Admin reject for QA"};
constexpr QLatin1StringView kTradesSeparator{" \xB7 "}; // a middle dot (Latin-1) between spaces

} // namespace

QCoro::Task<> TradesBook::deleteTrades(QStringList ids, QString reason, bool bulk) {
    return runActions(QPointer<TradesBook>(this), true, std::move(ids), std::move(reason), bulk);
}

QCoro::Task<> TradesBook::rejectTrades(QStringList ids, QString reason, bool bulk) {
    return runActions(QPointer<TradesBook>(this), false, std::move(ids), std::move(reason), bulk);
}

QCoro::Task<> TradesBook::runActions(QPointer<TradesBook> self, bool removing, QStringList ids, QString reason,
                                     bool bulk) {
    if (!self || self->m_screen->isClosed() || self->m_actioning || self->m_bulkActioning)
        co_return;
    QStringList order;
    QList<qint64> numbers;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (id.isEmpty() || order.contains(id))
            continue;
        bool ok = false;
        const qint64 n = id.toLongLong(&ok);
        if (!ok || n < 1) {
            AppToast::show(self, {.message = QStringLiteral("Invalid trade id."), .tone = SnackBarTone::error});
            Q_EMIT self->actionSettled(false, QStringLiteral("Invalid trade id."));
            co_return;
        }
        order << id;
        numbers << n;
    }
    if (order.isEmpty())
        co_return;
    if (bulk)
        self->m_bulkActioning = true;
    else
        self->m_actioning = order.first();
    self->repaintRows(QSet<QString>(order.begin(), order.end()));
    self->refreshBulkBar();
    OrdersRepository* orders = self->m_context.orders;
    // Every row is a press of the form the action was confirmed in, not only the first, which
    // begins before any wait: pressed again after an outcome not known, each row asks again under
    // its own first key.
    const ActingForm::Weak form = ActingForm::current();
    QSet<QString> succeeded;
    // The rows whose answer was the server's to an earlier press, given again: that press acted.
    QStringList byEarlierPress;
    QString lastError, lastSuccess;
    for (qsizetype i = 0; i < order.size(); ++i) {
        Result<QString> result = Failure(ServerFailure(QString()));
        if (removing) {
            auto sending = ActingForm::sendFrom(form, [&] { return orders->deleteOrder(numbers.at(i), reason); });
            result = co_await sending;
        } else {
            auto sending = ActingForm::sendFrom(form, [&] { return orders->rejectOrder(numbers.at(i), reason); });
            result = co_await sending;
        }
        if (!self || self->m_screen->isClosed())
            co_return; // the book went meanwhile: nothing is applied
        if (result.isFailure()) {
            lastError = result.failure().message();
        } else {
            succeeded.insert(order.at(i));
            lastSuccess = result.value();
            if (ActingForm::answeredEarlierPress(form))
                byEarlierPress << order.at(i);
        }
    }
    self->m_actioning.reset();
    self->m_bulkActioning = false;
    const QString eventText =
        bulk
            ? QString::number(order.size()) + (removing ? QStringLiteral(" trade(s) deleted successfully")
                                                        : QStringLiteral(" trade(s) rejected successfully"))
            : (removing ? QStringLiteral("Trade deleted successfully") : QStringLiteral("Trade rejected successfully"));
    QString message = tradesActionMessage(int(succeeded.size()), int(order.size()), lastError, lastSuccess, eventText);
    // Pressed again after an outcome not known: what every row's earlier press did, or which rows
    // an earlier press did when only some were.
    const QString deed = removing ? QStringLiteral("deleted ") : QStringLiteral("rejected ");
    if (byEarlierPress.size() == order.size()) {
        const QString rows =
            order.size() == 1 ? QStringLiteral("this trade") : QStringLiteral("these %1 trades").arg(order.size());
        message = ActingForm::toldOfAnswer(true, message, deed + rows);
    } else if (!byEarlierPress.isEmpty()) {
        const QString rows = (byEarlierPress.size() == 1 ? QStringLiteral("trade ") : QStringLiteral("trades ")) +
                             byEarlierPress.join(QStringLiteral(", "));
        if (!message.endsWith(u'.'))
            message += u'.';
        message += u' ' + ActingForm::toldOfAnswer(true, QString(), deed + rows);
    }
    for (const QString& id : succeeded) {
        self->m_selected.remove(id);
        self->m_screen->deliver(LiveRemoval{id});
    }
    self->repaintRows(QSet<QString>(order.begin(), order.end()));
    self->refreshBulkBar();
    const bool ok = !succeeded.isEmpty();
    AppToast::show(self, {.message = message, .tone = ok ? SnackBarTone::success : SnackBarTone::error});
    Q_EMIT self->actionSettled(ok, message);
}

void TradesBook::confirmDelete(const QString& id) {
    confirmRowAction(id, true);
}

void TradesBook::confirmReject(const QString& id) {
    confirmRowAction(id, false);
}

void TradesBook::confirmBulkDelete() {
    confirmBulkAction(true);
}

void TradesBook::confirmBulkReject() {
    confirmBulkAction(false);
}

void TradesBook::confirmRowAction(const QString& id, bool removing) {
    const LiveTableRows<Trade>* rows = m_screen->rows();
    const Trade* t = rows ? rows->find(id) : nullptr;
    if (!t)
        return;
    QPointer<TradesBook> self(this);
    const QString line = t->userName + kTradesSeparator + tradesDisplaySymbol(*t) + kTradesSeparator + t->buySell;
    const QString question = removing ? QStringLiteral("Are you sure you want to delete this trade?\n")
                                      : QStringLiteral("Are you sure you want to reject this trade?\n");
    TradeActionConfirmDialog::show(this, removing ? QStringLiteral("Delete Trade") : QStringLiteral("Reject Trade"),
                                   question + line, removing ? kTradesDeleteReason : kTradesRejectReason, false,
                                   [self, id, removing](QString reason) {
                                       if (self) [[maybe_unused]]
                                           auto running = runActions(self, removing, {id}, reason, false);
                                   });
}

void TradesBook::confirmBulkAction(bool removing) {
    if (m_bulkActioning || m_selected.isEmpty())
        return;
    QPointer<TradesBook> self(this);
    const QString question = removing ? QStringLiteral("Are you sure you want to delete %1 selected trade(s)?")
                                      : QStringLiteral("Are you sure you want to reject %1 selected trade(s)?");
    TradeActionConfirmDialog::show(
        this, removing ? QStringLiteral("Delete Trades") : QStringLiteral("Reject Trades"),
        question.arg(m_selected.size()), removing ? kTradesDeleteReason : kTradesRejectReason, false,
        [self, removing](QString reason) {
            if (self) [[maybe_unused]]
                auto running = runActions(self, removing, self->selectedInRowOrder(), reason, true);
        });
}

QStringList TradesBook::selectedInRowOrder() const {
    QStringList out;
    for (const QString& id : visibleTradeIds()) {
        if (m_selected.contains(id))
            out << id;
    }
    for (const QString& id : m_selected) {
        if (!out.contains(id))
            out << id;
    }
    return out;
}

} // namespace brakenvale
