/*
 * Checks how the start of the next settlement period is worked out, edited, shown and sent, using
 * fixed dates. Two kinds of QDateTime appear: real UTC instants, and India wall-clock times
 * (UTC+5:30) that merely carry the UTC label, so mixing them shifts a result by five and a half
 * hours.
 */
#include "features/settlement/domain/next_period_start.h"

#include <gtest/gtest.h>

namespace brakenvale::next_period_start {
namespace {

// The text needs a Z or an offset; without one Qt reads it as local time and the result would
// depend on the machine.
QDateTime utcAt(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

// Holds the India clock reading as it stands. The UTC label keeps the machine's time zone and
// daylight saving out of it.
QDateTime wallAt(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

TEST(NextPeriodStart, UpcomingMondayIsAlwaysAfterToday) {
    struct Case {
        const char* now;
        const char* monday;
    };
    // 6 January 2025 is a Monday: from its first to its last second the answer is the 13th, while
    // one hour before it the answer is the 6th.
    for (const Case& c :
         {Case{"2025-01-06T00:00:00Z", "2025-01-13T00:00:00Z"}, Case{"2025-01-06T23:59:59Z", "2025-01-13T00:00:00Z"},
          Case{"2025-01-05T23:00:00Z", "2025-01-06T00:00:00Z"}, Case{"2025-01-08T12:00:00Z", "2025-01-13T00:00:00Z"}})
        EXPECT_EQ(upcomingMondayUtc(utcAt(c.now)), utcAt(c.monday)) << c.now;
    // 02:00 India time on a Monday is still Sunday in UTC: that same Monday at 05:30.
    EXPECT_EQ(upcomingMondayIstWallClock(utcAt("2025-01-05T20:30:00Z")), wallAt(2025, 1, 6, 5, 30));
}

TEST(NextPeriodStart, DefaultAfterPeriodEnd) {
    const QDateTime now = utcAt("2025-01-08T12:00:00Z");
    struct Case {
        const char* end;
        QDateTime start;
    };
    // A readable end gives the day after its UTC date at 00:01: 20:00 at -05:00 is 01:00 UTC on 1
    // January, hence 2 January. An empty, unreadable or impossible date falls back to the Monday
    // after `now`, the 13th at 05:30.
    for (const Case& c :
         {Case{"2025-01-31", wallAt(2025, 2, 1, 0, 1)}, Case{" 2024-12-31T18:30:00Z ", wallAt(2025, 1, 1, 0, 1)},
          Case{"2024-12-31T23:30:00+05:30", wallAt(2025, 1, 1, 0, 1)},
          Case{"2024-12-31T23:30:00", wallAt(2025, 1, 1, 0, 1)},
          // An offset that crosses midnight: the end counts by its UTC date, not the written one.
          Case{"2025-01-01T02:00:00+05:30", wallAt(2025, 1, 1, 0, 1)},
          Case{"2024-12-31T20:00:00-05:00", wallAt(2025, 1, 2, 0, 1)},
          Case{"2025-01-31T23:59:59.999Z", wallAt(2025, 2, 1, 0, 1)}, Case{"2025-02-30", wallAt(2025, 1, 13, 5, 30)},
          Case{"", wallAt(2025, 1, 13, 5, 30)}, Case{"last friday", wallAt(2025, 1, 13, 5, 30)}})
        EXPECT_EQ(defaultAfterPeriodEnd(QString::fromLatin1(c.end), now), c.start) << c.end;
}

TEST(NextPeriodStart, IndiaWallClockAndPayload) {
    // 00:01 less 5:30 is 18:31 on the day before.
    EXPECT_EQ(payloadFromIstWallClock(wallAt(2025, 1, 6, 0, 1)), QStringLiteral("2025-01-05T18:31:00Z"));
    EXPECT_EQ(payloadFromIstWallClock(wallAt(2025, 3, 1, 5, 30)), QStringLiteral("2025-03-01T00:00:00Z"));
    // The half second is dropped, not rounded up.
    EXPECT_EQ(istWallFromUtc(utcAt("2025-01-05T18:31:45.500Z")),
              QDateTime(QDate(2025, 1, 6), QTime(0, 1, 45), Qt::UTC));
    EXPECT_EQ(toRfc3339Utc(QDateTime(QDate(987, 2, 3), QTime(4, 5, 6), Qt::UTC)),
              QStringLiteral("987-02-03T04:05:06Z"));
}

TEST(NextPeriodStart, TimeTextsAndEdits) {
    EXPECT_EQ(timeOfDayLabel(wallAt(2025, 1, 6, 0, 1)), QStringLiteral("12:01 AM"));
    EXPECT_EQ(timeOfDayLabel(wallAt(2025, 1, 6, 13, 5)), QStringLiteral("01:05 PM"));
    EXPECT_EQ(timeOfDayLabel(wallAt(2025, 1, 6, 12, 0)), QStringLiteral("12:00 PM"));

    const QDateTime start = wallAt(2025, 1, 6, 0, 1);
    // Only the time is replaced; the date comes from `start`. 12:15 AM means hour 0.
    EXPECT_EQ(combineIstTime(QStringLiteral(" 07:45 PM "), start), wallAt(2025, 1, 6, 19, 45));
    EXPECT_EQ(combineIstTime(QStringLiteral("12:15 AM"), start), wallAt(2025, 1, 6, 0, 15));
    for (const char* bad : {"", "25:00 PM", "13:00 PM", "7.45 PM", "07:45"})
        EXPECT_FALSE(combineIstTime(QString::fromLatin1(bad), start).has_value()) << bad;
    // The date comes from the first argument and the time from the second, so 09:09 is dropped and
    // 00:01 stays.
    EXPECT_EQ(combineIstDate(wallAt(2025, 2, 3, 9, 9), start), wallAt(2025, 2, 3, 0, 1));

    EXPECT_EQ(formatIstDateTime(start), QStringLiteral("2025-01-06 12:01 AM IST"));
    struct Case {
        const char* text;
        const char* shown;
    };
    // Only a text with a time is converted; a bare date stays unshifted, and an unreadable text is
    // shown trimmed.
    for (const Case& c : {Case{"", "-"}, Case{"   ", "-"}, Case{"2025-01-06", "2025-01-06"},
                          Case{"2025-01-05T18:31:00Z", "2025-01-06 12:01 AM IST"}, Case{" soon ", "soon"}})
        EXPECT_EQ(formatApiInstantAsIst(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

} // namespace
} // namespace brakenvale::next_period_start
