#pragma once

#include "core/errors/result.h"
#include "core/state/load_states.h"
#include "features/order_books/domain/order_book_rows.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class CommonDialog;
struct OrderBooksContext;

// What the pending orders' dialogs act through and show over: the pending orders book, or a
// screen elsewhere that opens one order's details (`PendingOrderDetailsHost`).
class PendingOrderActionHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual const OrderBooksContext& context() const = 0;
    virtual QCoro::Task<Result<BulkCancelOrdersResult>> cancelOrders(QList<qint64> orderIds) = 0;
    virtual QCoro::Task<Result<QString>> modifyOrder(qint64 orderId, QString quantity, QString price,
                                                     QString stopPrice) = 0;
    // Turns a pending order into a market order.
    virtual QCoro::Task<Result<QString>> pendingToSuccess(qint64 orderId) = 0;
    // The orders read again (an order turned into a market order).
    virtual void reload() = 0;
    // An order was cancelled, modified or turned into a market order.
    virtual void orderChanged() {}
    // The trade details' actions as another screen lays them out: "Cancel Order" beside "Modify
    // Order" whenever the role may cancel, and "Pending to Success" for a client's session.
    virtual bool detailsOffersEveryAction() const { return false; }

Q_SIGNALS:
    // The live quotes moved: the open dialogs reprice.
    void livePricesChanged();
};

// One pending order's details with its actions, without a book: the orders go to the server
// directly and `changed` runs after every change that went through. It lives, hidden, as a child
// of the screen it serves; the screen calls `quotesChanged` on every market watch change.
class PendingOrderDetailsHost final : public PendingOrderActionHost {
    Q_OBJECT
public:
    PendingOrderDetailsHost(std::shared_ptr<const OrderBooksContext> context, QWidget* parent);
    ~PendingOrderDetailsHost() override;

    // The host of `screen` (made at the first call), its `changed` replaced.
    static PendingOrderDetailsHost* of(QWidget* screen, std::shared_ptr<const OrderBooksContext> context,
                                       std::function<void()> changed);

    const OrderBooksContext& context() const override { return *m_context; }
    QCoro::Task<Result<BulkCancelOrdersResult>> cancelOrders(QList<qint64> orderIds) override;
    QCoro::Task<Result<QString>> modifyOrder(qint64 orderId, QString quantity, QString price,
                                             QString stopPrice) override;
    QCoro::Task<Result<QString>> pendingToSuccess(qint64 orderId) override;
    void reload() override {}
    void orderChanged() override;
    bool detailsOffersEveryAction() const override { return true; }
    void quotesChanged() { Q_EMIT livePricesChanged(); }

private:
    std::shared_ptr<const OrderBooksContext> m_context;
    std::function<void()> m_changed;
};

// A one-shot action dialog keeps where its request stands as a `LoadStatus`: a failure returns
// to `initial` so that the user can try again; while `loading`, the dialog's buttons do nothing;
// `loaded` once the action is done.

// What the modify dialog sends: the quantity and, for a limit order, the price, for a stop
// order the stop price (the price then empty).
struct PendingOrderModification {
    qint64 orderId = 0;
    QString quantity{};
    QString price{};
    QString stopPrice{};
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
    static CommonDialog* openTradeDetails(PendingOrderActionHost* book, const PendingOrder& order);
    static CommonDialog* openModify(PendingOrderActionHost* book, const PendingOrder& order,
                                    QPointer<CommonDialog> details = {});
    static CommonDialog* openPendingToSuccess(PendingOrderActionHost* book, const PendingOrder& order,
                                              QPointer<CommonDialog> details = {});
    // The confirmation of one order's cancel (a second one replaces the first).
    static CommonDialog* openCancelOrder(PendingOrderActionHost* book, const PendingOrder& order,
                                         QPointer<CommonDialog> details = {});
    // "Cancel Order" over `orders`, every one ticked at first.
    static CommonDialog* openCancelAll(PendingOrderActionHost* book, QList<PendingOrder> orders);
};

} // namespace brakenvale
