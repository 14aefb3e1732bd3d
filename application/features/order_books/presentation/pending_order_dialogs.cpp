#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/order_books/presentation/order_book_screens.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale {
namespace {

QLabel* orderDialogValue(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString orderDialogNumber(double value) {
    return QString::number(value, 'f', 2);
}

void orderDialogToast(QWidget* context, const QString& message, bool ok) {
    ToastOptions options;
    options.message = message;
    options.tone = ok ? SnackBarTone::success : SnackBarTone::error;
    AppToast::show(context, options);
}

void closeOrderDialogs(std::initializer_list<QPointer<CommonDialog>> dialogs) {
    CommonDialog::closeDialogs(QList<QPointer<CommonDialog>>(dialogs));
}

// Runs one submission of an action dialog: the state moves to submitting, then to completed
// (the dialogs close) or back to initial after a failure, which is told in a toast.
template <class T>
QCoro::Task<> runOrderAction(QPointer<PendingOrdersBook> book, QPointer<CommonDialog> self,
                             QPointer<CommonDialog> details, std::shared_ptr<OrderActionState> state,
                             QCoro::Task<Result<T>> call, std::function<QString(const T&)> successText) {
    *state = OrderActionState::submitting;
    Result<T> result = co_await call;
    if (!book || !self)
        co_return; // the page or the dialog went away meanwhile: nothing to show
    if (!result) {
        *state = OrderActionState::initial;
        orderDialogToast(book, result.failure().message(), false);
        co_return;
    }
    *state = OrderActionState::completed;
    orderDialogToast(book, successText(result.value()), true);
    closeOrderDialogs({details, self});
}

} // namespace

CommonDialog* PendingOrderDialogs::openTradeDetails(PendingOrdersBook* book, const PendingOrder& order) {
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    form->addRow(QStringLiteral("User"), orderDialogValue(order.userId, content));
    form->addRow(QStringLiteral("Symbol"), orderDialogValue(order.symbol, content));
    form->addRow(QStringLiteral("Exchange"), orderDialogValue(order.exchange, content));
    form->addRow(QStringLiteral("Type"), orderDialogValue(order.buySell, content));
    form->addRow(QStringLiteral("Quantity"), orderDialogValue(QString::number(order.qty, 'f', 0), content));
    form->addRow(QStringLiteral("Price"), orderDialogValue(orderDialogNumber(order.triggerPrice), content));
    auto* modify = new QPushButton(QStringLiteral("Modify"), content);
    auto* toMarket = new QPushButton(QStringLiteral("Pending to Success"), content);
    form->addRow(modify, toMarket);
    CommonDialogOptions options;
    options.title = QStringLiteral("Trade Details");
    options.content = content;
    options.showButtons = false;
    options.duplicateKey = tradeDetailsKey(order);
    options.preventDuplicate = true;
    QPointer<CommonDialog> dialog = CommonDialog::show(book, std::move(options));
    QPointer<PendingOrdersBook> owner(book);
    QObject::connect(modify, &QPushButton::clicked, content, [owner, order, dialog] {
        if (owner)
            openModify(owner, order, dialog);
    });
    QObject::connect(toMarket, &QPushButton::clicked, content, [owner, order, dialog] {
        if (owner)
            openPendingToSuccess(owner, order, dialog);
    });
    return dialog;
}

CommonDialog* PendingOrderDialogs::openModify(PendingOrdersBook* book, const PendingOrder& order,
                                              QPointer<CommonDialog> details) {
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    auto* quantity = new QLineEdit(QString::number(order.qty, 'f', 0), content);
    quantity->setObjectName(QStringLiteral("quantity"));
    auto* price = new QLineEdit(orderDialogNumber(order.triggerPrice), content);
    price->setObjectName(QStringLiteral("price"));
    form->addRow(QStringLiteral("Quantity"), quantity);
    form->addRow(order.orderType.contains(u"SL") ? QStringLiteral("Trigger Price") : QStringLiteral("Price"), price);
    auto state = std::make_shared<OrderActionState>(OrderActionState::initial);
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<PendingOrdersBook> owner(book);
    const bool stop = order.orderType.contains(u"SL") || order.orderType.contains(u"STOP");
    const qint64 id = order.id.toLongLong();
    CommonDialogOptions options;
    options.title = QStringLiteral("Modify Order");
    options.content = content;
    options.saveText = QStringLiteral("Modify");
    options.duplicateKey = modifyKey(order);
    options.preventDuplicate = true;
    options.autoPop = false;
    options.onSave = [owner, self, details, state, quantity, price, stop, id] {
        if (!owner || *state == OrderActionState::submitting)
            return;
        const QString q = quantity->text();
        const QString p = price->text();
        runOrderAction<QString>(owner, *self, details, state,
                                owner->modifyOrder(id, q, stop ? QString() : p, stop ? p : QString()),
                                [](const QString& message) { return message; });
    };
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

CommonDialog* PendingOrderDialogs::openPendingToSuccess(PendingOrdersBook* book, const PendingOrder& order,
                                                        QPointer<CommonDialog> details) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(orderDialogValue(
        QStringLiteral("Execute %1 %2 at the market price now?").arg(order.buySell, order.symbol), content));
    auto state = std::make_shared<OrderActionState>(OrderActionState::initial);
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<PendingOrdersBook> owner(book);
    const qint64 id = order.id.toLongLong();
    CommonDialogOptions options;
    options.title = QStringLiteral("Pending to Success");
    options.content = content;
    options.saveText = QStringLiteral("Confirm");
    options.duplicateKey = pendingToSuccessKey(order);
    options.preventDuplicate = true;
    options.autoPop = false;
    options.onSave = [owner, self, details, state, id] {
        if (!owner || *state == OrderActionState::submitting)
            return;
        runOrderAction<QString>(owner, *self, details, state, owner->pendingToSuccess(id),
                                [](const QString& message) { return message; });
    };
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

CommonDialog* PendingOrderDialogs::openCancelAll(PendingOrdersBook* book) {
    QList<qint64> ids;
    const ShownRows<PendingOrder> rows = book->screen()->shownRows();
    for (int i = 0; i < rows.size(); ++i)
        ids << rows[i].id.toLongLong();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(orderDialogValue(ids.isEmpty() ? QStringLiteral("There are no pending orders to cancel.")
                                                     : QStringLiteral("Cancel all %1 pending orders?").arg(ids.size()),
                                       content));
    auto state = std::make_shared<OrderActionState>(OrderActionState::initial);
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<PendingOrdersBook> owner(book);
    CommonDialogOptions options;
    options.title = QStringLiteral("Cancel All Orders");
    options.content = content;
    options.saveText = QStringLiteral("Cancel All");
    options.cancelText = QStringLiteral("Close");
    options.duplicateKey = QStringLiteral("cancel-all-orders");
    options.preventDuplicate = true;
    options.autoPop = false;
    options.onSave = [owner, self, state, ids] {
        if (!owner || *state == OrderActionState::submitting)
            return;
        const int requested = int(ids.size());
        runOrderAction<BulkCancelOrdersResult>(
            owner, *self, QPointer<CommonDialog>(), state, owner->cancelOrders(ids),
            [requested](const BulkCancelOrdersResult& result) {
                return result.hasFailures()
                           ? result.displayErrorMessage()
                           : QStringLiteral("%1 order(s) cancelled.").arg(result.resolvedCancelledCount(requested));
            });
    };
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

} // namespace brakenvale
