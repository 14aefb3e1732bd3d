/*
 * Shows one pending order with live bid and ask boxes and buttons for what the session may do with
 * it. The constructor reads the role and rights from the book's context once and lays the buttons
 * out in up to two rows. Each button opens a further dialog and hands it this one, so that it can
 * be closed along with the other. Price signals from the book repaint the boxes, whose quotes are
 * held while the content exists.
 */
#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/utils/quantity_text.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {
namespace {

// The trade details: the order, its live bid and ask, its user (for staff) and the actions the
// session's role allows.
class TradeDetailsContent final : public QWidget {
public:
    // The rights are read here and not again: a change of role while the dialog is open does not
    // alter its buttons.
    TradeDetailsContent(PendingOrderActionHost* book, const PendingOrder& order,
                        std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_order(order), m_self(std::move(self)), m_hold(book->context(), order) {
        const OrderBooksContext& context = book->context();
        const bool client = context.isClient();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(12);
        auto* header = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        QLabel* symbol = pendingDialogLabel(order.symbol, this, QStringLiteral("tradeDetailsSymbol"));
        QFont bold = symbol->font();
        bold.setPointSizeF(16);
        bold.setWeight(QFont::DemiBold);
        symbol->setFont(bold);
        names->addWidget(symbol);
        names->addWidget(pendingDialogLabel(QStringLiteral("Q.") + quantityText(std::abs(order.qty)), this,
                                            QStringLiteral("tradeDetailsQuantity")));
        header->addLayout(names, 1);
        m_boxes = new PendingBidAskBoxes(order, this);
        header->addWidget(m_boxes);
        column->addLayout(header);
        if (!client)
            column->addWidget(pendingUserBox(order, this, QStringLiteral("tradeDetailsUser")));
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        const bool modify = context.mayModify();
        const bool cancel = context.mayCancel();
        // The click handlers take copies of these: a guarded book pointer, the order by value
        // because the reference may not outlive this constructor, and the shared slot that gets
        // the dialog later. `*dialog` is therefore read at the click, when it is filled.
        QPointer<PendingOrderActionHost> owner(book);
        const PendingOrder o = order;
        std::shared_ptr<QPointer<CommonDialog>> dialog = m_self;
        if (modify) {
            QPushButton* b = pendingDialogButton(QStringLiteral("Modify Order"), PendingButtonLook::buy, this,
                                                 QStringLiteral("tradeDetailsModify"));
            connect(b, &QPushButton::clicked, this, [owner, o, dialog] {
                if (owner)
                    PendingOrderDialogs::openModify(owner, o, *dialog);
            });
            actions->addWidget(b);
        }
        // Takes the row as an argument because the button goes to the first or the second row,
        // depending on the book. Capturing by reference is fine for this lambda, which runs only
        // inside the constructor, while the click handler inside it captures by value.
        const auto pendingToSuccess = [&](QBoxLayout* row) {
            QPushButton* b = pendingDialogButton(QStringLiteral("Pending to Success"), PendingButtonLook::buy, this,
                                                 QStringLiteral("tradeDetailsPendingToSuccess"));
            connect(b, &QPushButton::clicked, this, [owner, o, dialog] {
                if (owner)
                    PendingOrderDialogs::openPendingToSuccess(owner, o, *dialog);
            });
            row->addWidget(b);
        };
        const auto cancelOrder = [&](QBoxLayout* row) {
            QPushButton* b = pendingDialogButton(QStringLiteral("Cancel Order"), PendingButtonLook::sell, this,
                                                 QStringLiteral("tradeDetailsCancel"));
            connect(b, &QPushButton::clicked, this, [owner, o, dialog] {
                if (owner)
                    PendingOrderDialogs::openCancelOrder(owner, o, *dialog);
            });
            row->addWidget(b);
        };
        auto* below = new QHBoxLayout;
        // A book offering every action gives a client with both rights Modify and Cancel in the
        // first row and Pending to Success below. Otherwise a client gets Pending to Success
        // beside Modify and no Cancel, even with the right to cancel, and staff get Cancel if
        // allowed. Staff are not offered Pending to Success in either case.
        if (book->detailsOffersEveryAction()) {
            if (cancel)
                cancelOrder(actions);
            if (client)
                pendingToSuccess(below);
        } else if (client) {
            pendingToSuccess(actions);
        } else if (cancel) {
            cancelOrder(actions);
        }
        // A row without buttons is deleted by hand: it was never added to the column, so no parent
        // would free it, and adding it would leave extra spacing.
        for (QHBoxLayout* row : {actions, below}) {
            if (row->count() > 0)
                column->addLayout(row);
            else
                delete row;
        }
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] { reprice(); });
        reprice();
    }

private:
    // Takes quotes and spread setting fresh from the context at each signal; once the book is gone
    // the boxes keep their last prices.
    void reprice() {
        if (m_book)
            m_boxes->reprice(m_book->context().quotes(), m_book->context().spreadAware());
    }

    QPointer<PendingOrderActionHost> m_book;
    PendingOrder m_order;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    // Released with the content, so a closed dialog no longer holds its symbols' quotes.
    PendingQuoteHold m_hold;
    PendingBidAskBoxes* m_boxes = nullptr;
};

} // namespace

// Makes the empty slot first, hands it to the content, and lets showPendingDialog point it at the
// finished dialog.
CommonDialog* PendingOrderDialogs::openTradeDetails(PendingOrderActionHost* book, const PendingOrder& order) {
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QString::fromLatin1(kTradeDetailsTitle);
    options.content = new TradeDetailsContent(book, order, self);
    options.width = 450;
    // The title is the key: the details of another order replace the ones shown.
    return showPendingDialog(book, std::move(options), self);
}

} // namespace brakenvale
