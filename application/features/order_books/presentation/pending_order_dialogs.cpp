/*
 * Holds the shared pieces of the pending orders' dialogs and the host that lets a screen without a
 * book open them. The widget helpers build labels, buttons and price boxes that keep up with the
 * theme and the quotes, while `PendingQuoteHold` keeps an order's symbols quoted for as long as it
 * lives. `PendingOrderModifyValues` copies an order, moves quantity and lot together as the user
 * edits, and turns the result into a `PendingOrderModification`. `PendingOrderDetailsHost` passes
 * such changes to the orders repository and tells its screen through a callback. The host uses the
 * repository of the shared context, which must therefore be set before an action is sent.
 */
#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/common/animated_price_box.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "features/order_books/domain/pending_order_live_cmp.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/orders/domain/orders_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

// The upper limit of the starting quantity and of the lot size an order implies, shared with order
// entry.
constexpr qint64 kModifyMaxQuantity = TradeLotQuantity::kMaxQuantity;

} // namespace

// Plain text is set explicitly because a `QLabel` otherwise detects rich text by itself, and a
// value containing tags would be rendered instead of shown as written.
QLabel* pendingDialogLabel(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

void pendingDialogToast(QWidget* context, const QString& message, bool ok) {
    ToastOptions options;
    options.message = message;
    options.tone = ok ? SnackBarTone::success : SnackBarTone::error;
    AppToast::show(context, options);
}

// The look is applied once here and the same closure goes to a `ThemeFollower`, so colours are
// read from the palette at each run and must not be captured outside `restyle`.
QPushButton* pendingDialogButton(const QString& text, PendingButtonLook look, QWidget* parent, const QString& name) {
    auto* button = new QPushButton(text, parent);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    const auto restyle = [button, look] {
        const ThemePalette palette = ThemePalette::of(button);
        // Text and border share one colour in this look, and it leaves before the fill's disabled
        // and focus rules.
        if (look == PendingButtonLook::outlined) {
            button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid "
                                                 "%1; border-radius: 8px; font-size: 14px; padding: 0 12px; }")
                                      .arg(palette.role(VisualRole::accentText).name()));
            return;
        }
        // The fills made for white text; a disabled button reads in the muted text on a raised
        // surface. The style's focus ring is a line of the focus colour, which a fill of the
        // same hue hides, round a thin inner line that fades at the rounded corners: a focused
        // button is edged in the ring's inner colour deep enough to stand against its fill all
        // round, the ring's line over it.
        const QColor fill =
            palette.role(look == PendingButtonLook::buy ? VisualRole::accentFill : VisualRole::negativeFill);
        const QColor text = palette.color(ColorRole::onAccent);
        // The focus border of 4px plus 8px of padding equals the 12px of padding without focus, so
        // the caption keeps its room at the sides. Change one of these numbers and the others have
        // to follow.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; font-size: "
                           "14px; padding: 0 12px; } QPushButton:disabled { background: %3; color: %4; }"
                           " QPushButton:focus { border: 4px solid %5; padding: 0 8px; }")
                .arg(fill.name(), text.name(), palette.role(VisualRole::surfaceRaised).name(),
                     palette.role(VisualRole::mutedText).name(), palette.role(VisualRole::focusInner).name()));
    };
    restyle();
    new ThemeFollower(button, restyle);
    return button;
}

QLabel* pendingUserBox(const PendingOrder& order, QWidget* parent, const QString& name) {
    QLabel* user = pendingDialogLabel(order.userId, parent, name);
    user->setFrameShape(QFrame::StyledPanel);
    user->setMargin(8);
    return user;
}

// The side is fixed for the label's life, so the state property is set once; only the colour is
// worked out again. It starts from the label's current palette, which leaves the other colour
// roles as they are.
void pendingSideLabel(QLabel* label, bool buy) {
    label->setProperty(kVisualStateProperty, visualStateName(buy ? VisualState::buy : VisualState::negative));
    const auto recolour = [label, buy] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         ThemePalette::of(label).role(buy ? VisualRole::accentText : VisualRole::negative));
        label->setPalette(palette);
    };
    recolour();
    new ThemeFollower(label, recolour);
}

