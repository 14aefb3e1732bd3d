/*
 * Turns a deal detail reply into a DealDetail with its DealOrder rows, then turns single rows into
 * display texts and numbers. fromApiRoot checks the envelope and hands over to fromJson, which
 * fills the deal's fields and takes the orders from the first source that yields one: listed
 * orders, position slices or the deal's own open and close fields. Figures stay text until
 * DealDurationTradeUiMapper parses them, so an unreadable one can still be shown. Nothing is kept
 * between calls.
 */
#include "features/deals/domain/deal_detail.h"

#include "core/utils/date_formatter.h"
#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"
#include "features/deals/domain/deal.h"
#include "features/orders/domain/book_json.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {
namespace {

using bookjson::firstPresent;
using bookjson::isPresent;
using bookjson::textOf;

QString detailText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return textOf(firstPresent(map, keys));
}

// A JSON number counts only when it is whole and below 9.0e15 in size, where a double holds each
// integer exactly: 42.0 gives 42, but 42.5 gives 0. Other values go through their text, and text
// that is no integer also gives 0.
qint64 detailInt(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == std::trunc(d) && std::fabs(d) < 9.0e15 ? qint64(d) : 0;
    }
    bool ok = false;
    const qint64 n = textOf(value).toLongLong(&ok);
    return ok ? n : 0;
}

