/*
 * Turns JSON replies about the spot index and notifications into typed values or failures.
 * Envelope checks are strict: success must be the boolean true. Single fields are read leniently,
 * with numbers accepted as text and defaults for absent values. List elements that are not objects
 * are skipped, so one odd entry does not cost the whole reply.
 */
#include "features/market_watch/domain/market_watch_side_services.h"

#include "core/utils/checked_number.h"
#include "features/market_watch/domain/market_json_text.h"

#include <QJsonArray>
#include <QVariant>

#include <cmath>

namespace brakenvale {

namespace {

// An integer as is, another number truncated, else its text parsed as an integer; else `fallback`.
qint64 sideLenientInt(const QJsonValue& value, qint64 fallback) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(fallback);
    if (value.isUndefined() || value.isNull())
        return fallback;
    bool ok = false;
    // Text has to be a whole number: "42" gives 42, while "4.5" gives the fallback although the
    // number 4.5 is truncated to 4.
    const qint64 parsed = marketJsonText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

// Null counts as absent, but false and empty text count as present and stop the search. The result
// may still be null or undefined when neither key has a value.
QJsonValue sideFirstPresent(const QJsonObject& json, const char* a, const char* b) {
    const QJsonValue first = json.value(QLatin1String(a));
    if (!first.isUndefined() && !first.isNull())
        return first;
    return json.value(QLatin1String(b));
}

// Prefers the top-level message over the one nested in error. An empty result means neither was
// there, and the caller then supplies its own text.
QString sideApiMessage(const QJsonObject& body) {
    const QString message = marketJsonText(body.value(QLatin1String("message"))).trimmed();
    if (!message.isEmpty())
        return message;
    return marketJsonText(body.value(QLatin1String("error")).toObject().value(QLatin1String("message"))).trimmed();
}

} // namespace

SpotIndexEntry SpotIndexEntry::fromJson(const QJsonObject& json) {
    SpotIndexEntry entry;
    entry.id = sideLenientInt(json.value(QLatin1String("id")), 0);
    entry.symbolId = sideLenientInt(json.value(QLatin1String("symbol_id")), 0);
    entry.symbol = marketJsonText(json.value(QLatin1String("symbol")));
    entry.title = marketJsonText(json.value(QLatin1String("title")));
    entry.exchangeId = sideLenientInt(json.value(QLatin1String("exchange_id")), 0);
    entry.exchangeName = marketJsonText(json.value(QLatin1String("exchange_name")));
    return entry;
}

namespace {

// Unlike sideApiMessage, this accepts only JSON strings and also takes error when it is itself a
// plain string. A body that is not an object ends at the fallback.
QString sideReplyMessage(const QJsonValue& data, const QString& fallback) {
    const QJsonObject body = data.toObject();
    QString message = body.value(QLatin1String("message")).toString().trimmed();
    if (message.isEmpty())
        message = body.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString().trimmed();
    if (message.isEmpty() && data.isObject())
        message = body.value(QLatin1String("error")).toString().trimmed();
    return message.isEmpty() ? fallback : message;
}

} // namespace

// A successful reply without a data array yields an empty selection, not a failure;
// spotIndexEntriesFromBody itself keeps the two apart by returning no value.
Result<QList<SpotIndexEntry>> spotIndexSelectionFromReply(int status, const QJsonValue& body) {
    if (status != 200 || !body.isObject() || body.toObject().value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(sideReplyMessage(body, QStringLiteral("Failed to fetch the spot index.")));
    return spotIndexEntriesFromBody(body).value_or(QList<SpotIndexEntry>{});
}

// Accepts both a bare array and an object holding the array under data.
std::optional<QList<SpotIndexEntry>> spotIndexEntriesFromBody(const QJsonValue& body) {
    QJsonValue list = body;
    if (body.isObject())
        list = body.toObject().value(QLatin1String("data"));
    if (!list.isArray())
        return std::nullopt;
    QList<SpotIndexEntry> entries;
    for (const QJsonValue& value : list.toArray()) {
        if (value.isObject())
            entries.append(SpotIndexEntry::fromJson(value.toObject()));
    }
    return entries;
}

MarketWatchNotification MarketWatchNotification::fromJson(const QJsonObject& json, const QDateTime& now) {
    MarketWatchNotification n;
    const QJsonValue read = sideFirstPresent(json, "read", "is_read");
    n.read = read.isBool() ? read.toBool() : marketJsonText(read).toLower() == QLatin1String("true");
    n.id = marketJsonText(json.value(QLatin1String("id")));
    n.title = marketJsonText(json.value(QLatin1String("title")));
    n.body = marketJsonText(json.value(QLatin1String("body")));
    n.category = marketJsonText(json.value(QLatin1String("category")));
    const QJsonValue created = sideFirstPresent(json, "created_at", "createdAt");
    // A time without a zone counts as local time; every time is kept in UTC.
    const QDateTime parsed = QDateTime::fromString(marketJsonText(created).trimmed(), Qt::ISODateWithMs);
    // A missing or unreadable time becomes the caller's now.
    n.createdAt = parsed.isValid() ? parsed.toUTC() : now.toUTC();
    const QJsonValue priority = json.value(QLatin1String("priority"));
    // Only an absent or null priority becomes "normal"; an empty string stays empty.
    n.priority = priority.isUndefined() || priority.isNull() ? QStringLiteral("normal") : marketJsonText(priority);
    n.source = marketJsonText(json.value(QLatin1String("source")));
    return n;
}

// The checks run from the outside in: object, success flag, then data. The server's own message is
// used when success is not true, with a general text if it sent none.
Result<MarketWatchNotificationsPage> marketWatchNotificationsPageFromBody(const QJsonValue& body,
                                                                          const QDateTime& now) {
    if (!body.isObject())
        return Failure(ServerFailure(QStringLiteral("FormatException: the response is not a JSON object.")));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true)) {
        const QString message = sideApiMessage(root);
        return Failure(ServerFailure(message.isEmpty() ? QStringLiteral("Failed to fetch notifications.") : message));
    }
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return Failure(ServerFailure(QStringLiteral("FormatException: Notifications response is missing data.")));
    const QJsonObject data = dataValue.toObject();
    MarketWatchNotificationsPage page;
    page.pageNumber = int(sideLenientInt(data.value(QLatin1String("pageNumber")), 1));
    page.pageSize = int(sideLenientInt(data.value(QLatin1String("pageSize")), kMarketWatchNotificationsPageSize));
    page.totalRecordCount = int(sideLenientInt(data.value(QLatin1String("totalRecordCount")), 0));
    const QJsonValue records = data.value(QLatin1String("records"));
    // Missing records give an empty page and not a failure.
    if (records.isArray()) {
        for (const QJsonValue& value : records.toArray()) {
            if (value.isObject())
                page.notifications.append(MarketWatchNotification::fromJson(value.toObject(), now));
        }
    }
    // An explicit true is taken at its word; otherwise the answer is computed from the counts.
    // With 20 rows a page and 45 in total, a full page 2 gives 20 + 20 = 40, below 45, so more
    // follow; page 3 with 5 rows reaches 45 and is the last. The product is formed in 64 bits so
    // that large page numbers do not overflow an int.
    if (data.value(QLatin1String("hasNextPage")) == QJsonValue(true))
        page.hasNextPage = true;
    else if (page.totalRecordCount <= 0)
        page.hasNextPage = false;
    else
        page.hasNextPage =
            qint64(page.pageSize) * (page.pageNumber - 1) + page.notifications.size() < page.totalRecordCount;
    return page;
}

} // namespace brakenvale