// Writes six decimals, then cuts trailing zeros and a bare point: 1.25 goes from "1.250000" to
// "1.25", and 100 from "100.000000" to "100". The loop ends once the point is gone, which is what
// keeps the zeros of 100. A value under half a millionth, such as 0.0000004, comes out as "0".
QString pendingTrimmedNumber(double value) {
    QString text = QString::number(value, 'f', 6);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

// The dialog's own buttons are switched off, since the content brings its answers with it. `self`
// is filled in only here, so a closure made earlier with the same shared pointer can reach the
// dialog once it is open.
CommonDialog* showPendingDialog(PendingOrderActionHost* book, CommonDialogOptions options,
                                const std::shared_ptr<QPointer<CommonDialog>>& self, bool scrollable, QWidget* answer) {
    options.showButtons = false;
    options.scrollable = scrollable;
    // The content goes with its answer when a copy of the dialog is open already.
    const QPointer<QWidget> shownAnswer(answer);
    *self = CommonDialog::show(book, std::move(options));
    // Focus moves only if the answer still exists and lies inside the dialog that was returned;
    // that dialog may be one opened before, with other content.
    if (*self && shownAnswer && (*self)->isAncestorOf(shownAnswer)) {
        shownAnswer->setFocus(Qt::PopupFocusReason);
        widget_tokens::showFocusRings(); // Enter presses it, however the question came
    }
    return *self;
}

// Asks for quotes under both the symbol code and the symbol, trimmed, with blanks and a repeated
// name left out. The release function is copied, so the destructor does not need the context to be
// alive.
PendingQuoteHold::PendingQuoteHold(const OrderBooksContext& context, const PendingOrder& order)
    : m_release(context.releaseQuotes) {
    for (const QString& s : {order.symbolCode.trimmed(), order.symbol.trimmed()}) {
        if (!s.isEmpty() && !m_symbols.contains(s))
            m_symbols << s;
    }
    // The list doubles as the record of what is held: it is emptied when nothing was requested, so
    // that the destructor does not release symbols this object never held.
    if (context.holdQuotes && !m_symbols.isEmpty())
        context.holdQuotes(m_symbols);
    else
        m_symbols.clear();
}

// Gives back exactly the names the constructor asked for.
PendingQuoteHold::~PendingQuoteHold() {
    if (m_release && !m_symbols.isEmpty())
        m_release(m_symbols);
}

PendingBidAskBoxes::PendingBidAskBoxes(const PendingOrder& order, QWidget* parent) : QWidget(parent), m_order(order) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_bid = addBox(row, QStringLiteral("Bid"), QStringLiteral("pendingBid"));
    m_ask = addBox(row, QStringLiteral("Ask"), QStringLiteral("pendingAsk"));
}

// Both boxes are priced from one lookup, so bid and ask belong to the same quote. The order is the
// copy taken at construction.
void PendingBidAskBoxes::reprice(const PositionQuoteBook& book, bool spreadAware) {
    const std::optional<PositionQuote> quote = PendingOrderLiveCmp::quoteFor(book, m_order);
    show(m_bid, PendingOrderLiveCmp::bidPrice(quote, m_order, spreadAware));
    show(m_ask, PendingOrderLiveCmp::askPrice(quote, m_order, spreadAware));
}

// The row must already be laid on a widget, as the constructor does: `parentWidget()` is the
// parent of the caption and the box, and it would be null for a loose layout.
AnimatedPriceBox* PendingBidAskBoxes::addBox(QHBoxLayout* row, const QString& caption, const QString& name) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* label = pendingDialogLabel(caption, row->parentWidget());
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* box =
        new AnimatedPriceBox(QStringLiteral("-"), std::nullopt, std::nullopt, std::nullopt, row->parentWidget());
    box->setObjectName(name);
    column->addWidget(box);
    row->addLayout(column);
    return box;
}

// Without a live price the box shows the order's trigger price without its sign, and passes on
// only the text, not a number.
void PendingBidAskBoxes::show(AnimatedPriceBox* box, std::optional<double> price) {
    if (price)
        box->setPrice(PendingOrderLiveCmp::formatPrice(price), *price);
    else
        box->setPrice(PendingOrderLiveCmp::formatPrice(std::abs(m_order.triggerPrice)));
}

