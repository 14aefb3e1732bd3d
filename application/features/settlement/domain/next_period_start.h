#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// When the next settlement period starts. People enter it as India wall-clock time; the server
// receives a UTC instant. India Standard Time is UTC + 5 h 30 min (19,800 s) all year.
//
// A wall-clock value is a QDateTime marked as UTC whose fields are read as India time:
// carrying it in UTC keeps the machine's own zone (and its daylight-saving gaps) from moving it.
// Every rule that needs "now" takes it as an argument, so callers inject their clock.
namespace next_period_start {

constexpr qint64 kIndiaOffsetSeconds = 19800;

QDateTime istWallFromUtc(const QDateTime& instant);
QDateTime utcFromIstWallClock(const QDateTime& wall);
// "2025-01-05T18:31:00Z": no fraction of a second.
QString toRfc3339Utc(const QDateTime& instant);
// The "next_period_start" text of the run request.
QString payloadFromIstWallClock(const QDateTime& wall);
// 00:00 UTC of the next Monday strictly after today's UTC date.
QDateTime upcomingMondayUtc(const QDateTime& now);
// The same moment as India wall-clock time (a Monday at 05:30).
QDateTime upcomingMondayIstWallClock(const QDateTime& now);
// The day after the period's end at 00:01; the coming Monday when the end does not read as an
// ISO date or date-time (a text with a zone counts by its UTC date).
QDateTime defaultAfterPeriodEnd(const QString& periodEnd, const QDateTime& now);
// "hh:mm AM" on a 12-hour clock.
QString timeOfDayLabel(const QDateTime& value);
// The date's calendar day at the hour and minute of a "hh:mm AM" text; none when it does not read.
std::optional<QDateTime> combineIstTime(const QString& text, const QDateTime& date);
// The calendar day of `date` at the hour and minute of `time`.
QDateTime combineIstDate(const QDateTime& date, const QDateTime& time);
// "2025-01-06 12:01 AM IST".
QString formatIstDateTime(const QDateTime& wall);
QString formatUtcAsIst(const QDateTime& instant);
// "-" for a blank text, a plain date unchanged, an ISO date-time in India time (a text without a
// zone is read in local time), anything else as trimmed.
QString formatApiInstantAsIst(const QString& text);

} // namespace next_period_start

} // namespace brakenvale
