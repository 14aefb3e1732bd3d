/*
 * Maps order records to the rows of the pending, cancelled and rejected books, and reads the reply
 * of a bulk cancel. Cancelled and rejected rows share one common mapping and differ in how they
 * choose reason and actor; pending rows have their own, with another price order. Missing values
 * fall back step by step, so the order of each chain decides what is shown. The status helpers
 * compare trimmed, upper-cased text.
 */
#include "features/order_books/domain/order_book_rows.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "features/orders/domain/book_json.h"
#include "features/orders/domain/order_record_model.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {
namespace {

using bookjson::amountOf;

// Blank text becomes no value, which PendingOrder::toJson later writes as null.
std::optional<QString> orderBookOptionalText(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Blank, unreadable and invalid times all become no value, so callers can chain fallbacks with
// value_or.
std::optional<QDateTime> orderBookTime(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    std::optional<QDateTime> t = DateFormatter::parseApiDateTime(QVariant(text.trimmed()));
    return t && t->isValid() ? t : std::nullopt;
}

// The stop price of a stop order with one above 0, else the price.
double orderEffectivePrice(const OrderRecord& record) {
    // A stop order with stop price 105 and price 100 gives 105; with stop price 0 it gives 100.
    const double stop = amountOf(record.stopPrice);
    if (record.isStopOrder() && stop > 0)
        return stop;
    return amountOf(record.price);
}

// Fills the fields that cancelled and rejected rows share. The caller supplies the label and the
// time to use when the order has no readable creation time.
AdminOrderRow orderAdminCommon(const OrderRecord& r, const QString& statusLabel, const QDateTime& now) {
    AdminOrderRow row;
    row.id = QString::number(r.id);
    row.userName = r.userName.trimmed();
    row.parentUser = r.parentUsername.trimmed();
    row.exchange = r.exchangeName.trimmed();
    row.symbol = r.displaySymbol();
    row.orderDateTime = orderBookTime(r.createdAt).value_or(now);
    row.buySell = orderBuySellLabel(r);
    const double quantity = std::fabs(amountOf(r.quantity));
    // The sign shows the side, whatever sign the record carries: a quantity of 50 is 50 for a buy
    // and -50 for a sell.
    row.qty = orderIsBuy(r) ? quantity : -quantity;
    row.lot = orderLots(r);
    row.type = statusLabel;
    // The choice depends on whether the gross text is blank, not on its value, so a gross of "0"
    // is used even when a net amount is present.
    row.pl = r.realizedGrossPnl.trimmed().isEmpty() ? amountOf(r.realizedNetPnl) : amountOf(r.realizedGrossPnl);
    const double trigger = orderEffectivePrice(r);
    const double raw = amountOf(r.rawPrice);
    const double placement = amountOf(r.placementMarketPrice);
    // The first price above 0 wins, with the effective price last. Raw 0, placement 101.5 and
    // effective price 100 give 101.5.
    row.ratePrice = raw > 0 ? raw : placement > 0 ? placement : trigger;
    const double execution = amountOf(r.executionPrice);
    const double average = amountOf(r.averagePrice);
    // Here the effective price comes before the raw one. With no execution or average price and an
    // effective price of 100, the trade price is 100 even if ratePrice is 101.5.
    double trade = execution > 0 ? execution : average > 0 ? average : trigger > 0 ? trigger : raw;
    // Reached when the whole chain gave nothing above 0. The placement price is not in that chain,
    // so with only a placement of 101.5 this step supplies it through ratePrice.
    if (!(trade > 0) && row.ratePrice > 0)
        trade = row.ratePrice;
    row.tradePrice = trade;
    // Picks the first text that is not blank, so a total of "0" stops the search and the fee is
    // not looked at.
    const QString brokerageText = !r.brokerageTotal.trimmed().isEmpty() ? r.brokerageTotal
                                  : !r.fee.trimmed().isEmpty()          ? r.fee
                                                                        : r.brokerageIntradayPerCr;
    row.brokerage = amountOf(brokerageText);
    // Tries executed, rejected and deleted times in turn. The last resort is the order time, so
    // the field always gets a value.
    row.executionDateTime =
        orderBookTime(r.executedAt)
            .value_or(orderBookTime(r.rejectedAt).value_or(orderBookTime(r.deletedAt).value_or(row.orderDateTime)));
    row.deviceId = r.deviceId.trimmed();
    row.location = r.city.trimmed();
    row.device = r.device.trimmed();
    row.ipAddress = r.ipAddress.trimmed();
    return row;
}

// Counts may arrive as numbers or as text. Text "3" gives 3, while "3.5", blank text or a number
// that checkedWholeInt refuses gives 0.
int bulkCancelInt(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeInt(value.toDouble()).value_or(0);
    bool ok = false;
    const int n = bookjson::textOf(value).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// A label given by the record is used as it stands, only trimmed. Otherwise side "buy" and type
// "limit" give "BUY - LIMIT", and if one is missing the other stands alone.
QString orderBuySellLabel(const OrderRecord& record) {
    const QString label = record.bsLabel.trimmed();
    if (!label.isEmpty())
        return label;
    const QString side = record.side.trimmed().toUpper();
    const QString type = record.orderType.trimmed().toUpper();
    if (!side.isEmpty() && !type.isEmpty())
        return side + QStringLiteral(" - ") + type;
    return side.isEmpty() ? type : side;
}

QString orderSideAndTypeText(const QString& buySell, const QString& orderType) {
    const QString side = buySell.trimmed();
    const QString type = orderType.trimmed();
    // The side text may already end in the type, as labels from orderBuySellLabel can. "BUY -
    // LIMIT" with "limit" stays as it is, while "BUY" with "LIMIT" becomes "BUY - LIMIT".
    if (type.isEmpty() || side.endsWith(QStringLiteral(" - ") + type, Qt::CaseInsensitive))
        return side;
    if (side.isEmpty())
        return type;
    return side + QStringLiteral(" - ") + type;
}

// Falls back to the filled lots when the order's own lots are not above 0: lots 0 with 2 filled
// gives 2.
double orderLots(const OrderRecord& record) {
    const double lots = amountOf(record.lots);
    return lots > 0 ? lots : amountOf(record.filledLots);
}

QJsonObject PendingOrder::toJson() const {
    // An absent text is written as JSON null, so its key is still present in the object.
    auto optionalText = [](const std::optional<QString>& t) { return t ? QJsonValue(*t) : QJsonValue(); };
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("user_id"), userId);
    o.insert(QStringLiteral("upline"), upline);
    o.insert(QStringLiteral("exchange"), exchange);
    o.insert(QStringLiteral("symbol"), symbol);
    o.insert(QStringLiteral("symbol_code"), symbolCode);
    o.insert(QStringLiteral("buy_sell"), buySell);
    o.insert(QStringLiteral("qty"), qty);
    o.insert(QStringLiteral("lot"), lot);
    o.insert(QStringLiteral("trigger_price"), triggerPrice);
    o.insert(QStringLiteral("order_dt"), orderDt.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("modify_order_dt"), modifyOrderDt.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("order_type"), orderType);
    o.insert(QStringLiteral("cmp"), cmp);
    o.insert(QStringLiteral("r_price"), rPrice);
    o.insert(QStringLiteral("device_id"), optionalText(deviceId));
    o.insert(QStringLiteral("device"), optionalText(device));
    o.insert(QStringLiteral("city"), optionalText(city));
    o.insert(QStringLiteral("ip_address"), optionalText(ipAddress));
    o.insert(QStringLiteral("spread_pct"), spreadPct);
    o.insert(QStringLiteral("spread_use_floor_ceiling"), spreadUseFloorCeiling);
    return o;
}

// Builds a pending row. Unlike the admin rows, quantity and trigger price carry no sign here, and
// the side is told only by the buySell label.
PendingOrder OrderToPendingOrderMapper::fromOrderRecord(const OrderRecord& r, const QDateTime& now) {
    PendingOrder row;
    row.id = QString::number(r.id);
    row.userId = r.userName.trimmed();
    row.upline = r.parentUsername.trimmed();
    row.exchange = r.exchangeName.trimmed();
    row.symbol = r.displaySymbol();
    row.symbolCode = r.symbol.trimmed();
    row.buySell = orderBuySellLabel(r);
    row.qty = std::fabs(amountOf(r.quantity));
    row.lot = orderLots(r);
    const double trigger = std::fabs(orderEffectivePrice(r));
    row.triggerPrice = trigger;
    row.orderDt = orderBookTime(r.createdAt).value_or(now);
    // A modified order shows when it was last changed; one never changed shows its order time.
    const std::optional<QDateTime> changed = orderBookTime(r.updatedAt);
    // With an order time of 10:00, a change at 10:05 shows 10:05; a change time equal to or before
    // 10:00 shows 10:00.
    row.modifyOrderDt = changed && *changed > row.orderDt ? *changed : row.orderDt;
    row.orderType = r.orderType.trimmed().toUpper();
    const double placement = amountOf(r.placementMarketPrice);
    const double raw = amountOf(r.rawPrice);
    // The placement price comes before the raw one, the reverse of ratePrice in the admin rows:
    // placement 251 and raw 249 give 251 here.
    row.cmp = placement > 0 ? placement : raw > 0 ? raw : 0;
    // Differs from cmp only in the last step. With neither price above 0 and a trigger of 250, cmp
    // is 0 and rPrice is 250.
    row.rPrice = placement > 0 ? placement : raw > 0 ? raw : trigger;
    row.deviceId = orderBookOptionalText(r.deviceId);
    row.device = orderBookOptionalText(r.device);
    row.city = orderBookOptionalText(r.city);
    row.ipAddress = orderBookOptionalText(r.ipAddress);
    row.spreadPct = r.spreadPct;
    row.spreadUseFloorCeiling = r.spreadUseFloorCeiling;
    return row;
}

CancelledOrder OrderToAdminTradeMapper::toCancelled(const OrderRecord& r, const QDateTime& now) {
    CancelledOrder row{orderAdminCommon(r, QStringLiteral("Cancelled"), now)};
    // For a cancelled order the comment comes first and the reject reason fills in; toRejected
    // uses the opposite order.
    row.reason = (r.comment.trimmed().isEmpty() ? r.rejectReason : r.comment).trimmed();
    row.actedBy = r.cancelledBy.trimmed();
    row.actedAt = orderBookTime(r.cancelledAt);
    return row;
}

RejectedTrade OrderToAdminTradeMapper::toRejected(const OrderRecord& r, const QDateTime& now) {
    RejectedTrade row{orderAdminCommon(r, QStringLiteral("Rejected"), now)};
    row.reason = (r.rejectReason.trimmed().isEmpty() ? r.comment : r.rejectReason).trimmed();
    row.actedBy = r.rejectedBy.trimmed();
    row.actedAt = orderBookTime(r.rejectedAt);
    // Without a readable rejection time the execution time is taken. If that is missing too,
    // actedAt stays empty rather than borrowing the order time.
    if (!row.actedAt)
        row.actedAt = orderBookTime(r.executedAt);
    return row;
}

// Messages of single orders win, one per line. Without them the reply's own message is returned,
// and the fixed sentence is used only when the summary counts failures and that message is blank.
QString BulkCancelOrdersResult::displayErrorMessage() const {
    if (!failureMessages.isEmpty())
        return failureMessages.join(u'\n');
    if (summary.failed < 1)
        return message;
    return message.trimmed().isEmpty() ? QStringLiteral("Failed to cancel selected order(s).") : message;
}

int BulkCancelOrdersResult::resolvedCancelledCount(int requestedCount) const {
    // A reply with no cancelled or failed count and no failure messages is taken to cover the
    // whole request: 3 ids sent gives 3. Otherwise the summary's count stands.
    if (summary.cancelled < 1 && summary.failed < 1 && failureMessages.isEmpty() && requestedCount > 0)
        return requestedCount;
    return summary.cancelled;
}

BulkCancelOrdersResult BulkCancelOrdersResult::fromApiRoot(const QJsonObject& root) {
    BulkCancelOrdersResult r;
    // A missing or wrongly typed data value becomes an empty object, so the counts simply stay at
    // their defaults.
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    const QJsonValue summaryValue = data.value(QLatin1String("summary"));
    if (summaryValue.isObject()) {
        const QJsonObject s = summaryValue.toObject();
        r.summary.total = bulkCancelInt(s.value(QLatin1String("total")));
        // Both spellings of the key are accepted, as are both spellings of the status further
        // down.
        r.summary.cancelled = bulkCancelInt(bookjson::firstPresent(s, {"cancelled", "canceled"}));
        r.summary.failed = bulkCancelInt(s.value(QLatin1String("failed")));
        r.summary.skipped = bulkCancelInt(s.value(QLatin1String("skipped")));
    }
    int succeeded = 0;
    const QJsonValue results = data.value(QLatin1String("results"));
    if (results.isArray()) {
        for (const QJsonValue& item : results.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject map = item.toObject();
            const QString status = bookjson::textOf(map.value(QLatin1String("status"))).trimmed().toUpper();
            if (status == u"CANCELLED" || status == u"CANCELED" || status == u"SUCCESS" || status == u"OK")
                ++succeeded;
            // The error text and the id are collected independently, so a failed item without a
            // text still adds its id, and one without a usable id still adds its text.
            if (status == u"FAILED") {
                const QString error = bookjson::textOf(map.value(QLatin1String("error"))).trimmed();
                if (!error.isEmpty())
                    r.failureMessages << error;
                const qint64 id = bookjson::integerOf(bookjson::firstPresent(map, {"order_id", "id"}));
                if (id > 0)
                    r.failedOrderIds << id;
            }
        }
    }
    // The items are counted only when the summary reports none cancelled. Without a summary, items
    // CANCELLED and OK give cancelled 2 and total 2; a total above 0 from the summary is kept.
    if (r.summary.cancelled == 0 && succeeded > 0) {
        r.summary.total = r.summary.total > 0 ? r.summary.total : succeeded;
        r.summary.cancelled = succeeded;
    }
    const QJsonValue message = root.value(QLatin1String("message"));
    // The default sentence stands in only when the message is not present; one that is present but
    // blank stays blank, and later steps test for that.
    r.message =
        bookjson::isPresent(message) ? bookjson::textOf(message).trimmed() : QStringLiteral("Bulk cancel completed.");
    return r;
}

bool OrderBookStatus::isPending(const QString& status) {
    const QString s = status.trimmed().toUpper();
    return s == u"PENDING" || s == u"OPEN" || s == u"PARTIALLY_FILLED";
}

bool OrderBookStatus::isCancelled(const QString& status) {
    const QString s = status.trimmed().toUpper();
    return s == u"CANCELLED" || s == u"CANCELED";
}

bool OrderBookStatus::isRejected(const QString& status) {
    return status.trimmed().toUpper() == u"REJECTED";
}

// None of the statuses that isPending accepts is in this list, so one status cannot be both
// pending and terminal.
bool OrderBookStatus::isTerminal(const QString& status) {
    static const QStringList terminal{"FILLED",  "EXECUTED", "COMPLETE", "COMPLETED", "CANCELLED", "CANCELED",
                                      "DELETED", "REVERSED", "REJECTED", "EXPIRED",   "CLOSED"};
    return terminal.contains(status.trimmed().toUpper());
}

// Four event kinds close a pending order whatever the status text says. For other kinds the status
// decides, so an "EXPIRED" order closes and an "OPEN" one stays.
bool OrderBookStatus::isPendingOrderClosingEvent(const QString& status, OrderStreamEventKind kind) {
    switch (kind) {
    case OrderStreamEventKind::cancelled:
    case OrderStreamEventKind::deleted:
    case OrderStreamEventKind::filled:
    case OrderStreamEventKind::rejected:
        return true;
    default:
        return isTerminal(status);
    }
}

PendingCancelOutcome pendingCancelOutcome(const BulkCancelOrdersResult& result, int idsSent) {
    // Only a request that cancelled nothing and has failures is an error. With 2 cancelled and 1
    // failed the outcome is ok and carries failed as 1, so the caller can still tell of it.
    if (result.summary.cancelled < 1 && result.hasFailures())
        return {.ok = false, .message = result.displayErrorMessage()};
    return {.ok = true,
            .message = result.message,
            .cancelled = result.resolvedCancelledCount(idsSent),
            .failed = result.summary.failed};
}

QString pendingCancelSuccessText(const PendingCancelOutcome& outcome) {
    // The count takes precedence over the server's words: 3 cancelled gives "3 order(s) cancelled
    // successfully." The message is used only when the count is below 1.
    if (outcome.cancelled >= 1)
        return QString::number(outcome.cancelled) + QStringLiteral(" order(s) cancelled successfully.");
    return !outcome.message.trimmed().isEmpty() ? outcome.message
                                                : QStringLiteral("Your order is successfully deleted.");
}

} // namespace brakenvale
