/*
 * Shows the order book and day's quote of one symbol, and keeps the depth session, the market
 * watch selection and an open order ticket on that symbol. Picks made in the dropdowns go to the
 * session as events, and its state changes come back through onDepthChanged, which updates the
 * other two and then the pickers and book. A new selection in the market watch travels the other
 * way through onMarketWatchChanged. Each direction sends only what differs, which lets the
 * exchange settle. The ownsSession flag decides whether leaving the dialog closes the session.
 */
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/panel_lookups.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// F3, F6, F8 and F9 leave for these routes, in this order; closeAndNavigate passes them to the
// navigate callback.
constexpr QLatin1StringView kPendingRoute{"/pending_order-orders"};
constexpr QLatin1StringView kPositionsRoute{"/net-position"};
constexpr QLatin1StringView kTradesRoute{"/trades"};
constexpr QLatin1StringView kDealsRoute{"/deals"};

// The book and the day's quote, painted from the session's data.
class DepthBookView final : public QWidget {
public:
    explicit DepthBookView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("market_depth_book"));
        // The panels leave the gap between them and their rounded corners unpainted, so Qt must
        // still fill the background before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // The layout inside is fixed at 176 + 132 + 8 = 316 pixels; a smaller widget would cut off
        // the lower cards.
        setMinimumHeight(kBookHeight + kCardsHeight + kGap);
    }

    void setData(std::optional<MarketDepthData> data) {
        // State changes that leave the depth data equal stop here and cost no repaint.
        if (data == m_data)
            return;
        m_data = std::move(data);
        // The best levels as a screen reader reads them, in the book's own texts.
        const auto best = [this](const QList<MarketDepthRow>& rows) {
            // A side without rows is read as price 0, the same text its blank rows show.
            return marketDepthLevelPriceText(m_data && !rows.isEmpty() ? rows.first().price : 0);
        };
        setAccessibleName(m_data ? QStringLiteral("Bid %1 / Ask %2").arg(best(m_data->bidRows), best(m_data->askRows))
                                 : QString());
        update();
    }

    QSize sizeHint() const override { return {330, kBookHeight + kCardsHeight + kGap}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read on each paint rather than kept, so a changed palette shows with the next repaint.
        const ThemePalette palette = ThemePalette::of(this);
        // The side tones as text: deep enough to read on the raised panels.
        const QColor bid = palette.role(VisualRole::accentText);
        const QColor ask = palette.role(VisualRole::negative);
        // Without data a default record is drawn, so the frame, labels and blank rows stay in
        // place while a symbol has no book yet.
        const MarketDepthData data = m_data.value_or(MarketDepthData{});
        const QList<MarketDepthRow> bids = marketDepthShownRows(data.bidRows);
        const QList<MarketDepthRow> asks = marketDepthShownRows(data.askRows);
        // One maximum serves both sides, so bar lengths compare across the book: with a best bid
        // of 100 and a largest ask of 400, the bid's bar fills a quarter of its row and the ask's
        // the whole row.
        qint64 largest = 0;
        for (const QList<MarketDepthRow>* side : {&bids, &asks})
            for (const MarketDepthRow& r : *side)
                largest = std::max(largest, r.quantity);
        // The right column takes what is left after the halving, so an odd width loses no pixel:
        // 331 gives 161 on the left and 162 on the right.
        const int half = (width() - kGap) / 2;
        paintSide(p, palette, QRect(0, 0, half, kBookHeight), QStringLiteral("Bid"), bid, bids, largest,
                  m_data ? data.totalBidQty() : 0, true);
        paintSide(p, palette, QRect(half + kGap, 0, width() - half - kGap, kBookHeight), QStringLiteral("Asked"), ask,
                  asks, largest, m_data ? data.totalAskQty() : 0, false);
        const int top = kBookHeight + kGap;
        const QList<Card> left{{QStringLiteral("Lot Size"), double(data.lotSize), {}, false},
                               {QStringLiteral("LTP"), data.ltp, bid, true},
                               {QStringLiteral("Volume"), double(data.volume), {}, false},
                               {QStringLiteral("Avg. Price"), data.avgPrice, {}, false},
                               {QStringLiteral("L.CRKT"), data.lowerCkt, ask, false}};
        const QList<Card> right{{QStringLiteral("Open"), data.open, {}, false},
                                {QStringLiteral("High"), data.high, bid, false},
                                {QStringLiteral("Low"), data.low, ask, false},
                                {QStringLiteral("Close"), data.close, {}, false},
                                {QStringLiteral("U.CRKT"), data.upperCkt, bid, false}};
        paintCards(p, palette, QRect(0, top, half, kCardsHeight), left);
        paintCards(p, palette, QRect(half + kGap, top, width() - half - kGap, kCardsHeight), right);
    }

