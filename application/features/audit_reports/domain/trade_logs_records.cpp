/*
 * Reads trade log replies into records and supplies the formatting and filtering that go with
 * them. Control runs from the page reader to the record reader, and from there to the helpers for
 * snapshots, changes and single values. Reading is lenient: a field that is missing or malformed
 * becomes a default, and only a reply without a "data" object is refused as a whole. The filter
 * helpers work on records already read and change nothing in them.
 */
#include "features/audit_reports/domain/trade_logs_records.h"

#include "core/utils/date_formatter.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

QString logText(const QJsonObject& map, const char* key) {
    return audit_query::firstText(map, {key});
}

// Serves both the before and the after side. A side that was not sent arrives as an empty object,
// which leaves price and quantity at 0.
TradeLogOrderSnapshot logSnapshot(const QJsonObject& map) {
    TradeLogOrderSnapshot out;
    out.orderType = trade_logs::formatOrderType(map.value(u"order_type"));
    out.price = trade_logs::parseDouble(map.value(u"price"));
    out.quantity = trade_logs::parseDouble(map.value(u"quantity"));
    out.status = logText(map, "status");
    out.blockedMargin = logText(map, "blocked_margin");
    // Needs a real JSON true; a text "true" or a number 1 leaves the flag off.
    out.convertedToMarket = map.value(u"converted_to_market") == QJsonValue(true);
    return out;
}

QList<TradeLogChange> logChanges(const QJsonValue& value) {
    QList<TradeLogChange> out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject change = element.toObject();
        TradeLogChange c;
        c.field = logText(change, "field");
        const QJsonValue from = change.value(u"from");
        const QJsonValue to = change.value(u"to");
        // Null and absent both leave the optional unset, which keeps "no value" apart from a value
        // that was sent as empty text.
        if (!from.isNull() && !from.isUndefined())
            c.from = audit_query::firstText(change, {"from"});
        if (!to.isNull() && !to.isUndefined())
            c.to = audit_query::firstText(change, {"to"});
        out.append(c);
    }
    return out;
}

bool logSame(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Tells whether a filter is active: blank text and "all" in any case switch it off.
bool logChosen(const QString& value) {
    return !value.trimmed().isEmpty() && value.trimmed().compare(u"all", Qt::CaseInsensitive) != 0;
}

} // namespace

TradeLog TradeLog::fromApiRecord(const QJsonObject& record, const QDateTime& now) {
    TradeLog out;
    // toObject gives an empty object for a missing or mistyped value, so the lookups below need no
    // check of their own.
    const QJsonObject before = record.value(u"before").toObject();
    const QJsonObject after = record.value(u"after").toObject();
    out.id = logText(record, "id");
    out.eventId = logText(record, "event_id");
    out.action = logText(record, "action");
    out.orderId = lenientIntFromJson(record.value(u"order_id"), 0);
    out.clientProfileId = lenientIntFromJson(record.value(u"client_profile_id"), 0);
    out.clientUsername = logText(record, "client_username");
    out.exchange = logText(record, "exchange_name");
    out.symbol = logText(record, "symbol");
    out.symbolTitle = logText(record, "symbol_title");
    out.side = logText(record, "side");
    // The type after the change wins; the earlier one stands in only when the later is absent or
    // null. An empty text after the change therefore still counts as the type.
    const QJsonValue afterType = after.value(u"order_type");
    out.orderType = trade_logs::formatOrderType(
        afterType.isUndefined() || afterType.isNull() ? before.value(u"order_type") : afterType);
    // The flat figures repeat the two snapshots: a quantity of 50 before and "75" after gives
    // oldQty 50 and qty 75.
    out.oldQty = trade_logs::parseDouble(before.value(u"quantity"));
    out.qty = trade_logs::parseDouble(after.value(u"quantity"));
    out.oldPrice = trade_logs::parseDouble(before.value(u"price"));
    out.price = trade_logs::parseDouble(after.value(u"price"));
    out.timestamp = DateFormatter::parseApiDateTime(record.value(u"timestamp").toVariant()).value_or(now);
    out.modifiedByUsername = logText(record, "modified_by_username");
    out.before = logSnapshot(before);
    out.after = logSnapshot(after);
    out.changes = logChanges(record.value(u"changes"));
    const QJsonObject by = record.value(u"modified_by_user").toObject();
    out.modifiedByUser.id = lenientIntFromJson(by.value(u"id"), 0);
    out.modifiedByUser.profileId = lenientIntFromJson(by.value(u"profile_id"), 0);
    out.modifiedByUser.username = logText(by, "username");
    out.modifiedByUser.firstName = logText(by, "first_name");
    out.modifiedByUser.lastName = logText(by, "last_name");
    return out;
}

