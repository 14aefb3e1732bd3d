#include "features/order_entry/presentation/desktop/common_order_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/utils/number_format.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/domain/order_ticket_chart.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/order_entry/presentation/desktop/order_depth_board.h"
#include "features/order_entry/presentation/desktop/order_result_dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

namespace brakenvale {

namespace {

constexpr int kWideLayoutWidth = 980;
constexpr int kWidePanelWidth = 400;
constexpr int kNarrowPanelHeight = 360;

const char* const kOrderTypeValues[] = {"MARKET", "LIMIT", "STOP LOSS"};
const char* const kOrderTypeCaptions[] = {"Market", "Limit", "Stop Loss"};

void setOrderLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == colour)
        return;
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QCoro::Task<Result<SymbolTradeContext>> orderNoContext() {
    co_return Failure(CacheFailure(QStringLiteral("Invalid symbol id.")));
}

} // namespace

// --- the dialog ---------------------------------------------------------------------------

CommonOrderDialog::CommonOrderDialog(OrderEntryServices services, std::optional<double> initialPrice, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_initialPrice(initialPrice) {
    setObjectName(QStringLiteral("common_order_dialog"));
    setFocusPolicy(Qt::StrongFocus);
    if (m_services.dialog) {
        m_services.dialog->dialogShown = true;
        const OrderDialogState s = m_services.dialog->state();
        if (initialPrice && *initialPrice > 0 && (!(s.price > 0) || std::abs(s.price - *initialPrice) > 1e-6))
            m_services.dialog->add(UpdatePriceEvent{*initialPrice});
        m_lastSide = s.isSell() ? QStringLiteral("sell") : QStringLiteral("buy");
        m_lastOrderType = s.orderType;
    }
    if (m_services.placement)
        m_lastPlacement = m_services.placement->state();
    build();
    if (m_services.dialog)
        connect(m_services.dialog, &StateHolder::stateChanged, this, &CommonOrderDialog::onTicketChanged);
    if (m_services.placement)
        connect(m_services.placement, &StateHolder::stateChanged, this, &CommonOrderDialog::onPlacementState);
    if (m_services.market)
        connect(m_services.market, &OrderMarketFeed::changed, this, &CommonOrderDialog::onMarketChanged);
    if (m_services.depth)
        connect(m_services.depth, &OrderDepthSession::changed, this, [this] {
            syncLiveQuotePrice();
            render();
        });
    render();
    QTimer::singleShot(0, this, &CommonOrderDialog::afterFirstFrame);
}

CommonOrderDialog::~CommonOrderDialog() {
    // Nothing reaches the dialog while it goes: its own close of the ticket and the depth
    // board's close of the depth session would otherwise render a half-destroyed dialog.
    for (QObject* source : {static_cast<QObject*>(m_services.dialog), static_cast<QObject*>(m_services.placement),
                            static_cast<QObject*>(m_services.market), static_cast<QObject*>(m_services.depth)})
        if (source)
            disconnect(source, nullptr, this, nullptr);
    if (m_services.market && !m_liveSymbols.isEmpty())
        m_services.market->keepSubscribed({});
    if (m_services.dialog) {
        m_services.dialog->dialogShown = false;
        if (m_services.dialog->state().isOpen())
            m_services.dialog->add(CloseOrderDialogEvent{});
    }
}

void CommonOrderDialog::build() {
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
    marketColumn->addWidget(m_chart, 1);
    marketColumn->addWidget(m_depthBoard);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("order_panel"));
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(16, 12, 16, 12);
    panel->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    m_title =
        makePlainLabel(QStringLiteral("-"),
                       {.pixelSize = 18, .weight = QFont::Bold, .objectName = QStringLiteral("order_title")}, m_panel);
    m_title->setCursor(Qt::PointingHandCursor);
    m_subtitle = makePlainLabel(QString(), {.pixelSize = 12, .objectName = QStringLiteral("order_subtitle")}, m_panel);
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

    auto* scroll = new QScrollArea(m_panel);
    m_fieldsScroll = scroll;
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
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
    const bool clientSession = m_services.isClientSession && m_services.isClientSession();
    if (!clientSession) {
        m_clientPicker = new OrderDialogClientDropdown(m_services.clients, m_services.isSignedInUser, fields);
        connect(m_clientPicker, &OrderDialogClientDropdown::selected, this, [this](const QString& name, qint64 id) {
            if (m_services.dialog)
                m_services.dialog->add(UpdateClientNameEvent{name, id});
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
    m_quantity = new OrderNumberField({.label = QStringLiteral("Qty"),
                                       .value = s.quantity,
                                       .min = 1,
                                       .max = 999'999'999,
                                       .step = 1,
                                       .liveUpdate = true,
                                       .onChanged =
                                           [this](qint64 v) {
                                               if (m_services.dialog)
                                                   m_services.dialog->add(UpdateQuantityEvent{v});
                                           },
                                       .onIncrement =
                                           [this] {
                                               if (m_services.dialog)
                                                   m_services.dialog->add(IncrementQuantityEvent{});
                                           },
                                       .onDecrement =
                                           [this] {
                                               if (m_services.dialog)
                                                   m_services.dialog->add(DecrementQuantityEvent{});
                                           },
                                       .semanticsId = QStringLiteral("order_quantity_input"),
                                       .semanticsLabel = QStringLiteral("Qty"),
                                       .keepInvalidEntry = true},
                                      fields);
    m_lot = new OrderPriceField({.label = QStringLiteral("Lot"),
                                 .value = s.lot,
                                 .min = 0,
                                 .max = 999'999'999,
                                 .step = 1,
                                 .decimals = 2,
                                 .keepTrailingZeros = s.lotSize < 2,
                                 .liveUpdate = true,
                                 .onChanged =
                                     [this](double v) {
                                         if (m_services.dialog)
                                             m_services.dialog->add(UpdateLotEvent{v});
                                     },
                                 .onIncrement =
                                     [this] {
                                         if (m_services.dialog)
                                             m_services.dialog->add(IncrementLotEvent{});
                                     },
                                 .onDecrement =
                                     [this] {
                                         if (m_services.dialog)
                                             m_services.dialog->add(DecrementLotEvent{});
                                     },
                                 .semanticsId = QStringLiteral("order_lot_input"),
                                 .semanticsLabel = QStringLiteral("Lot")},
                                fields);
    numbers->addWidget(m_quantity, 1);
    numbers->addWidget(m_lot, 1);
    column->addLayout(numbers);
    m_priceHolder = new QWidget(fields);
    auto* priceLayout = new QVBoxLayout(m_priceHolder);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    m_price = new OrderPriceField({.label = QStringLiteral("Limit price"),
                                   .value = s.price,
                                   .min = 0,
                                   .max = 999'999'999,
                                   .step = 1,
                                   .decimals = 2,
                                   .liveUpdate = false,
                                   .onChanged =
                                       [this](double v) {
                                           if (m_services.dialog)
                                               m_services.dialog->add(UpdatePriceEvent{limitStopPrice(v)});
                                       },
                                   .semanticsId = QStringLiteral("order_price_input"),
                                   .semanticsLabel = QStringLiteral("Price")},
                                  m_priceHolder);
    priceLayout->addWidget(m_price);
    // The place button quotes the price being typed, the one a press would send.
    connect(m_price->input(), &QLineEdit::textEdited, this, [this] { render(); });
    column->addWidget(m_priceHolder);
    m_netPosition = new TradeNetPositionSummary(m_services.netPositions, fields);
    column->addWidget(m_netPosition);
    column->addStretch(1);
    scroll->setWidget(fields);
    panel->addWidget(scroll, 1);

    m_placeButton = new OrderPlaceButton(m_panel);
    connect(m_placeButton, &QAbstractButton::clicked, this, [this] {
        if (m_services.dialog)
            placeSide(m_services.dialog->state().isSell());
    });
    panel->addWidget(m_placeButton);
    layoutAreas();
}

void CommonOrderDialog::layoutAreas() {
    if (!m_panel)
        return;
    if (width() >= kWideLayoutWidth) {
        m_marketArea->setGeometry(0, 0, width() - kWidePanelWidth - 1, height());
        m_panel->setGeometry(width() - kWidePanelWidth, 0, kWidePanelWidth, height());
    } else {
        m_marketArea->setGeometry(0, 0, width(), std::max(0, height() - kNarrowPanelHeight - 1));
        m_panel->setGeometry(0, height() - kNarrowPanelHeight, width(), kNarrowPanelHeight);
    }
}

bool CommonOrderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (m_clientPicker && watched == m_clientPicker->dropdown() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool chosen = m_services.dialog && m_services.dialog->state().clientProfileId.has_value();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chosen && !m_clientPicker->dropdown()->isOpen()) {
            submitFromKeyboard();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> CommonOrderDialog::focusChain() const {
    QList<QWidget*> chain{m_buyTab, m_sellTab};
    if (m_clientPicker)
        chain.append(m_clientPicker->dropdown());
    for (QAbstractButton* tab : m_typeTabs)
        chain.append(tab);
    chain << m_quantity->input() << m_lot->input() << m_price->input() << m_placeButton;
    chain.removeIf([this](QWidget* w) { return !w->isVisibleTo(this) || !w->isEnabled(); });
    return chain;
}

bool CommonOrderDialog::focusNextPrevChild(bool next) {
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const QWidget* focused = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < chain.size() && at < 0; ++i)
        if (focused && (chain[i] == focused || chain[i]->isAncestorOf(focused)))
            at = i;
    const qsizetype n = chain.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (m_fieldsScroll && m_fieldsScroll->widget()->isAncestorOf(chain[to]))
        m_fieldsScroll->ensureWidgetVisible(chain[to]);
    return true;
}

void CommonOrderDialog::resizeEvent(QResizeEvent*) {
    layoutAreas();
}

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
    if (auto* close = m_panel->findChild<QPushButton*>(QStringLiteral("order_close_button"))) {
        QPalette closePalette = close->palette();
        const QColor mark = close->underMouse() ? palette.role(VisualRole::title) : palette.role(VisualRole::muted);
        if (closePalette.color(QPalette::ButtonText) != mark) {
            closePalette.setColor(QPalette::ButtonText, mark);
            close->setPalette(closePalette);
        }
    }
}

QString CommonOrderDialog::symbolDisplayLabel() const {
    const OrderDialogState s = m_services.dialog ? m_services.dialog->state() : OrderDialogState{};
    if (!s.symbolTitle.trimmed().isEmpty())
        return s.symbolTitle.trimmed();
    if (const std::optional<MarketItem> row = liveItem(); row && !row->title.trimmed().isEmpty())
        return row->title.trimmed();
    return s.symbol.trimmed();
}

std::optional<MarketItem> CommonOrderDialog::liveItem() const {
    if (!m_services.market || !m_services.dialog)
        return std::nullopt;
    const std::optional<TradeMarketSnapshot> snapshot = m_services.market->snapshot();
    if (!snapshot)
        return std::nullopt;
    const OrderDialogState s = m_services.dialog->state();
    std::optional<MarketItem> row = findMarketWatchItem(*snapshot, s.exchange, s.symbol);
    if (row) {
        if (const std::optional<MarketQuoteTick> quote = liveQuoteForSymbol(*snapshot, s.symbol)) {
            if (quote->bid > 0)
                row->buyPrice = quote->bid;
            if (quote->ask > 0)
                row->sellPrice = quote->ask;
            if (quote->last > 0)
                row->ltp = quote->last;
            for (auto [field, value] : {std::pair{&row->open, quote->open}, std::pair{&row->high, quote->high},
                                        std::pair{&row->low, quote->low}, std::pair{&row->close, quote->close}})
                if (value > 0)
                    *field = value;
            row->netChange = quote->change;
            row->netChangePercent = quote->changePercent;
        }
    }
    return row;
}

void CommonOrderDialog::render() {
    if (!m_services.dialog)
        return;
    const OrderDialogState s = m_services.dialog->state();
    const ThemePalette palette = ThemePalette::of(this);
    const std::optional<MarketItem> row = liveItem();
    const QString label = symbolDisplayLabel();
    m_title->setText(label.isEmpty() ? QStringLiteral("-") : label);
    const QString exchange = row ? row->exchange.trimmed() : s.exchange.trimmed();
    QString subtitle = exchange;
    if (row && row->expiry)
        subtitle += (subtitle.isEmpty() ? QString() : QStringLiteral(" · ")) +
                    row->expiry->toLocalTime().toString(QStringLiteral("dd MMM yyyy"));
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    if (row) {
        const double pct = row->netChangePercent;
        QString change = QString::number(row->netChange, 'f', 2);
        while (change.contains(u'.') && change.endsWith(u'0'))
            change.chop(1);
        if (change.endsWith(u'.'))
            change.chop(1);
        if (row->netChange > 0)
            change.prepend(u'+');
        m_change->setText(QStringLiteral("%1%2%\n%3 today")
                              .arg(pct == 0 ? QStringLiteral("– ") : QString())
                              .arg(QString::number(std::abs(pct), 'f', 2), change));
        m_changeArrow->setText(pct > 0   ? AppFonts::iconText(IconGlyph::arrowDropUp)
                               : pct < 0 ? AppFonts::iconText(IconGlyph::arrowDropDown)
                                         : QString());
        const QColor tone = pct > 0   ? palette.role(VisualRole::accentText)
                            : pct < 0 ? palette.role(VisualRole::negativeText)
                                      : palette.role(VisualRole::mutedText);
        setOrderLabelColour(m_change, tone);
        setOrderLabelColour(m_changeArrow, tone);
    }
    m_change->setVisible(row.has_value());
    m_changeArrow->setVisible(row.has_value() && !m_changeArrow->text().isEmpty());
    const double quotes[] = {row ? row->open : 0, row ? row->high : 0, row ? row->low : 0, row ? row->close : 0};
    for (int i = 0; i < m_quoteTiles.size(); ++i) {
        m_quoteTiles[i]->setVisible(row.has_value());
        const QString value = quotes[i] == 0
                                  ? QStringLiteral("—")
                                  : NumberFormatter::formatMarketWatchPrice(quotes[i], row ? row->symbol : QString(),
                                                                            row ? row->title : QString());
        m_quoteTiles[i]->setText(m_quoteTiles[i]->property("bv_caption").toString() + u'\n' + value);
    }
    m_buyTab->setChecked(!s.isSell());
    m_sellTab->setChecked(s.isSell());
    const QString type = s.orderType.trimmed().toUpper();
    for (int i = 0; i < m_typeTabs.size(); ++i)
        m_typeTabs[i]->setChecked(type == QString::fromLatin1(kOrderTypeValues[i]));
    if (m_clientPicker)
        m_clientPicker->setSelectedName(s.clientName);
    m_quantity->setValue(s.quantity);
    m_lot->setValue(s.lot);

    const QString request = requestOrderType(s.orderType);
    const bool market = request == u"MARKET";
    // The price field is made once and updated in place: a render may run inside the field's own
    // Enter or focus-out (its commit changes the ticket), so the field is never replaced here,
    // and text the user is typing stays (the field keeps its text while it has focus).
    if (!market) {
        const std::optional<double> tick = s.tickSize > 0 ? std::optional<double>(s.tickSize) : std::nullopt;
        m_price->setCaption(type == u"LIMIT" ? QStringLiteral("Limit price") : QStringLiteral("Stop price"));
        m_price->setPrecision(TradeOrderPricePrecision::limitStopFractionDigits(tick),
                              TradeOrderPricePrecision::limitStopStep(s.symbol, label, tick));
        m_price->setValue(s.price);
    }
    m_priceHolder->setVisible(!market);

    const double actionQuote = market
                                   ? resolveMarketQuotePrice(m_services, s.exchange, s.isSell(), s.symbol, std::nullopt)
                                   : limitStopPrice(m_price->pendingValue());
    m_margin->setFigures(m_tradeContext, m_marginLoading, s.quantity, s.lot, actionQuote);
    const std::optional<TradeMarketSnapshot> snapshot =
        m_services.market ? m_services.market->snapshot() : std::nullopt;
    m_netPosition->setTarget(s.exchange, s.symbol, s.symbolTitle, s.symbolId,
                             buildTradePositionLookupSymbols(s.exchange, s.symbol, s.symbolTitle, row ? &*row : nullptr,
                                                             snapshot ? &*snapshot : nullptr, s.symbolId));
    QString caption = s.isSell() ? QStringLiteral("Sell ") : QStringLiteral("Buy ");
    caption += QString::number(s.quantity) + u' ';
    if (!label.isEmpty())
        caption += label;
    caption += QStringLiteral(" @ ") + formatTradeTicketPrice(s.symbol, s.symbolTitle, actionQuote);
    m_placeButton->setText(caption);
    applySemantics(m_placeButton, QStringLiteral("order_submit_button"), caption);
    m_placeButton->setSell(s.isSell());
    m_placeButton->setBusy(m_services.placement && m_services.placement->state().status == PlaceOrderStatus::loading);
    m_depthBoard->setTarget(s.exchange, s.symbol);
    m_chart->setText(s.symbol.trimmed().isEmpty() ? QString() : label + QStringLiteral(" · 5m"));
    showChartFor(s.symbol.trimmed(), label);
    update();
}

// The chart of the ticket's symbol, made anew when the ticket is re-targeted to another one.
void CommonOrderDialog::showChartFor(const QString& symbol, const QString& label) {
    if (!m_services.chart || symbol == m_chartSymbol)
        return;
    m_chartSymbol = symbol;
    delete m_chartView;
    m_chartView = nullptr;
    m_chart->setVisible(symbol.isEmpty());
    if (symbol.isEmpty())
        return;
    QPointer<CommonOrderDialog> self(this);
    m_chartView = m_services.chart->create(
        symbol, label,
        [self] {
            if (self)
                self->closeToMarketWatch();
        },
        m_marketArea);
    if (auto* column = qobject_cast<QVBoxLayout*>(m_marketArea->layout()))
        column->insertWidget(0, m_chartView, 1);
}

void CommonOrderDialog::afterFirstFrame() {
    if (!m_services.dialog || !m_services.dialog->dialogShown)
        return;
    const OrderDialogState s = m_services.dialog->state();
    if (m_initialPrice && *m_initialPrice > 0 && !(s.price > 0))
        m_services.dialog->add(UpdatePriceEvent{*m_initialPrice});
    else
        syncLiveQuotePrice();
    const QString symbol = s.symbol.trimmed();
    if (!symbol.isEmpty() && m_services.market && m_liveSymbols != QStringList{symbol}) {
        m_liveSymbols = QStringList{symbol};
        m_services.market->keepSubscribed(m_liveSymbols);
    }
    // The trade context, once for the dialog's life; it also answers the tick size of its symbol.
    const std::optional<MarketItem> row = liveItem();
    const qint64 id = s.symbolId && *s.symbolId >= 1 ? *s.symbolId : row && row->symbolId ? *row->symbolId : 0;
    if (id > 0 && !m_contextLoaded) {
        m_contextLoaded = true;
        m_marginLoading = true;
        m_askedTickSizes.insert(id, 0);
        render();
        fetchTradeContext(QPointer<CommonOrderDialog>(this), m_services.wallet, id, true);
    }
    refreshSizes();
    focusPlaceButton();
    if (m_services.depth && m_services.depth->isOpen())
        m_services.depth->close();
}

void CommonOrderDialog::refreshSizes() {
    if (!m_services.dialog)
        return;
    const OrderDialogState s = m_services.dialog->state();
    const QString symbol = s.symbol.trimmed();
    if (symbol.isEmpty())
        return;
    const std::optional<TradeMarketSnapshot> snapshot =
        m_services.market ? m_services.market->snapshot() : std::nullopt;
    const std::optional<MarketItem> row = snapshot ? findMarketWatchItem(*snapshot, s.exchange, symbol) : std::nullopt;
    const std::optional<qint64> id = s.symbolId ? s.symbolId : row ? row->symbolId : std::nullopt;
    if (s.lotSize < 2 && snapshot) {
        const qint64 lot =
            resolveTradeLotSize(s.exchange, row ? &*row : nullptr, &*snapshot, symbol,
                                row && row->lotSize > 0 ? std::optional<qint64>(row->lotSize) : std::nullopt, id);
        if (lot > 0 && lot != s.lotSize)
            m_services.dialog->add(SetLotSizeEvent{lot});
    }
    if (!(s.tickSize > 0)) {
        const double local =
            snapshot ? resolveTradeTickSize(s.exchange, row ? &*row : nullptr, &*snapshot, symbol, id) : 0;
        if (local > 0)
            m_services.dialog->add(SetTickSizeEvent{local});
        if (id && *id >= 1)
            requestTickSize(*id);
    }
}

void CommonOrderDialog::requestTickSize(qint64 symbolId) {
    // Asked once per symbol for the dialog's life: one request in flight, then its answer kept.
    if (m_askedTickSizes.contains(symbolId)) {
        const double known = m_askedTickSizes.value(symbolId);
        if (known > 0 && m_services.dialog && std::abs(m_services.dialog->state().tickSize - known) >= 1e-12)
            m_services.dialog->add(SetTickSizeEvent{known});
        return;
    }
    m_askedTickSizes.insert(symbolId, 0);
    fetchTradeContext(QPointer<CommonOrderDialog>(this), m_services.wallet, symbolId, false);
}

QCoro::Task<> CommonOrderDialog::fetchTradeContext(QPointer<CommonOrderDialog> self, TradeWalletRepository* wallet,
                                                   qint64 symbolId, bool forMargin) {
    if (!self)
        co_return;
    ++self->m_tradeContextRequests;
    auto loading = wallet ? wallet->getSymbolTradeContext(symbolId) : orderNoContext();
    const Result<SymbolTradeContext> result = co_await loading;
    if (!self)
        co_return;
    if (result.isOk()) {
        self->m_askedTickSizes.insert(symbolId, result.value().tickSize);
        if (forMargin)
            self->m_tradeContext = result.value();
        OrderDialogBloc* bloc = self->m_services.dialog;
        if (bloc && bloc->dialogShown && result.value().tickSize > 0 &&
            std::abs(bloc->state().tickSize - result.value().tickSize) >= 1e-12)
            bloc->add(SetTickSizeEvent{result.value().tickSize});
    }
    if (forMargin)
        self->m_marginLoading = false;
    self->render();
}

void CommonOrderDialog::onMarketChanged() {
    syncLiveQuotePrice();
    refreshSizes();
    render();
}

double CommonOrderDialog::liveQuotePrice() const {
    const OrderDialogState s = m_services.dialog->state();
    return resolveMarketQuotePrice(m_services, s.exchange, s.isSell(), s.symbol, std::nullopt);
}

void CommonOrderDialog::syncLiveQuotePrice() {
    if (!m_services.dialog)
        return;
    const OrderDialogState s = m_services.dialog->state();
    if (!s.isOpen() || requestOrderType(s.orderType) != u"MARKET")
        return;
    const double live = liveQuotePrice();
    if (live > 0 && std::abs(live - s.price) >= 1e-6)
        m_services.dialog->add(UpdatePriceEvent{live});
}

void CommonOrderDialog::onTicketChanged() {
    const OrderDialogState s = m_services.dialog->state();
    const QString side = s.isSell() ? QStringLiteral("sell") : QStringLiteral("buy");
    const bool changed = side != m_lastSide || s.orderType != m_lastOrderType;
    m_lastSide = side;
    m_lastOrderType = s.orderType;
    if (changed && s.isOpen()) {
        syncLiveQuotePrice();
        focusPlaceButton();
    }
    render();
}

void CommonOrderDialog::focusPlaceButton() {
    QTimer::singleShot(0, this, [this] {
        if (m_services.dialog && m_services.dialog->dialogShown && m_placeButton->isEnabled())
            m_placeButton->setFocus(Qt::OtherFocusReason);
    });
}

void CommonOrderDialog::selectSide(bool isSell) {
    if (!m_services.dialog || m_services.dialog->state().isSell() == isSell)
        return;
    m_services.dialog->add(SetOrderSideEvent{isSell});
    syncLiveQuotePrice();
}

void CommonOrderDialog::selectOrderType(const QString& value) {
    if (!m_services.dialog)
        return;
    const double remembered = m_services.dialog->state().price;
    m_services.dialog->add(UpdateOrderTypeEvent{value});
    // The ticket has taken the new type already (its handlers run at once): the starting price
    // is set now, not on a later turn, where it would overwrite a price typed meanwhile.
    if (!m_services.dialog->dialogShown)
        return;
    if (requestOrderType(value) == u"MARKET") {
        syncLiveQuotePrice();
        return;
    }
    const double price = remembered > 0 ? remembered : liveQuotePrice();
    if (price > 0)
        m_services.dialog->add(UpdatePriceEvent{limitStopPrice(price)});
}

double CommonOrderDialog::limitStopPrice(double typed) const {
    const double tick = m_services.dialog ? m_services.dialog->state().tickSize : 0;
    return TradeOrderPricePrecision::normalizeLimitStopPrice(typed,
                                                             tick > 0 ? std::optional<double>(tick) : std::nullopt);
}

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

void CommonOrderDialog::submitOrder() {
    if (!m_services.dialog || !m_services.placement)
        return;
    const OrderDialogState s = m_services.dialog->state();
    const QString type = requestOrderType(s.orderType);
    if (s.symbol.trimmed().isEmpty())
        return warn(QStringLiteral("Select a symbol before placing an order."));
    const bool clientSession = m_services.isClientSession && m_services.isClientSession();
    if (!clientSession && !(s.clientProfileId && *s.clientProfileId >= 1))
        return warn(QStringLiteral("Select a client before placing an order."));
    // A cleared or zero quantity is no order of one unit.
    if (m_quantity && !m_quantity->hasEntry())
        return warn(QStringLiteral("Enter a valid quantity."));
    if (type == u"LIMIT" && !(s.price > 0))
        return warn(QStringLiteral("Enter a price for limit orders."));
    if (type == u"SL" && !(s.price > 0))
        return warn(QStringLiteral("Enter a stop price for stop orders."));
    if (m_services.placement->state().status == PlaceOrderStatus::loading)
        return;
    PlaceOrderParams params;
    params.symbol = s.symbol.trimmed();
    params.isSell = s.isSell();
    params.orderType = type;
    params.volume = tradeVolume(s);
    if (type == u"LIMIT")
        params.price = s.price;
    if (type == u"SL")
        params.stopPrice = s.price;
    if (!clientSession)
        params.profileId = s.clientProfileId;
    m_services.placement->add(SubmitPlaceOrderEvent{params});
}

void CommonOrderDialog::warn(const QString& message) {
    // At the window's top edge: the place button sits at the panel's foot in both layouts.
    AppToast::show(this, {.message = message, .tone = SnackBarTone::warning, .margin = QMargins(16, 64, 16, 0)});
}

void CommonOrderDialog::submitFromKeyboard() {
    if (!(m_services.placement && m_services.placement->state().status == PlaceOrderStatus::loading))
        submitOrder();
}

void CommonOrderDialog::onPlacementState() {
    const PlaceOrderState now = m_services.placement->state();
    const PlaceOrderState before = m_lastPlacement;
    m_lastPlacement = now;
    render();
    if (!PlaceOrderState::isApiResultTransition(before, now) || !m_services.dialog)
        return;
    const OrderDialogState s = m_services.dialog->state();
    const QString sessionUser = m_services.sessionUserName ? m_services.sessionUserName() : QString();
    const QString client = resolveTradeClientName(s.clientName, sessionUser).value_or(QString());
    if (now.status == PlaceOrderStatus::success) {
        if (!now.order)
            return;
        OrderSuccessDetails details;
        details.isSell = s.isSell();
        details.symbol = now.order->symbol.isEmpty() ? s.symbol : now.order->symbol;
        details.exchange = s.exchange;
        bool ok = false;
        const qint64 lots = now.order->lots.trimmed().toLongLong(&ok);
        details.quantity = ok ? lots : s.quantity;
        QString shown = now.order->displayPrice();
        shown.remove(QStringLiteral("—"));
        const double price = shown.trimmed().toDouble(&ok);
        details.price = ok ? price : s.price;
        details.clientName = client;
        QPointer<QWidget> window = this->window();
        m_services.dialog->add(CloseOrderDialogEvent{});
        m_services.placement->add(ResetPlaceOrderEvent{});
        closeToMarketWatch();
        if (window)
            OrderResultDialog::showSuccess(window, details);
        return;
    }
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
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<CommonDialog*>(w);
    hide();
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
    QWidget::keyPressEvent(event);
}

} // namespace brakenvale