private:
    // One label and value line below the book. A colour left invalid ({}) falls back to the
    // palette's text colour; a chip shows its value on a filled pill instead.
    struct Card {
        QString label;
        double value;
        QColor colour;
        bool chip;
    };

    static constexpr int kRow = 24;
    // Seven rows (header, five levels, total) plus the 4-pixel inset paintSide takes at top and
    // bottom: 24 * 7 + 8 = 176. Changing the number of levels means changing this,
    // marketDepthShownRows and the footer's row together.
    static constexpr int kBookHeight = kRow * 7 + 8;
    // Five cards plus the 6-pixel inset paintCards takes at top and bottom: 24 * 5 + 12 = 132. A
    // sixth card in either list would fall outside the panel.
    static constexpr int kCardsHeight = kRow * 5 + 12;
    static constexpr int kGap = 8;

    void panel(QPainter& p, const ThemePalette& palette, const QRect& box) const {
        p.setPen(palette.role(VisualRole::border));
        p.setBrush(palette.role(VisualRole::surfaceRaised));
        // The outline is centred on the path, so half a pixel inwards keeps a one-pixel border
        // sharp and inside the box.
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

    // Lays the side out on a grid of kRow: the header in row 0, the levels in rows 1 to 5 and the
    // total in row 6. It expects five rows at most, as marketDepthShownRows returns them; a sixth
    // would be drawn over the total.
    void paintSide(QPainter& p, const ThemePalette& palette, const QRect& box, const QString& title,
                   const QColor& colour, const QList<MarketDepthRow>& rows, qint64 largest, qint64 total,
                   bool isBid) const {
        panel(p, palette, box);
        const QRect inner = box.adjusted(8, 4, -8, -4);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        QRect header(inner.left(), inner.top(), inner.width(), kRow);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(header.left() + 4, header.center().y() + 1), 3.5, 3.5);
        p.setPen(colour);
        p.drawText(header.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title.toUpper());
        p.setPen(palette.role(VisualRole::mutedText));
        p.drawText(header, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("QTY"));
        p.setFont(font());
        for (int i = 0; i < rows.size(); ++i) {
            const QRect line(inner.left(), inner.top() + kRow * (i + 1), inner.width(), kRow);
            const double fraction = marketDepthBarFraction(rows[i].quantity, largest);
            if (fraction > 0) {
                // A light wash of the side's plain tone, light enough that its price reads on it.
                const int w = int(std::round(line.width() * fraction));
                QColor bar = palette.role(isBid ? VisualRole::accent : VisualRole::negative);
                bar.setAlphaF(0.06f);
                // Bid bars grow leftwards from the right edge and ask bars rightwards from the
                // left edge, so both start at the middle of the book. QRect::right() is left +
                // width - 1, hence the + 1: a full-width bar begins exactly at line.left().
                const QRect barBox = isBid ? QRect(line.right() - w + 1, line.top() + 2, w, line.height() - 4)
                                           : QRect(line.left(), line.top() + 2, w, line.height() - 4);
                p.fillRect(barBox, bar);
            }
            p.setPen(colour);
            p.drawText(line.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       marketDepthLevelPriceText(rows[i].price));
            p.setPen(palette.role(VisualRole::text));
            p.drawText(line.adjusted(0, 0, -2, 0), Qt::AlignVCenter | Qt::AlignRight,
                       QString::number(rows[i].quantity));
        }
        // Its place is fixed below the five levels (6 * 24 = 144 pixels down) and doesn't depend
        // on how many rows were passed.
        const QRect footer(inner.left(), inner.top() + kRow * 6, inner.width(), kRow);
        p.setPen(palette.role(VisualRole::border));
        p.drawLine(footer.topLeft(), footer.topRight());
        p.setFont(bold);
        p.setPen(palette.role(VisualRole::mutedText));
        p.drawText(footer, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TOTAL"));
        p.setPen(palette.role(VisualRole::title));
        p.drawText(footer, Qt::AlignVCenter | Qt::AlignRight, QString::number(total));
        p.setFont(font());
    }

    void paintCards(QPainter& p, const ThemePalette& palette, const QRect& box, const QList<Card>& cards) const {
        panel(p, palette, box);
        const QRect inner = box.adjusted(8, 6, -8, -6);
        for (int i = 0; i < cards.size(); ++i) {
            const Card& card = cards[i];
            const QRect line(inner.left(), inner.top() + kRow * i, inner.width(), kRow);
            p.setPen(palette.role(VisualRole::mutedText));
            p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, card.label);
            const QString text = marketDepthCardValueText(card.value);
            if (card.chip) {
                // The pill follows the text's width with 6 pixels to spare on each side, and its
                // right edge lines up with the plain values.
                const int w = p.fontMetrics().horizontalAdvance(text) + 12;
                const QRectF chip(line.right() - w + 1, line.top() + 3, w, line.height() - 6);
                // The last price in white on the accent fill made for white text.
                p.setPen(Qt::NoPen);
                p.setBrush(palette.role(VisualRole::accentFill));
                p.drawRoundedRect(chip, 4, 4);
                p.setPen(palette.color(ColorRole::onAccent));
                p.drawText(chip, Qt::AlignCenter, text);
                continue;
            }
            p.setPen(card.colour.isValid() ? card.colour : palette.role(VisualRole::text));
            p.drawText(line, Qt::AlignVCenter | Qt::AlignRight, text);
        }
    }

    std::optional<MarketDepthData> m_data;
};