// Signs are dropped and the quantity is made whole and at least 1. The lot size has to be settled
// before the starting pair is computed from it. An order with lots starts from its lot, one
// without starts from its quantity: -150 with 3 lots gives a lot size of 50 and starts from lot 3,
// while 150 with no lots gives a lot size of 1 and starts from quantity 150.
PendingOrderModifyValues::PendingOrderModifyValues(const PendingOrder& order)
    : m_order(order), m_price(std::abs(order.triggerPrice)), m_limit(!isStopType(order)) {
    m_quantity = std::clamp<qint64>(std::llround(std::abs(order.qty)), 1, kModifyMaxQuantity);
    m_lot = std::abs(order.lot) > 0 ? std::abs(order.lot) : 1;
    const qint64 implied = orderLotSize(order);
    m_lotSize = implied >= 1 ? implied : 1;
    const TradeLotQuantity lots(m_lotSize);
    const TradeLotQuantityValues start =
        std::abs(order.lot) > 0 ? lots.fromLot(std::abs(order.lot)) : lots.fromQuantity(m_quantity);
    m_quantity = start.quantity;
    m_lot = start.lot;
}

// The whole trimmed text must be a number: " 42 " gives 42, "42a" gives 0. `request()` refuses 0
// and below, so 0 can stand for no id.
qint64 PendingOrderModifyValues::orderIdOf(const PendingOrder& order) {
    bool ok = false;
    const qint64 id = order.id.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// 150 over 3 lots gives 50, and 100 over 3 lots gives 33 after rounding. 0 means that nothing can
// be derived, because the quantity rounds below 1 or there are no lots. A ratio that rounds to 0,
// such as 1 over 4 lots, is raised to 1 and so differs from that case.
qint64 PendingOrderModifyValues::orderLotSize(const PendingOrder& order) {
    const double q = std::round(std::abs(order.qty));
    const double l = std::abs(order.lot);
    if (q < 1 || !(l > 0))
        return 0;
    return std::clamp<qint64>(std::llround(q / l), 1, kModifyMaxQuantity);
}

// Looks for "SL" or "STOP" anywhere in the type, whatever its case, so "sl-m" counts as a stop.
// Every other text, an empty one too, is treated as a limit order.
bool PendingOrderModifyValues::isStopType(const PendingOrder& order) {
    const QString type = order.orderType.trimmed().toUpper();
    return type.contains(u"SL") || type.contains(u"STOP");
}

// Both members are taken from the returned pair, not the typed quantity itself, so that quantity
// and lot keep agreeing under the current lot size. The other setters follow the same rule.
void PendingOrderModifyValues::setQuantity(qint64 quantity) {
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).fromQuantity(quantity);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

void PendingOrderModifyValues::setLot(double lot) {
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).fromLot(lot);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

void PendingOrderModifyValues::lotPlus() {
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).incrementLotValue(m_lot);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

// An implied size above 1 wins over a learnt one; an implied 0 or 1 gives way. With 100 units in
// 100 lots the order implies 1, so a learnt 50 is adopted and the lot is worked out again for
// those 100 units. It starts from the quantity as it stands now, so what the user has typed is
// kept.
void PendingOrderModifyValues::adoptLotSize(qint64 lotSize) {
    if (orderLotSize(m_order) > 1 || lotSize <= 1 || lotSize == m_lotSize)
        return;
    m_lotSize = lotSize;
    setQuantity(m_quantity);
}

void PendingOrderModifyValues::lotMinus() {
    // Both conditions must hold for the step to be refused: a lot of 0.5 with quantity 25 still
    // goes down, and so does lot 1 with quantity 1.
    if (m_lot < 1 && m_quantity <= 1)
        return;
    const TradeLotQuantityValues v = TradeLotQuantity(m_lotSize).decrementLotValue(m_quantity, m_lot);
    m_quantity = v.quantity;
    m_lot = v.lot;
}

// The id is checked first, then the quantity, then the price, and the first failure is the one
// returned. The values themselves are left unchanged, so the dialog can ask again after an error.
Result<PendingOrderModification> PendingOrderModifyValues::request() const {
    // The price goes with the places typed (the field takes up to six), at least two for a
    // fraction, so that a pair's 1.0853 or a tick of 0.0025 is not rounded away; 0 is no price.
    const auto priceText = [](double price) { return orderPriceText(std::abs(price)); };
    PendingOrderModification out;
    out.orderId = orderIdOf(m_order);
    if (out.orderId <= 0)
        return ValidationFailure(QStringLiteral("Invalid order id."));
    out.quantity = m_quantity > 0 ? QString::number(m_quantity) : QStringLiteral("1");
    if (out.quantity.trimmed().isEmpty())
        return ValidationFailure(QStringLiteral("Enter a valid quantity."));
    // Falling back happens when the entered price yields no text: with 0 entered and a trigger
    // price of 250, the request carries 250. The price is refused only if the trigger price gives
    // no text either.
    QString price = priceText(m_price);
    if (price.isEmpty())
        price = priceText(m_order.triggerPrice);
    if (price.isEmpty())
        return ValidationFailure(QStringLiteral("Enter a valid price."));
    // The kind of order was settled at construction and decides which field carries the price; the
    // other one stays empty.
    if (m_limit)
        out.price = price;
    else
        out.stopPrice = price;
    return out;
}

// The explicit `hide()` matters: a child widget that was not hidden would appear together with its
// parent.
PendingOrderDetailsHost::PendingOrderDetailsHost(std::shared_ptr<const OrderBooksContext> context, QWidget* parent)
    : PendingOrderActionHost(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("pendingOrderDetailsHost"));
    hide();
}

