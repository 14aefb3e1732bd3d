/*
 * Keeps the order ticket in step with the live market: it merges the market snapshot's quotes into
 * the watch row, chooses the price an order would go at, and redraws the ticket's widgets from the
 * bloc's state. Changes to the ticket go out as events on m_services.dialog, and render() then
 * paints whatever that state holds, so the widgets are a picture of it rather than its source.
 * Market ticks enter through onMarketChanged(), ticket edits through onTicketChanged(), and the
 * symbol's trade context through the coroutine fetchTradeContext(), which may resume after the
 * ticket has moved on or been destroyed. The chart waits for firstFrameShown(), while the opening
 * price, the subscription and the first context read start in afterFirstFrame().
 */
#include "features/order_entry/presentation/desktop/common_order_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/marked_up_price.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/domain/order_ticket_chart.h"
#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/order_entry/presentation/desktop/common_order_dialog_internal.h"
#include "features/order_entry/presentation/desktop/order_depth_board.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// Stands in for the wallet's read when there is no wallet, so fetchTradeContext awaits one kind of
// task and treats the lack as an ordinary failed result.
QCoro::Task<Result<SymbolTradeContext>> orderNoContext() {
    co_return Failure(CacheFailure(QStringLiteral("Invalid symbol id.")));
}

} // namespace

// Takes the first name that is not blank after trimming: the ticket's own title, the watch row's
// title, then the bare symbol. The result can still be empty, which render() shows as a dash.
QString CommonOrderDialog::symbolDisplayLabel() const {
    const OrderDialogState s = m_services.dialog ? m_services.dialog->state() : OrderDialogState{};
    if (!s.symbolTitle.trimmed().isEmpty())
        return s.symbolTitle.trimmed();
    if (const std::optional<MarketItem> row = liveItem(); row && !row->title.trimmed().isEmpty())
        return row->title.trimmed();
    return s.symbol.trimmed();
}

// The watch row of the ticket's symbol with the newest tick laid over it. The row is this method's
// own value, so the changes below do not reach the snapshot. Empty when a service, the snapshot or
// the row itself is lacking.
std::optional<MarketItem> CommonOrderDialog::liveItem() const {
    if (!m_services.market || !m_services.dialog)
        return std::nullopt;
    const std::optional<TradeMarketSnapshot> snapshot = m_services.market->snapshot();
    if (!snapshot)
        return std::nullopt;
    const OrderDialogState s = m_services.dialog->state();
    std::optional<MarketItem> row = findMarketWatchItem(*snapshot, s.exchange, s.symbol);
    if (row) {
        // A price of zero or less in the tick counts as not told and leaves the row's figure
        // standing: with a tick of last 0 and high 120, ltp keeps the row's value and high becomes
        // 120.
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
            // The changes are copied without the test for a positive value, since zero and
            // negative changes are real figures.
            row->netChange = quote->change;
            row->netChangePercent = quote->changePercent;
        }
    }
    return row;
}

// Works from the stored m_changeSign alone, so the colours can be set for a palette without
// reading the market again. render() must store the sign before it calls this.
void CommonOrderDialog::colourChange(const ThemePalette& palette) {
    const QColor tone = m_changeSign > 0   ? palette.role(VisualRole::accentText)
                        : m_changeSign < 0 ? palette.role(VisualRole::negative)
                                           : palette.role(VisualRole::mutedText);
    setOrderLabelColour(m_change, tone);
    setOrderLabelColour(m_changeArrow, tone);
}

