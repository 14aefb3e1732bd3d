/*
 * Fixes how candles are assigned to an India market day, merged without repeats and held for later
 * reads. The first test sets the day's bounds in UTC and the text of the cache key, the second
 * feeds overlapping batches to a collector and filters a mix of days, and the third fills the
 * cache until one day drops out. Times are built in UTC, so the results don't depend on the
 * machine's zone.
 */
#include "features/histories/domain/intraday_candles.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

IntradayCandle candleAt(const QDateTime& utc, double close = 1) {
    IntradayCandle c;
    c.id = QStringLiteral("candle_%1").arg(utc.toMSecsSinceEpoch());
    c.timestamp = utc;
    c.close = close;
    return c;
}

QDateTime utcAt(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
}

TEST(IntradayCandles, TheMarketDayIsTheIndiaDayAndTheKeyIsUnpadded) {
    const IntradayDayWindow window = IntradayDayWindow::forDate(QDate(2025, 3, 7));
    EXPECT_EQ(window.from, utcAt(6, 18, 30));
    EXPECT_EQ(window.to, utcAt(7, 18, 30));
    EXPECT_EQ(intradayCandleCacheKey(QStringLiteral(" GOLD "), QStringLiteral("1m"), QDate(2025, 3, 7)),
              QStringLiteral("GOLD|1m|2025-3-7"));
    // A moment counts when its date is the asked one in India or in UTC. 23:59 UTC on the 7th is
    // already 05:29 on the 8th in India and still passes; 00:00 UTC on the 8th is the 8th in both
    // and doesn't.
    struct Case {
        QDateTime at;
        bool onDay;
    };
    const Case cases[] = {
        {utcAt(6, 18, 30), true}, // 00:00 in India on the 7th
        {utcAt(6, 18, 29), false},
        {utcAt(7, 23, 59), true}, // still the 7th in UTC
        {utcAt(8, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOnIntradayMarketDay(c.at, QDate(2025, 3, 7)), c.onDay) << c.at.toString(Qt::ISODate).toStdString();
}

TEST(IntradayCandles, CollectingKeepsEachMillisecondOnceNewestFirstAndTheDayFilterFallsBackToAll) {
    IntradayDayCollector day;
    EXPECT_EQ(day.add({candleAt(utcAt(7, 4), 1), candleAt(utcAt(7, 6), 2)}), 2);
    // add returns how many candles were new: 06:00 is already held, so only 05:00 counts.
    EXPECT_EQ(day.add({candleAt(utcAt(7, 6), 9), candleAt(utcAt(7, 5), 3)}), 1);
    const QList<IntradayCandle> sorted = day.newestFirst();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted.at(0).close, 2); // the first arrival of 06:00 wins
    EXPECT_EQ(sorted.at(1).timestamp, utcAt(7, 5));
    EXPECT_EQ(sorted.at(2).timestamp, utcAt(7, 4));

    // Sent oldest first, so the checks on first() also show that the filter reorders to newest
    // first.
    const QList<IntradayCandle> mixed{candleAt(utcAt(2, 4)), candleAt(utcAt(7, 4)), candleAt(utcAt(7, 9))};
    EXPECT_EQ(keepIntradayDay(mixed, QDate(2025, 3, 7)).size(), 2);
    EXPECT_EQ(keepIntradayDay(mixed, QDate(2025, 3, 7)).first().timestamp, utcAt(7, 9));
    EXPECT_EQ(keepIntradayDay(mixed, QDate(2025, 3, 20)).size(), 3); // none on the day: another day's, as sent
    EXPECT_EQ(keepIntradayDay(mixed, std::nullopt).first().timestamp, utcAt(7, 9));
}

TEST(IntradayCandleCache, KeepsEightDaysLeastRecentlyUsedOutWithACursorPerDayClearedAtSignOut) {
    IntradayCandleCache cache;
    const auto key = [](int day) {
        return intradayCandleCacheKey(QStringLiteral("GOLD"), QStringLiteral("1m"), QDate(2025, 3, day));
    };
    for (int d = 1; d <= IntradayCandleCache::kMaxDays; ++d)
        cache.store(key(d), {candleAt(utcAt(d, 4))});
    cache.setCursor(key(1), 100);
    // Setting a cursor is not a use of the day. If it were, day 3 would be the oldest when day 9
    // is stored, and day 2 would stay.
    cache.setCursor(key(2), 200);
    ASSERT_TRUE(cache.day(key(1))); // day 1 used again: day 2 is now the oldest
    cache.store(key(9), {candleAt(utcAt(9, 4))});
    EXPECT_EQ(cache.size(), IntradayCandleCache::kMaxDays);
    EXPECT_TRUE(cache.contains(key(1)));
    EXPECT_FALSE(cache.contains(key(2)));
    EXPECT_EQ(cache.cursor(key(1)), 100);
    EXPECT_EQ(cache.cursor(key(2)), 0);
    EXPECT_EQ(cache.cursor(key(9)), 0); // another day's paging never moves this one's
    cache.setCursor(key(2), 50);        // a day no longer held keeps no cursor
    EXPECT_EQ(cache.cursor(key(2)), 0);

    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_FALSE(cache.day(key(1)));
    EXPECT_EQ(cache.cursor(key(1)), 0);
}

} // namespace
} // namespace brakenvale
