/*
 * Asks for a yes before a pending order is turned into a market order, showing its symbol, side,
 * quantity and a live price. The content widget holds the order's quotes while it exists and
 * repaints its price on the book's price signal. Yes goes through submit, which checks the state
 * and the order id, to a coroutine that sends the request through the book. A failure makes the
 * buttons usable again for another try. A success closes the question together with the trade
 * details, then shows the outcome and has the book reload.
 */
#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/network/acting_form.h"
#include "core/utils/quantity_text.h"
#include "core/widgets/common/animated_price_box.h"
#include "core/widgets/common/success_dialog.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/order_books/domain/pending_order_live_cmp.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {
namespace {

// The question before a pending order becomes a market order.
class PendingToSuccessContent final : public QWidget {
public:
    // Builds the whole question and paints the first price. `self` still points at no dialog here,
    // because the dialog is made around this content afterwards, so the handlers read it when a
    // button is clicked.
    PendingToSuccessContent(PendingOrderActionHost* book, const PendingOrder& order, QPointer<CommonDialog> details,
                            std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_order(order), m_details(std::move(details)), m_self(std::move(self)),
          m_hold(book->context(), order) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(14);
        QLabel* question =
            pendingDialogLabel(QStringLiteral("Are You Sure you want to Pending to Success  Order ?"), this);
        question->setAlignment(Qt::AlignCenter);
        column->addWidget(question);
        auto* row = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->addWidget(pendingDialogLabel(order.symbol, this));
        QLabel* kind = pendingDialogLabel(orderSideAndTypeText(order.buySell, order.orderType), this,
                                          QStringLiteral("pendingToSuccessKind"));
        pendingSideLabel(kind, order.isBuy());
        names->addWidget(kind);
        row->addLayout(names, 1);
        // The sign is dropped because the side is already told by the label beside it: a quantity
        // of -5 is shown as 5.
        row->addWidget(pendingDialogLabel(QStringLiteral("Q.") + quantityText(std::abs(order.qty)), this));
        m_price = new AnimatedPriceBox(QStringLiteral("-"), std::nullopt, 110, 45, this);
        m_price->setObjectName(QStringLiteral("pendingToSuccessPrice"));
        row->addWidget(m_price);
        column->addLayout(row);
        auto* buttons = new QHBoxLayout;
        m_no = pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, this,
                                   QStringLiteral("pendingToSuccessNo"));
        m_yes = pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::buy, this,
                                    QStringLiteral("pendingToSuccessYes"));
        buttons->addWidget(m_no);
        buttons->addWidget(m_yes);
        column->addLayout(buttons);
        // No closes just this question and leaves the trade details open. It does nothing while a
        // request is under way, so the dialog stays to receive the reply.
        connect(m_no, &QPushButton::clicked, this, [this] {
            if (m_state != LoadStatus::loading && *m_self)
                CommonDialog::closeDialogs({*m_self});
        });
        connect(m_yes, &QPushButton::clicked, this, [this] { submit(); });
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] { reprice(); });
        // Replaces the "-" placeholder at once rather than waiting for the next price signal.
        reprice();
    }

    QWidget* answer() const { return m_yes; }

private:
    void setButtonsReady(bool ready) {
        m_no->setEnabled(ready);
        m_yes->setEnabled(ready);
    }
    // Works out the mark price from the book's current quotes. With a mark, the box gets both the
    // text and the number; without one, it gets the fallback text alone.
    void reprice() {
        if (!m_book)
            return;
        const PositionQuoteBook book = m_book->context().quotes();
        const bool spreadAware = m_book->context().spreadAware();
        const std::optional<double> mark =
            PendingOrderLiveCmp::markPrice(m_order, PendingOrderLiveCmp::quoteFor(book, m_order), book, spreadAware);
        if (mark)
            m_price->setPrice(PendingOrderLiveCmp::formatPrice(mark), *mark);
        else
            m_price->setPrice(PendingOrderLiveCmp::fallbackPriceText(m_order, book, spreadAware));
    }
    // Starts the request at most once at a time: any state but initial turns a press away, so a
    // second Yes during loading sends nothing.
    void submit() {
        if (m_state != LoadStatus::initial || !m_book)
            return;
        const qint64 id = PendingOrderModifyValues::orderIdOf(m_order);
        // An id of 0 or below is refused before the state changes, so the buttons stay enabled and
        // nothing is sent.
        if (id <= 0) {
            pendingDialogToast(m_book, QStringLiteral("Invalid order id."), false);
            return;
        }
        // Set before the coroutine starts, so that the guard above already holds while the request
        // runs.
        m_state = LoadStatus::loading;
        setButtonsReady(false);
        run(QPointer<PendingToSuccessContent>(this), id);
    }
    // Static and given a QPointer because the content can be destroyed while the reply is awaited;
    // a plain `this` would then dangle.
    static QCoro::Task<> run(QPointer<PendingToSuccessContent> self, qint64 id) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->pendingToSuccess(id);
        const Result<QString> reply = co_await call;
        // Both pointers are checked again after the wait, before anything is touched through them.
        if (!self || !book)
            co_return;
        // Back to initial, the one state from which submit sends, so Yes works again after a
        // refusal.
        if (!reply) {
            self->m_state = LoadStatus::initial;
            self->setButtonsReady(true);
            pendingDialogToast(book, reply.failure().message(), false);
            co_return;
        }
        self->m_state = LoadStatus::loaded;
        // A Yes pressed again after an outcome not known is answered with what the first did.
        const ActingForm* form = actingFormOf(self);
        // Worked out before the dialogs close, since the form is looked up through this content.
        const bool earlier = ActingForm::answeredEarlierPress(form);
        const QString told =
            ActingForm::toldOfAnswer(form, QStringLiteral("Pending to Success Order Successfully Done"),
                                     QStringLiteral("made this order a market order"));
        // The order is no longer pending: its trade details go with the question.
        CommonDialog::closeDialogs({*self->m_self, self->m_details}); // destroys this content
        // From here on only locals are used: `book`, `told` and `earlier` outlive the content.
        SuccessDialog::show(
            book, told, earlier ? QStringLiteral("Pending to Success Already Done") : QStringLiteral("Successful !"));
        book->reload();
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    PendingOrder m_order;
    QPointer<CommonDialog> m_details;
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    // Tied to the content's lifetime, so the quotes are held for as long as the price can be
    // repainted.
    PendingQuoteHold m_hold;
    LoadStatus m_state = LoadStatus::initial;
    AnimatedPriceBox* m_price = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
};

} // namespace

// `details` is the trade details dialog to close on success. Yes is passed as the answer, so the
// keyboard starts on it.
CommonDialog* PendingOrderDialogs::openPendingToSuccess(PendingOrderActionHost* book, const PendingOrder& order,
                                                        QPointer<CommonDialog> details) {
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Pending to Success");
    auto* content = new PendingToSuccessContent(book, order, std::move(details), self);
    options.content = content;
    options.width = 500;
    return showPendingDialog(book, std::move(options), self, false, content->answer());
}

} // namespace brakenvale