std::optional<TradeLogPage> TradeLogPage::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    TradeLogPage page;
    // Taken once for the whole page, so records whose time cannot be read share one identical
    // timestamp.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QJsonValue& element : data.value(u"records").toArray())
        if (element.isObject())
            page.records.append(TradeLog::fromApiRecord(element.toObject(), now));
    // A missing size falls back to the number of records read, and a result below 1 becomes 20. An
    // empty page without a size thus goes from 0 to 20, so the stored size is at least 1 for sizes
    // that fit an int.
    const qint64 size = audit_query::firstInt(data, {"pageSize"}, page.records.size());
    page.pageSize = size < 1 ? 20 : int(size);
    page.totalRecordCount = int(audit_query::firstInt(data, {"totalRecordCount"}, page.records.size()));
    page.pageNumber = int(audit_query::firstInt(data, {"pageNumber"}, 1));
    // Taken from the server's flag alone; the total is not used to work it out.
    page.hasNextPage = data.value(u"hasNextPage") == QJsonValue(true);
    return page;
}

namespace trade_logs {

QString formatOrderType(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    const QString text = jsonScalarText(value);
    // The trimmed upper-case key serves only the comparison: " slm " becomes "SL-M", while an
    // unknown type goes back with its own case and spaces.
    const QString key = text.trimmed().toUpper();
    if (key.isEmpty())
        return {};
    if (key == u"LIMIT")
        return QStringLiteral("Limit");
    if (key == u"MARKET")
        return QStringLiteral("Market");
    if (key == u"SL")
        return QStringLiteral("SL");
    if (key == u"SL-M" || key == u"SLM")
        return QStringLiteral("SL-M");
    return text;
}

double parseDouble(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isNull() || value.isUndefined())
        return 0;
    const QString text = jsonScalarText(value).trimmed();
    // These three spellings must match in case and give non-finite results, so callers cannot
    // count on a finite figure.
    if (text == u"NaN")
        return std::nan("");
    if (text == u"Infinity")
        return INFINITY;
    if (text == u"-Infinity")
        return -INFINITY;
    bool ok = false;
    // The whole text has to be a number: "12.5" reads as 12.5, but "12.5 lots" fails and gives 0.
    const double read = text.toDouble(&ok);
    return ok ? read : 0.0;
}

QString detailsNumber(double value) {
    // The bound keeps the cast to qint64 exact and in range. 10 becomes "10.0", 12.5 takes the
    // shortest form below, and so do whole values from 1e15 upwards.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool matches(const TradeLog& record, const QString& user, const QString& exchange, const QString& symbol) {
    if (logChosen(user) && record.clientUsername.trimmed().toUpper() != user.trimmed().toUpper())
        return false;
    // A record without an exchange passes an active exchange filter, whereas a blank user or
    // symbol fails its own filter.
    if (logChosen(exchange) && !record.exchange.trimmed().isEmpty() && !logSame(record.exchange, exchange))
        return false;
    if (logChosen(symbol) && !logSame(record.symbol, symbol))
        return false;
    return true;
}

QStringList usersOf(const QList<TradeLog>& records) {
    QSet<QString> seen;
    QStringList out;
    for (const TradeLog& record : records) {
        const QString name = record.clientUsername.trimmed();
        // Duplicates are found with case in mind, unlike in matches: "ab1" and "AB1" are both
        // listed, and choosing either one selects the records of both.
        if (name.isEmpty() || name.compare(u"all", Qt::CaseInsensitive) == 0 || seen.contains(name))
            continue;
        seen.insert(name);
        out.append(name);
    }
    // Plain QString order goes by character code, so "Z1" comes before "a1".
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace trade_logs

} // namespace brakenvale