// Returns nullopt for a value that is not present, which leaves the fallback to the caller: some
// fields take now, others stay unset.
std::optional<QDateTime> detailTime(const QJsonValue& value) {
    if (!isPresent(value))
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

std::optional<QString> detailTrimmedOrNone(const QJsonValue& value) {
    const QString t = textOf(value).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Judges the trimmed text, not mere presence, so a key holding only spaces is passed over and the
// next one is tried.
QString detailFirstNonEmpty(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString t = textOf(map.value(QLatin1String(key))).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// A substring test, so "closed_slice" and " Close " both count; an empty leg is treated as
// opening.
bool detailIsCloseLeg(const QString& leg) {
    return leg.trimmed().toUpper().contains(u"CLOSE");
}

// A closing slice with a blank exit price falls back to the entry price; an opening slice never
// shows the exit price.
QString detailSlicePrice(const QString& entry, const QString& exit, bool isClose) {
    return isClose && !exit.trimmed().isEmpty() ? exit : entry;
}

QString detailFirstOf(std::initializer_list<QJsonValue> values) {
    for (const QJsonValue& v : values) {
        if (isPresent(v))
            return textOf(v);
    }
    return {};
}

// Fixed decimals, then trailing zeros and a trailing point dropped.
QString detailTrimmedDecimals(double value, int decimals) {
    QString t = QString::number(value, 'f', decimals);
    // Without the test for a point, "100" made with 0 decimals would shrink to "1".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    // A tiny negative value rounds to a signed zero: -0.00001 with 4 decimals is "-0.0000",
    // stripped to "-0" and returned as "0".
    return t == u"-0" ? QStringLiteral("0") : t;
}

// The bound keeps the callers' cast to qint64 in range; NaN and infinity fail the test too.
bool detailIsWhole(double v) {
    return v == std::trunc(v) && std::fabs(v) < 9.0e15;
}

// The first source that gives at least one order wins, and sources are never mixed. An array that
// is empty or holds no objects counts as no source, so a reply with "orders": [] still gets rows
// from its positions or its own legs.
QList<DealOrder> detailOrdersOf(const QJsonObject& map, const QDateTime& now) {
    QList<DealOrder> orders;
    const QJsonValue listed = map.value(QLatin1String("orders"));
    if (listed.isArray()) {
        for (const QJsonValue& item : listed.toArray()) {
            if (item.isObject())
                orders.append(DealDetailReader::orderFromJson(item.toObject(), now));
        }
        if (!orders.isEmpty())
            return orders;
    }
    const QJsonValue positions = map.value(QLatin1String("positions"));
    if (positions.isArray()) {
        for (const QJsonValue& item : positions.toArray()) {
            if (item.isObject())
                orders.append(DealDetailReader::orderFromPosition(item.toObject(), map, now));
        }
        if (!orders.isEmpty())
            return orders;
    }
    // Last resort: one leg for each end that has a time, opening before closing. A deal without a
    // closing time gets one row, and one with neither time gives an empty list.
    const std::optional<QDateTime> opened = detailTime(firstPresent(map, {"open_executed_at", "opened_at"}));
    if (opened)
        orders.append(DealDetailReader::orderFromDealLeg(map, *opened, false));
    const std::optional<QDateTime> closed = detailTime(firstPresent(map, {"close_executed_at", "closed_at"}));
    if (closed)
        orders.append(DealDetailReader::orderFromDealLeg(map, *closed, true));
    return orders;
}

} // namespace

bool DealOrder::isCloseLeg() const {
    return detailIsCloseLeg(leg);
}

QString DealDetail::displaySymbol() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

Result<DealDetail> DealDetailReader::fromApiRoot(const QJsonObject& root, const QDateTime& now) {
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("FormatException: Deal detail response is missing data."));
    return fromJson(data.toObject(), now);
}

DealDetail DealDetailReader::fromJson(const QJsonObject& map, const QDateTime& now) {
    DealDetail d;
    d.id = detailInt(map.value(QLatin1String("id")));
    d.symbol = textOf(map.value(QLatin1String("symbol")));
    d.symbolTitle = textOf(map.value(QLatin1String("symbol_title")));
    d.side = textOf(map.value(QLatin1String("side")));
    d.comment = textOf(map.value(QLatin1String("comment")));
    d.userName = detailFirstNonEmpty(map, {"username", "client_username", "client_name"});
    d.pUser = detailFirstNonEmpty(map, {"parent_username", "parent_name", "upline", "upline_username"});
    d.exchangeName = textOf(map.value(QLatin1String("exchange_name")));
    d.quantity = textOf(map.value(QLatin1String("quantity")));
    d.grossRealizedPnl = textOf(map.value(QLatin1String("gross_realized_pnl")));
    d.netRealizedPnl = textOf(map.value(QLatin1String("net_realized_pnl")));
    d.openOrderType = textOf(map.value(QLatin1String("open_order_type")));
    d.closeOrderType = textOf(map.value(QLatin1String("close_order_type")));
    // A lone "-" counts as no duration, so a later key can still supply one: "-" under
    // "order_duration" and "5 minutes" under "duration" gives "5 minutes".
    for (const char* key : {"order_duration", "trade_duration", "orderDuration", "duration"}) {
        const QString t = textOf(map.value(QLatin1String(key))).trimmed();
        if (!t.isEmpty() && t != u"-") {
            d.orderDuration = t;
            break;
        }
    }
    // The label needs side, comment and closeOrderType, so they must be filled before this point.
    // The closing order type stands in only when neither "type" nor "order_kind" is present.
    const QJsonValue type = firstPresent(map, {"type", "order_kind"});
    d.buySell = DealRecordLabel::buySell(textOf(map.value(QLatin1String("bs_label"))),
                                         isPresent(type) ? textOf(type) : d.closeOrderType, d.side, d.comment);
    // A missing opening time becomes now, while a missing closing time stays unset, so its absence
    // remains visible to callers.
    d.openedAt = detailTime(map.value(QLatin1String("opened_at"))).value_or(now);
    d.closedAt = detailTime(map.value(QLatin1String("closed_at")));
    d.deviceId = detailTrimmedOrNone(map.value(QLatin1String("device_id")));
    d.device = detailTrimmedOrNone(firstPresent(map, {"device", "device_type"}));
    d.ipAddress = detailTrimmedOrNone(map.value(QLatin1String("ip_address")));
    d.orders = detailOrdersOf(map, now);
    return d;
}

// The same figure may come under several keys, listed here from preferred to substitute: an entry
// whose only price key is "price" with "101.5" gets "101.5" as both average and execution price.
DealOrder DealDetailReader::orderFromJson(const QJsonObject& map, const QDateTime& now) {
    DealOrder o;
    o.orderId = detailInt(firstPresent(map, {"id", "order_id"}));
    o.displayId = detailInt(firstPresent(map, {"display_id", "seq"}));
    o.executionId = detailInt(map.value(QLatin1String("execution_id")));
    o.leg = textOf(map.value(QLatin1String("leg")));
    o.side = textOf(map.value(QLatin1String("side")));
    o.comment = textOf(map.value(QLatin1String("comment")));
    o.bsLabel = textOf(map.value(QLatin1String("bs_label")));
    o.orderType = detailText(map, {"order_type", "order_kind"});
    o.quantity = textOf(map.value(QLatin1String("quantity")));
    o.filledQuantity = textOf(map.value(QLatin1String("filled_quantity")));
    o.averagePrice = detailText(map, {"average_price", "price", "execution_price"});
    o.executionQuantity = detailText(map, {"execution_quantity", "filled_quantity", "quantity"});
    o.executionPrice = detailText(map, {"execution_price", "price"});
    o.fee = detailText(map, {"fee", "brokerage_total"});
    o.grossPnl = detailText(map, {"realized_gross_pnl", "gross_realized_pnl"});
    o.netPnl = detailText(map, {"realized_net_pnl", "net_realized_pnl"});
    o.status = textOf(map.value(QLatin1String("status")));
    o.placedAt = detailTime(firstPresent(map, {"created_at", "placed_at"})).value_or(now);
    o.executedAt = detailTime(map.value(QLatin1String("executed_at"))).value_or(now);
    return o;
}

// Combines a position slice with its deal. The slice's leg decides whether the deal's open or
// close ids, order type and placing time apply, so the leg must be read first. displayId stays 0.
DealOrder DealDetailReader::orderFromPosition(const QJsonObject& position, const QJsonObject& deal,
                                              const QDateTime& now) {
    DealOrder o;
    o.leg = textOf(position.value(QLatin1String("leg")));
    const bool isClose = detailIsCloseLeg(o.leg);
    o.orderId = detailInt(deal.value(QLatin1String(isClose ? "close_order_id" : "open_order_id")));
    o.executionId = detailInt(deal.value(QLatin1String(isClose ? "close_execution_id" : "open_execution_id")));
    o.side = detailFirstOf({position.value(QLatin1String("side")), deal.value(QLatin1String("side"))});
    o.bsLabel = textOf(deal.value(QLatin1String("bs_label")));
    o.orderType = textOf(deal.value(QLatin1String(isClose ? "close_order_type" : "open_order_type")));
    // A closing slice carries the deal's comment; an opening one gets a buy/sell label built from
    // bsLabel, orderType and side, which must be set by now.
    o.comment = isClose ? textOf(deal.value(QLatin1String("comment")))
                        : DealRecordLabel::buySell(o.bsLabel, o.orderType, o.side);
    o.quantity = textOf(position.value(QLatin1String("quantity")));
    o.filledQuantity = o.quantity;
    o.executionQuantity = o.quantity;
    // The slice's prices, even the raw one, come before the deal's: a slice raw_entry_price of
    // "99" beats a deal entry_price of "100".
    const QString entry =
        detailFirstOf({position.value(QLatin1String("entry_price")), position.value(QLatin1String("raw_entry_price")),
                       deal.value(QLatin1String("entry_price")), deal.value(QLatin1String("raw_entry_price"))});
    const QString exit =
        detailFirstOf({position.value(QLatin1String("exit_price")), position.value(QLatin1String("raw_exit_price")),
                       deal.value(QLatin1String("exit_price")), deal.value(QLatin1String("raw_exit_price"))});
    o.averagePrice = detailSlicePrice(entry, exit, isClose);
    o.executionPrice = o.averagePrice;
    const QJsonValue fee = position.value(QLatin1String("brokerage_realized"));
    o.fee = isPresent(fee) ? textOf(fee) : QStringLiteral("0");
    const QJsonValue gross = position.value(QLatin1String("gross_realized_pnl"));
    // Only a closing slice may borrow the deal's result; an opening slice without its own stays
    // empty. The net result below follows the same rule.
    o.grossPnl = isPresent(gross) ? textOf(gross)
                 : isClose        ? textOf(deal.value(QLatin1String("gross_realized_pnl")))
                                  : QString();
    const QJsonValue net = position.value(QLatin1String("net_realized_pnl"));
    o.netPnl = isPresent(net) ? textOf(net)
               : isClose      ? textOf(deal.value(QLatin1String("net_realized_pnl")))
                              : QString();
    o.status = QStringLiteral("FILLED");
    // Must be set before placedAt, which falls back to it.
    o.executedAt = detailTime(position.value(QLatin1String("at"))).value_or(now);
    o.placedAt = detailTime(deal.value(QLatin1String(isClose ? "close_order_placed_at" : "open_order_placed_at")))
                     .value_or(o.executedAt);
    return o;
}

// Rebuilds one end of the deal from the deal's own fields. The caller must already have a time for
// that end, because it also stands in for a missing placing time.
DealOrder DealDetailReader::orderFromDealLeg(const QJsonObject& deal, const QDateTime& executedAt, bool isClose) {
    DealOrder o;
    o.orderId = detailInt(deal.value(QLatin1String(isClose ? "close_order_id" : "open_order_id")));
    o.executionId = detailInt(deal.value(QLatin1String(isClose ? "close_execution_id" : "open_execution_id")));
    // isCloseLeg later depends on these texts: "CLOSED_SLICE" contains "CLOSE" and "OPEN_BOOK"
    // does not, which decides whether the row has a realised result.
    o.leg = isClose ? QStringLiteral("CLOSED_SLICE") : QStringLiteral("OPEN_BOOK");
    o.side = textOf(deal.value(QLatin1String("side")));
    o.comment = isClose ? textOf(deal.value(QLatin1String("comment"))) : QString();
    o.bsLabel = textOf(deal.value(QLatin1String("bs_label")));
    o.orderType = textOf(deal.value(QLatin1String(isClose ? "close_order_type" : "open_order_type")));
    o.quantity = textOf(deal.value(QLatin1String("quantity")));
    o.filledQuantity = o.quantity;
    o.executionQuantity = o.quantity;
    const QString exit = detailText(deal, {"exit_price", "raw_exit_price"});
    const QString entry = detailText(deal, {"entry_price", "raw_entry_price"});
    o.averagePrice = detailSlicePrice(entry, exit, isClose);
    o.executionPrice = o.averagePrice;
    const QJsonValue fee = deal.value(QLatin1String("brokerage_realized"));
    o.fee = isPresent(fee) ? textOf(fee) : QStringLiteral("0");
    o.grossPnl = isClose ? textOf(deal.value(QLatin1String("gross_realized_pnl"))) : QString();
    o.netPnl = isClose ? textOf(deal.value(QLatin1String("net_realized_pnl"))) : QString();
    o.status = QStringLiteral("FILLED");
    o.executedAt = executedAt;
    o.placedAt = detailTime(deal.value(QLatin1String(isClose ? "close_order_placed_at" : "open_order_placed_at")))
                     .value_or(executedAt);
    return o;
}

QString DealDurationTradeUiMapper::typeFromOrder(const DealOrder& order) {
    return DealRecordLabel::buySell(order.bsLabel, order.orderType, order.side, order.comment);
}

namespace {
// Used for both the text and the value of a quantity, so the two come from the same field;
// dealPriceSource does the same for prices.
QString dealQtySource(const DealOrder& order) {
    return order.executionQuantity.trimmed().isEmpty() ? order.quantity : order.executionQuantity;
}
QString dealPriceSource(const DealOrder& order) {
    return order.executionPrice.trimmed().isEmpty() ? order.averagePrice : order.executionPrice;
}
// Net figures come before gross ones, even across objects: an order with gross "120" and no net
// takes the deal's net "95". nullopt means an opening leg or no figure at all.
std::optional<QString> dealRealizedRaw(const DealDetail& detail, const DealOrder& order) {
    if (!order.isCloseLeg())
        return std::nullopt;
    for (const QString* t : {&order.netPnl, &detail.netRealizedPnl, &order.grossPnl, &detail.grossRealizedPnl}) {
        if (!t->trimmed().isEmpty())
            return *t;
    }
    return std::nullopt;
}
} // namespace

QString DealDurationTradeUiMapper::qtyFromOrder(const DealOrder& order) {
    const QString source = dealQtySource(order);
    const std::optional<double> v = realFromText(source);
    if (!v)
        return source;
    // Whole values of 9.0e15 and above miss this branch and are printed below without grouping.
    if (detailIsWhole(*v))
        return NumberFormatter::formatWithCommas(qint64(*v));
    return detailTrimmedDecimals(*v, 8);
}

// Unparsable text gives 0, which a caller cannot tell from a real zero; qtyFromOrder still shows
// the text as sent.
double DealDurationTradeUiMapper::qtyValueFromOrder(const DealOrder& order) {
    return realFromText(dealQtySource(order)).value_or(0);
}

// Rounds to four decimals and drops trailing zeros: 1234.56789 gives "1234.5679" and 1234.50 gives
// "1234.5". Unparsable text is returned unchanged.
QString DealDurationTradeUiMapper::priceFromOrder(const DealOrder& order) {
    const QString source = dealPriceSource(order);
    const std::optional<double> v = realFromText(source);
    return v ? detailTrimmedDecimals(*v, 4) : source;
}

double DealDurationTradeUiMapper::priceValueFromOrder(const DealOrder& order) {
    return realFromText(dealPriceSource(order)).value_or(0);
}

QString DealDurationTradeUiMapper::executionDateTimeFromOrder(const DealOrder& order) {
    return DateFormatter::formatPattern(order.executedAt.toLocalTime(), u"dd/MM/yyyy  \u00B7  hh:mm:ss a");
}

std::optional<QString> DealDurationTradeUiMapper::pnlFromOrder(const DealDetail& detail, const DealOrder& order) {
    const std::optional<QString> raw = dealRealizedRaw(detail, order);
    if (!raw)
        return std::nullopt;
    const std::optional<double> v = realFromText(*raw);
    if (!v)
        return *raw;
    // Only whole results are grouped; others get at most two decimals and no grouping, so -1250.50
    // gives "-1250.5".
    if (detailIsWhole(*v))
        return NumberFormatter::formatWithCommas(qint64(*v));
    return detailTrimmedDecimals(*v, 2);
}

// There is no 0 fallback here, unlike for quantity and price: an opening leg, a missing result and
// an unreadable one all give nullopt, so none passes for a break-even deal.
std::optional<double> DealDurationTradeUiMapper::pnlValueFromOrder(const DealDetail& detail, const DealOrder& order) {
    const std::optional<QString> raw = dealRealizedRaw(detail, order);
    return raw ? realFromText(*raw) : std::nullopt;
}

} // namespace brakenvale
