/*
 * Opens the order ticket for a buy or a sell, or points a ticket already on screen at another
 * symbol. Both public entry points lead into show, which settles exchange and symbol, works out a
 * starting price and passes them to the dialog bloc as events. The bloc holds the ticket, so the
 * widget is built afterwards and only if none is on screen. The bloc's open state and its
 * dialogShown flag together tell those cases apart. A price or tick of 0 stands for "not known",
 * which is why the code tests for > 0 before using one.
 */
#include "features/order_entry/presentation/desktop/common_order_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"

#include <QRegularExpression>

#include <algorithm>

// How the ticket is opened and re-targeted, and the market price it is quoted
// at: the part of the order dialog that runs before (and beside) the dialog
// itself.

namespace brakenvale {

namespace {

// The first positive price wins, and 0 means none was found. A sell looks at the bid first and a
// buy at the ask. For a sell with bid 0 and last 101.5 the result is 101.5.
double orderTicketSnapshotPrice(const TradeMarketSnapshot& snapshot, const QString& exchange, const QString& symbol,
                                bool isSell) {
    if (const std::optional<MarketQuoteTick> quote = liveQuoteForSymbol(snapshot, symbol)) {
        const double side = isSell ? quote->bid : quote->ask;
        for (double v : {side, quote->last, quote->bid, quote->ask})
            if (v > 0)
                return v;
    }
    // Reached as well when a live tick exists but holds no positive price. The row's buyPrice
    // serves a sell and its sellPrice a buy, then come the last price and the close.
    if (const std::optional<MarketItem> row = findMarketWatchItem(snapshot, exchange, symbol)) {
        for (double v : {isSell ? row->buyPrice : row->sellPrice, row->ltp, row->close})
            if (v > 0)
                return v;
    }
    return 0;
}

} // namespace

// Case and blanks do not matter: " stop loss " becomes "STOPLOSS" and so "SL". Any text not
// matched here, an empty one included, becomes MARKET.
QString CommonOrderDialog::requestOrderType(const QString& orderType) {
    QString t = orderType.trimmed().toUpper();
    t.remove(QRegularExpression(QStringLiteral("\\s+")));
    if (t == u"LIMIT")
        return QStringLiteral("LIMIT");
    if (t == u"STOP" || t == u"STOPLOSS")
        return QStringLiteral("SL");
    return QStringLiteral("MARKET");
}

// A quantity of at least 1 is taken as it is; otherwise the volume is lots times lot size, with a
// lot size below 1 counted as 1. Quantity 0 with 2 lots of 50 gives 100. The result is never below
// 1, so half a lot of size 1 gives 1.
double CommonOrderDialog::tradeVolume(const OrderDialogState& ticket) {
    const double volume =
        ticket.quantity >= 1 ? double(ticket.quantity) : ticket.lot * double(std::max<qint64>(1, ticket.lotSize));
    return volume < 1 ? 1 : volume;
}

// Sources are tried in order: the open depth board if asked for, the caller's fallback, then the
// market snapshot. Each must give a price above 0 to be used, and 0 is returned when none does.
double CommonOrderDialog::resolveMarketQuotePrice(const OrderEntryServices& services, const QString& exchange,
                                                  bool isSell, const QString& symbol, std::optional<double> fallback,
                                                  bool useDepth) {
    if (useDepth && services.depth && services.depth->isOpen()) {
        const double depth = quoteFromDepth(services.depth->data(), isSell);
        if (depth > 0)
            return depth;
    }
    if (fallback && *fallback > 0)
        return *fallback;
    if (symbol.trimmed().isEmpty() || !services.market)
        return 0;
    const std::optional<TradeMarketSnapshot> snapshot = services.market->snapshot();
    return snapshot ? orderTicketSnapshotPrice(*snapshot, exchange, symbol, isSell) : 0;
}

// Searches by object name below the top-level window of the context, so a ticket in another window
// is not found. A null context gives null.
CommonOrderDialog* CommonOrderDialog::current(QWidget* context) {
    QWidget* window = context ? context->window() : nullptr;
    return window ? window->findChild<CommonOrderDialog*>(QStringLiteral("common_order_dialog")) : nullptr;
}

void CommonOrderDialog::showBuyOrder(QWidget* context, const OrderEntryServices& services, const QString& exchange,
                                     std::optional<double> price, const QString& symbol,
                                     const ShowOrderOptions& options) {
    show(context, services, exchange, price, symbol, options, false);
}

void CommonOrderDialog::showSellOrder(QWidget* context, const OrderEntryServices& services, const QString& exchange,
                                      std::optional<double> price, const QString& symbol,
                                      const ShowOrderOptions& options) {
    show(context, services, exchange, price, symbol, options, true);
}

void CommonOrderDialog::show(QWidget* context, const OrderEntryServices& services, const QString& exchange,
                             std::optional<double> price, const QString& symbol, const ShowOrderOptions& options,
                             bool sell) {
    OrderDialogBloc* bloc = services.dialog;
    if (!context || !bloc)
        return;
    // The target: an open depth board decides exchange and symbol when preferred.
    QString targetExchange = exchange;
    QString targetSymbol = symbol;
    // The board's symbol and the board's price are used together: the same flag later tells
    // resolveMarketQuotePrice whether it may read the depth.
    const bool depthTarget = options.preferMarketDepthTarget && services.depth && services.depth->isOpen();
    if (depthTarget) {
        // A blank value on the board leaves the caller's value standing, for the exchange and the
        // symbol separately.
        if (!services.depth->exchange().trimmed().isEmpty())
            targetExchange = services.depth->exchange().trimmed();
        if (!services.depth->symbol().trimmed().isEmpty())
            targetSymbol = services.depth->symbol().trimmed();
    }
    const double targetPrice =
        resolveMarketQuotePrice(services, targetExchange, sell, targetSymbol, price, depthTarget);
    // An open state without a dialog on screen is a leftover ticket. It is closed first, so that
    // the new one does not build on it.
    if (bloc->state().isOpen() && !bloc->dialogShown)
        bloc->add(CloseOrderDialogEvent{});
    const bool alreadyShown = bloc->state().isOpen() && bloc->dialogShown;
    // A positive price from the caller beats the depth price, although resolveMarketQuotePrice
    // prefers the depth. With price 100 and depth 101 the ticket starts at 100.
    const double ticketPrice = price && *price > 0 ? *price : targetPrice;
    if (services.orders)
        services.orders->warmDeviceInfo();
    const std::optional<TradeMarketSnapshot> snapshot = services.market ? services.market->snapshot() : std::nullopt;
    const std::optional<MarketItem> row =
        snapshot ? findMarketWatchItem(*snapshot, targetExchange, targetSymbol) : std::nullopt;
    // The caller's id goes first, then the id of the market watch row; it stays empty if neither
    // has one.
    const std::optional<qint64> symbolId = options.symbolId ? options.symbolId : row ? row->symbolId : std::nullopt;
    const double tick =
        snapshot ? resolveTradeTickSize(targetExchange, row ? &*row : nullptr, &*snapshot, targetSymbol, symbolId) : 0;
    const qint64 lotSize = options.lotSize && *options.lotSize >= 1 ? *options.lotSize : 1;
    OpenOrderFields fields{targetExchange, targetSymbol, options.symbolTitle, ticketPrice,
                           lotSize,        tick,         options.symbolId,    options.quantity};
    if (sell)
        bloc->add(OpenSellOrderEvent{fields});
    else
        bloc->add(OpenBuyOrderEvent{fields});
    if (ticketPrice > 0)
        bloc->add(UpdatePriceEvent{ticketPrice});
    resolveSizes(QPointer<QWidget>(context), services, targetExchange, targetSymbol, symbolId,
                 options.lotSize.value_or(0), ticketPrice, sell);
    // The events above have already re-targeted the ticket on screen, so a second widget would be
    // one too many.
    if (alreadyShown)
        return;
    QWidget* window = context->window();
    auto* dialog = new CommonOrderDialog(services, ticketPrice > 0 ? std::optional<double>(ticketPrice) : std::nullopt);
    CommonDialogOptions frame;
    frame.content = dialog;
    frame.width = window->width();
    frame.height = window->height();
    frame.showButtons = false;
    frame.showHeader = false;
    frame.scrollable = false;
    frame.resizable = false;
    frame.dragFromBody = false;
    frame.modal = true;
    frame.fillsWindow = true;
    frame.contentPadding = QMargins(0, 0, 0, 0);
    // Runs when the frame is removed, by whatever way. The bloc is held weakly because it may be
    // gone by then. Clearing the flag and closing a still open ticket keeps the next call of show
    // from taking this dialog as present.
    frame.onRemoved = [bloc = QPointer<OrderDialogBloc>(bloc)] {
        if (!bloc)
            return;
        bloc->dialogShown = false;
        if (bloc->state().isOpen())
            bloc->add(CloseOrderDialogEvent{});
    };
    CommonDialog* shown = CommonDialog::show(window, frame);
    if (shown)
        shown->finishEntrance();
}

// Settles the lot size once the ticket is open, then sends the price again. A blank symbol cannot
// be looked up, so the given lot size is used, raised to at least 1.
void CommonOrderDialog::resolveSizes(QPointer<QWidget> context, OrderEntryServices services, QString exchange,
                                     QString symbol, std::optional<qint64> symbolId, qint64 givenLotSize,
                                     double ticketPrice, bool sell) {
    // The lot size from the loaded market watch (the dialog asks the server for
    // the tick size, once per symbol).
    const std::optional<TradeMarketSnapshot> snapshot = services.market ? services.market->snapshot() : std::nullopt;
    const std::optional<MarketItem> row = snapshot ? findMarketWatchItem(*snapshot, exchange, symbol) : std::nullopt;
    const qint64 lot =
        symbol.trimmed().isEmpty()
            ? std::max<qint64>(1, givenLotSize)
            : resolveTradeLotSize(exchange, row ? &*row : nullptr, snapshot ? &*snapshot : nullptr, symbol,
                                  givenLotSize > 0 ? std::optional<qint64>(givenLotSize) : std::nullopt, symbolId);
    if (!context || !services.dialog)
        return;
    const OrderDialogState s = services.dialog->state();
    // A ticket that is closed or has changed to the other side is left alone.
    if (s.dialogType != (sell ? OrderDialogTypeEnum::sell : OrderDialogTypeEnum::buy))
        return;
    // A lot size of 1 does not replace a larger one: with 50 in the ticket, a found 1 is ignored
    // and a found 75 is taken. No event is sent when nothing would change.
    if (lot > 0 && lot != s.lotSize && (lot > 1 || s.lotSize <= 1))
        services.dialog->add(SetLotSizeEvent{lot});
    if (ticketPrice > 0)
        services.dialog->add(UpdatePriceEvent{ticketPrice});
}

} // namespace brakenvale
