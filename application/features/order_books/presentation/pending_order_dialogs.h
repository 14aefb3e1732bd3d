#pragma once

#include "features/order_books/domain/order_book_rows.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;

namespace brakenvale {

class CommonDialog;
class PendingOrdersBook;

// The state of a one-shot action dialog: a failure returns to `initial` so that the user can
// try again.
enum class OrderActionState { initial, submitting, completed, failure };

// The dialogs over one pending order: its trade details with the modify, cancel and
// pending-to-success actions. Each dialog is keyed by the order, so opening it again brings the
// open one to the front; a finished action closes the dialogs it came from by their keys.
class PendingOrderDialogs {
public:
    static QString tradeDetailsKey(const PendingOrder& order) { return QStringLiteral("trade-details-") + order.id; }
    static QString modifyKey(const PendingOrder& order) { return QStringLiteral("modify-order-") + order.id; }
    static QString pendingToSuccessKey(const PendingOrder& order) {
        return QStringLiteral("pending-to-success-") + order.id;
    }

    static CommonDialog* openTradeDetails(PendingOrdersBook* book, const PendingOrder& order);
    static CommonDialog* openModify(PendingOrdersBook* book, const PendingOrder& order,
                                    QPointer<CommonDialog> details = {});
    static CommonDialog* openPendingToSuccess(PendingOrdersBook* book, const PendingOrder& order,
                                              QPointer<CommonDialog> details = {});
    // "Cancel All": every order shown in the book, cancelled in one request.
    static CommonDialog* openCancelAll(PendingOrdersBook* book);
};

} // namespace brakenvale