// Names that differ only in case or blanks count as equal, so " nse" and "NSE" cause no update
// between the session, the ticket and the market watch.
bool sameNormalized(const QString& a, const QString& b) {
    return normalizeDepthSymbol(a) == normalizeDepthSymbol(b);
}

} // namespace

// Chooses the format by size and fraction: 0.5, and also 0, go to the market watch formatter,
// 101.25 goes to realToFixed, and 101 is written as plain digits without grouping.
QString marketDepthLevelPriceText(double price) {
    if (std::fabs(price) < 1)
        return NumberFormatter::formatMarketWatchPrice(price);
    if (price != std::floor(price))
        return realToFixed(price);
    return QString::number(qint64(price));
}

QString marketDepthCardValueText(double value) {
    if (value == 0)
        return QStringLiteral("0");
    if (std::isfinite(value) && value == std::floor(value))
        return NumberFormatter::formatWithCommas(qint64(std::llround(value)));
    return NumberFormatter::formatMarketWatchPrice(value);
}

// Gives each distinct symbol one label that leads back to it. Only the first record of a symbol
// counts, and a blank title falls back to the symbol itself. The labels keep the records' order;
// sorting is left to the caller.
SymbolPickerLabels buildSymbolPickerLabels(const QList<SymbolSetting>& records) {
    SymbolPickerLabels out;
    QSet<QString> seenSymbols;
    for (const SymbolSetting& record : records) {
        if (seenSymbols.contains(record.symbol))
            continue;
        seenSymbols.insert(record.symbol);
        const QString title = record.title.trimmed();
        const QString base = title.isEmpty() ? record.symbol : title;
        QString label = base;
        // Labels are the lookup keys, so two symbols must never share one. Three symbols titled
        // "Gold" become "Gold", "Gold (2)" and "Gold (3)"; the count goes on until a free label is
        // found.
        for (int n = 2; out.symbolByLabel.contains(label); ++n)
            label = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        out.symbolByLabel.insert(label, record.symbol);
        out.labels.append(label);
    }
    return out;
}

// Returns exactly five rows, so both sides line up whatever the feed sends: three rows get two
// default ones appended, and eight are cut to the first five, which are the best prices in the
// feed's order.
QList<MarketDepthRow> marketDepthShownRows(const QList<MarketDepthRow>& rows) {
    QList<MarketDepthRow> shown = rows.mid(0, 5);
    while (shown.size() < 5)
        shown.append(MarketDepthRow{});
    return shown;
}

// The share of the row a level's bar covers: 50 of 200 gives 0.25. An empty book, with a largest
// quantity of 0, returns 0 before the division, and the clamp turns a negative quantity into no
// bar.
double marketDepthBarFraction(qint64 quantity, qint64 largest) {
    if (largest <= 0)
        return 0;
    return std::clamp(double(quantity) / double(largest), 0.0, 1.0);
}

class MarketDepthDialog::Impl {
public:
    MarketDepthDialog* q = nullptr;
    QPointer<QWidget> opener;
    MarketDepthDialogServices s;
    // The holders may go before the dialog (the window closes last): every use checks these.
    QPointer<MarketDepthBloc> depthGuard;
    QPointer<MarketWatchBloc> marketWatchGuard;
    AppDropdown* exchange = nullptr;
    AppDropdown* symbol = nullptr;
    DepthBookView* book = nullptr;
    SymbolPickerLabels labels;
    // The picker labels in their shown order (sorted in plain text order).
    QStringList sortedLabels;
    bool lotSizeLookupInFlight = false;
    // The session is this dialog's until somebody else closes it.
    bool ownsSession = true;
    // This and the last* fields below hold what was handled last. stateChanged doesn't say what
    // changed, so the two change handlers find out by comparing with them.
    MarketDepthState lastDepth;
    std::optional<QString> lastSelectedId;
    QList<SymbolSetting> lastExchangeSymbols;
    QList<TradeSetting> lastTradeExchanges;
    bool lastWasLoaded = false;
    // The symbol picker's own list: the records of the exchange `symbolsExchange` names (normalised), read for the
    // depth's exchange; `symbolsRead` numbers the reads so that only the latest lands.
    QString symbolsExchange;
    QList<SymbolSetting> pickerSymbols;
    bool symbolsLoading = false;
    int symbolsRead = 0;

    // Once the session object is gone this yields a closed, empty state, so callers can read the
    // exchange and symbol without testing the pointer. Code that adds events still has to check
    // depthGuard itself.
    const MarketDepthState& depth() const {
        static const MarketDepthState kNone;
        return depthGuard ? depthGuard->state() : kNone;
    }
    // The loaded market watch, plain or with a confirmation.
    const MarketWatchData* loaded() const {
        return marketWatchGuard ? loadedStateOf(marketWatchGuard->state()) : nullptr;
    }
    // Narrower than loaded(): only the exchange picker and the tracking of its list use it, while
    // the row, selection and lot size lookups accept either loaded state.
    const MarketWatchData* plainLoaded() const {
        return marketWatchGuard ? plainLoadedStateOf(marketWatchGuard->state()) : nullptr;
    }