// Safe to repeat at each change: it updates the existing widgets from one copy of the state and
// leaves alone a chart that already shows the symbol. Without a row the change and quote tiles are
// hidden, while the rest is still drawn from the ticket.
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
        QString change = realToFixed(row->netChange);
        // Drops the zeros after the decimal point, then a bare point: "12.50" becomes "12.5" and
        // "3.00" becomes "3". The test for a point keeps the zeros of a whole number such as
        // "100".
        while (change.contains(u'.') && change.endsWith(u'0'))
            change.chop(1);
        if (change.endsWith(u'.'))
            change.chop(1);
        if (row->netChange > 0)
            change.prepend(u'+');
        // The percentage is shown without its sign, which the arrow and the colour carry, while
        // the change below it keeps its own. With pct -1.25 and a change text of "-12.5" the label
        // reads "1.25%" over "-12.5 today".
        m_change->setText(QStringLiteral("%1%2%\n%3 today")
                              .arg(pct == 0 ? QStringLiteral("– ") : QString())
                              .arg(realToFixed(std::abs(pct)), change));
        m_changeArrow->setText(pct > 0   ? AppFonts::iconText(IconGlyph::arrowDropUp)
                               : pct < 0 ? AppFonts::iconText(IconGlyph::arrowDropDown)
                                         : QString());
        m_changeSign = pct > 0 ? 1 : pct < 0 ? -1 : 0;
        colourChange(palette);
    }
    m_change->setVisible(row.has_value());
    m_changeArrow->setVisible(row.has_value() && !m_changeArrow->text().isEmpty());
    // The order here must match that of m_quoteTiles, and there may be no more than four tiles, as
    // the loop indexes this array by the tile's position.
    const double quotes[] = {row ? row->open : 0, row ? row->high : 0, row ? row->low : 0, row ? row->close : 0};
    for (int i = 0; i < m_quoteTiles.size(); ++i) {
        m_quoteTiles[i]->setVisible(row.has_value());
        const QString value = quotes[i] == 0
                                  ? QStringLiteral("—")
                                  : NumberFormatter::formatMarketWatchPrice(quotes[i], row ? row->symbol : QString(),
                                                                            row ? row->title : QString());
        // The caption comes from the tile's property because the tile's text is overwritten with
        // caption and value together at each render.
        m_quoteTiles[i]->setText(m_quoteTiles[i]->property("bv_caption").toString() + u'\n' + value);
    }
    m_buyTab->setChecked(!s.isSell());
    m_sellTab->setChecked(s.isSell());
    const QString type = s.orderType.trimmed().toUpper();
    // Tab i stands for kOrderTypeValues[i], so the tabs must be built in that array's order.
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
        // A tick size that is not positive is passed on as no value, so the precision helpers can
        // tell an unknown tick from a real one.
        const std::optional<double> tick = s.tickSize > 0 ? std::optional<double>(s.tickSize) : std::nullopt;
        m_price->setCaption(type == u"LIMIT" ? QStringLiteral("Limit price") : QStringLiteral("Stop price"));
        m_price->setPrecision(TradeOrderPricePrecision::limitStopFractionDigits(tick),
                              TradeOrderPricePrecision::limitStopStep(s.symbol, label, tick));
        // Set after the precision, so the field already has the symbol's digits and step when the
        // value arrives.
        m_price->setValue(s.price);
    }
    m_priceHolder->setVisible(!market);

    // A limit or stop order is priced from the field's pending value rather than from the state,
    // so the margin and the button's caption follow a price that is not committed yet.
    const double actionQuote = market ? liveQuotePrice() : limitStopPrice(m_price->pendingValue());
    // A cleared quantity field reports nothing while it is typed in (the ticket keeps its last
    // quantity for the next step): what the ticket shows follows the field, no quantity.
    const bool cleared = m_quantity->input()->text().trimmed().isEmpty();
    const qint64 quantity = cleared ? 0 : s.quantity;
    if (cleared)
        m_lot->showBlank(); // no quantity, no lots: never the last quantity's
    m_margin->setFigures(m_tradeContext, m_marginLoading, quantity, cleared ? 0 : s.lot, actionQuote);
    const std::optional<TradeMarketSnapshot> snapshot =
        m_services.market ? m_services.market->snapshot() : std::nullopt;
    m_netPosition->setTarget(s.exchange, s.symbol, s.symbolTitle, s.symbolId,
                             buildTradePositionLookupSymbols(s.exchange, s.symbol, s.symbolTitle, row ? &*row : nullptr,
                                                             snapshot ? &*snapshot : nullptr, s.symbolId));
    // Staff fill the ticket in for the client chosen: its position, not a row of their book.
    m_netPosition->setClient(m_clientPicker != nullptr, s.clientProfileId);
    // A sell of 75 reads "Sell 75 ", the label, then " @ " and the price. With the quantity field
    // cleared the number is 0, matching the margin figures.
    QString caption = s.isSell() ? QStringLiteral("Sell ") : QStringLiteral("Buy ");
    caption += QString::number(quantity) + u' ';
    if (!label.isEmpty())
        caption += label;
    caption += QStringLiteral(" @ ") + formatTradeTicketPrice(s.symbol, s.symbolTitle, actionQuote);
    m_placeButton->setText(caption);
    applySemantics(m_placeButton, QStringLiteral("order_submit_button"), caption);
    m_placeButton->setSell(s.isSell());
    m_placeButton->setBusy(m_services.placement && m_services.placement->state().status == LoadStatus::loading);
    m_depthBoard->setTarget(s.exchange, s.symbol);
    m_chart->setText(s.symbol.trimmed().isEmpty() ? QString() : label + QStringLiteral(" · 5m"));
    showChartFor(s.symbol.trimmed(), label);
    update();
}

