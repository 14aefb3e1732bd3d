/*
 * Builds the order ticket's widgets, wires them to the services it is handed, and lays out, paints
 * and tears down the dialog. User input travels as events to the ticket's state holder, and
 * changes of that holder, the placement, the market feed and the depth session come back through
 * slots that refresh the widgets. The services outlive a single ticket, so the constructor first
 * takes over their present state, then builds, then connects, and the destructor undoes this in
 * reverse. Trade context reads are repeated when settings, user sections or announcements change.
 * Tab order and Enter are handled here too, because focus has to cross the panel, the chart and
 * the depth board.
 */
#include "features/order_entry/presentation/desktop/common_order_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/order_entry/presentation/desktop/common_order_dialog_internal.h"
#include "features/order_entry/presentation/desktop/order_depth_board.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// From 980 pixels wide the panel stands to the right of the market area; at 979 it moves below it.
// layoutAreas() and paintEvent() must test the same limit, or the dividing line is drawn in the
// wrong place.
constexpr int kWideLayoutWidth = 980;
constexpr int kWidePanelWidth = 400;
constexpr int kNarrowPanelHeight = 360;

} // namespace

// --- the dialog ---------------------------------------------------------------------------

CommonOrderDialog::CommonOrderDialog(OrderEntryServices services, std::optional<double> initialPrice, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_initialPrice(initialPrice) {
    setObjectName(QStringLiteral("common_order_dialog"));
    setFocusPolicy(Qt::StrongFocus);
    // The flag goes up before anything else touches the ticket, because readContextAgain below
    // does nothing while it is down.
    if (m_services.dialog) {
        m_services.dialog->dialogShown = true;
        const OrderDialogState s = m_services.dialog->state();
        // A given price replaces the ticket's only when it is above zero and really differs. With
        // 101.5 given, a ticket at 0 is updated, while one at 101.5000001 is left alone, as the
        // gap of 0.0000001 is under the tolerance. The negated test also counts a price that is
        // not a number as no price.
        if (initialPrice && *initialPrice > 0 && (!(s.price > 0) || std::abs(s.price - *initialPrice) > 1e-6))
            m_services.dialog->add(UpdatePriceEvent{*initialPrice});
        // Side and order type are noted from the copy taken before the price event, which gives
        // later change notices a starting point to be compared with.
        m_lastSide = s.isSell() ? QStringLiteral("sell") : QStringLiteral("buy");
        m_lastOrderType = s.orderType;
    }
    // The placement holder is shared by successive tickets and may still carry an earlier outcome,
    // so its present state is recorded before its signal is connected.
    if (m_services.placement)
        m_lastPlacement = m_services.placement->state();
    // The widgets must exist before any signal is connected, since the slots below draw into them.
    build();
    if (m_services.dialog)
        connect(m_services.dialog, &StateHolder::stateChanged, this, &CommonOrderDialog::onTicketChanged);
    if (m_services.placement)
        connect(m_services.placement, &StateHolder::stateChanged, this, &CommonOrderDialog::onPlacementState);
    if (m_services.market)
        connect(m_services.market, &OrderMarketFeed::changed, this, &CommonOrderDialog::onMarketChanged);
    if (m_services.depth)
        connect(m_services.depth, &OrderDepthSession::changed, this, [this] {
            // The price is synchronised first so that render() shows the ticket as that step
            // leaves it.
            syncLiveQuotePrice();
            render();
        });
    // The margins and limits the ticket shows are the trade settings' and, for a client, its own
    // sections' and its upline's, and its free margin the wallet's: a change of them, made while
    // the ticket is open or on its way before it opened, is read again quietly.
    QPointer<CommonOrderDialog> self = this;
    // Nothing is read again until a first context has loaded for a real symbol id, and only while
    // the ticket is shown. The read goes out for the symbol and client asked last, as a margin
    // read, so a newer answer wins over one still on its way. The guarded pointer keeps the
    // callback harmless once the dialog is gone.
    const auto readContextAgain = [self] {
        if (self && self->m_contextLoaded && self->m_contextSymbol > 0 && self->m_services.dialog &&
            self->m_services.dialog->dialogShown)
            fetchTradeContext(self, self->m_services.wallet, self->m_contextSymbol, true, self->m_contextProfile);
    };
    // Each watch is optional and takes the dialog as receiver, which ends the watch when the
    // dialog is destroyed.
    if (m_services.watchTradeSettings)
        m_services.watchTradeSettings(this, readContextAgain);
    if (m_services.watchUserSaves)
        m_services.watchUserSaves(this, readContextAgain);
    // An announcement concerns the ticket when it names the client it is for, else the signed-in
    // user (an administrator hears of its whole tree).
    if (m_services.watchAnnouncements)
        m_services.watchAnnouncements(this, [self, readContextAgain](qint64 profileId) {
            if (!self || profileId <= 0)
                return;
            // A chosen client decides alone: with client 42 on the ticket, an announcement for 7
            // is ignored even if 7 is the signed-in user. Without a client the signed-in check
            // decides, and where that check is not supplied every positive id counts as concerned.
            const bool concerned =
                self->m_contextProfile && *self->m_contextProfile > 0
                    ? *self->m_contextProfile == profileId
                    : !self->m_services.isSignedInProfile || self->m_services.isSignedInProfile(profileId);
            if (concerned)
                readContextAgain();
        });
    render();
    // A zero timer runs once control is back in the event loop, so this work does not hold up the
    // constructor. With the dialog as its context, it is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, &CommonOrderDialog::afterFirstFrame);
}

// The child widgets outlive this body: the QWidget base destructor deletes them later, when this
// class's own members are already gone. That is why the sources are disconnected before anything
// is closed.
CommonOrderDialog::~CommonOrderDialog() {
    // Nothing reaches the dialog while it goes: its own close of the ticket and the depth
    // board's close of the depth session would otherwise render a half-destroyed dialog.
    for (QObject* source : {static_cast<QObject*>(m_services.dialog), static_cast<QObject*>(m_services.placement),
                            static_cast<QObject*>(m_services.market), static_cast<QObject*>(m_services.depth)})
        if (source)
            disconnect(source, nullptr, this, nullptr);
    // The feed is shared and stays alive, so the symbols this ticket kept subscribed are given up
    // here; a ticket that held none leaves the feed untouched.
    if (m_services.market && !m_liveSymbols.isEmpty())
        m_services.market->keepSubscribed({});
    // The depth session also outlives the ticket. If it was priced for a client, that pricing is
    // cleared so that it does not carry over to the next ticket.
    if (m_services.depth && m_contextProfile && *m_contextProfile > 0)
        m_services.depth->priceFor(std::nullopt);
    if (m_services.dialog) {
        // The flag drops before the close event is sent, so whatever reacts to the close already
        // finds no dialog on screen. A ticket that is no longer open gets no second close.
        m_services.dialog->dialogShown = false;
        if (m_services.dialog->state().isOpen())
            m_services.dialog->add(CloseOrderDialogEvent{});
    }
}

void CommonOrderDialog::build() {
    // The fields start from a copy of the ticket's state, or from a default one when there is no
    // state holder, so the dialog can be built either way.
    const OrderDialogState s = m_services.dialog ? m_services.dialog->state() : OrderDialogState{};

    m_marketArea = new QWidget(this);
    auto* marketColumn = new QVBoxLayout(m_marketArea);
    marketColumn->setContentsMargins(0, 0, 0, 0);
    marketColumn->setSpacing(0);
    m_chart = makePlainLabel(
        QString(), {.pixelSize = 13, .alignment = Qt::AlignCenter, .objectName = QStringLiteral("order_chart_area")},
        m_marketArea);
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_depthBoard = new OrderPlaceDepthBoard(m_services.depth, s.exchange, s.symbol, m_marketArea);
    // Only the chart has a stretch factor, so it takes the height the depth board does not need.
    marketColumn->addWidget(m_chart, 1);
    marketColumn->addWidget(m_depthBoard);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("order_panel"));
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(16, 12, 16, 12);
    panel->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    // A long name (an option's) gives way to the day's change beside it, cut with an ellipsis.
    m_title = makePlainLabel(
        QStringLiteral("-"),
        {.pixelSize = 18, .weight = QFont::Bold, .elide = true, .objectName = QStringLiteral("order_title")}, m_panel);
    m_subtitle = makePlainLabel(
        QString(), {.pixelSize = 12, .elide = true, .objectName = QStringLiteral("order_subtitle")}, m_panel);
    // A click on the title block closes the ticket, as the close button and Escape do.
    for (QWidget* block : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_subtitle)}) {
        // A label has no clicked signal, so the dialog filters the labels' events and recognises
        // the click in eventFilter().
        block->setCursor(Qt::PointingHandCursor);
        block->installEventFilter(this);
    }
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_change = makePlainLabel(
        QString(), {.pixelSize = 12, .alignment = Qt::AlignRight, .objectName = QStringLiteral("order_change")},
        m_panel);
    m_changeArrow = makePlainLabel(QString(), {.objectName = QStringLiteral("order_change_arrow")}, m_panel);
    m_changeArrow->setFont(AppFonts::iconFont(20));
    header->addWidget(m_changeArrow);
    header->addWidget(m_change);
    auto* close = new QPushButton(m_panel);
    close->setObjectName(QStringLiteral("order_close_button"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    AppFonts::showIcon(close, IconGlyph::close, 18);
    close->setFlat(true);
    close->setFixedSize(28, 28);
    // The button takes no focus, so a click on it does not pull the keyboard away from the fields,
    // and focusChain() leaves it out of the Tab round.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &CommonOrderDialog::closeToMarketWatch);
    header->addWidget(close);
    panel->addLayout(header);

    auto* tiles = new QHBoxLayout;
    for (const char* name : {"Open", "High", "Low", "Close"}) {
        QLabel* tile =
            makePlainLabel(QString(),
                           {.pixelSize = 12,
                            .alignment = Qt::AlignCenter,
                            .objectName = QStringLiteral("order_quote_%1").arg(QString::fromLatin1(name).toLower())},
                           m_panel);
        // The caption is stored as a property because the label's text starts empty. The same word
        // in lower case ends the object name, so "High" gives order_quote_high.
        tile->setProperty("bv_caption", QString::fromLatin1(name));
        tiles->addWidget(tile, 1);
        m_quoteTiles.append(tile);
    }
    panel->addLayout(tiles);

    auto* sides = new QHBoxLayout;
    m_buyTab = new OrderTabButton(QStringLiteral("Buy"), OrderTabButton::Tone::buy, m_panel);
    applySemantics(m_buyTab, QStringLiteral("order_side_buy"), QStringLiteral("Buy"));
    m_sellTab = new OrderTabButton(QStringLiteral("Sell"), OrderTabButton::Tone::sell, m_panel);
    applySemantics(m_sellTab, QStringLiteral("order_side_sell"), QStringLiteral("Sell"));
    connect(m_buyTab, &QAbstractButton::clicked, this, [this] { selectSide(false); });
    connect(m_sellTab, &QAbstractButton::clicked, this, [this] { selectSide(true); });
    sides->addWidget(m_buyTab);
    sides->addWidget(m_sellTab);
    panel->addLayout(sides);

    m_margin = new TradeMarginStatsRow(m_panel);
    panel->addWidget(m_margin);

    // Only the fields scroll. The header, quotes, side tabs, margin row and place button stay
    // outside the scroll area and so remain in view when the narrow layout leaves 360 pixels for
    // the whole panel.
    auto* scroll = new QScrollArea(m_panel);
    m_fieldsScroll = scroll;
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent, because setWidget() below hands it to the scroll area, which then
    // owns and deletes it.
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("order_fields"));
    scroll->setObjectName(QStringLiteral("order_fields_scroll"));
    // The fields sit on the panel's own surface in both themes.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#order_fields_scroll, QWidget#order_fields { background: transparent; }"));
    fields->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Hands the ticket's state holder an event, while the dialog has one.
    const auto send = [this](auto event) {
        // The handlers below copy these two helpers rather than refer to them, since both are
        // locals that vanish when build() returns. Capturing the dialog alone is enough to reach
        // the state holder at the time of the call.
        if (m_services.dialog)
            m_services.dialog->add(std::move(event));
    };
    // The person changed what Place sends: a press from now on is a new order, even one whose
    // fields read as those of a press whose outcome was not known.
    const auto edited = [this](auto event) {
        // The form is marked changed before the event goes out, so anything the event sets off
        // already sees a new order.
        m_ticketForm.changed();
        if (m_services.dialog)
            m_services.dialog->add(std::move(event));
    };
    // Without a session check the user is treated as staff and gets the picker. In a client's own
    // session m_clientPicker stays null, which is why its users test it first.
    const bool clientSession = m_services.isClientSession && m_services.isClientSession();
    if (!clientSession) {
        m_clientPicker = new OrderDialogClientDropdown(m_services.clients, m_services.isSignedInUser, fields);
        m_clientPicker->setSignedInUserSnapshot(m_services.signedInUserSnapshot);
        connect(m_clientPicker, &OrderDialogClientDropdown::selected, this, [edited](const QString& name, qint64 id) {
            edited(UpdateClientNameEvent{name, id});
        });
        column->addWidget(m_clientPicker);
        // Enter on the field with a client chosen places the order instead of opening the list.
        m_clientPicker->dropdown()->installEventFilter(this);
    }
    auto* types = new QWidget(fields);
    applySemantics(types, QStringLiteral("order_type_dropdown"), QStringLiteral("Order Type"));
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(4);
    // Captions and values are read by the same index, so both tables need at least three entries
    // in matching order. Each tab's handler captures its own copy of the value, not the loop
    // counter.
    for (int i = 0; i < 3; ++i) {
        auto* tab =
            new OrderTabButton(QString::fromLatin1(kOrderTypeCaptions[i]), OrderTabButton::Tone::neutral, types);
        tab->setObjectName(
            QStringLiteral("order_type_%1").arg(QString::fromLatin1(kOrderTypeValues[i]).toLower().remove(u' ')));
        const QString value = QString::fromLatin1(kOrderTypeValues[i]);
        connect(tab, &QAbstractButton::clicked, this, [this, value] { selectOrderType(value); });
        typeRow->addWidget(tab);
        m_typeTabs.append(tab);
    }
    column->addWidget(types);

    auto* numbers = new QHBoxLayout;
    // Typing and stepping mark the form changed by different routes. Typed values go through plain
    // send, as the textEdited connection below does the marking; a step is no typing and emits no
    // textEdited, so it goes through edited. The lot field follows the same split.
    m_quantity = new OrderNumberField({.label = QStringLiteral("Qty"),
                                       .value = s.quantity,
                                       .min = 1,
                                       .max = 999'999'999,
                                       .step = 1,
                                       .liveUpdate = true,
                                       .onChanged = [send](qint64 v) { send(UpdateQuantityEvent{v}); },
                                       .onIncrement = [edited] { edited(IncrementQuantityEvent{}); },
                                       .onDecrement = [edited] { edited(DecrementQuantityEvent{}); },
                                       .semanticsId = QStringLiteral("order_quantity_input"),
                                       .semanticsLabel = QStringLiteral("Qty"),
                                       .keepInvalidEntry = true},
                                      fields);
    // Trailing zeros depend on the lot size the ticket has at this moment: a lot size of 1 keeps
    // them, 50 does not.
    m_lot = new OrderPriceField({.label = QStringLiteral("Lot"),
                                 .value = s.lot,
                                 .min = 0,
                                 .max = 999'999'999,
                                 .step = 1,
                                 .decimals = 2,
                                 .keepTrailingZeros = s.lotSize < 2,
                                 .liveUpdate = true,
                                 .onChanged = [send](double v) { send(UpdateLotEvent{v}); },
                                 .onIncrement = [edited] { edited(IncrementLotEvent{}); },
                                 .onDecrement = [edited] { edited(DecrementLotEvent{}); },
                                 .semanticsId = QStringLiteral("order_lot_input"),
                                 .semanticsLabel = QStringLiteral("Lot")},
                                fields);
    numbers->addWidget(m_quantity, 1);
    numbers->addWidget(m_lot, 1);
    column->addLayout(numbers);
    m_priceHolder = new QWidget(fields);
    auto* priceLayout = new QVBoxLayout(m_priceHolder);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    // Unlike quantity and lot, the price has live updating off, and each value it reports passes
    // through limitStopPrice(), so the ticket receives a price normalised to the symbol's tick
    // size instead of the raw entry.
    m_price = new OrderPriceField({.label = QStringLiteral("Limit price"),
                                   .value = s.price,
                                   .min = 0,
                                   .max = 999'999'999,
                                   .step = 1,
                                   .decimals = 2,
                                   .liveUpdate = false,
                                   .onChanged = [this, send](double v) { send(UpdatePriceEvent{limitStopPrice(v)}); },
                                   .semanticsId = QStringLiteral("order_price_input"),
                                   .semanticsLabel = QStringLiteral("Price")},
                                  m_priceHolder);
    priceLayout->addWidget(m_price);
    // The place button quotes the price being typed, the one a press would send; what is typed
    // makes the next press a new order.
    connect(m_price->input(), &QLineEdit::textEdited, this, [this] {
        m_ticketForm.changed();
        render();
    });
    connect(m_quantity->input(), &QLineEdit::textEdited, this, [this] {
        m_ticketForm.changed();
        render();
    });
    connect(m_lot->input(), &QLineEdit::textEdited, this, [this] { m_ticketForm.changed(); });
    column->addWidget(m_priceHolder);
    m_netPosition = new TradeNetPositionSummary(m_services.netPositions, fields, m_services.clientPositions);
    column->addWidget(m_netPosition);
    column->addStretch(1);
    // The layout has to be on the widget before it is handed over, or the scroll area does not
    // show the contents properly.
    scroll->setWidget(fields);
    panel->addWidget(scroll, 1);

    m_placeButton = new OrderPlaceButton(m_panel);
    AppToast::keepClear(m_placeButton);
    connect(m_placeButton, &QAbstractButton::clicked, this, [this] {
        // The side is read from the ticket at the moment of the press, so the button follows every
        // change of side without being wired again.
        if (m_services.dialog)
            placeSide(m_services.dialog->state().isSell());
    });
    panel->addWidget(m_placeButton);
    // No layout manages the two areas, so they are placed once here and again on each resize.
    layoutAreas();
}

