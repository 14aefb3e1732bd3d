/*
 * Fetches intraday candles and market ticks and serves a day's candles in windows. A first request
 * collects the whole day, by pages or, when those bring nothing, by walking back from the day's
 * end, then caches it and returns the first window. Later requests carry a time to go back from;
 * they ask the server first and fall back to the cached day, where a cursor marks how far it has
 * been handed out.
 */
#include "features/histories/data/intraday_history_data_source.h"
#include "features/histories/data/intraday_history_replies.h"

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

// Gives epoch seconds, the unit of the query's before value; the division drops milliseconds, so
// 5999 ms gives 5. An empty list would give a huge number, so callers must rule that out first.
qint64 oldestSecond(const QList<IntradayCandle>& candles) {
    qint64 oldest = std::numeric_limits<qint64>::max();
    for (const IntradayCandle& c : candles)
        oldest = std::min(oldest, c.timestamp.toMSecsSinceEpoch());
    return oldest / 1000;
}

} // namespace

QCoro::Task<Result<IntradayCandlesReply>> IntradayHistoryRemoteSource::fetchCandles(QString url, int page,
                                                                                    std::optional<QDate> date) {
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    // A body that is no object goes on as an empty one, leaving the verdict to
    // readIntradayCandles.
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
    // The window stays the same for all pages and just the page number moves on.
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
        // Reached just when the last allowed page still announces more. The day would be
        // incomplete, so a failure is returned in place of the candles collected.
        if (page == kMaxPages)
            co_return cutShort(day.newestFirst().size());
    }
    if (!day.isEmpty())
        co_return day.newestFirst();
    // Also reached when the first page failed; a failure of the walk is then what the caller gets.
    auto walking = collectBeforeDayEnd(date, interval, symbol);
    co_return co_await walking;
}

QCoro::Task<Result<QList<IntradayCandle>>>
IntradayHistoryRemoteSource::collectBeforeDayEnd(QDate date, QString interval, QString symbol) {
    const IntradayDayWindow window = IntradayDayWindow::forDate(date);
    // Each request asks for candles before this second, starting at the day's end and moving to
    // the oldest candle received.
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
        // No date is passed to the reader, as the walk steers by the oldest candle received,
        // whether or not it lies on the day. The day test follows below.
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
        // The walk ends once it has passed the day's start, once a short batch comes with no more
        // announced, or once it stops moving back. Without the last test a reply whose oldest
        // candle is at before would repeat the same request up to the limit.
        if (oldest < window.from.toSecsSinceEpoch() || (!reply.value().more && got.size() < kRangePageSize) ||
            oldest >= before)
            break;
        // Checked after the regular ends, so a walk that finishes on its last allowed request
        // still succeeds.
        if (request + 1 == kMaxPages)
            co_return cutShort(day.newestFirst().size());
        before = oldest;
    }
    // With no candle on the day, the answer is built from the first reply, so it can hold candles
    // of another day.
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
    // Both branches use this key, built from the trimmed symbol, so a later request finds the day
    // that the first one stored.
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
        // The cursor counts candles already handed out. Were kWindow 200 and the day 450 candles,
        // it would be 200 here, then 400 and 450 as the cached windows below are served, and
        // hasMore would turn false at the last.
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
    // Read after the reply has come, so it shows the cache as it is now, not as it was before the
    // wait. When no day is held the total starts at 0 and the reply's own total is taken.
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
    // The page number is both sent to the server and given to the reader of the reply.
    options.page = page;
    auto request = m_api.getApi(m_endpoints.marketTicks(MarketApiDateTime::formatQueryParam(from), symbol,
                                                        MarketApiDateTime::formatQueryParam(to), options));
    const ApiResponse reply = co_await request;
    const QJsonObject root = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    co_return readIntradayTicks(root, page);
}

} // namespace brakenvale
