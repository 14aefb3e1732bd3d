/*
 * Holds the rules for intraday candles: interval lookup, the bounds of an India day, merging and
 * ordering of candles, and a small cache of whole days. Replies are filtered and sorted by
 * keepIntradayDay, joined without repeats by the collector, and kept in the cache under a key of
 * symbol, interval and date. Times are compared as epoch milliseconds throughout.
 */
#include "features/histories/domain/intraday_candles.h"

#include <algorithm>

namespace brakenvale {

namespace {

struct Timing {
    const char* label;
    const char* code;
    int seconds;
};
// The row order is the order labels() returns, and both lookups compare with the label text, so a
// changed label must change for its callers too.
constexpr Timing kTimings[] = {{"1 Minute", "1m", 60},     {"3 Minutes", "3m", 180},   {"5 Minutes", "5m", 300},
                               {"10 Minutes", "10m", 600}, {"15 Minutes", "15m", 900}, {"30 Minutes", "30m", 1800},
                               {"1 Hour", "1h", 3600}};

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
namespace {

// 5 h 30 min in seconds: 5 * 3600 + 1800.
constexpr qint64 kIndiaOffsetSecs = 19800;

void sortIntradayNewestFirst(QList<IntradayCandle>& candles) {
    std::stable_sort(candles.begin(), candles.end(), [](const IntradayCandle& a, const IntradayCandle& b) {
        return a.timestamp.toMSecsSinceEpoch() > b.timestamp.toMSecsSinceEpoch();
    });
}

} // namespace

// For the 5th this gives 18:30 UTC on the 4th up to 18:30 UTC on the 5th.
IntradayDayWindow IntradayDayWindow::forDate(const QDate& date) {
    const QDateTime from = QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(-kIndiaOffsetSecs);
    return {from, from.addSecs(86400)};
}

bool isOnIntradayMarketDay(const QDateTime& timestamp, const QDate& date) {
    const QDateTime utc = timestamp.toUTC();
    // The two tests together span more than 24 hours: 20:00 UTC on the 5th is 01:30 on the 6th in
    // India, so it matches both days.
    return utc.addSecs(kIndiaOffsetSecs).date() == date || utc.date() == date;
}

QString intradayCandleCacheKey(const QString& symbol, const QString& intervalCode, const QDate& date) {
    return symbol.trimmed() + u'|' + intervalCode + u'|' +
           QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

int IntradayDayCollector::add(const QList<IntradayCandle>& candles) {
    int added = 0;
    for (const IntradayCandle& candle : candles) {
        const qint64 ms = candle.timestamp.toMSecsSinceEpoch();
        if (m_seen.contains(ms))
            continue;
        m_seen.insert(ms);
        m_candles.append(candle);
        ++added;
    }
    // Zero means the reply brought nothing new, even if it was not empty.
    return added;
}

QList<IntradayCandle> IntradayDayCollector::newestFirst() const {
    QList<IntradayCandle> sorted = m_candles;
    sortIntradayNewestFirst(sorted);
    return sorted;
}

QList<IntradayCandle> keepIntradayDay(QList<IntradayCandle> candles, const std::optional<QDate>& date) {
    if (date && !candles.isEmpty()) {
        QList<IntradayCandle> onDay;
        for (const IntradayCandle& candle : candles) {
            if (isOnIntradayMarketDay(candle.timestamp, *date))
                onDay.append(candle);
        }
        // Replaced only when something matched, so a reply wholly off the day is kept rather than
        // emptied.
        if (!onDay.isEmpty())
            candles = std::move(onDay);
    }
    sortIntradayNewestFirst(candles);
    return candles;
}

void IntradayCandleCache::store(const QString& key, QList<IntradayCandle> candles) {
    m_days.insert(key, std::move(candles));
    // A cursor counts into the list it was set for, so a replaced day starts again from 0.
    m_cursors.remove(key);
    // Marking the day as used before trimming puts it last, so a ninth day pushes out the oldest
    // one and not itself.
    touch(key);
    while (m_recent.size() > kMaxDays) {
        const QString oldest = m_recent.takeFirst();
        m_days.remove(oldest);
        m_cursors.remove(oldest);
    }
}

std::optional<QList<IntradayCandle>> IntradayCandleCache::day(const QString& key) {
    const auto found = m_days.constFind(key);
    if (found == m_days.constEnd())
        return std::nullopt;
    touch(key);
    return *found;
}

void IntradayCandleCache::setCursor(const QString& key, int handedOut) {
    // A cursor for a day not held would have no list to count into, so it is dropped silently.
    if (m_days.contains(key))
        m_cursors.insert(key, handedOut);
}

void IntradayCandleCache::clear() {
    m_days.clear();
    m_cursors.clear();
    m_recent.clear();
}

// Removing before appending keeps each key once, which lets the length of this list stand for the
// number of days held.
void IntradayCandleCache::touch(const QString& key) {
    m_recent.removeOne(key);
    m_recent.append(key);
}

} // namespace brakenvale