    // Returns a copy of the row, so it stays usable after events have been added to the market
    // watch.
    std::optional<MarketItem> matchingRow() const {
        const MarketWatchData* state = loaded();
        if (!state)
            return std::nullopt;
        return findPanelMarketItem(*state, depth().exchange, depth().symbol);
    }

    void rebuildPickers();
    void followDepthExchange();
    static QCoro::Task<> readSymbols(QPointer<MarketDepthDialog> dialog, QPointer<MarketWatchBloc> marketWatch,
                                     QString exchange, int read);
    void onDepthChanged();
    void onMarketWatchChanged();
    void syncSelectedRow();
    void syncOpenOrder();
    void syncMetadata();
    void followSelection();
    void openOrder(bool sell);
    void closeAndNavigate(const QString& route);
};

// Refills both pickers from the session and the lists held here, and may be run at any time. It
// reads pickerSymbols but doesn't fetch it, so followDepthExchange has to run first when the
// exchange has changed.
void MarketDepthDialog::Impl::rebuildPickers() {
    const MarketWatchData* state = plainLoaded();
    QStringList exchanges;
    if (state)
        for (const TradeSetting& t : state->tradeExchanges)
            exchanges.append(t.exchangeName);
    exchange->setItems(exchanges);
    const QString depthExchange = depth().exchange.trimmed();
    // The value must be one of the listed items, so an exchange the list lacks, or spells in
    // another case, leaves the picker without a value.
    exchange->setValue(exchanges.contains(depthExchange) ? std::optional<QString>(depthExchange) : std::nullopt);

    labels = buildSymbolPickerLabels(pickerSymbols);
    sortedLabels = labels.labels;
    std::sort(sortedLabels.begin(), sortedLabels.end());
    symbol->setItems(sortedLabels);
    std::optional<QString> shown;
    const QString wanted = depth().symbol.trimmed().toUpper();
    // Finds the label by its symbol, not its text, because a label may be a title or carry a
    // number. Case is ignored; without a match the picker shows no value.
    for (const QString& label : labels.labels) {
        if (labels.symbolByLabel.value(label).toUpper() == wanted) {
            shown = label;
            break;
        }
    }
    symbol->setValue(shown);
    const bool loading = symbolsLoading;
    AppDropdownOptions& options = const_cast<AppDropdownOptions&>(symbol->options());
    options.label = loading ? QStringLiteral("Loading…") : QStringLiteral("Symbol");
    symbol->update();
}

// Brings pickerSymbols in line with the session's exchange, either at once from the market watch
// or later through readSymbols. Names are compared normalised, so a relabel that only changes case
// or blanks keeps the list already held.
void MarketDepthDialog::Impl::followDepthExchange() {
    const QString name = depth().exchange.trimmed();
    const QString key = normalizeDepthSymbol(name);
    if (key == symbolsExchange)
        return;
    symbolsExchange = key;
    // Counted up before the early returns below, so an answer still on its way for the previous
    // exchange is dropped even when no new read starts. If read 1 is pending and the new exchange
    // is served from the market watch, the counter is 2 and answer 1 no longer matches.
    const int read = ++symbolsRead;
    pickerSymbols.clear();
    symbolsLoading = false;
    if (name.isEmpty() || !marketWatchGuard)
        return;
    // The market watch's own list of that exchange serves at once when its filter is on it.
    if (const MarketWatchData* state = loaded(); state && state->selectedExchange &&
                                                 normalizeDepthSymbol(*state->selectedExchange) == key &&
                                                 !state->exchangeSymbols.isEmpty()) {
        // Only a list with entries is taken; an empty one leads to a read of its own.
        pickerSymbols = state->exchangeSymbols;
        return;
    }
    // Set before the call, because readSymbols clears it when its answer arrives, and an answer
    // already at hand would come before the call returns.
    symbolsLoading = true;
    readSymbols(QPointer<MarketDepthDialog>(q), marketWatchGuard, name, read);
}

// Static, with everything passed by value: the dialog may be destroyed while the read is waiting,
// so nothing may be reached through `this` or a reference to the caller's strings. The caller has
// checked marketWatch, which is used only before the wait.
QCoro::Task<> MarketDepthDialog::Impl::readSymbols(QPointer<MarketDepthDialog> dialog,
                                                   QPointer<MarketWatchBloc> marketWatch, QString exchange, int read) {
    auto reading = marketWatch->exchangeSymbolsFor(exchange);
    const Result<QList<SymbolSetting>> got = co_await reading;
    // The dialog must be tested first, as the counter lives in it. A different number means the
    // exchange has changed since, and the list would belong to the wrong one.
    if (!dialog || dialog->d->symbolsRead != read)
        co_return;
    Impl& d = *dialog->d;
    d.symbolsLoading = false;
    // A failed read leaves an empty list, and the rebuild below then takes the picker out of its
    // loading label.
    d.pickerSymbols = got.isOk() ? got.value() : QList<SymbolSetting>{};
    d.rebuildPickers();
}