// The chart of the ticket's symbol, made anew when the ticket is re-targeted to another one.
void CommonOrderDialog::showChartFor(const QString& symbol, const QString& label) {
    // render() calls this each time, so an unchanged symbol has to end here or the chart would be
    // rebuilt on every market tick. Only the symbol is compared: a new label alone does not
    // rebuild the chart.
    if (!m_services.chart || symbol == m_chartSymbol)
        return;
    m_chartSymbol = symbol;
    m_chartLabel = label;
    delete m_chartView;
    m_chartView = nullptr;
    // Before the first frame the chart is only noted as waiting, and the m_chart label holds its
    // place. firstFrameShown() takes it up from there.
    m_chartWaits = !symbol.isEmpty() && !m_firstFrameShown;
    m_chart->setVisible(symbol.isEmpty() || m_chartWaits);
    if (symbol.isEmpty() || m_chartWaits)
        return;
    // The callback is handed to the chart and may run later, so it holds a guarded pointer, which
    // turns null once the dialog is destroyed.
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

void CommonOrderDialog::firstFrameShown() {
    m_firstFrameShown = true;
    if (!std::exchange(m_chartWaits, false))
        return;
    // m_chartSymbol is emptied as it is read, because showChartFor returns at once for a symbol
    // equal to it and the waiting chart would never be made. m_firstFrameShown is already true
    // here, so the call does not put the chart off again.
    const QString symbol = std::exchange(m_chartSymbol, QString());
    showChartFor(symbol, m_chartLabel);
}

void CommonOrderDialog::afterFirstFrame() {
    if (!m_services.dialog || !m_services.dialog->dialogShown)
        return;
    const OrderDialogState s = m_services.dialog->state();
    // The price the dialog was opened with is used only while the ticket has none of its own.
    // Otherwise the live quote is tried, which affects market orders alone.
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
        // Marks the symbol as asked before refreshSizes() runs below, so that no second request
        // goes out for the tick size this same read will bring.
        m_askedTickSizes.insert(id, 0);
        loadMarginContext(id, s.clientProfileId);
    }
    refreshSizes();
    focusPlaceButton();
    if (m_services.depth && m_services.depth->isOpen())
        m_services.depth->close();
}

// Fills in the lot and tick sizes the ticket still lacks, from the snapshot where it can. It runs
// on each market change, so a size already known is left alone and sends no event.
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
    // A lot size of 0 or 1 counts as not settled yet, so it is looked up again. If the lookup also
    // gives 1 for a ticket at 1, no event is sent.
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
        // Asked even when the snapshot gave a tick size: the local one serves until the answer
        // comes, and fetchTradeContext replaces it if the two differ.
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
    // Zero means asked with no usable tick size so far. It is stored before the read starts, so
    // market changes arriving meanwhile do not ask again, and it stays after a failure, so this
    // method does not retry.
    m_askedTickSizes.insert(symbolId, 0);
    fetchTradeContext(QPointer<CommonOrderDialog>(this), m_services.wallet, symbolId, false);
}

// The symbol and profile are stored before the render and the read. onTicketChanged() compares
// against m_contextProfile, so the stored value stops it from starting the same load again, and
// while m_marginLoading is set clientMarketPrice() answers 0 for a chosen client.
void CommonOrderDialog::loadMarginContext(qint64 symbolId, std::optional<qint64> profileId) {
    m_contextSymbol = symbolId;
    m_contextProfile = profileId;
    m_marginLoading = true;
    render();
    fetchTradeContext(QPointer<CommonOrderDialog>(this), m_services.wallet, symbolId, true, profileId);
}

