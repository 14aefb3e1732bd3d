/*
 * Converts order records into the rows of a user's pending order and trade tabs, and folds live
 * updates into those lists. An incoming order is first mapped to a row, then merged by its id,
 * which replaces the held row or puts a new one on top. Pending rows can also be turned back into
 * the order book's own type, or filtered down to those that belong to one position. The functions
 * hold no data of their own; the merges return new lists and leave their input as it was.
 */
#include "features/user_activity/domain/user_order_tabs.h"

#include "core/utils/date_formatter.h"
#include "core/utils/number_readers.h"
#include "core/utils/number_to_text.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/orders/domain/book_json.h"
#include "features/orders/domain/order_record_model.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

using bookjson::amountOf;

// Empty or unreadable text gives an invalid time, not the current one; callers must test `isValid`
// and choose their own fallback.
QDateTime orderTabsLocalTime(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<QDateTime> parsed = DateFormatter::parseApiDateTime(QVariant(text.trimmed()));
    return parsed && parsed->isValid() ? parsed->toLocalTime() : QDateTime();
}

QString orderTabsDisplaySymbol(const OrderRecord& record) {
    const QString title = record.symbolTitle.trimmed();
    return title.isEmpty() ? record.symbol.trimmed() : title;
}

// Whole lots keep their ".0" ("2.0"), as the tab has always written them.
QString pendingLotText(double lot) {
    // 2 becomes "2.0" while 0.5 stays "0.5". Exponent forms and non-finite values are left alone,
    // since a ".0" after them would not be a number.
    QString text = numberToText(lot);
    if (std::isfinite(lot) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

UserPendingOrder OrderToUserPendingOrderMapper::fromOrderRecord(const OrderRecord& record, const QDateTime& now) {
    UserPendingOrder row;
    row.id = QString::number(record.id);
    const QDateTime created = orderTabsLocalTime(record.createdAt);
    // `now` stands in for an unreadable creation time, and the system clock is read only when
    // `now` is invalid too.
    row.time = created.isValid() ? created : now.isValid() ? now : QDateTime::currentDateTime();
    row.symbol = orderTabsDisplaySymbol(record);
    row.symbolCode = record.symbol.trimmed();
    row.exchange = record.exchangeName.trimmed();
    row.type = orderBuySellLabel(record);
    const double stop = amountOf(record.stopPrice);
    // The condition covers both tests: a stop order with a positive stop price shows that price,
    // and every other order, including a stop order without one, shows its own price. The sign is
    // dropped in both cases.
    row.price = std::fabs(record.isStopOrder() && stop > 0 ? stop : amountOf(record.price));
    const double quantity = amountOf(record.quantity);
    const double shown = amountOf(record.displayQuantity);
    // Left empty when neither quantity is positive; `toPendingOrder` later fills such a gap from
    // the lots.
    row.quantity = quantity > 0 ? numberToText(quantity) : shown > 0 ? numberToText(shown) : QString();
    const double lots = orderLots(record);
    const double size = double(record.brokerageLotSize);
    // Without a lot count it is worked out: quantity 150 with lot size 50 gives "3.0". With no lot
    // size either, the quantity itself is shown, so 150 gives "150.0".
    row.lot = pendingLotText(lots > 0 ? lots : (quantity > 0 && size > 0) ? quantity / size : quantity);
    const QString status = record.status.trimmed();
    row.status = status.isEmpty() ? QString() : status.left(1).toUpper() + status.mid(1).toLower();
    row.spreadPct = record.spreadPct;
    row.spreadUseFloorCeiling = record.spreadUseFloorCeiling;
    return row;
}

// Rows are matched by id alone. Removing an id that is not held returns the same rows, an update
// keeps its place in the list, and an unknown order goes first.
QList<UserPendingOrder> mergeUserPendingOrderWsUpdate(const QList<UserPendingOrder>& orders,
                                                      const UserPendingOrder& order, bool remove) {
    QList<UserPendingOrder> merged;
    if (remove) {
        merged.reserve(orders.size());
        std::copy_if(orders.begin(), orders.end(), std::back_inserter(merged),
                     [&](const UserPendingOrder& held) { return held.id != order.id; });
        return merged;
    }
    merged = orders;
    for (UserPendingOrder& held : merged) {
        if (held.id == order.id) {
            held = order;
            return merged;
        }
    }
    merged.prepend(order);
    return merged;
}

UserTrade OrderToUserTradeMapper::fromOrderRecord(const OrderRecord& record, const QString& fallbackUserName,
                                                  const QDateTime& now) {
    UserTrade row;
    const double execution = amountOf(record.executionPrice);
    const double placement = amountOf(record.placementMarketPrice);
    const double price = amountOf(record.price);
    const double reference = amountOf(record.rawPrice);
    // The two prices fall back in different orders. With execution 101.5, price 100, placement
    // 100.8 and no raw price, the trade price is 101.5 and the requested price 100.8.
    row.tradePrice = execution > 0 ? execution : price > 0 ? price : reference;
    row.requestedPrice = reference > 0 ? reference : placement > 0 ? placement : price;
    row.netPrice = row.tradePrice;
    const double quantity = std::fabs(amountOf(record.quantity));
    // The sign carries the side: a buy of 50 is 50, a sell is -50, whatever sign the record had.
    row.qty = orderIsBuy(record) ? quantity : -quantity;
    const QDateTime created = orderTabsLocalTime(record.createdAt);
    row.orderTime = created.isValid() ? created : now.isValid() ? now : QDateTime::currentDateTime();
    const QDateTime executed = orderTabsLocalTime(record.executedAt);
    // A missing execution time takes the order time, which makes the duration below "00:00:00".
    row.executionTime = executed.isValid() ? executed : row.orderTime;
    QString brokerage = record.brokerageTotal.trimmed();
    // The fallbacks depend on the text being empty, not on its value: a total of "0" is kept and
    // the fee is not consulted.
    if (brokerage.isEmpty())
        brokerage = record.fee.trimmed();
    if (brokerage.isEmpty())
        brokerage = record.brokerageIntradayPerCr.trimmed();
    row.brokerage = amountOf(brokerage);
    row.orderId = QString::number(record.id);
    const QString name = record.userName.trimmed();
    row.userName = name.isEmpty() ? fallbackUserName.trimmed() : name;
    row.parentUser = record.parentUsername.trimmed();
    row.exchange = record.exchangeName.trimmed();
    row.symbol = orderTabsDisplaySymbol(record);
    row.comment = record.comment.trimmed();
    row.lot = orderLots(record);
    row.pnl = amountOf(record.realizedGrossPnl);
    row.buySell = orderBuySellLabel(record);
    row.tradeType = displayTradeType(record.orderType);
    // Must come after both times are set, as it reads them from the row.
    row.duration = formatDuration(row.orderTime, row.executionTime);
    return row;
}

QString OrderToUserTradeMapper::displayTradeType(const QString& orderType) {
    // Runs of spaces, underscores and hyphens become one underscore, so "stop-loss" and "Stop
    // Loss" both match STOP_LOSS. The expression is built once and shared by later calls.
    static const QRegularExpression separators(QStringLiteral("[\\s_-]+"));
    const QString upper = orderType.trimmed().toUpper();
    const QString key = QString(upper).replace(separators, QStringLiteral("_"));
    if (key == u"STOP_LOSS" || key == u"SL" || key == u"SLM")
        return QStringLiteral("Stop Loss");
    if (key == u"LIMIT")
        return QStringLiteral("Limit");
    if (key == u"MARKET")
        return QStringLiteral("Market");
    if (upper.isEmpty())
        return {};
    // An unlisted type keeps its own separators, as this uses `upper` and not `key`:
    // "after-market" becomes "After-market".
    return upper.left(1) + upper.mid(1).toLower();
}

// 3725 seconds give "01:02:05". Hours do not roll over into days, so 100 hours give "100:00:00",
// and an end before the start gives zeros.
QString OrderToUserTradeMapper::formatDuration(const QDateTime& from, const QDateTime& to) {
    const qint64 seconds = from.secsTo(to);
    if (seconds < 0)
        return QStringLiteral("00:00:00");
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<UserTrade> mergeUserTradeWsUpdate(const QList<UserTrade>& trades, const UserTrade& trade) {
    QList<UserTrade> merged = trades;
    for (UserTrade& held : merged) {
        if (held.orderId == trade.orderId) {
            held = trade;
            return merged;
        }
    }
    merged.prepend(trade);
    return merged;
}

PendingOrder UserPendingOrderMapper::toPendingOrder(const UserPendingOrder& row, const QString& userName) {
    const auto numberOf = [](const QString& text) { return realFromText(text).value_or(0.0); };
    double quantity = numberOf(row.quantity);
    double lot = numberOf(row.lot);
    // The type text holds side and order type together: "Buy - Stop Loss" gives "STOP LOSS". Later
    // separators are kept by the join, and text without a separator is used whole.
    const QStringList pieces = row.type.split(QStringLiteral(" - "));
    const QString orderType =
        (pieces.size() >= 2 ? pieces.mid(1).join(QStringLiteral(" - ")) : row.type).trimmed().toUpper();
    // Lot and quantity fill in for each other, and the order of the two steps matters. Quantity ""
    // with lot "2.0" gives 2 and 2; when both are missing the lot becomes 1 first and the quantity
    // then copies it. Writing the test as "not above 0" also catches NaN.
    if (!(lot > 0))
        lot = quantity > 0 ? quantity : 1;
    if (!(quantity > 0))
        quantity = lot;
    PendingOrder order;
    order.id = row.id;
    order.userId = userName;
    order.exchange = row.exchange;
    order.symbol = row.symbol;
    // Falls back to the displayed symbol when the row has no code.
    order.symbolCode = row.symbolCode.trimmed().isEmpty() ? row.symbol.trimmed() : row.symbolCode.trimmed();
    order.buySell = row.type;
    order.qty = std::abs(quantity);
    order.lot = std::abs(lot);
    order.triggerPrice = row.price;
    order.rPrice = row.price;
    order.orderDt = row.time;
    order.modifyOrderDt = row.time;
    order.orderType = orderType;
    order.spreadPct = row.spreadPct;
    order.spreadUseFloorCeiling = row.spreadUseFloorCeiling;
    return order;
}

// An order belongs to the position when the exchange is the same, ignoring case, and either its
// symbol or its code equals the position's symbol or title after normalising. The orders keep
// their sequence, and a position without an exchange gets none.
QList<UserPendingOrder> UserPositionPendingOrderActions::ordersForPosition(const QList<UserPendingOrder>& orders,
                                                                           const NetPosition& row) {
    const QString exchange = row.exchange.trimmed().toUpper();
    if (exchange.isEmpty())
        return {};
    QSet<QString> symbols;
    for (const QString& candidate : {row.symbol, row.symbolTitle}) {
        const QString key = PositionQuoteBook::normalizeSymbol(candidate);
        // Blank names are left out here and tested again below, so an order and a position that
        // both lack a name do not match on that.
        if (!key.isEmpty())
            symbols.insert(key);
    }
    QList<UserPendingOrder> out;
    for (const UserPendingOrder& order : orders) {
        if (order.exchange.trimmed().toUpper() != exchange)
            continue;
        const QString symbol = PositionQuoteBook::normalizeSymbol(order.symbol);
        const QString code = PositionQuoteBook::normalizeSymbol(order.symbolCode);
        if ((!symbol.isEmpty() && symbols.contains(symbol)) || (!code.isEmpty() && symbols.contains(code)))
            out << order;
    }
    return out;
}

} // namespace brakenvale