// Runs on each state change of the session, which includes each frame that changes the book. The
// syncing with the market watch, the ticket and the pickers is therefore kept to changes of
// exchange or symbol; a mere data change only redraws the book.
void MarketDepthDialog::Impl::onDepthChanged() {
    const MarketDepthState& now = depth();
    // Once the session has been closed, a later one belongs to whoever opens it, and endSession
    // must not close that one.
    if (!now.isOpen)
        ownsSession = false;
    const bool targetChanged = now.exchange != lastDepth.exchange || now.symbol != lastDepth.symbol;
    const bool dataChanged = now.marketDepthData != lastDepth.marketDepthData;
    // Stored before the steps below, which add events: if one of them leads back here, the new
    // target already counts as handled and isn't synced twice.
    lastDepth = now;
    if (targetChanged) {
        syncSelectedRow();
        syncOpenOrder();
        syncMetadata();
        followDepthExchange();
        rebuildPickers();
    }
    // The state is read afresh, since syncMetadata above may have changed the data in the
    // meantime.
    if (dataChanged || targetChanged)
        book->setData(depth().marketDepthData);
}

// Follows the market watch, whose state can change for many reasons. Only a new selection or
// symbol list moves the session, and only a change in the exchanges on offer rebuilds the pickers.
// The last* fields are updated before either step acts.
void MarketDepthDialog::Impl::onMarketWatchChanged() {
    const MarketWatchData* state = loaded();
    const std::optional<QString> selected = state ? state->selectedItemId : std::nullopt;
    const QList<SymbolSetting> symbols = state ? state->exchangeSymbols : QList<SymbolSetting>{};
    const bool selectionOrSymbols = selected != lastSelectedId || symbols != lastExchangeSymbols;
    const MarketWatchData* plain = plainLoaded();
    // Gaining or losing the plain loaded state counts as a change too, because rebuildPickers
    // lists no exchanges without it.
    const bool pickersChanged = bool(plain) != lastWasLoaded || (plain && plain->tradeExchanges != lastTradeExchanges);
    lastSelectedId = selected;
    lastExchangeSymbols = symbols;
    lastWasLoaded = bool(plain);
    if (plain)
        lastTradeExchanges = plain->tradeExchanges;
    if (selectionOrSymbols) {
        followSelection();
        syncMetadata();
    }
    if (pickersChanged)
        rebuildPickers();
}

// Selects the row of the session's symbol in the market watch. Adding the event only for a
// different row is what ends the loop with followSelection; a symbol without a row leaves the
// selection alone.
void MarketDepthDialog::Impl::syncSelectedRow() {
    if (!marketWatchGuard || marketWatchGuard->isClosed())
        return;
    const std::optional<MarketItem> row = matchingRow();
    const MarketWatchData* state = loaded();
    if (row && state && state->selectedItemId != row->id)
        marketWatchGuard->add(SelectMarketItemEvent{row->id, 0});
}

// Moves an open order ticket to the session's symbol. Each optional stays empty unless its value
// is usable and differs from the ticket's, so a blank exchange or a lot size of 0 never overwrites
// what the ticket holds.
void MarketDepthDialog::Impl::syncOpenOrder() {
    if (!opener || !s.orders)
        return;
    // Every comparison is with the ticket as it was when this step began.
    const std::optional<OpenOrderTicket> order = s.orders->openTicket();
    if (!order)
        return;
    const QString ex = depth().exchange.trimmed();
    const QString sym = depth().symbol.trimmed();
    std::optional<QString> exchange;
    std::optional<QString> symbol;
    std::optional<qint64> lotSize;
    std::optional<double> price;
    if (!ex.isEmpty() && !sameNormalized(ex, order->exchange))
        exchange = ex;
    if (!sym.isEmpty() && !sameNormalized(sym, order->symbol))
        symbol = sym;
    if (!sym.isEmpty()) {
        const std::optional<MarketItem> row = matchingRow();
        const MarketWatchData* state = loaded();
        // The default snapshot only fills the variable; without a loaded market watch a null
        // pointer is passed in its place, so it isn't taken for real data.
        const TradeMarketSnapshot snapshot = state ? panelTradeSnapshot(*state) : TradeMarketSnapshot{};
        const qint64 lot = resolveTradeLotSize(ex, row ? &*row : nullptr, state ? &snapshot : nullptr, sym,
                                               std::nullopt, row ? row->symbolId : std::nullopt);
        if (lot > 0 && lot != order->lotSize)
            lotSize = lot;
    }
    // The ticket's side at the depth's price for it (the best ask a buy takes, the best bid a
    // sell), as the market watch quotes it; the last price without a row of that side.
    const double quoted = quoteFromDepth(depth().marketDepthData, order->isSell);
    // The tolerance keeps floating-point noise from counting as a new price: 101.25 against
    // 101.2500000001 sends nothing, while 101.30 does. Without a quote above 0 the ticket keeps
    // its price.
    if (quoted > 0 && std::fabs(quoted - order->price) > 0.000001)
        price = quoted;
    if (exchange || symbol || lotSize || price)
        s.orders->retargetOpenTicket(exchange, symbol, lotSize, price);
}

