/*
 * Carries the ticket from the user's choices to a placed order and handles the answer. Buttons and
 * keys change the bloc's state through events, and submitOrder reads that state back, checks it
 * and builds the request. If the symbol's id is known and a wallet is present, a coroutine first
 * asks the server for the symbol's trading rules; otherwise the order is sent directly. The
 * outcome comes back through onPlacementState, which closes the ticket on success and keeps it
 * open on an error. Since the dialog can vanish while a request or timer is pending, such steps
 * look again at what still exists.
 */
#include "features/order_entry/presentation/desktop/common_order_dialog.h"

#include "core/utils/number_readers.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/order_entry/presentation/desktop/common_order_dialog_internal.h"
#include "features/order_entry/presentation/desktop/order_result_dialogs.h"

#include <QKeyEvent>

#include <QLineEdit>
#include <QTimer>
#include <cmath>

namespace brakenvale {

// Put off to the next turn of the event loop, when the event being handled has finished. Having
// this as the timer's context drops the call if the dialog is destroyed first. A disabled button
// is passed over.
void CommonOrderDialog::focusPlaceButton() {
    QTimer::singleShot(0, this, [this] {
        if (m_services.dialog && m_services.dialog->dialogShown && m_placeButton->isEnabled())
            m_placeButton->setFocus(Qt::OtherFocusReason);
    });
}

// Put off for one turn like focusPlaceButton. The text is selected so that typing replaces the old
// price.
void CommonOrderDialog::focusPriceField() {
    QTimer::singleShot(0, this, [this] {
        QLineEdit* input = m_price->input();
        if (m_services.dialog && m_services.dialog->dialogShown && input->isVisibleTo(this) && input->isEnabled()) {
            input->setFocus(Qt::OtherFocusReason);
            input->selectAll();
        }
    });
}

// Choosing the side already set does nothing, so the form is not marked as changed. After a real
// switch the price is synced again, since buy and sell are quoted from different sides.
void CommonOrderDialog::selectSide(bool isSell) {
    if (!m_services.dialog || m_services.dialog->state().isSell() == isSell)
        return;
    m_ticketForm.changed();
    m_services.dialog->add(SetOrderSideEvent{isSell});
    syncLiveQuotePrice();
}

void CommonOrderDialog::selectOrderType(const QString& value) {
    if (!m_services.dialog)
        return;
    // Read before the type event is sent, so that nothing its handlers do to the price can lose
    // the user's figure.
    const double remembered = m_services.dialog->state().price;
    if (value != m_services.dialog->state().orderType)
        m_ticketForm.changed();
    m_services.dialog->add(UpdateOrderTypeEvent{value});
    // The ticket has taken the new type already (its handlers run at once): the starting price
    // is set now, not on a later turn, where it would overwrite a price typed meanwhile.
    if (!m_services.dialog->dialogShown)
        return;
    // A market order follows the live quote, so the remembered price is dropped here.
    if (requestOrderType(value) == u"MARKET") {
        syncLiveQuotePrice();
        return;
    }
    // For limit and stop orders the earlier price is kept if there is one, else the live quote is
    // the start. With neither the price is left as it is.
    const double price = remembered > 0 ? remembered : liveQuotePrice();
    if (price > 0)
        m_services.dialog->add(UpdatePriceEvent{limitStopPrice(price)});
}

// Brings a price into the form used for limit and stop orders. A tick size of 0 or less counts as
// unknown and is passed on as no tick.
double CommonOrderDialog::limitStopPrice(double typed) const {
    const double tick = m_services.dialog ? m_services.dialog->state().tickSize : 0;
    return TradeOrderPricePrecision::normalizeLimitStopPrice(typed,
                                                             tick > 0 ? std::optional<double>(tick) : std::nullopt);
}

// The order of steps matters: side, typed price, live quote, then submission. submitOrder takes
// what it sends from the bloc's state, so each of these must have reached it before.
void CommonOrderDialog::placeSide(bool isSell) {
    if (!m_services.dialog)
        return;
    if (m_services.dialog->state().isSell() != isSell)
        m_services.dialog->add(SetOrderSideEvent{isSell});
    // A price still being typed is the price placed: a press on Place does not always take the
    // focus from the field first (a window that is not active, a key that places).
    if (m_price && m_price->isVisibleTo(this))
        m_price->commitEdit();
    syncLiveQuotePrice();
    submitOrder();
}

// The checks run from top to bottom and the first that fails shows its message and stops. No
// request is built until they have passed.
void CommonOrderDialog::submitOrder() {
    if (!m_services.dialog || !m_services.placement)
        return;
    // A copy, so the checks and the request below see the same ticket.
    const OrderDialogState s = m_services.dialog->state();
    const QString type = requestOrderType(s.orderType);
    if (s.symbol.trimmed().isEmpty())
        return warn(QStringLiteral("Select a symbol before placing an order."));
    // Without the callback the session counts as not a client's, and a chosen client profile is
    // then required.
    const bool clientSession = m_services.isClientSession && m_services.isClientSession();
    if (!clientSession && !(s.clientProfileId && *s.clientProfileId >= 1))
        return warn(QStringLiteral("Select a client before placing an order."));
    // A cleared or zero quantity is no order of one unit.
    if (m_quantity && !m_quantity->hasEntry())
        return warn(QStringLiteral("Enter a valid quantity."));
    // Written as a negated comparison, so a price that is not a number is refused along with 0 and
    // negative ones.
    if (type == u"LIMIT" && !(s.price > 0))
        return warn(QStringLiteral("Enter a price for limit orders."));
    if (type == u"SL" && !(s.price > 0))
        return warn(QStringLiteral("Enter a stop price for stop orders."));
    // One placement at a time: a second press while the first is under way sends nothing.
    if (m_services.placement->state().status == LoadStatus::loading)
        return;
    PlaceOrderParams params;
    params.symbol = s.symbol.trimmed();
    params.isSell = s.isSell();
    params.orderType = type;
    params.volume = tradeVolume(s);
    // The one price field of the ticket goes out as price for a limit order and as stopPrice for a
    // stop order. A market order carries neither.
    if (type == u"LIMIT")
        params.price = s.price;
    if (type == u"SL")
        params.stopPrice = s.price;
    if (!clientSession)
        params.profileId = s.clientProfileId;
    // The placement state is not yet loading while the lot size is being asked for, so this flag
    // stops a second press during that wait.
    if (m_placeChecking)
        return;
    if (const qint64 id = ticketSymbolId(); id > 0 && m_services.wallet) {
        checkLotSizeThenSubmit(QPointer<CommonOrderDialog>(this), m_services.wallet, std::move(params), id);
        return;
    }
    // The scope is held while the event is added, which covers its handlers because they run at
    // once.
    const ActingForm::Scope pressed(m_ticketForm);
    m_services.placement->add(SubmitPlaceOrderEvent{params});
}

// Static, with a guarded pointer to the dialog, because the dialog may be destroyed during the
// wait. self must be valid on entry and is tested again after the co_await. If the server's answer
// is an error, both lot checks are skipped and the order is still sent.
QCoro::Task<> CommonOrderDialog::checkLotSizeThenSubmit(QPointer<CommonOrderDialog> self, TradeWalletRepository* wallet,
                                                        PlaceOrderParams params, qint64 symbolId) {
    self->m_placeChecking = true;
    ++self->m_tradeContextRequests;
    auto reading = wallet->getSymbolTradeContext(symbolId, params.profileId);
    const Result<SymbolTradeContext> context = co_await reading;
    if (!self)
        co_return;
    self->m_placeChecking = false;
    // The dialog can outlive its ticket: one closed during the wait must not send an order
    // afterwards.
    if (!self->m_services.dialog || !self->m_services.dialog->dialogShown || !self->m_services.placement)
        co_return;
    // The volume in params was worked out from the ticket before the new lot size was known. The
    // order is therefore held back and the user has to press again.
    if (context.isOk() && self->takeServerLotSize(context.value(), symbolId)) {
        self->warn(QStringLiteral("The lot size of %1 is now %2. Check the quantity and place the order again.")
                       .arg(params.symbol)
                       .arg(self->m_services.dialog->state().lotSize));
        co_return;
    }
    // A symbol that trades in whole lots only takes no part of one: said here, before sending.
    // A part of a lot that only reduces or closes the position shown goes, as the server takes it.
    const qint64 lotSize = self->m_services.dialog->state().lotSize;
    // With a lot size of 50, a volume of 120 leaves a remainder of 20 and is refused, while 150
    // passes. A lot size of 1 needs no such check.
    if (context.isOk() && !context.value().oddLot && lotSize > 1 && std::fmod(params.volume, double(lotSize)) != 0 &&
        !self->m_netPosition->onlyReduces(params.isSell, params.volume)) {
        self->warn(QStringLiteral("%1 trades in whole lots only: enter a quantity in multiples of %2.")
                       .arg(params.symbol)
                       .arg(lotSize));
        co_return;
    }
    // Another placement may have begun during the wait, so the test made in submitOrder is
    // repeated.
    if (self->m_services.placement->state().status == LoadStatus::loading)
        co_return;
    const ActingForm::Scope pressed(self->m_ticketForm);
    self->m_services.placement->add(SubmitPlaceOrderEvent{params});
}

void CommonOrderDialog::warn(const QString& message) {
    // At the window's top edge: the place button sits at the panel's foot in both layouts.
    AppToast::show(this, {.message = message, .tone = SnackBarTone::warning, .margin = QMargins(16, 64, 16, 0)});
}

// submitOrder makes the same test, but only after its warnings. Testing here first keeps Enter
// silent while an order is under way.
void CommonOrderDialog::submitFromKeyboard() {
    if (!(m_services.placement && m_services.placement->state().status == LoadStatus::loading))
        submitOrder();
}

void CommonOrderDialog::onPlacementState() {
    const PlaceOrderState now = m_services.placement->state();
    const PlaceOrderState before = m_lastPlacement;
    // Stored before any event is added below, so a further call caused by those events compares
    // against this state.
    m_lastPlacement = now;
    render();
    // Only the step to a result is acted on; other state changes just redraw the ticket.
    if (!PlaceOrderState::isApiResultTransition(before, now) || !m_services.dialog)
        return;
    const OrderDialogState s = m_services.dialog->state();
    const QString sessionUser = m_services.sessionUserName ? m_services.sessionUserName() : QString();
    const QString client = resolveTradeClientName(s.clientName, sessionUser).value_or(QString());
    if (now.status == LoadStatus::loaded) {
        if (!now.order)
            return;
        OrderSuccessDetails details;
        details.isSell = s.isSell();
        details.symbol = now.order->symbol.isEmpty() ? s.symbol : now.order->symbol;
        details.exchange = s.exchange;
        bool ok = false;
        // Lots that do not read as a whole number fall back to the ticket's quantity: "5" gives 5,
        // while "2.5" or an empty text does not convert.
        const qint64 lots = now.order->lots.trimmed().toLongLong(&ok);
        details.quantity = ok ? lots : s.quantity;
        QString shown = now.order->displayPrice();
        // The dash that stands for a missing price is removed, and if no number can be read the
        // ticket's price is shown.
        shown.remove(QStringLiteral("—"));
        details.price = realFromText(shown).value_or(s.price);
        details.clientName = client;
        details.earlier = now.order->replayed;
        // An order the server had already taken under this press's key is told with its own time.
        const QDateTime placedAt = QDateTime::fromString(now.order->placedAt, Qt::ISODateWithMs);
        // Taken before closing, because the result is shown over the window after this dialog has
        // been hidden and set to be removed.
        QPointer<QWidget> window = this->window();
        m_services.dialog->add(CloseOrderDialogEvent{});
        m_services.placement->add(ResetPlaceOrderEvent{});
        closeToMarketWatch();
        if (window)
            OrderResultDialog::showSuccess(window, details,
                                           details.earlier && placedAt.isValid() ? placedAt.toLocalTime()
                                                                                 : QDateTime::currentDateTime());
        return;
    }
    // On an error the ticket stays open with its entries. The placement is reset first, so a new
    // attempt starts from a clean state.
    const QString message = cleanPlaceOrderErrorMessage(now.errorMessage.value_or(QStringLiteral("Order failed.")));
    m_services.placement->add(ResetPlaceOrderEvent{});
    OrderResultDialog::showError(this, client, message);
}

void CommonOrderDialog::closeToMarketWatch() {
    if (m_services.dialog && m_services.dialog->state().isOpen())
        m_services.dialog->add(CloseOrderDialogEvent{});
    // Removed after the current event: a click or a placement result that closes the dialog is
    // still running inside one of its controls.
    QPointer<CommonDialog> frame;
    // Climbs the parents to the nearest CommonDialog. There may be none, and the dialog then
    // deletes itself.
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<CommonDialog*>(w);
    hide();
    // The object to be removed is also the timer's context, so nothing runs if it is destroyed
    // earlier by another way.
    QTimer::singleShot(0, frame ? static_cast<QObject*>(frame.data()) : this,
                       [frame, self = QPointer<CommonOrderDialog>(this)] {
                           if (frame)
                               CommonDialog::closeDialogs({frame});
                           else if (self)
                               self->deleteLater();
                       });
}

void CommonOrderDialog::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const int key = event->key();
    // "=" counts as plus, since on many keyboards it is the same key without Shift. The text is
    // compared too, for layouts that report another key code.
    if (key == Qt::Key_F1 || key == Qt::Key_Plus || typed == u"+" || typed == u"=") {
        selectSide(false);
        focusPlaceButton();
        return;
    }
    if (key == Qt::Key_F2 || key == Qt::Key_Minus || typed == u"-") {
        selectSide(true);
        focusPlaceButton();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        submitFromKeyboard();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that a parent can use them.
    QWidget::keyPressEvent(event);
}

} // namespace brakenvale
