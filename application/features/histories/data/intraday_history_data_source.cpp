#include "features/histories/data/intraday_history_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/cut_short_text.h"
#include "features/account_stream/domain/view_filter_matcher.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace brakenvale {
namespace {

struct Timing {
    const char* label;
    const char* code;
    int seconds;
};
constexpr Timing kTimings[] = {{"1 Minute", "1m", 60},     {"3 Minutes", "3m", 180},   {"5 Minutes", "5m", 300},
                               {"10 Minutes", "10m", 600}, {"15 Minutes", "15m", 900}, {"30 Minutes", "30m", 1800},
                               {"1 Hour", "1h", 3600}};

Failure intradayError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

double lenientDouble(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toVariant().toString().trimmed().toDouble(&ok);
    return ok ? parsed : 0;
}

std::optional<int> lenientInt(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeInt(value.toDouble());
    bool ok = false;
    const int parsed = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

std::optional<QDateTime> candleTimeOf(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool digits = !text.isEmpty();
        for (const QChar c : text)
            digits = digits && c.isDigit();
        if (digits) {
            const qint64 n = text.toLongLong();
            if (n <= 0)
                return std::nullopt;
            return n < 10000000000LL ? QDateTime::fromSecsSinceEpoch(n, Qt::UTC)
                                     : QDateTime::fromMSecsSinceEpoch(n, Qt::UTC);
        }
    }
    return MarketApiDateTime::tryParse(value);
}

std::optional<IntradayCandle> candleOf(const QJsonObject& o, int index) {
    std::optional<QDateTime> time;
    for (const char* key : {"time_ist", "time", "timestamp", "time_unix"}) {
        if ((time = candleTimeOf(o.value(QLatin1String(key)))))
            break;
    }
    if (!time)
        return std::nullopt;
    IntradayCandle c;
    c.timestamp = time->toUTC();
    c.id = QStringLiteral("candle_%1_%2").arg(c.timestamp.toMSecsSinceEpoch()).arg(index);
    c.open = lenientDouble(o.value(u"open"));
    c.high = lenientDouble(o.value(u"high"));
    c.low = lenientDouble(o.value(u"low"));
    c.close = lenientDouble(o.value(u"close"));
    c.volume = lenientDouble(o.value(u"volume"));
    return c;
}

QString tickText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("-");
    const QString text = value.toVariant().toString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

qint64 oldestSecond(const QList<IntradayCandle>& candles) {
    qint64 oldest = std::numeric_limits<qint64>::max();
    for (const IntradayCandle& c : candles)
        oldest = std::min(oldest, c.timestamp.toMSecsSinceEpoch());
    return oldest / 1000;
}

} // namespace

namespace intraday_timing {

QStringList labels() {
    QStringList out;
    for (const Timing& t : kTimings)
        out << QString::fromLatin1(t.label);
    return out;
}

std::optional<QString> intervalFor(const QString& label) {
    for (const Timing& t : kTimings)
        if (label.trimmed() == QLatin1String(t.label))
            return QString::fromLatin1(t.code);
    return std::nullopt;
}

int durationSeconds(const QString& label) {
    for (const Timing& t : kTimings)
        if (label.trimmed() == QLatin1String(t.label))
            return t.seconds;
    return 60;
}

} // namespace intraday_timing