QCoro::Task<> resolveLotSizeFromApi(QPointer<MarketDepthDialog> dialog, SymbolSettingsDatasource* settings,
                                    MarketDepthBloc* depth, QString exchange, std::optional<qint64> exchangeId,
                                    QString symbol, qint64 symbolId);

// Supplies the session with the lot size, open, close and circuit limits known from the market
// watch, before or beside what the frames bring. If that yields no lot size above 1, the settings
// source is asked as well.
void MarketDepthDialog::Impl::syncMetadata() {
    const QString sym = depth().symbol.trimmed();
    if (sym.isEmpty() || !depthGuard || depthGuard->isClosed())
        return;
    const std::optional<MarketItem> row = matchingRow();
    const MarketWatchData* state = loaded();
    const TradeMarketSnapshot snapshot = state ? panelTradeSnapshot(*state) : TradeMarketSnapshot{};
    const qint64 lot = resolveTradeLotSize(depth().exchange, row ? &*row : nullptr, state ? &snapshot : nullptr, sym,
                                           std::nullopt, row ? row->symbolId : std::nullopt);
    SyncSymbolMetadataEvent metadata;
    if (lot >= 1)
        metadata.lotSize = lot;
    auto positive = [](double v) { return v > 0 ? std::optional<double>(v) : std::nullopt; };
    if (row) {
        metadata.open = positive(row->open);
        metadata.close = positive(row->close);
        metadata.lowerCkt = positive(row->lowerCkt);
        metadata.upperCkt = positive(row->upperCkt);
    }
    depthGuard->add(metadata);
    // A lot size of 1 is sent on but still looked up: 75 is sent and final, 1 is sent and checked,
    // 0 is only looked up. The flag allows one lookup at a time.
    if (lot <= 1 && !lotSizeLookupInFlight && s.symbolSettings) {
        // Set before the call, as a lookup that finishes at once clears it through markLookupDone;
        // set afterwards it would stay true and block later lookups.
        lotSizeLookupInFlight = true;
        // An id of 0 tells the lookup that the row, or its id, is not known.
        resolveLotSizeFromApi(QPointer<MarketDepthDialog>(q), s.symbolSettings, s.depth, depth().exchange,
                              exchangeIdForName(state ? &snapshot : nullptr, depth().exchange), sym,
                              row && row->symbolId ? *row->symbolId : 0);
    }
}

QCoro::Task<> resolveLotSizeFromApi(QPointer<MarketDepthDialog> dialog, SymbolSettingsDatasource* settings,
                                    MarketDepthBloc* depth, QString exchange, std::optional<qint64> exchangeId,
                                    QString symbol, qint64 symbolId) {
    // Wrapped before the wait: the session object may be destroyed meanwhile, and the raw pointer
    // could not tell.
    QPointer<MarketDepthBloc> holder(depth);
    auto lookup = settings->findSymbolSetting(exchange, exchangeId, symbol, symbolId);
    Result<std::optional<SymbolSetting>> found = co_await lookup;
    if (!dialog)
        co_return;
    // Done ahead of the checks below, so a failed or empty answer also frees the flag and a later
    // syncMetadata can try again.
    dialog->markLookupDone();
    if (!holder || holder->isClosed() || !found.isOk() || !found.value())
        co_return;
    const double lot = found.value()->lotSize;
    // The setting is a double but the session takes whole lots: 50.0 passes as 50, while 0.5 and
    // 12.5 are dropped and the held value stays.
    if (lot < 1 || lot != std::floor(lot))
        co_return;
    SyncSymbolMetadataEvent metadata;
    metadata.lotSize = qint64(lot);
    holder->add(metadata);
}

// Moves the session to the row selected in the market watch. After syncSelectedRow has made that
// selection itself, both names already match and nothing is sent. The exchange goes first, and the
// session handles events in the order they arrive.
void MarketDepthDialog::Impl::followSelection() {
    const MarketWatchData* state = loaded();
    if (!state || !state->selectedItemId || !depthGuard || depthGuard->isClosed())
        return;
    const std::optional<MarketItem> row = findPanelItemById(*state, *state->selectedItemId);
    if (!row)
        return;
    if (!sameNormalized(row->exchange, depth().exchange))
        depthGuard->add(DepthUpdateExchangeEvent{row->exchange});
    if (!sameNormalized(row->symbol, depth().symbol))
        depthGuard->add(DepthUpdateSymbolEvent{row->symbol});
}

// Opens a buy or sell ticket on the session's symbol, provided the opener still exists and the
// permission callback is set and agrees. The target carries only what is known; price, lot size
// and symbol id are left at their defaults otherwise.
void MarketDepthDialog::Impl::openOrder(bool sell) {
    if (!opener || !s.canOpenMarketTrade || !s.canOpenMarketTrade() || !s.orders)
        return;
    OrderTicketTarget target;
    target.exchange = depth().exchange.trimmed().isEmpty() ? QString() : depth().exchange;
    target.symbol = depth().symbol.trimmed().isEmpty() ? QString() : depth().symbol;
    // `sell` picks the side of the book the price comes from, so a ticket opens at the price that
    // side would take.
    if (const double quoted = quoteFromDepth(depth().marketDepthData, sell); quoted > 0)
        target.price = quoted;
    if (const std::optional<MarketItem> row = matchingRow()) {
        if (row->lotSize > 0)
            target.lotSize = row->lotSize;
        if (row->symbolId && *row->symbolId >= 1)
            target.symbolId = row->symbolId;
    }
    if (sell)
        s.orders->showSellOrder(opener, target);
    else
        s.orders->showBuyOrder(opener, target);
}

