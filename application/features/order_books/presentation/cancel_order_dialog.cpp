/*
 * Asks whether one order should be cancelled and sends the cancel. openCancelOrder reads the
 * numeric id and builds the content; Yes goes through submit, which moves the state from initial
 * to loading, to the coroutine run. A failure restores the buttons, shows a toast and leaves the
 * question open. A success closes it together with the order's details dialog, shows a result
 * dialog and tells the book that its orders changed.
 */
#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/network/acting_form.h"
#include "core/widgets/common/success_dialog.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

// The confirmation of one order's cancel.
class CancelOrderContent final : public QWidget {
public:
    CancelOrderContent(PendingOrderActionHost* book, qint64 orderId, QPointer<CommonDialog> details,
                       std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_orderId(orderId), m_details(std::move(details)), m_self(std::move(self)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(16);
        QLabel* text = pendingDialogLabel(QStringLiteral("Are you sure you want to cancel this order?"), this);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_no = pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, this,
                                   QStringLiteral("cancelOrderNo"));
        m_yes =
            pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::sell, this, QStringLiteral("cancelOrderYes"));
        for (QPushButton* b : {m_no, m_yes}) {
            b->setFixedSize(160, 40);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        // No does nothing while a request runs, so the question stays up until the reply can be
        // told.
        connect(m_no, &QPushButton::clicked, this, [this] {
            if (m_state != LoadStatus::loading && *m_self)
                CommonDialog::closeDialogs({*m_self});
        });
        connect(m_yes, &QPushButton::clicked, this, [this] { submit(); });
    }

    QWidget* answer() const { return m_yes; }

private:
    void submit() {
        // Sends from initial alone: a press while loading or after a success is dropped, so one
        // question does not have two requests under way.
        if (m_state != LoadStatus::initial || !m_book)
            return;
        m_state = LoadStatus::loading;
        m_yes->setText(QStringLiteral("Cancelling..."));
        m_no->setEnabled(false);
        m_yes->setEnabled(false);
        run(QPointer<CancelOrderContent>(this));
    }
    // Takes a guarded pointer, since the widget may be closed while the reply is awaited. Before
    // the await it can be read without a check, because a QCoro task starts running at once,
    // inside submit.
    static QCoro::Task<> run(QPointer<CancelOrderContent> self) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->cancelOrders({self->m_orderId});
        const Result<BulkCancelOrdersResult> reply = co_await call;
        if (!self || !book)
            co_return; // the confirmation or the page went meanwhile: nothing to tell
        // The 1 is the number of orders sent. A failed request is given the same form, so the
        // branch below covers both cases.
        const PendingCancelOutcome outcome =
            reply ? pendingCancelOutcome(reply.value(), 1)
                  : PendingCancelOutcome{.ok = false, .message = reply.failure().message()};
        if (!outcome.ok) {
            // Undoes what submit set, label included, so that Yes can be pressed again.
            self->m_state = LoadStatus::initial;
            self->m_yes->setText(QStringLiteral("Yes"));
            self->m_no->setEnabled(true);
            self->m_yes->setEnabled(true);
            pendingDialogToast(book, outcome.message, false);
            co_return;
        }
        self->m_state = LoadStatus::loaded;
        // A Yes pressed again after an outcome not known is answered with what the first did.
        const ActingForm* form = actingFormOf(self);
        // Read before the close below, because the form is found through this widget.
        const bool earlier = ActingForm::answeredEarlierPress(form);
        const QString told = ActingForm::toldOfAnswer(form, outcome.message, QStringLiteral("cancelled this order"));
        // The details show an order that is no longer pending, so they close along with the
        // question.
        const QPointer<CommonDialog> details = self->m_details;
        CommonDialog::closeDialogs({*self->m_self, details}); // destroys this content
        SuccessDialog::show(book, told,
                            earlier ? QStringLiteral("Order Already Cancelled") : QStringLiteral("Successful !"));
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    qint64 m_orderId;
    QPointer<CommonDialog> m_details;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    LoadStatus m_state = LoadStatus::initial;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
};

} // namespace

CommonDialog* PendingOrderDialogs::openCancelOrder(PendingOrderActionHost* book, const PendingOrder& order,
                                                   QPointer<CommonDialog> details) {
    // An order whose id is not above 0 gets no dialog, and the caller must allow for the null.
    const qint64 id = PendingOrderModifyValues::orderIdOf(order);
    if (id <= 0)
        return nullptr;
    // Empty at this point; the content keeps it to close the dialog that is made around it later.
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Cancel Order");
    options.duplicateKey = QString::fromLatin1(kCancelOrderKey);
    auto* content = new CancelOrderContent(book, id, std::move(details), self);
    options.content = content;
    options.width = 420;
    return showPendingDialog(book, std::move(options), self, false, content->answer());
}

} // namespace brakenvale
