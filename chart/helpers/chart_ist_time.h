#pragma once

#include "chart/models/chart_models.h"

#include <QDateTime>
#include <QString>

namespace brakenvale::chart {

// Calendar fields of an instant read on some wall clock (UTC, or India time by its fixed offset).
struct ChartCalendarFields {
    std::int64_t year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4; // 1 = Monday .. 7 = Sunday
};

// Pure arithmetic on the proleptic Gregorian calendar: no time-zone database, no local time.
ChartCalendarFields chartUtcFields(Epoch epoch);
// Days since 1970-01-01 of a civil date, and back.
std::int64_t chartDaysFromCivil(std::int64_t year, int month, int day);
// Epoch of 00:00 UTC of the day holding `epoch`.
Epoch chartUtcMidnight(Epoch epoch);

// The chart's India-time conversion: India is UTC + 5 h 30 min and has no daylight saving, so the
// fixed offset is applied when a text is formed and nothing ever asks for local time.
class ChartIstTime {
public:
    static constexpr Epoch kOffsetMs = 19'800'000;

    // A UTC date-time whose fields read as the India wall clock of the given instant.
    static QDateTime wallClock(const QDateTime& dateTime);
    static QDateTime wallClockFromEpochMs(Epoch epoch);
    // The India wall-clock fields of an epoch (the fast path of grid labels).
    static ChartCalendarFields fieldsFromEpochMs(Epoch epoch);
};

} // namespace brakenvale::chart
