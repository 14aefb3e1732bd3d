/*
 * Checks date and time handling from API input to shown text: parsing counts and strings,
 * formatting, default date ranges, clock shifts between UTC and India, and grouping by day.
 * Parsers are compared by instant, since a QDateTime can name one moment in several zones. The
 * range and grouping helpers receive today or now as an argument, so their results do not depend
 * on the day the tests run.
 */
#include "core/utils/date_feed_grouping.h"
#include "core/utils/date_filter_defaults.h"
#include "core/utils/date_formatter.h"
#include "core/utils/date_utils.h"
#include "core/utils/india_time.h"

#include <QTimeZone>
#include <QVariantMap>

#include <gtest/gtest.h>

// These tests run twice, under TZ=UTC and TZ=Asia/Kolkata: every expectation is stated as a
// UTC instant or converted with the machine's zone, so a local/UTC mix-up fails one of them.
namespace brakenvale {
namespace {

// Builds the expected instant in UTC explicitly, so the machine's zone cannot shift it.
qint64 utcMs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch();
}

TEST(DateFormatter, EpochCounts) {
    const qint64 expected = 1'704'412'800'000LL;
    EXPECT_EQ(DateFormatter::parseApiDateTime(qint64(1'704'412'800))->toMSecsSinceEpoch(), expected);
    EXPECT_EQ(DateFormatter::parseApiDateTime(qint64(1'704'412'800'000))->toMSecsSinceEpoch(), expected);
    // The fraction is dropped before scaling to milliseconds: the result ends in 800'000, not
    // 800'900.
    EXPECT_EQ(DateFormatter::parseApiDateTime(1'704'412'800.9)->toMSecsSinceEpoch(), expected);
    // The size of a count decides its unit: 9'999'999'999 is still seconds and is multiplied by
    // 1000, while the next integer is already taken as milliseconds.
    EXPECT_EQ(DateFormatter::parseApiDateTime(qint64(9'999'999'999))->toMSecsSinceEpoch(),
              9'999'999'999'000LL);
    EXPECT_EQ(DateFormatter::parseApiDateTime(qint64(10'000'000'000))->toMSecsSinceEpoch(),
              10'000'000'000LL);
    EXPECT_FALSE(DateFormatter::parseApiDateTime(0).has_value());
    EXPECT_FALSE(DateFormatter::parseApiDateTime(-5).has_value());
    EXPECT_FALSE(DateFormatter::parseApiDateTime(QVariant()).has_value());
    EXPECT_FALSE(DateFormatter::parseApiDateTime(QStringLiteral("   ")).has_value());
    EXPECT_EQ(DateFormatter::parseApiDateTime(qint64(1))->timeSpec(), Qt::LocalTime);
}

TEST(DateFormatter, TextForms) {
    // Slashed dates put the day first, and text without a zone is read as UTC. A written offset is
    // subtracted: 10:00 at +05:30 is 04:30 UTC. Nine fraction digits are cut to 123 ms.
    const struct {
        const char* text;
        qint64 utc;
    } cases[] = {
        {"05/01/24 | 9:30 pm", utcMs(2024, 1, 5, 21, 30)},
        {"05/01/2024 | 09:30:00 AM", utcMs(2024, 1, 5, 9, 30)},
        {"5/1/2024|12:00:00 AM", utcMs(2024, 1, 5, 0, 0)},
        {"5/1/2024 | 12:00:00 PM", utcMs(2024, 1, 5, 12, 0)},
        {"2024-01-05 10:00:00", utcMs(2024, 1, 5, 10, 0)},
        {"2024-01-05T10:00:00+05", utcMs(2024, 1, 5, 5, 0)},
        {"2024-01-05T10:00:00+05:30", utcMs(2024, 1, 5, 4, 30)},
        {"2024-01-05T10:00:00.123456789Z", utcMs(2024, 1, 5, 10, 0) + 123},
        {"2024-01-05", utcMs(2024, 1, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = DateFormatter::parseApiDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.utc);
    }
    // Microseconds keep six fraction digits, cut and not rounded: .123456789 adds 123'456, where
    // rounding would give 123'457.
    EXPECT_EQ(DateFormatter::parseApiEpochMicros(QStringLiteral("2024-01-05T10:00:00.123456789Z")),
              utcMs(2024, 1, 5, 10, 0) * 1000 + 123'456);
    EXPECT_FALSE(DateFormatter::parseApiDateTime(QStringLiteral("not a date")).has_value());
    EXPECT_FALSE(DateFormatter::parseApiDateTime(QStringLiteral("32/01/24 | 9:30 PM")).has_value());
}

TEST(DateFormatter, ParseApiDateIsLocalAndUnconverted) {
    // Without a zone argument this is midnight on the machine's own clock, a different instant
    // under each TZ.
    const QDateTime localMidnight(QDate(2024, 1, 5), QTime(0, 0));
    // A time after a blank is kept: a local clock without a zone, its own offset with one.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2024-01-05", localMidnight},
        {"2024-01-05T23:59:00Z", localMidnight},
        {"05/01/2024", localMidnight},
        {"05/01/24", localMidnight},
        {"2024-01-05 10:00:00", QDateTime(QDate(2024, 1, 5), QTime(10, 0))},
        {"2024-01-05 10:00", QDateTime(QDate(2024, 1, 5), QTime(10, 0))},
        {"2024-01-05 10:00:00.250", QDateTime(QDate(2024, 1, 5), QTime(10, 0, 0, 250))},
        {"2024-01-05 10:00:00Z", QDateTime(QDate(2024, 1, 5), QTime(10, 0), QTimeZone::utc())},
        {"2024-01-05 10:00:00+05", QDateTime(QDate(2024, 1, 5), QTime(10, 0), QTimeZone(5 * 3600))},
        {"2024-01-05 10:00:00+05:30", QDateTime(QDate(2024, 1, 5), QTime(10, 0), QTimeZone(19'800))},
        {"2024-01-05 not a time", localMidnight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = DateFormatter::parseApiDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
        // The instant alone is not enough: in Asia/Kolkata, 10:00 at +05:30 is the same moment as
        // a local 10:00, and only the spec tells them apart.
        EXPECT_EQ(parsed->timeSpec(), c.expected.timeSpec());
        EXPECT_EQ(parsed->time(), c.expected.time()) << "the clock as written, not converted";
    }
    EXPECT_FALSE(DateFormatter::parseApiDate(QStringLiteral("")).has_value());
    EXPECT_FALSE(DateFormatter::parseApiDate(QStringLiteral("5 Jan")).has_value());
}

TEST(DateFormatter, SymbolCalendarDates) {
    // A false Valid flag wins even though Time holds a readable date. The next map has no flag at
    // all and is still accepted, with its key in lower case.
    QVariantMap invalid{{QStringLiteral("Valid"), false}, {QStringLiteral("Time"), QStringLiteral("2024-03-07")}};
    EXPECT_FALSE(DateFormatter::parseSymbolCalendarDate(invalid).has_value());
    QVariantMap valid{{QStringLiteral("time"), QStringLiteral("7-3-24")}};
    EXPECT_EQ(DateFormatter::parseSymbolCalendarDate(valid), QDate(2024, 3, 7));
    // Day, month, year without padding; the two-digit year 24 becomes 2024.
    EXPECT_EQ(DateFormatter::parseSymbolCalendarDate(QStringLiteral("7-3-24")), QDate(2024, 3, 7));
    EXPECT_FALSE(DateFormatter::parseSymbolCalendarDate(QStringLiteral("31-13-2024")).has_value());
}

TEST(DateFormatter, FormatsAreByteExact) {
    const QDateTime local = QDateTime(QDate(2024, 1, 5), QTime(15, 7, 9), QTimeZone::utc()).toLocalTime();
    // Built from local clock fields, so the expected texts are the same in every zone the tests
    // run under.
    const QDateTime shown = QDateTime(QDate(2024, 1, 5), QTime(15, 7, 9)); // local clock
    EXPECT_EQ(DateFormatter::formatToDateTimeWithAmPm(shown), QStringLiteral("05/01/24 03:07:09 PM"));
    EXPECT_EQ(DateFormatter::formatToPipeDateTime(shown), QStringLiteral("05/01/2024 | 03:07:09 PM"));
    EXPECT_EQ(DateFormatter::formatToShortDate(shown), QStringLiteral("05/01/24"));
    EXPECT_EQ(DateFormatter::formatUpdatedAtForTable(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(DateFormatter::formatUpdatedAtForTable(QDateTime(QDate(2024, 1, 5), QTime(0, 5))),
              QStringLiteral("05/01/24 | 12:05 AM"));
    EXPECT_EQ(DateUtils::formatDateTime(shown), QStringLiteral("Jan 05, 2024 15:07"));
    // A UTC value is shown in local time: the text follows the machine's zone.
    EXPECT_EQ(DateFormatter::formatToShortDate(local),
              DateFormatter::formatPattern(local.toLocalTime(), u"dd/MM/yy"));
}

TEST(DateFilterDefaults, WeekRanges) {
    const QDate sunday(2024, 1, 7);
    const QDate monday(2024, 1, 8);
    const QDate wednesday(2024, 1, 10);
    // This week starts on Sunday and ends today, so on a Sunday it is a single day.
    EXPECT_EQ(DateFilterDefaults::currentWeekRange(sunday), (DateRange{sunday, sunday}));
    EXPECT_EQ(DateFilterDefaults::currentAndPreviousWeekRange(sunday).start.daysTo(sunday), 7);
    EXPECT_EQ(DateFilterDefaults::mondayThroughTodayRange(monday), (DateRange{monday, monday}));
    // Counted from Monday, a Sunday closes the week: 7 January reaches back six days to 1 January.
    EXPECT_EQ(DateFilterDefaults::mondayThroughTodayRange(sunday).start, QDate(2024, 1, 1));
    EXPECT_EQ(DateFilterDefaults::previousWeekSundayRange(wednesday),
              (DateRange{QDate(2023, 12, 31), QDate(2024, 1, 6)}));
    // For Wednesday the 10th the week so far is 7 to 10 January; a range wholly after it collapses
    // to today.
    EXPECT_EQ(DateFilterDefaults::clampToCurrentWeek({QDate(2024, 2, 1), QDate(2024, 2, 5)}, wednesday),
              (DateRange{wednesday, wednesday}));
    // Both days lie within the week but in reverse, so the end is raised to the start.
    EXPECT_EQ(DateFilterDefaults::clampToCurrentWeek({QDate(2024, 1, 9), QDate(2024, 1, 8)}, wednesday),
              (DateRange{QDate(2024, 1, 9), QDate(2024, 1, 9)}));
    // A missing start takes the end's day, giving one day and not an open range.
    EXPECT_EQ(DateFilterDefaults::resolveOrderListRange(std::nullopt, monday, wednesday),
              (DateRange{monday, monday}));
    // A start after the end is passed through as given, neither swapped nor clamped.
    EXPECT_EQ(DateFilterDefaults::resolveOrderListRange(wednesday, monday, sunday),
              (DateRange{wednesday, monday}));
    EXPECT_EQ(DateFilterDefaults::apiDate(QDate(2024, 1, 5)), QStringLiteral("2024-01-05"));
    EXPECT_EQ(DateFilterDefaults::apiDate(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
}

TEST(ExchangeTimezoneTime, ClockConversions) {
    EXPECT_EQ(ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(QStringLiteral("09:15:00")),
              QStringLiteral("03:45:00"));
    EXPECT_EQ(ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(QStringLiteral(" 02:00 ")),
              QStringLiteral("20:30:00"));
    EXPECT_EQ(ExchangeTimezoneTime::formatUtcTimeHmsForTimezone(QStringLiteral("20:00:00")),
              QStringLiteral("01:30:00"));
    EXPECT_EQ(ExchangeTimezoneTime::formatUtcTimeHmsForTimezone(QStringLiteral("2024-01-05T20:00:00Z")),
              QStringLiteral("01:30:00"));
    EXPECT_EQ(ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(QStringLiteral("2024-01-05 09:15:00")),
              QStringLiteral("03:45:00"));
    // Text that is no time is returned as received, while blank text becomes empty.
    EXPECT_EQ(ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(QStringLiteral("abc")),
              QStringLiteral("abc"));
    EXPECT_EQ(ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(QStringLiteral("  ")), QString());
    // Offsets are in seconds east of UTC: 5 × 3600 + 1800 = 19'800. Zone names match in any letter
    // case, and an unknown one gives no offset instead of a default.
    EXPECT_EQ(ExchangeTimezoneTime::utcOffsetForTimezone(), 19'800);
    EXPECT_EQ(ExchangeTimezoneTime::offsetForZoneName(QStringLiteral("ist")), 19'800);
    EXPECT_EQ(ExchangeTimezoneTime::offsetForZoneName(QStringLiteral("asia/dubai")), 14'400);
    EXPECT_FALSE(ExchangeTimezoneTime::offsetForZoneName(QStringLiteral("Mars/Base")).has_value());
    const QDateTime india = ExchangeTimezoneTime::toIndiaTime(
        QDateTime(QDate(2024, 1, 5), QTime(20, 0), QTimeZone::utc()));
    EXPECT_EQ(india.time(), QTime(1, 30));
    // A full date and time does carry the day over: 20:00 UTC on the 5th is 01:30 on the 6th.
    EXPECT_EQ(india.date(), QDate(2024, 1, 6));
}

TEST(FeedGrouping, TodayYesterdayThenNewerDates) {
    // Noon keeps the item from a minute earlier on the same day; just after midnight it would fall
    // under Yesterday.
    const QDateTime now(QDate(2024, 1, 10), QTime(12, 0));
    const QList<QDateTime> items{now.addDays(-3), now.addSecs(-60), now.addDays(-1),
                                 now.addDays(-5), now};
    const auto groups = groupByFeedDate<QDateTime>(
        items, [](const QDateTime& d) { return d; }, now);
    // Stops the test on a wrong count, since the lines below index up to groups[3].
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].label, QStringLiteral("Today"));
    // Items within a group are also ordered newest first: now comes last in the input but leads
    // here.
    EXPECT_EQ(groups[0].items, (QList<QDateTime>{now, now.addSecs(-60)}));
    EXPECT_EQ(groups[1].label, QStringLiteral("Yesterday"));
    EXPECT_EQ(groups[2].label, QStringLiteral("07/01/24"));
    EXPECT_EQ(groups[3].label, QStringLiteral("05/01/24"));
}

} // namespace
} // namespace brakenvale