Result<IntradayCandlesReply> readIntradayCandles(const QJsonObject& root, int requestedPage,
                                                 const std::optional<QDate>& date) {
    if (root.value(u"success") != QJsonValue(true))
        return intradayError(ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch candles.")));
    IntradayCandlesReply out;
    const QJsonObject data = root.value(u"data").toObject();
    const QJsonValue list = data.contains(u"candles") ? data.value(u"candles") : data.value(u"bars");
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
        if (!date)
            if (const std::optional<int> records = lenientInt(p.value(u"totalRecords")))
                out.total = *records;
        const int page = lenientInt(p.value(u"page")).value_or(requestedPage > 0 ? requestedPage : 1);
        out.more = page < lenientInt(p.value(u"totalPages")).value_or(1);
    }
    const QJsonValue meta = data.value(u"meta");
    if (meta.isObject() && meta.toObject().value(u"truncated") == QJsonValue(true))
        out.more = true;
    return out;
}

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
    std::stable_sort(out.ticks.begin(), out.ticks.end(),
                     [](const IntradayTick& a, const IntradayTick& b) { return a.time > b.time; });
    out.total = int(out.ticks.size());
    out.page = requestedPage;
    const QJsonValue pagination = data.value(u"pagination");
    if (pagination.isObject()) {
        const QJsonObject p = pagination.toObject();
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

QCoro::Task<Result<IntradayCandlesReply>> IntradayHistoryRemoteSource::fetchCandles(QString url, int page,
                                                                                    std::optional<QDate> date) {
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    const QJsonObject root = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    co_return readIntradayCandles(root, page, date);
}

namespace {

// A day still going on after the last page read is no success: it says how much was read.
Failure cutShort(qsizetype read) {
    return ServerFailure(cutShortText(u"The day holds", read, u"candles"));
}

} // namespace

QCoro::Task<Result<QList<IntradayCandle>>> IntradayHistoryRemoteSource::collectDay(QDate date, QString interval,
                                                                                   QString symbol) {
    const IntradayDayWindow window = IntradayDayWindow::forDate(date);
    IntradayDayCollector day;
    for (int page = 1; page <= kMaxPages; ++page) {
        MarketCandlesQuery query;
        query.symbol = symbol;
        query.interval = interval;
        query.from = MarketApiDateTime::formatQueryParam(window.from);
        query.to = MarketApiDateTime::formatQueryParam(window.to);
        query.page = page;
        query.sizePerPage = kRangePageSize;
        auto fetching = fetchCandles(m_endpoints.marketCandles(query), page, date);
        const Result<IntradayCandlesReply> reply = co_await fetching;
        if (reply.isFailure())
            break; // a failing page ends the paging and keeps what was collected
        day.add(reply.value().candles);
        if (!reply.value().more)
            break;
        if (page == kMaxPages)
            co_return cutShort(day.newestFirst().size());
    }
    if (!day.isEmpty())
        co_return day.newestFirst();
    auto walking = collectBeforeDayEnd(date, interval, symbol);
    co_return co_await walking;
}

QCoro::Task<Result<QList<IntradayCandle>>>
IntradayHistoryRemoteSource::collectBeforeDayEnd(QDate date, QString interval, QString symbol) {
    const IntradayDayWindow window = IntradayDayWindow::forDate(date);
    qint64 before = window.to.toSecsSinceEpoch();
    IntradayDayCollector day;
    QList<IntradayCandle> first;
    bool firstSeen = false;
    for (int request = 0; request < kMaxPages; ++request) {
        MarketCandlesQuery query;
        query.symbol = symbol;
        query.interval = interval;
        query.limit = kRangePageSize;
        query.before = before;
        auto fetching = fetchCandles(m_endpoints.marketCandles(query), 1, std::nullopt);
        const Result<IntradayCandlesReply> reply = co_await fetching;
        if (reply.isFailure())
            co_return reply.failure();
        const QList<IntradayCandle>& got = reply.value().candles;
        if (got.isEmpty())
            break;
        if (!firstSeen) {
            first = got;
            firstSeen = true;
        }
        QList<IntradayCandle> onDay;
        for (const IntradayCandle& c : got)
            if (isOnIntradayMarketDay(c.timestamp, date))
                onDay.append(c);
        day.add(onDay);
        const qint64 oldest = oldestSecond(got);
        if (oldest < window.from.toSecsSinceEpoch() || (!reply.value().more && got.size() < kRangePageSize) ||
            oldest >= before)
            break;
        if (request + 1 == kMaxPages)
            co_return cutShort(day.newestFirst().size());
        before = oldest;
    }
    if (day.isEmpty() && !first.isEmpty())
        co_return keepIntradayDay(first, std::nullopt);
    co_return day.newestFirst();
}

QCoro::Task<Result<IntradayCandlesPage>> IntradayHistoryRemoteSource::getIntradayHistory(std::optional<qint64> before,
                                                                                         QDate date, QString symbol,
                                                                                         QString timingLabel) {
    symbol = symbol.trimmed();
    if (symbol.isEmpty())
        co_return intradayError(QStringLiteral("Select a symbol."));
    const std::optional<QString> interval = intraday_timing::intervalFor(timingLabel);
    if (!interval)
        co_return intradayError(QStringLiteral("Select a timing interval."));
    const QString key = intradayCandleCacheKey(symbol, *interval, date);
    IntradayCandlesPage page;
    if (!before) {
        auto collecting = collectDay(date, *interval, symbol);
        const Result<QList<IntradayCandle>> day = co_await collecting;
        if (day.isFailure())
            co_return day.failure();
        const QList<IntradayCandle>& all = day.value();
        m_cache.store(key, all);
        page.candles = all.mid(0, kWindow);
        m_cache.setCursor(key, int(page.candles.size()));
        page.total = int(all.size());
        page.hasMore = page.candles.size() < all.size();
        co_return page;
    }
    MarketCandlesQuery query;
    query.symbol = symbol;
    query.interval = *interval;
    query.limit = kWindow;
    query.before = *before;
    auto fetching = fetchCandles(m_endpoints.marketCandles(query), 1, date);
    const Result<IntradayCandlesReply> reply = co_await fetching;
    if (reply.isFailure())
        co_return reply.failure();
    const std::optional<QList<IntradayCandle>> cached = m_cache.day(key);
    page.total = cached ? int(cached->size()) : 0;
    if (!reply.value().candles.isEmpty()) {
        if (page.total < 1)
            page.total = reply.value().total;
        page.candles = reply.value().candles;
        page.hasMore = page.candles.size() < page.total;
        co_return page;
    }
    // Nothing more from the server: go on from the day held.
    const int cursor = m_cache.cursor(key);
    if (cached && cursor < cached->size()) {
        page.candles = cached->mid(cursor, kWindow);
        m_cache.setCursor(key, cursor + int(page.candles.size()));
        page.hasMore = cursor + page.candles.size() < page.total;
    }
    co_return page;
}

QCoro::Task<Result<IntradayTicksPage>> IntradayHistoryRemoteSource::getMarketTicks(QString symbol, QDateTime from,
                                                                                   QDateTime to, int page) {
    symbol = symbol.trimmed();
    if (symbol.isEmpty())
        co_return intradayError(QStringLiteral("Select a symbol."));
    MarketTicksOptions options;
    options.page = page;
    auto request = m_api.getApi(m_endpoints.marketTicks(MarketApiDateTime::formatQueryParam(from), symbol,
                                                        MarketApiDateTime::formatQueryParam(to), options));
    const ApiResponse reply = co_await request;
    const QJsonObject root = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    co_return readIntradayTicks(root, page);
}

} // namespace brakenvale