// Callers drop the returned task: a QCoro task starts at once and runs on by itself after it
// suspends. The dialog is therefore held by QPointer and tested again after the await, as it may
// be gone by then.
QCoro::Task<> CommonOrderDialog::fetchTradeContext(QPointer<CommonOrderDialog> self, TradeWalletRepository* wallet,
                                                   qint64 symbolId, bool forMargin, std::optional<qint64> profileId) {
    if (!self)
        co_return;
    ++self->m_tradeContextRequests;
    // Numbers the margin reads so that only the latest counts. If read 1 is for one client and
    // read 2 for the next, a late answer to read 1 finds m_marginRead at 2 and is dropped, leaving
    // the loading flag to read 2. Reads for the tick size alone take no number and are not dropped
    // this way.
    const int read = forMargin ? ++self->m_marginRead : 0;
    auto loading = wallet ? wallet->getSymbolTradeContext(symbolId, profileId) : orderNoContext();
    const Result<SymbolTradeContext> result = co_await loading;
    if (!self)
        co_return;
    // A margin read that a newer one (another client chosen) has overtaken is dropped.
    if (forMargin && read != self->m_marginRead)
        co_return;
    if (result.isOk()) {
        self->m_askedTickSizes.insert(symbolId, result.value().tickSize);
        if (forMargin)
            self->m_tradeContext = result.value();
        // A ticket staff hold for a client prices its depth, and so its market price, under the
        // client's spread, the one its fill takes.
        if (forMargin && profileId && *profileId > 0 && self->m_services.depth)
            self->m_services.depth->priceFor(result.value().spread);
        self->takeServerLotSize(result.value(), symbolId);
        OrderDialogBloc* bloc = self->m_services.dialog;
        if (bloc && bloc->dialogShown && result.value().tickSize > 0 &&
            std::abs(bloc->state().tickSize - result.value().tickSize) >= 1e-12)
            bloc->add(SetTickSizeEvent{result.value().tickSize});
    }
    // Cleared after a failed read too, or the margin figures would stay in their loading state.
    if (forMargin)
        self->m_marginLoading = false;
    self->render();
}

// The ticket's own id comes first, then the watch row's. Ids below 1 are not valid, and 0 means
// that none is known.
qint64 CommonOrderDialog::ticketSymbolId() const {
    if (!m_services.dialog)
        return 0;
    const OrderDialogState s = m_services.dialog->state();
    if (s.symbolId && *s.symbolId >= 1)
        return *s.symbolId;
    const std::optional<MarketItem> row = liveItem();
    return row && row->symbolId && *row->symbolId >= 1 ? *row->symbolId : 0;
}

// Takes the lot size of an answer only if the server gave one, it is at least 1, it differs from
// the ticket's, and the ticket still holds the symbol asked about, which may have changed during
// the read. Returns true when it sent the event.
bool CommonOrderDialog::takeServerLotSize(const SymbolTradeContext& context, qint64 symbolId) {
    OrderDialogBloc* bloc = m_services.dialog;
    if (!bloc || !bloc->dialogShown || !context.lotSizeGiven || context.lotSize < 1 || symbolId != ticketSymbolId() ||
        context.lotSize == bloc->state().lotSize)
        return false;
    bloc->add(SetLotSizeEvent{context.lotSize});
    return true;
}

// m_windowLeft pairs each activation with an earlier deactivation. The exchange runs only for
// WindowActivate, thanks to the order of the tests, and clears the mark even if a later test
// fails. Should a load still be in flight, this newer read overtakes it and clears its loading
// flag.
bool CommonOrderDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate)
        m_windowLeft = true;
    // Back from elsewhere (not the window's first activation): read again, quietly, the margin
    // figures keeping what they show until the answer.
    if (event->type() == QEvent::WindowActivate && std::exchange(m_windowLeft, false) && m_contextLoaded &&
        m_contextSymbol > 0 && m_services.dialog && m_services.dialog->dialogShown)
        fetchTradeContext(QPointer<CommonOrderDialog>(this), m_services.wallet, m_contextSymbol, true,
                          m_contextProfile);
    return QWidget::event(event);
}

void CommonOrderDialog::onMarketChanged() {
    syncLiveQuotePrice();
    refreshSizes();
    render();
}

