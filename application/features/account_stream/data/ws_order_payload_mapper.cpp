/*
 * Order and position payloads of the account stream are completed here and read into records. An
 * order is copied, its gaps are filled from sibling fields, the event name and one given instant,
 * and the result goes to the order reader. A position is first rewritten into a fixed set of keys;
 * the position record is read from that form alone, while the net-position row also takes some
 * fields from the original payload. The status tests trim and upper-case their input, so callers
 * may pass a status as it arrived. No state is shared between calls.
 */
#include "features/account_stream/data/ws_order_payload_mapper.h"

#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonValue>
#include <QStringList>

namespace brakenvale {
namespace {

using streamjson::firstPresent;
using streamjson::isBlank;
using streamjson::isPresent;
using streamjson::textOf;

QString orderStatusKey(const QString& status) {
    return status.trimmed().toUpper();
}

// Turns a missing value into an explicit Null. QJsonObject::insert removes the key when it is
// handed an undefined value, so without this step a normalised payload could lose keys.
QJsonValue presentOrNull(const QJsonValue& value) {
    return isPresent(value) ? value : QJsonValue(QJsonValue::Null);
}

QJsonValue textOrEmpty(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return isPresent(value) ? QJsonValue(textOf(value)) : QJsonValue(QString());
}

// The payload's own status wins over the event name: "position.closed" with status "open" gives
// OPEN. Only without a status do the two closing names, matched exactly, give CLOSED, and any
// other name gives OPEN.
QString positionStatusFor(const QJsonObject& payload, const QString& eventName) {
    const QString status = textOf(payload.value(QLatin1String("status"))).trimmed().toUpper();
    if (!status.isEmpty())
        return status;
    if (eventName == u"position.closed" || eventName == u"position.deleted")
        return QStringLiteral("CLOSED");
    return QStringLiteral("OPEN");
}

std::optional<qint64> wholeOrNoneOfPosition(const QJsonValue& value) {
    return streamjson::wholeOrNone(value);
}

// A missing or unreadable count gives 1.
qint64 daysOf(const QJsonValue& value) {
    return streamjson::wholeOrNone(value).value_or(1);
}

} // namespace

// Each step writes only where the payload is blank, except the status change for reversed or
// deleted orders, which replaces a value. The steps work on the growing copy, so later ones see
// what earlier ones wrote.
QJsonObject WsOrderPayloadMapper::enrich(const QJsonObject& payload, const QString& eventName, const QDateTime& now) {
    QJsonObject copy = payload;
    // Taken once so that every time filled in by this call is the same text.
    const QString nowText = now.toUTC().toString(Qt::ISODateWithMs);
    const QString name = eventName.toLower();
    auto blank = [&copy](const char* key) { return isBlank(copy.value(QLatin1String(key))); };
    if (blank("created_at"))
        copy.insert(QStringLiteral("created_at"), nowText);
    if (eventName == u"order.filled" && blank("executed_at"))
        copy.insert(QStringLiteral("executed_at"), nowText);
    // The key is present afterwards in any case, with empty text when "order_kind" is missing too.
    if (blank("order_type")) {
        const QJsonValue kind = copy.value(QLatin1String("order_kind"));
        copy.insert(QStringLiteral("order_type"), isPresent(kind) ? textOf(kind) : QString());
    }
    if (blank("lots") && !blank("filled_lots"))
        copy.insert(QStringLiteral("lots"), copy.value(QLatin1String("filled_lots")));
    if (blank("average_price") && !blank("execution_price"))
        copy.insert(QStringLiteral("average_price"), copy.value(QLatin1String("execution_price")));
    // The limit price comes first, then trigger, execution and placement price. A payload whose
    // only price is "execution_price": "101.5" thus ends with 101.5 as both average_price and
    // price.
    if (blank("price")) {
        const QJsonValue price =
            firstPresent(copy, {"limit_price", "trigger_price", "execution_price", "placement_market_price"});
        copy.insert(QStringLiteral("price"), isPresent(price) ? price : QJsonValue(QString()));
    }
    // The name is matched by part and without regard to case, so "order.reversed" and
    // "order.deleted" both land here.
    if (name.contains(u"reversed") || name.contains(u"deleted")) {
        const QString status = orderStatusKey(textOf(copy.value(QLatin1String("status"))));
        // A status that would still show the order as live or filled becomes DELETED, as does
        // REVERSED or a missing one. Others, such as CANCELLED or REJECTED, stay, so the way the
        // order ended isn't lost; deleted_at is filled in either case.
        if (status.isEmpty() || status == u"REVERSED" || status == u"FILLED" || status == u"OPEN" ||
            status == u"PENDING")
            copy.insert(QStringLiteral("status"), QStringLiteral("DELETED"));
        if (blank("deleted_at"))
            copy.insert(QStringLiteral("deleted_at"), nowText);
    }
    if (name.contains(u"cancel")) {
        // Either spelling of the key counts as a time already given. A time that has to be added
        // goes under "cancelled_at", and the status isn't touched.
        const QJsonValue cancelled = firstPresent(copy, {"cancelled_at", "canceled_at"});
        if (isBlank(cancelled))
            copy.insert(QStringLiteral("cancelled_at"), nowText);
    }
    return copy;
}

OrderRecord WsOrderPayloadMapper::fromWsPayload(const QJsonObject& payload, const QString& eventName,
                                                const QDateTime& now) {
    return OrderRecord::fromJson(enrich(payload, eventName, now));
}

bool WsOrderPayloadMapper::isTerminalStatus(const QString& status) {
    // Statuses after which an order is finished. PARTIALLY_FILLED is not among them, and
    // isPendingStatus counts it as pending.
    static const QStringList kTerminalOrderStatuses = {
        QStringLiteral("FILLED"),    QStringLiteral("EXECUTED"),  QStringLiteral("COMPLETE"),
        QStringLiteral("COMPLETED"), QStringLiteral("CANCELLED"), QStringLiteral("CANCELED"),
        QStringLiteral("DELETED"),   QStringLiteral("REVERSED"),  QStringLiteral("REJECTED"),
        QStringLiteral("EXPIRED"),   QStringLiteral("CLOSED")};
    return kTerminalOrderStatuses.contains(orderStatusKey(status));
}

// The kind of event is decisive and the status is only asked for other kinds: a filled event
// closes the pending order even if its status still reads PARTIALLY_FILLED.
bool WsOrderPayloadMapper::isPendingOrderClosingEvent(const QString& status, OrderStreamEventKind kind) {
    switch (kind) {
    case OrderStreamEventKind::cancelled:
    case OrderStreamEventKind::deleted:
    case OrderStreamEventKind::filled:
    case OrderStreamEventKind::rejected:
        return true;
    default:
        return isTerminalStatus(status);
    }
}

bool WsOrderPayloadMapper::isFilledStatus(const QString& status) {
    // Narrower than the terminal test: EXECUTED and COMPLETE are terminal but are not counted as
    // filled here.
    return orderStatusKey(status) == u"FILLED";
}
bool WsOrderPayloadMapper::isRejectedStatus(const QString& status) {
    return orderStatusKey(status) == u"REJECTED";
}
bool WsOrderPayloadMapper::isDeletedStatus(const QString& status) {
    const QString key = orderStatusKey(status);
    // REVERSED counts as deleted, in line with enrich, which turns that status into DELETED for
    // reversal events.
    return key == u"DELETED" || key == u"REVERSED";
}
bool WsOrderPayloadMapper::isCancelledStatus(const QString& status) {
    return orderStatusKey(status) == u"CANCELLED";
}
bool WsOrderPayloadMapper::isPendingStatus(const QString& status) {
    const QString key = orderStatusKey(status);
    return key == u"PENDING" || key == u"OPEN" || key == u"PARTIALLY_FILLED";
}

// Builds the common form on a copy; keys it doesn't name pass through unchanged. The keys it
// writes exist afterwards: texts fall back to empty, the status to a derived word, and the rest to
// Null.
QJsonObject WsPositionPayloadMapper::normalise(const QJsonObject& payload, const QString& eventName) {
    QJsonObject c = payload;
    // Writes the first present value of the listed keys. Each list starts with the target key, so
    // a value already sent under that name is kept.
    auto setFirst = [&c](const char* key, std::initializer_list<const char*> keys) {
        c.insert(QLatin1String(key), presentOrNull(firstPresent(c, keys)));
    };
    c.insert(QStringLiteral("id"), presentOrNull(c.value(QLatin1String("id"))));
    for (const char* key : {"symbol", "symbol_title"})
        c.insert(QLatin1String(key), textOrEmpty(c, key));
    setFirst("symbol_id", {"symbol_id", "symbolId"});
    for (const char* key : {"exchange_name", "side"})
        c.insert(QLatin1String(key), textOrEmpty(c, key));
    setFirst("quantity", {"quantity", "net_qty", "net_quantity", "net_position"});
    // The two quantities back each other up: {"quantity": 5} gives 5 in both, and so does
    // {"net_qty": 5}.
    setFirst("net_quantity", {"net_quantity", "net_qty", "net_position", "quantity"});
    setFirst("total_buy_qty", {"total_buy_qty", "buy_qty"});
    setFirst("total_sell_qty", {"total_sell_qty", "sell_qty"});
    setFirst("entry_price", {"entry_price", "net_avg_price", "raw_entry_price"});
    setFirst("current_price", {"current_price", "cmp"});
    setFirst("unrealized_pnl", {"unrealized_pnl", "m2m_amt"});
    // The net figure is preferred to the gross one when no plain "realized_pnl" was sent.
    setFirst("realized_pnl", {"realized_pnl", "net_realized_pnl", "gross_realized_pnl"});
    for (const char* key : {"brokerage_realized", "margin_used", "opened_at"})
        c.insert(QLatin1String(key), presentOrNull(c.value(QLatin1String(key))));
    c.insert(QStringLiteral("status"), positionStatusFor(payload, eventName));
    setFirst("profile_id", {"profile_id", "recipient_profile_id"});
    c.insert(QStringLiteral("user_id"), presentOrNull(c.value(QLatin1String("user_id"))));
    return c;
}

PositionRecord WsPositionPayloadMapper::toPositionRecord(const QJsonObject& payload, const QString& eventName) {
    return PositionRecord::fromJson(normalise(payload, eventName));
}

NetPositionModel WsPositionPayloadMapper::toNetPosition(const QJsonObject& payload, const QString& eventName) {
    const QJsonObject n = normalise(payload, eventName);
    auto real = [&n](std::initializer_list<const char*> keys) { return lenientRealFromJson(firstPresent(n, keys)); };
    NetPositionModel row;
    row.id = textOf(n.value(QLatin1String("id")));
    // Names are looked up in the original payload, as normalise doesn't gather their aliases.
    row.userName = netPositionUsernameFromJson(payload);
    row.pUser = textOf(
        firstPresent(payload, {"parent_username", "parent_name", "p_user", "pUser", "upline", "upline_username"}));
    row.symbol = textOf(n.value(QLatin1String("symbol")));
    row.symbolTitle = textOf(n.value(QLatin1String("symbol_title")));
    row.symbolId = wholeOrNoneOfPosition(payload.value(QLatin1String("symbol_id")));
    // Without a profile id, the user id takes its place.
    row.profileId = wholeOrNoneOfPosition(firstPresent(n, {"profile_id", "user_id"}));
    row.exchange = textOf(n.value(QLatin1String("exchange_name")));
    row.buyQty = real({"total_buy_qty", "buy_qty"});
    row.sellQty = real({"total_sell_qty", "sell_qty"});
    // A bare "quantity" also reaches this field, since normalise has already copied it into
    // "net_quantity".
    row.netQty = real({"net_quantity", "net_qty", "net_position"});
    row.lots = lenientRealFromJson(payload.value(QLatin1String("lots")));
    row.netAvgPrice = real({"entry_price", "net_avg_price"});
    row.cmp = real({"current_price", "cmp"});
    row.m2mAmount = real({"unrealized_pnl", "m2m_amt"});
    row.realizedPnl = real({"realized_pnl"});
    row.brokerage = real({"brokerage_realized"});
    row.days = daysOf(payload.value(QLatin1String("days")));
    const QJsonValue status = n.value(QLatin1String("status"));
    row.status = isPresent(status) ? textOf(status) : QStringLiteral("OPEN");
    // The time of the last update is preferred, and the opening time is the substitute.
    const QJsonValue updated = firstPresent(payload, {"updated_at", "opened_at"});
    row.lastUpdated = DateFormatter::parseApiDateTimeOrNow(updated.toVariant());
    row.userCount = 1;
    return row;
}

// With lots "0" and filled lots "2" the result is 2; lots that are negative or unreadable lead to
// the filled lots as well. Those are returned as read, with no test that they are above 0.
double resolveOrderLot(const OrderRecord& order) {
    const double lots = realFromText(order.lots).value_or(0.0);
    if (lots > 0)
        return lots;
    return realFromText(order.filledLots).value_or(0.0);
}

QString netPositionUsernameFromJson(const QJsonObject& map) {
    auto search = [](const QJsonObject& m) {
        return streamjson::firstText(m, {"username", "user_name", "u_name", "userName", "client_username",
                                         "client_name", "client_code", "display_name", "name"});
    };
    const QString direct = search(map);
    // All name keys of the outer map are tried before any nested map, so even a plain "name" there
    // wins over "username" inside "client".
    if (!direct.isEmpty())
        return direct;
    for (const char* key : {"client", "user", "profile", "actor"}) {
        const QString nested = search(streamjson::mapOf(map.value(QLatin1String(key))));
        if (!nested.isEmpty())
            return nested;
    }
    return {};
}

} // namespace brakenvale