PendingOrderDetailsHost::~PendingOrderDetailsHost() = default;

// Only direct children are searched, so a host belonging to a nested screen is not picked up. The
// new host is a child of `screen`, which deletes it.
PendingOrderDetailsHost* PendingOrderDetailsHost::of(QWidget* screen, std::shared_ptr<const OrderBooksContext> context,
                                                     std::function<void()> changed) {
    auto* host = screen->findChild<PendingOrderDetailsHost*>(QString(), Qt::FindDirectChildrenOnly);
    // `context` is used only when the host is made; an existing host keeps the one it has. The
    // callback is replaced at every call.
    if (!host)
        host = new PendingOrderDetailsHost(std::move(context), screen);
    host->m_changed = std::move(changed);
    return host;
}

QCoro::Task<Result<BulkCancelOrdersResult>> PendingOrderDetailsHost::cancelOrders(QList<qint64> orderIds) {
    // Everything needed from the host is read before the first suspension, since the screen may
    // delete it while the request runs. The task stays in a local of the coroutine until the reply
    // is in.
    OrdersRepository* orders = m_context->orders;
    auto request = orders->cancelOrdersBulk(std::move(orderIds));
    const Result<QJsonObject> reply = co_await request; // `this` is not used past this point
    // The failure is wrapped anew because the reply and the result carry different value types.
    if (!reply)
        co_return Failure(reply.failure());
    co_return BulkCancelOrdersResult::fromApiRoot(reply.value());
}

// Not a coroutine itself: it hands on the repository's task, so nothing here refers to the host
// afterwards. `updateOrder` takes the price before the quantity, the reverse of this method; the
// compiler would not notice a swap between the strings. No order type is given, unlike in
// `pendingToSuccess`.
QCoro::Task<Result<QString>> PendingOrderDetailsHost::modifyOrder(qint64 orderId, QString quantity, QString price,
                                                                  QString stopPrice) {
    return m_context->orders->updateOrder(orderId, std::nullopt, std::move(price), std::move(quantity),
                                          std::move(stopPrice));
}

QCoro::Task<Result<QString>> PendingOrderDetailsHost::pendingToSuccess(qint64 orderId) {
    return m_context->orders->updateOrder(orderId, QStringLiteral("MARKET"), QString(), QString(), QString());
}

// Runs the callback of the latest `of()` call, which may be empty.
void PendingOrderDetailsHost::orderChanged() {
    if (m_changed)
        m_changed();
}

} // namespace brakenvale