// Closes the session and the dialog, then goes to another screen. ownsSession is cleared once the
// close event is queued, so that endSession, run when the dialog is removed, doesn't add a second
// one.
void MarketDepthDialog::Impl::closeAndNavigate(const QString& route) {
    if (!opener)
        return;
    if (depthGuard && !depthGuard->isClosed())
        depthGuard->add(CloseMarketDepthEvent{});
    ownsSession = false;
    // Copied to locals because closeRequested may destroy the dialog and this Impl with it. After
    // the emit no member may be touched.
    const QPointer<QWidget> where = opener;
    const std::function<void(const QString&)> navigate = s.navigate;
    Q_EMIT q->closeRequested();
    if (navigate && where)
        navigate(route);
}

MarketDepthDialog::MarketDepthDialog(QWidget* opener, MarketDepthDialogServices services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->opener = opener;
    d->s = std::move(services);
    d->depthGuard = d->s.depth;
    d->marketWatchGuard = d->s.marketWatch;
    setObjectName(QStringLiteral("MarketDepthDialog"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    AppDropdownOptions exchangeOptions;
    exchangeOptions.type = AppDropdownType::search;
    exchangeOptions.hint = QStringLiteral("Exchange");
    exchangeOptions.label = QStringLiteral("Exchange");
    exchangeOptions.searchHint = QStringLiteral("Search Exchange");
    exchangeOptions.listHeight = 250;
    d->exchange = new AppDropdown(exchangeOptions, this);
    AppDropdownOptions symbolOptions = exchangeOptions;
    symbolOptions.hint = QStringLiteral("Symbol");
    symbolOptions.label = QStringLiteral("Symbol");
    symbolOptions.searchHint = QStringLiteral("Search Symbol");
    d->symbol = new AppDropdown(symbolOptions, this);
    pickers->addWidget(d->exchange, 1);
    pickers->addWidget(d->symbol, 1);
    column->addLayout(pickers);
    d->book = new DepthBookView(this);
    column->addWidget(d->book, 1);

    // The pick is only sent to the session; the pickers and the symbol list follow when its state
    // change arrives in onDepthChanged. A binary exchange is reported to its callback too, if one
    // is set.
    connect(d->exchange, &AppDropdown::changed, this, [this](const QString& value) {
        const QString chosen = value.trimmed();
        if (d->depthGuard && !d->depthGuard->isClosed())
            d->depthGuard->add(DepthUpdateExchangeEvent{chosen});
        if (isBinaryExchange(std::optional<QString>(chosen)) && d->s.chooseBinaryExchange)
            d->s.chooseBinaryExchange(chosen);
    });
    connect(d->symbol, &AppDropdown::changed, this, [this](const QString& value) { pickSymbolLabel(value); });
    if (d->s.depth)
        connect(d->s.depth, &MarketDepthBloc::stateChanged, this, [this] { d->onDepthChanged(); });
    if (d->s.marketWatch)
        connect(d->s.marketWatch, &MarketWatchBloc::stateChanged, this, [this] { d->onMarketWatchChanged(); });
    // Takes the present state as already handled. Without this the first change in the market
    // watch, even one unrelated to the selection, would look like a new selection and pull the
    // session away from the symbol it was opened for.
    d->lastDepth = d->depth();
    if (const MarketWatchData* state = d->loaded()) {
        d->lastSelectedId = state->selectedItemId;
        d->lastExchangeSymbols = state->exchangeSymbols;
    }
    if (const MarketWatchData* plain = d->plainLoaded()) {
        d->lastWasLoaded = true;
        d->lastTradeExchanges = plain->tradeExchanges;
    }
    // The list must be chosen before the pickers are built from it. If the market watch can't
    // serve it, the symbol picker starts with its loading label and readSymbols rebuilds it later.
    d->followDepthExchange();
    d->rebuildPickers();
    d->book->setData(d->depth().marketDepthData);
}

// Defined here because Impl is a complete type only in this source, and freeing it needs the full
// definition.
MarketDepthDialog::~MarketDepthDialog() = default;

// Lets resolveLotSizeFromApi, a free function outside Impl, release the flag.
void MarketDepthDialog::markLookupDone() {
    d->lotSizeLookupInFlight = false;
}

bool MarketDepthDialog::lotSizeLookupInFlight() const {
    return d->lotSizeLookupInFlight;
}

// Closes the session if it is still this dialog's, and does so once at most: the flag is cleared
// first, so repeated calls do nothing. A session somebody else has closed or reopened is left
// alone.
void MarketDepthDialog::endSession() {
    if (!d->ownsSession)
        return;
    d->ownsSession = false;
    if (d->depthGuard && !d->depthGuard->isClosed() && d->depthGuard->state().isOpen)
        d->depthGuard->add(CloseMarketDepthEvent{});
}

QString MarketDepthDialog::shownExchange() const {
    return d->exchange->options().value.value_or(QString());
}

QString MarketDepthDialog::shownSymbolLabel() const {
    return d->symbol->options().value.value_or(QString());
}

const SymbolPickerLabels& MarketDepthDialog::symbolLabels() const {
    return d->labels;
}

void MarketDepthDialog::pickSymbolLabel(const QString& label) {
    if (label.isEmpty() || !d->depthGuard || d->depthGuard->isClosed())
        return;
    // Turns the label back into its symbol, so "Gold (2)" selects the second symbol of that title.
    // A text that is no label is sent as the symbol itself.
    const QString symbol = d->labels.symbolByLabel.value(label);
    d->depthGuard->add(DepthUpdateSymbolEvent{symbol.isEmpty() ? label : symbol});
}

bool MarketDepthDialog::event(QEvent* event) {
    // Function keys and + or - belong to the dialog even while a picker has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_F1:
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_F8:
        case Qt::Key_F9:
        case Qt::Key_F10:
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press
            // instead of firing a shortcut bound to it, which is how it can reach keyPressEvent.
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void MarketDepthDialog::keyPressEvent(QKeyEvent* event) {
    // Holding a key down acts once; without this, a held F1 would ask for one buy ticket after
    // another. The repeats are accepted so that they don't reach the widgets behind either.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const int key = event->key();
    // The typed text is compared as well as the key code, because layouts place these signs
    // differently; "=" shares the plus key on many of them and works without Shift.
    const bool buy =
        key == Qt::Key_F1 || key == Qt::Key_Plus || text == QLatin1String("+") || text == QLatin1String("=");
    const bool sell = key == Qt::Key_F2 || key == Qt::Key_Minus || text == QLatin1String("-");
    if (buy || sell) {
        d->openOrder(sell);
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_F3:
        d->closeAndNavigate(kPendingRoute);
        break;
    case Qt::Key_F5:
        // Does nothing here, but is still accepted below, so the key isn't passed on to the
        // parent.
        break;
    case Qt::Key_F6:
        d->closeAndNavigate(kPositionsRoute);
        break;
    case Qt::Key_F8:
        d->closeAndNavigate(kTradesRoute);
        break;
    case Qt::Key_F9:
        d->closeAndNavigate(kDealsRoute);
        break;
    case Qt::Key_F10:
        if (d->opener && d->opener->isVisible() && d->s.openMessages)
            d->s.openMessages(d->opener);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        break; // kept from the screens behind
    default:
        // Ignored keys travel on to the parent widget, which is how the surrounding dialog gets
        // keys such as Escape.
        event->ignore();
        return;
    }
    event->accept();
}

void MarketDepthDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<MarketDepthDialog> self(this);
    // Delayed until the event loop runs again, when the show event has been dealt with and the
    // focus can settle here for the key handling. The constructor doesn't call syncMetadata, so
    // this is also what supplies the first symbol's lot size and limits.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->setFocus(Qt::OtherFocusReason);
        self->d->syncMetadata();
    });
}