// Places the market area and the panel by hand, leaving one free pixel between them for the line
// paintEvent() draws. There is nothing to place until build() has made the panel.
void CommonOrderDialog::layoutAreas() {
    if (!m_panel)
        return;
    if (width() >= kWideLayoutWidth) {
        // At 1280 wide the market area covers x 0 to 878, the line is at 879 and the panel begins
        // at 880.
        m_marketArea->setGeometry(0, 0, width() - kWidePanelWidth - 1, height());
        m_panel->setGeometry(width() - kWidePanelWidth, 0, kWidePanelWidth, height());
    } else {
        // At 800 high the market area gets 439 pixels, the line is at y 439 and the panel begins
        // at 440. In a window shorter than 361 the market height stops at zero instead of turning
        // negative.
        m_marketArea->setGeometry(0, 0, width(), std::max(0, height() - kNarrowPanelHeight - 1));
        m_panel->setGeometry(0, height() - kNarrowPanelHeight, width(), kNarrowPanelHeight);
    }
}

bool CommonOrderDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_title || watched == m_subtitle) && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release must fall inside the label, so a press that is dragged off it before letting
        // go does not close the ticket.
        if (mouse->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
            closeToMarketWatch();
            return true;
        }
    }
    if (m_clientPicker && watched == m_clientPicker->dropdown() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool chosen = m_services.dialog && m_services.dialog->state().clientProfileId.has_value();
        // Enter is taken only with a client chosen and the list closed. In the other cases it
        // passes on to the dropdown, which needs it to open the list or pick from it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chosen && !m_clientPicker->dropdown()->isOpen()) {
            submitFromKeyboard();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Collects the Tab stops afresh on every call, so controls shown, hidden or disabled since the
// last one are counted correctly. Qt's focus chain is a ring through the whole window; the walk
// starts at the chart, keeps what lies inside it and ends on coming back to it.
QList<QWidget*> CommonOrderDialog::focusChain() const {
    QList<QWidget*> chain{m_buyTab, m_sellTab};
    if (m_clientPicker)
        chain.append(m_clientPicker->dropdown());
    for (QAbstractButton* tab : m_typeTabs)
        chain.append(tab);
    chain << m_quantity->input() << m_lot->input() << m_price->input() << m_placeButton;
    // The market area beside the panel, after the place button: the chart's own stops in the
    // window's order, then the market depth's header.
    if (m_chartView)
        for (QWidget* w = m_chartView->nextInFocusChain(); w && w != m_chartView; w = w->nextInFocusChain())
            if (m_chartView->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !chain.contains(w))
                chain << w;
    if (m_depthBoard)
        chain << m_depthBoard->header();
    // Visibility is judged up to the dialog, so a field whose holder is hidden drops out along
    // with it.
    chain.removeIf([this](QWidget* w) { return !w->isVisibleTo(this) || !w->isEnabled(); });
    return chain;
}

// Replaces Qt's own Tab order with focusChain(), going round at both ends. Returning true tells Qt
// that the focus has moved.
bool CommonOrderDialog::focusNextPrevChild(bool next) {
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const QWidget* focused = QApplication::focusWidget();
    qsizetype at = -1;
    // The focus may sit on an inner part of a composite control, so a stop also matches when it
    // contains the focused widget.
    for (qsizetype i = 0; i < chain.size() && at < 0; ++i)
        if (focused && (chain[i] == focused || chain[i]->isAncestorOf(focused)))
            at = i;
    const qsizetype n = chain.size();
    // Adding n - 1 steps back without going negative. With five stops, forward from 4 gives 5 % 5
    // = 0 and back from 0 gives 4 % 5 = 4. If no stop has the focus, Tab begins at the first and
    // Shift+Tab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Only a stop inside the scrolled fields can be out of view, and the scroll area can bring
    // only its own contents into view.
    if (m_fieldsScroll && m_fieldsScroll->widget()->isAncestorOf(chain[to]))
        m_fieldsScroll->ensureWidgetVisible(chain[to]);
    return true;
}

void CommonOrderDialog::resizeEvent(QResizeEvent*) {
    layoutAreas();
}

// Paints the surface and the dividing line, and colours the labels from the current palette on the
// way, so a theme change takes effect with the next repaint.
void CommonOrderDialog::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.fillRect(rect(), palette.role(VisualRole::surface));
    p.setPen(palette.role(VisualRole::border));
    if (width() >= kWideLayoutWidth)
        p.drawLine(m_panel->x() - 1, 0, m_panel->x() - 1, height());
    else
        p.drawLine(0, m_panel->y() - 1, width(), m_panel->y() - 1);
    for (QLabel* label : {m_title, m_subtitle, m_chart})
        setOrderLabelColour(label,
                            label == m_title ? palette.role(VisualRole::title) : palette.role(VisualRole::muted));
    for (QLabel* tile : m_quoteTiles)
        setOrderLabelColour(tile, palette.role(VisualRole::text));
    // The day's change keeps its tone in the theme shown, between quotes as well.
    colourChange(palette);
    // The close button has no member of its own and is found by the object name build() gave it;
    // the two names must stay the same.
    if (auto* close = m_panel->findChild<QPushButton*>(QStringLiteral("order_close_button"))) {
        QPalette closePalette = close->palette();
        const QColor mark = close->underMouse() ? palette.role(VisualRole::title) : palette.role(VisualRole::muted);
        // Setting a palette asks for another repaint, so it is set only when the colour differs;
        // otherwise painting would keep setting itself off.
        if (closePalette.color(QPalette::ButtonText) != mark) {
            closePalette.setColor(QPalette::ButtonText, mark);
            close->setPalette(closePalette);
        }
    }
    // The exchange returns the old value, so only the first paint queues firstFrameShown(). The
    // zero timer lets this paint finish before that work begins.
    if (!std::exchange(m_painted, true))
        QTimer::singleShot(0, this, &CommonOrderDialog::firstFrameShown);
}

} // namespace brakenvale
