#pragma once

#include "core/errors/result.h"
#include "features/order_books/domain/order_book_rows.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace brakenvale {

class CommonDialog;
class PendingOrdersBook;

// The state of a one-shot action dialog: a failure returns to `initial` so that the user can
// try again; while `submitting`, the dialog's buttons do nothing.
enum class OrderActionState { initial, submitting, completed };

// What the modify dialog sends: the quantity and, for a limit order, the price, for a stop
// order the stop price (the price then empty).
struct PendingOrderModification {
    qint64 orderId = 0;
    QString quantity;
    QString price;
    QString stopPrice;
    bool operator==(const PendingOrderModification&) const = default;
};

// The modify dialog's values of `order`: its id, quantity, lot, lot size, price and side, and
// the request built from them.
class PendingOrderModifyValues {
public:
    explicit PendingOrderModifyValues(const PendingOrder& order);

    // The order's id as a number (0 when it is none).
    static qint64 orderIdOf(const PendingOrder& order);
    // Whole units per lot the order implies: its quantity over its lots (0 without lots).
    static qint64 orderLotSize(const PendingOrder& order);
    static bool isStopType(const PendingOrder& order);

    double price() const { return m_price; }
    qint64 quantity() const { return m_quantity; }
    double lot() const { return m_lot; }
    qint64 lotSize() const { return m_lotSize; }
    bool isLimit() const { return m_limit; }

    // Each typed value: the price as it is; a quantity or a lot moves the other with it.
    void setPrice(double price) { m_price = price; }
    void setQuantity(qint64 quantity);
    void setLot(double lot);
    void lotPlus();
    void lotMinus();
    // A lot size learnt later (the symbol's own): taken when the order implies none and it is
    // above 1; the quantity stays and the lot follows.
    void adoptLotSize(qint64 lotSize);

    // The request, or what refuses it ("Invalid order id.", "Enter a valid quantity.",
    // "Enter a valid price."). A price not above 0 sends the order's own trigger price.
    Result<PendingOrderModification> request() const;

private:
    PendingOrder m_order;
    double m_price = 0;
    qint64 m_quantity = 1;
    double m_lot = 1;
    qint64 m_lotSize = 1;
    bool m_limit = true;
};

// The dialogs over the pending orders: the trade details of one order with its actions
// (modify and cancel, pending to success for a client, as the role allows), and the cancel of
// several orders. Each action sends one request at a time; a failure keeps its dialog and says
// what failed; a success closes the dialogs it came from.
class PendingOrderDialogs {
public:
    static constexpr char kTradeDetailsTitle[] = "Trade Details";
    static constexpr char kCancelOrderKey[] = "cancel_single_order";

    // Replaces a trade details dialog already shown (of any order).
    static CommonDialog* openTradeDetails(PendingOrdersBook* book, const PendingOrder& order);
    static CommonDialog* openModify(PendingOrdersBook* book, const PendingOrder& order,
                                    QPointer<CommonDialog> details = {});
    static CommonDialog* openPendingToSuccess(PendingOrdersBook* book, const PendingOrder& order,
                                              QPointer<CommonDialog> details = {});
    // The confirmation of one order's cancel (a second one replaces the first).
    static CommonDialog* openCancelOrder(PendingOrdersBook* book, const PendingOrder& order,
                                         QPointer<CommonDialog> details = {});
    // "Cancel Order" over `orders`, every one ticked at first.
    static CommonDialog* openCancelAll(PendingOrdersBook* book, QList<PendingOrder> orders);
};

} // namespace brakenvale