// Replaces a depth dialog already open, starts the session and puts the content into a common
// dialog frame. Returns null, with nothing opened, when the context or the session object is
// missing.
CommonDialog* MarketDepthDialog::show(QWidget* context, const MarketDepthDialogServices& services,
                                      const QString& exchange, const QString& symbol) {
    if (!context || !services.depth)
        return nullptr;
    // A dialog already open goes first (ending its own session), so that its leaving never
    // ends the session opened below.
    for (CommonDialog* open : CommonDialog::openDialogs(context)) {
        if (open->property(kDuplicateKey).toBool())
            CommonDialog::closeDialogs({QPointer<CommonDialog>(open)});
    }
    // Sent before the content is built, as the constructor reads the session's state for its
    // starting values. If the event is handled later, the new target differs from lastDepth and
    // onDepthChanged catches up.
    services.depth->add(OpenMarketDepthEvent{exchange, symbol});
    auto* content = new MarketDepthDialog(context, services);
    QPointer<MarketDepthDialog> guard(content);
    CommonDialogOptions options;
    options.title = QString::fromLatin1(kTitle);
    options.content = content;
    options.width = 350;
    options.showButtons = false;
    options.contentPadding = QMargins(10, 10, 10, 10);
    options.scrollable = false;
    // Leaving by any path (the close control, Escape, a page key, the window) ends the session.
    options.onRemoved = [guard] {
        // The frame may outlast its content, so the callback holds a guarded pointer and does
        // nothing once the content is gone.
        if (guard)
            guard->endSession();
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    if (dialog) {
        // Marks the frame so that the loop above finds it the next time a depth dialog is shown.
        dialog->setProperty(kDuplicateKey, true);
        QPointer<CommonDialog> frame(dialog);
        QObject::connect(content, &MarketDepthDialog::closeRequested, dialog, [frame] {
            if (frame)
                CommonDialog::closeDialogs({frame});
        });
    }
    return dialog;
}

} // namespace brakenvale