// Gives one of three answers: no value means no client price applies and the caller uses the
// watch's; 0 means the client's price is not known yet and must not be replaced by the watch's; a
// positive value is the price to use.
std::optional<double> CommonOrderDialog::clientMarketPrice(const OrderDialogState& s) const {
    if (!m_contextProfile || *m_contextProfile <= 0)
        return std::nullopt;
    if (m_marginLoading)
        return 0.0;
    const std::optional<TradeSpread> spread = m_tradeContext ? m_tradeContext->spread : std::nullopt;
    if (!spread)
        return std::nullopt; // no spread of the client's told: the watch's price, as before
    if (m_services.depth && m_services.depth->isOpen())
        if (const double depth = quoteFromDepth(m_services.depth->data(), s.isSell()); depth > 0)
            return depth;
    // No depth priced yet (or the board folded): the watch's feed quote under the client's spread.
    const std::optional<TradeMarketSnapshot> snapshot =
        m_services.market ? m_services.market->snapshot() : std::nullopt;
    const std::optional<MarketQuoteTick> quote = snapshot ? liveQuoteForSymbol(*snapshot, s.symbol) : std::nullopt;
    if (!quote)
        return 0.0;
    // The spread's percentage does not touch the sell side; only its rounding does. A bid of 101.6
    // gives 102 under an active spread that rounds, and 101.6 otherwise.
    if (s.isSell())
        return spread->active && spread->rounding && quote->bid > 0 ? std::round(quote->bid) : quote->bid;
    if (!(quote->feedAsk > 0))
        return 0.0; // an ask another spread marked is not the client's
    return spread->active ? markedUpAsk(quote->feedAsk, spread->percent, spread->rounding) : quote->feedAsk;
}

// Needs m_services.dialog to be set, which render() and syncLiveQuotePrice() check before they
// call. A client price of 0 is still a value, so it is returned as it is and does not fall through
// to the market quote.
double CommonOrderDialog::liveQuotePrice() const {
    const OrderDialogState s = m_services.dialog->state();
    if (const std::optional<double> client = clientMarketPrice(s))
        return *client;
    return resolveMarketQuotePrice(m_services, s.exchange, s.isSell(), s.symbol, std::nullopt);
}

// Moves the ticket's price to the live one for open market orders only, so a limit or stop price
// is not overwritten by a tick.
void CommonOrderDialog::syncLiveQuotePrice() {
    if (!m_services.dialog)
        return;
    const OrderDialogState s = m_services.dialog->state();
    if (!s.isOpen() || requestOrderType(s.orderType) != u"MARKET")
        return;
    const double live = liveQuotePrice();
    // A price of 0 means none is known and keeps the ticket's last one. The tolerance stops events
    // for an unchanged price: 101.25 against 101.25 sends nothing, 101.30 does.
    if (live > 0 && std::abs(live - s.price) >= 1e-6)
        m_services.dialog->add(UpdatePriceEvent{live});
}

// Needs m_services.dialog to be set, as it is read without a check. Focus moves only when the side
// or the type differs from the last call, so a change of price or quantity does not take the caret
// from the field being typed in.
void CommonOrderDialog::onTicketChanged() {
    const OrderDialogState s = m_services.dialog->state();
    const QString side = s.isSell() ? QStringLiteral("sell") : QStringLiteral("buy");
    const bool typeChanged = s.orderType != m_lastOrderType;
    const bool changed = side != m_lastSide || typeChanged;
    // Stored before any event is sent below: if that event's change leads back here, the side and
    // type already match and the focus is not moved a second time.
    m_lastSide = side;
    m_lastOrderType = s.orderType;
    if (changed && s.isOpen()) {
        syncLiveQuotePrice();
        // A type placed at a price asks for that price next, chosen by the mouse or the keyboard:
        // the caret goes to the price field with its text selected, so what is typed is the
        // price and Enter never places the pre-filled one unseen; a side or the market type goes
        // to the place button.
        if (typeChanged && requestOrderType(s.orderType) != u"MARKET")
            focusPriceField();
        else
            focusPlaceButton();
    }
    // The margin figures are the chosen client's: a new client reads them again.
    if (s.isOpen() && m_contextLoaded && m_contextSymbol > 0 && s.clientProfileId != m_contextProfile)
        loadMarginContext(m_contextSymbol, s.clientProfileId);
    render();
}

} // namespace brakenvale
