/*
 * Reads deals of several forms into one Deal record. An object in the API's shape and one in the
 * legacy shape each have their own mapping, and fromJson chooses between them by the keys present;
 * a stream model is first rewritten as an API object and takes the same path. Missing or odd
 * fields get defaults, so that the page reader refuses only a reply without a "data" object. The
 * caller's `now` is handed down to every record, where it stands in for missing times.
 */
#include "features/deals/domain/deal.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "features/orders/domain/book_json.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {
namespace {

using bookjson::firstPresent;
using bookjson::isPresent;
using bookjson::textOf;

// The trimmed text form of each key in turn; the first that is not empty.
QString dealFirstNonEmpty(const QJsonObject& map, std::initializer_list<const char*> keys) {
    // A blank value does not end the search: with "username" holding a space and "client_username"
    // holding "client02", the result is "client02".
    for (const char* key : keys) {
        const QString t = textOf(map.value(QLatin1String(key))).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// The legacy shape's typed readers: a value of another kind gives the field's default, so that
// one odd field never fails the page.
QString dealLegacyText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    // Only the one value that firstPresent hands back is tested for its type; when it is no
    // string, the later keys are not tried.
    const QJsonValue v = firstPresent(map, keys);
    return v.isString() ? v.toString() : QString();
}

// Unlike dealTrimmedOrNone, keeps the text as it came: an empty string stays an empty string and
// does not become none.
std::optional<QString> dealLegacyOptionalText(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

double dealLegacyNumber(const QJsonObject& map, std::initializer_list<const char*> keys) {
    const QJsonValue v = firstPresent(map, keys);
    // A number sent as text, such as "12.5", is of another kind and gives 0. The finite check
    // keeps infinities and NaN out of the record.
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0;
}

// Missing, empty and blank values all come out as none, so a caller needs only one test.
std::optional<QString> dealTrimmedOrNone(const QJsonValue& value) {
    if (!isPresent(value))
        return std::nullopt;
    const QString t = textOf(value).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<QDateTime> dealTime(const QJsonValue& value) {
    if (!isPresent(value))
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

// Only exactly 1 takes the singular: 0 gives "0 minutes" and 1 gives "1 minute".
QString dealPlural(qint64 n, const char* unit) {
    return QString::number(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"));
}

QString dealResolveDuration(const QJsonObject& map, const std::optional<QDateTime>& openedAt,
                            const QDateTime& closedAt) {
    // A duration in the record wins over a computed one. A "-" is passed over like an empty text,
    // so the times can still give a label: "-" with an opening at 10:00 and a closing at 11:05
    // becomes "1 hour 5 minutes".
    for (const char* key : {"order_duration", "orderDuration", "trade_duration", "duration"}) {
        const QString t = textOf(map.value(QLatin1String(key))).trimmed();
        if (!t.isEmpty() && t != u"-")
            return t;
    }
    return DealReader::durationLabel(openedAt, closedAt);
}

Deal dealFromApiShape(const QJsonObject& map, const QDateTime& now) {
    Deal d;
    const std::optional<QDateTime> openedAt = dealTime(map.value(QLatin1String("opened_at")));
    // Without a closing time the deal counts as closed at `now`, so its duration runs up to the
    // moment of reading. The order and execution times below fall back on this value too, hence it
    // is settled first.
    const QDateTime closedAt = dealTime(map.value(QLatin1String("closed_at"))).value_or(now);
    d.id = textOf(map.value(QLatin1String("id")));
    d.userName = dealFirstNonEmpty(map, {"username", "client_username", "client_name"});
    d.pUser = dealFirstNonEmpty(map, {"parent_username", "parent_name", "upline", "upline_username"});
    d.exchange = textOf(firstPresent(map, {"exchange_name", "exchange"})).trimmed();
    d.symbol = textOf(map.value(QLatin1String("symbol")));
    d.symbolTitle = textOf(map.value(QLatin1String("symbol_title")));
    d.orderDateTime = dealTime(map.value(QLatin1String("close_order_placed_at"))).value_or(closedAt);
    // Chosen once because both the buy/sell label and the order type are made from it. When none
    // of the keys is present, the order type becomes "MARKET".
    const QJsonValue type = firstPresent(map, {"type", "order_kind", "close_order_type", "open_order_type"});
    d.buySell =
        DealRecordLabel::buySell(textOf(map.value(QLatin1String("bs_label"))), textOf(type),
                                 textOf(map.value(QLatin1String("side"))), textOf(map.value(QLatin1String("comment"))));
    d.side = textOf(map.value(QLatin1String("side"))).trimmed().toUpper();
    // Quantity, lots and prices are kept as magnitudes, while profit and brokerage keep their
    // sign: a quantity of -5 with a net_realized_pnl of -120 gives qty 5 and pl -120.
    d.qty = std::fabs(lenientRealFromJson(map.value(QLatin1String("quantity"))));
    d.lot = std::fabs(lenientRealFromJson(firstPresent(map, {"lots", "lot"})));
    d.orderType = isPresent(type) ? textOf(type).trimmed().toUpper() : QStringLiteral("MARKET");
    d.pl = lenientRealFromJson(firstPresent(map, {"net_realized_pnl", "net_pnl", "pnl"}));
    d.triggerPrice = std::fabs(lenientRealFromJson(map.value(QLatin1String("entry_price"))));
    d.brokerage = lenientRealFromJson(firstPresent(map, {"brokerage_realized", "brokerage_total", "fee"}));
    d.rPrice = std::fabs(lenientRealFromJson(firstPresent(map, {"exit_price", "raw_exit_price"})));
    // An API deal thus has an execution time even when none was sent; the legacy shape leaves it
    // empty in that case.
    d.executionDateTime = dealTime(map.value(QLatin1String("close_executed_at"))).value_or(closedAt);
    d.deviceId = dealTrimmedOrNone(map.value(QLatin1String("device_id")));
    d.device = dealTrimmedOrNone(firstPresent(map, {"device", "device_type"}));
    d.city = dealTrimmedOrNone(firstPresent(map, {"location", "city", "device_location"}));
    d.ipAddress = dealTrimmedOrNone(map.value(QLatin1String("ip_address")));
    d.orderDuration = dealResolveDuration(map, openedAt, closedAt);
    const QJsonValue status = firstPresent(map, {"deal_type", "status"});
    // The default differs by shape: "Closed" here, "Market" for a legacy record.
    d.status = isPresent(status) ? textOf(status) : QStringLiteral("Closed");
    return d;
}

// Takes most names and numbers through the typed readers above, so a wrong kind gives that field's
// default and the rest of the record is still read. The id, the title, the buy/sell side and the
// order type accept other kinds through textOf.
Deal dealFromLegacyShape(const QJsonObject& map, const QDateTime& now) {
    Deal d;
    d.id = textOf(map.value(QLatin1String("id")));
    d.userName = dealLegacyText(map, {"userName", "u_name"});
    d.pUser = dealLegacyText(map, {"pUser", "p_user"});
    d.exchange = dealLegacyText(map, {"exchange", "exch"});
    d.symbol = dealLegacyText(map, {"symbol"});
    d.symbolTitle = textOf(map.value(QLatin1String("symbol_title")));
    d.orderDateTime = dealTime(map.value(QLatin1String("orderDateTime"))).value_or(now);
    d.buySell = textOf(firstPresent(map, {"buySell", "bs"})).toUpper();
    d.qty = std::fabs(dealLegacyNumber(map, {"qty"}));
    d.lot = std::fabs(dealLegacyNumber(map, {"lot"}));
    d.orderType = textOf(firstPresent(map, {"orderType", "type"})).toUpper();
    d.pl = dealLegacyNumber(map, {"pl"});
    d.triggerPrice = std::fabs(dealLegacyNumber(map, {"triggerPrice", "t_price"}));
    d.brokerage = dealLegacyNumber(map, {"brokerage", "brk"});
    d.rPrice = std::fabs(dealLegacyNumber(map, {"rPrice", "r_price"}));
    d.executionDateTime = dealTime(map.value(QLatin1String("executionDateTime")));
    d.deviceId = dealLegacyOptionalText(map, "deviceId");
    d.device = dealLegacyOptionalText(map, "device");
    d.city = dealTrimmedOrNone(firstPresent(map, {"location", "city", "device_location"}));
    d.ipAddress = dealLegacyOptionalText(map, "ipAddress");
    const QJsonValue duration = firstPresent(map, {"orderDuration", "order_duration"});
    // No duration is worked out for this shape, as no opening time is read from it; a missing one
    // gets this fixed text.
    d.orderDuration = duration.isString() ? duration.toString() : QStringLiteral("0 hours 0 minutes");
    const QJsonValue status = map.value(QLatin1String("status"));
    d.status = status.isString() ? status.toString() : QStringLiteral("Market");
    return d;
}

QJsonValue dealOptionalJson(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Text is accepted beside numbers: "3" gives 3, while "3.5", "abc" and a value beyond the range of
// int give the fallback.
int dealPageInt(const QJsonValue& value, int fallback) {
    if (value.isDouble()) {
        return checkedWholeInt(value.toDouble()).value_or(fallback);
    }
    bool ok = false;
    const int n = textOf(value).toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

// A blank title counts as none: a title of spaces with the symbol "GOLD " shows "GOLD".
QString Deal::displaySymbol() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

// Goes through the API keys instead of filling a Deal directly, so that streamed and fetched deals
// share one set of defaults, signs and labels.
Deal DealReader::fromStream(const DealModel& deal, const QDateTime& now) {
    QJsonObject map;
    map.insert(QStringLiteral("id"), deal.id);
    map.insert(QStringLiteral("username"), deal.username);
    map.insert(QStringLiteral("parent_username"), deal.parentUsername);
    map.insert(QStringLiteral("exchange_name"), deal.exchangeName);
    map.insert(QStringLiteral("symbol"), deal.symbol);
    map.insert(QStringLiteral("symbol_title"), deal.symbolTitle);
    map.insert(QStringLiteral("quantity"), deal.quantity);
    map.insert(QStringLiteral("lots"), deal.lots);
    // Must go in unconditionally, as fromJson knows the API shape by this key or by opened_at. A
    // model with a blank opening time carries no opened_at, and without this key it would be read
    // by the legacy names.
    map.insert(QStringLiteral("net_realized_pnl"), deal.netRealizedPnl);
    map.insert(QStringLiteral("entry_price"), deal.entryPrice);
    map.insert(QStringLiteral("exit_price"), deal.exitPrice);
    // Blank times are left out to let the reader's fallbacks work: no opening time gives the
    // duration "-", and no closing time gives `now`.
    if (!deal.openedAt.trimmed().isEmpty())
        map.insert(QStringLiteral("opened_at"), deal.openedAt);
    if (!deal.closedAt.trimmed().isEmpty())
        map.insert(QStringLiteral("closed_at"), deal.closedAt);
    // The model's buy/sell text travels as the comment, one of the texts that the label is made
    // from. The map carries no type key, so the order type of a streamed deal is "MARKET".
    map.insert(QStringLiteral("comment"), deal.buySell);
    if (!deal.status.trimmed().isEmpty())
        map.insert(QStringLiteral("status"), deal.status);
    return fromJson(map, now);
}

Deal DealReader::fromJson(const QJsonObject& map, const QDateTime& now) {
    // One of the two keys is enough, and its value does not matter: a record with "opened_at" set
    // to null is still read as the API shape.
    if (map.contains(QLatin1String("opened_at")) || map.contains(QLatin1String("net_realized_pnl")))
        return dealFromApiShape(map, now);
    return dealFromLegacyShape(map, now);
}

// Gives at most two units, cut down and not rounded: 3725 seconds read "1 hour 2 minutes", 125
// seconds "2 minutes 5 seconds", and 999 milliseconds "0 seconds". Days are not split off, so 30
// hours stay "30 hours 0 minutes".
QString DealReader::durationLabel(const std::optional<QDateTime>& openedAt, const QDateTime& closedAt) {
    if (!openedAt || !openedAt->isValid() || !closedAt.isValid())
        return QStringLiteral("-");
    // Compared to the millisecond: a closing a fraction of a second before the opening is no
    // duration, where whole seconds would read it as "0 seconds".
    const qint64 ms = openedAt->msecsTo(closedAt);
    if (ms < 0)
        return QStringLiteral("-");
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60;
    if (hours >= 1)
        return dealPlural(hours, "hour") + u' ' + dealPlural(minutes % 60, "minute");
    // Reached only below one hour, so the minutes are under 60 and need no remainder.
    if (minutes >= 1)
        return dealPlural(minutes, "minute") + u' ' + dealPlural(seconds % 60, "second");
    return dealPlural(seconds, "second");
}

// Writes neither opened_at nor net_realized_pnl, so fromJson reads the result by the legacy names.
QJsonObject DealReader::toJson(const Deal& d) {
    // The text is local time without a UTC offset, so whoever reads it has to take it as local.
    const auto iso = [](const QDateTime& at) { return at.toLocalTime().toString(Qt::ISODateWithMs); };
    QJsonObject o;
    o.insert(QStringLiteral("id"), d.id);
    o.insert(QStringLiteral("userName"), d.userName);
    o.insert(QStringLiteral("pUser"), d.pUser);
    o.insert(QStringLiteral("exchange"), d.exchange);
    o.insert(QStringLiteral("symbol"), d.symbol);
    o.insert(QStringLiteral("symbol_title"), d.symbolTitle);
    o.insert(QStringLiteral("orderDateTime"), iso(d.orderDateTime));
    o.insert(QStringLiteral("buySell"), d.buySell);
    o.insert(QStringLiteral("side"), d.side);
    o.insert(QStringLiteral("qty"), d.qty);
    o.insert(QStringLiteral("lot"), d.lot);
    o.insert(QStringLiteral("orderType"), d.orderType);
    o.insert(QStringLiteral("pl"), d.pl);
    o.insert(QStringLiteral("triggerPrice"), d.triggerPrice);
    o.insert(QStringLiteral("brokerage"), d.brokerage);
    o.insert(QStringLiteral("rPrice"), d.rPrice);
    // An absent value is written as null and not left out, which gives every deal's object the
    // same keys.
    o.insert(QStringLiteral("executionDateTime"),
             d.executionDateTime ? QJsonValue(iso(*d.executionDateTime)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("deviceId"), dealOptionalJson(d.deviceId));
    o.insert(QStringLiteral("device"), dealOptionalJson(d.device));
    o.insert(QStringLiteral("city"), dealOptionalJson(d.city));
    o.insert(QStringLiteral("ipAddress"), dealOptionalJson(d.ipAddress));
    o.insert(QStringLiteral("orderDuration"), d.orderDuration);
    o.insert(QStringLiteral("status"), d.status);
    return o;
}

Result<DealsPage> DealsPageReader::fromApiRoot(const QJsonObject& root, const QDateTime& now) {
    const QJsonValue data = root.value(QLatin1String("data"));
    // A "data" that is null or an array is refused in the same way as a missing one.
    if (!data.isObject())
        return ServerFailure(QStringLiteral("FormatException: Deals response is missing data."));
    const QJsonObject map = data.toObject();
    DealsPage page;
    page.deals =
        bookjson::recordsOf(map, [&now](const QJsonObject& record) { return DealReader::fromJson(record, now); });
    page.pageNumber = dealPageInt(map.value(QLatin1String("pageNumber")), 1);
    page.pageSize = dealPageInt(map.value(QLatin1String("pageSize")), 20);
    // Without a readable total, the number of deals on this page stands in: a page of 30 deals
    // reports 30.
    page.totalRecords =
        dealPageInt(firstPresent(map, {"totalRecordCount", "total_record_count", "totalRecords", "total_records"}),
                    int(page.deals.size()));
    return page;
}

} // namespace brakenvale
