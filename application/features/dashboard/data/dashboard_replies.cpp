// The readers of the dashboard's replies, apart from the requests that fetch them: they need no
// request layer, so they build alone (the fuzz targets link them without it).
#include "features/dashboard/data/dashboard_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// Each text is the fallback of one reader, shown only when the reply is not a JSON object or fails
// without a message of its own.
constexpr QLatin1StringView kTradeReportsFailed{"Failed to fetch trade reports."};
constexpr QLatin1StringView kWeeklyProgressFailed{"Failed to fetch weekly progress."};
constexpr QLatin1StringView kSymbolReportFailed{"Failed to fetch symbol wise report."};

// A JSON number goes through checkedWholeNumber and becomes 0 when that yields nothing. Anything
// else is read as trimmed decimal text, so the text " 42 " gives 42 while "4.5" or "abc" gives 0.
// A caller cannot tell a real 0 from an unreadable value, which is why exchangePage takes id 0 as
// no id.
qint64 dashInteger(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// The "data" object's list under `key` of a successful reply, or the failure.
Result<QJsonArray> dashList(const QJsonValue& body, const char* key, const QString& fallback) {
    if (!body.isObject())
        return ServerFailure(fallback);
    const QJsonObject map = body.toObject();
    // The comparison is by type as well as value: 1 or the text "true" counts as a failure here,
    // unlike in dashFlag.
    if (map.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(map).value_or(fallback));
    // After a successful reply, a missing or wrongly typed "data" or list reads as no rows, not as
    // a failure.
    const QJsonValue data = map.value(QLatin1String("data"));
    const QJsonValue list = data.isObject() ? data.toObject().value(QLatin1String(key)) : QJsonValue();
    return list.isArray() ? list.toArray() : QJsonArray();
}

// Takes a boolean, a number (non-zero is true) or the texts true, false, 1 and 0 in any case.
// Other text leaves the choice to `fallback`, so the caller decides what an unclear flag means.
bool dashFlag(const QJsonValue& value, bool fallback) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = jsonScalarText(value).trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return fallback;
}

} // namespace

namespace dashboard_readers {

Result<OrderStatusSummary> orderStatusSummary(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "buckets", kTradeReportsFailed);
    if (list.isFailure())
        return list.failure();
    OrderStatusSummary out;
    for (const QJsonValue& item : list.value()) {
        // One malformed entry is skipped without losing the rest of the reply.
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        // The three counts have the same type and are set by position, so they must follow the
        // order in OrderStatusBucket: success, cancelled, deleted. A swap would still compile.
        out.buckets.append(OrderStatusBucket{
            jsonScalarText(m.value(QLatin1String("bucket_label"))), dashInteger(m.value(QLatin1String("success"))),
            dashInteger(m.value(QLatin1String("cancelled"))), dashInteger(m.value(QLatin1String("deleted")))});
    }
    return out;
}

Result<WeeklyProgressSummary> weeklyProgress(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "buckets", kWeeklyProgressFailed);
    if (list.isFailure())
        return list.failure();
    WeeklyProgressSummary out;
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        QJsonValue value = m.value(QLatin1String("trades_count"));
        // Only a missing or null "trades_count" gives way to "value"; a count of 0 is a real
        // answer and stays.
        if (value.isUndefined() || value.isNull())
            value = m.value(QLatin1String("value"));
        out.buckets.append(
            WeeklyProgressBucket{jsonScalarText(m.value(QLatin1String("week_label"))), lenientRealFromJson(value)});
    }
    return out;
}

Result<QList<DashboardSymbolRecord>> symbolReport(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "records", kSymbolReportFailed);
    if (list.isFailure())
        return list.failure();
    QList<DashboardSymbolRecord> out;
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        out.append(DashboardSymbolRecord{jsonScalarText(m.value(QLatin1String("symbol"))),
                                         jsonScalarText(m.value(QLatin1String("symbol_title"))),
                                         lenientRealFromJson(m.value(QLatin1String("total")))});
    }
    return out;
}

Result<ExchangePageRead> exchangePage(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "records", kExchangesFailed);
    if (list.isFailure())
        return list.failure();
    ExchangePageRead out;
    // Counted before filtering, because the paging decision needs what the server sent: 100
    // records with 3 kept still count as 100.
    out.rawCount = int(list.value().size());
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    // Left unset when "data" is not an object; the page fetcher then decides by the raw count.
    if (data.isObject())
        out.hasNextPage = pagedHasNextFromApi(data.toObject());
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        const qint64 id = dashInteger(m.value(QLatin1String("id")));
        const QString name = jsonScalarText(m.value(QLatin1String("name"))).trimmed();
        // The fallbacks favour keeping: an unclear "is_deleted" counts as not deleted and an
        // unclear "is_active" as active.
        if (dashFlag(m.value(QLatin1String("is_deleted")), false) ||
            !dashFlag(m.value(QLatin1String("is_active")), true) || id == 0 || name.isEmpty())
            continue;
        // `kept` and `keptSequence` must grow together, since the page fetcher reads both at the
        // same index. An unreadable sequence becomes 0 and so sorts ahead of the positive ones.
        out.kept.append(DashboardExchange{id, name});
        out.keptSequence.append(int(dashInteger(m.value(QLatin1String("sequence")))));
    }
    return out;
}

} // namespace dashboard_readers

} // namespace brakenvale
