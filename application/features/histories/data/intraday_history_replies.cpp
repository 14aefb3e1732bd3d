// The readers of the intraday history's candle and tick replies, apart from the requests that
// fetch them: they need no request layer, so they build alone (the fuzz targets link them
// without it).
#include "features/histories/data/intraday_history_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/account_stream/domain/view_filter_matcher.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace brakenvale {

namespace {

// Reads a count sent either as a JSON number or as text: " 12 " gives 12, while "12.5", a bool,
// null or a missing key gives none, because toString() is empty for anything that is not a string.
// Callers then put their own default in place.
std::optional<int> lenientInt(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeInt(value.toDouble());
    bool ok = false;
    const int parsed = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

// Reads one time value, or none so that candleOf can try its next key. Text made only of digits is
// taken as an epoch here; other text, and values that are not strings, go to the general parser.
std::optional<QDateTime> candleTimeOf(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool digits = !text.isEmpty();
        for (const QChar c : text)
            digits = digits && c.isDigit();
        if (digits) {
            // A digit run too long for 64 bits converts to 0, so the check below drops it together
            // with a real zero.
            const qint64 n = text.toLongLong();
            if (n <= 0)
                return std::nullopt;
            // The size tells the unit: 1700000000 is below ten thousand million and is read as
            // seconds, 1700000000000 is above it and is read as milliseconds. Both name the same
            // instant.
            return n < 10000000000LL ? QDateTime::fromSecsSinceEpoch(n, Qt::UTC)
                                     : QDateTime::fromMSecsSinceEpoch(n, Qt::UTC);
        }
    }
    return MarketApiDateTime::tryParse(value);
}

// Builds a candle from one array entry, or none when no key holds a readable time, since a candle
// without a time could be neither sorted nor matched to a day.
std::optional<IntradayCandle> candleOf(const QJsonObject& o, int index) {
    std::optional<QDateTime> time;
    // The order is the priority. A key that is present but unreadable does not end the search; the
    // next one is tried.
    for (const char* key : {"time_ist", "time", "timestamp", "time_unix"}) {
        if ((time = candleTimeOf(o.value(QLatin1String(key)))))
            break;
    }
    if (!time)
        return std::nullopt;
    IntradayCandle c;
    c.timestamp = time->toUTC();
    // The index keeps ids apart when two entries of one reply share a millisecond. It is the
    // position in the raw array, so the same candle read through another page can carry another
    // id.
    c.id = QStringLiteral("candle_%1_%2").arg(c.timestamp.toMSecsSinceEpoch()).arg(index);
    c.open = lenientRealFromJson(o.value(u"open"));
    c.high = lenientRealFromJson(o.value(u"high"));
    c.low = lenientRealFromJson(o.value(u"low"));
    c.close = lenientRealFromJson(o.value(u"close"));
    c.volume = lenientRealFromJson(o.value(u"volume"));
    return c;
}

// Turns a price into display text whether it came as a number or a string. Zero stays "0"; only an
// absent, null or empty value becomes the dash.
QString tickText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("-");
    const QString text = value.toVariant().toString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

Failure intradayError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

Result<IntradayCandlesReply> readIntradayCandles(const QJsonObject& root, int requestedPage,
                                                 const std::optional<QDate>& date) {
    // Only the JSON value true passes; "true" as text or the number 1 counts as a failure.
    if (root.value(u"success") != QJsonValue(true))
        return intradayError(ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch candles.")));
    IntradayCandlesReply out;
    const QJsonObject data = root.value(u"data").toObject();
    // The presence of "candles" decides, not its content: a null "candles" hides a filled "bars".
    const QJsonValue list = data.contains(u"candles") ? data.value(u"candles") : data.value(u"bars");
    // A successful reply without a usable list is an empty result with nothing more to fetch, not
    // a failure.
    if (!root.value(u"data").isObject() || !list.isArray())
        return out;
    QList<IntradayCandle> read;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
        if (array.at(i).isObject())
            if (std::optional<IntradayCandle> c = candleOf(array.at(i).toObject(), int(i)))
                read.append(*c);
    out.candles = keepIntradayDay(std::move(read), date);
    out.total = int(out.candles.size());
    const QJsonValue pagination = data.value(u"pagination");
    if (pagination.isObject()) {
        const QJsonObject p = pagination.toObject();
        // With a date the total stays the number of candles kept, since the server's count does
        // not reflect the day filter above.
        if (!date)
            if (const std::optional<int> records = lenientInt(p.value(u"totalRecords")))
                out.total = *records;
        // Page 2 with "totalPages" 3 has more, page 3 does not. Without "totalPages" the reply
        // counts as the only page, and a missing "page" falls back to the requested one, or to 1
        // when that is not positive.
        const int page = lenientInt(p.value(u"page")).value_or(requestedPage > 0 ? requestedPage : 1);
        out.more = page < lenientInt(p.value(u"totalPages")).value_or(1);
    }
    // Truncation can only switch "more" on, so it overrides a pagination block that calls this the
    // last page.
    const QJsonValue meta = data.value(u"meta");
    if (meta.isObject() && meta.toObject().value(u"truncated") == QJsonValue(true))
        out.more = true;
    return out;
}

// Reads the ticks of one candle. Unlike the candle reader, it skips only entries that are not
// objects and filters none by day.
Result<IntradayTicksPage> readIntradayTicks(const QJsonObject& root, int requestedPage) {
    if (root.value(u"success") != QJsonValue(true))
        return intradayError(ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch ticks.")));
    IntradayTicksPage out;
    if (!root.value(u"data").isObject())
        return out;
    const QJsonObject data = root.value(u"data").toObject();
    const QJsonArray list = data.value(u"candle_ticks").toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject())
            continue;
        const QJsonObject o = list.at(i).toObject();
        IntradayTick t;
        const QJsonValue time = o.contains(u"timestamp") ? o.value(u"timestamp") : o.value(u"time");
        t.time = MarketApiDateTime::parse(time).toUTC();
        t.id = QStringLiteral("tick_%1_%2").arg(t.time.toMSecsSinceEpoch()).arg(i);
        t.ask = tickText(o.value(u"ask"));
        t.bid = tickText(o.value(u"bid"));
        t.last = tickText(o.contains(u"last") ? o.value(u"last") : o.value(u"ltp"));
        t.volume = tickText(o.value(u"volume"));
        t.symbol = o.value(u"symbol").toVariant().toString();
        out.ticks.append(t);
    }
    // Ticks of the same time keep the order of the reply. The ids were made before this sort, so
    // their index is the reply position, not the row shown.
    std::stable_sort(out.ticks.begin(), out.ticks.end(),
                     [](const IntradayTick& a, const IntradayTick& b) { return a.time > b.time; });
    out.total = int(out.ticks.size());
    out.page = requestedPage;
    const QJsonValue pagination = data.value(u"pagination");
    if (pagination.isObject()) {
        const QJsonObject p = pagination.toObject();
        // Only JSON numbers are taken in this block; a count sent as text leaves the default,
        // unlike in the candle reader.
        if (p.value(u"totalRecords").isDouble())
            out.total = checkedWholeInt(p.value(u"totalRecords").toDouble()).value_or(out.total);
        if (p.value(u"page").isDouble())
            out.page = checkedWholeInt(p.value(u"page").toDouble()).value_or(out.page);
        const int pages =
            p.value(u"totalPages").isDouble() ? checkedWholeInt(p.value(u"totalPages").toDouble()).value_or(1) : 1;
        out.hasMore = out.page < pages;
    }
    return out;
}

} // namespace brakenvale
