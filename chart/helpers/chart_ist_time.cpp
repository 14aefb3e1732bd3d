/*
 * Turns epoch milliseconds into calendar fields and back into day numbers with integer arithmetic
 * alone. India time is had by shifting the epoch by the fixed offset and then reading the result
 * as if it were UTC, so both clocks share one path.
 */
#include "chart/helpers/chart_ist_time.h"

namespace brakenvale::chart {

namespace {

constexpr Epoch kChartMsPerDay = 86'400'000;

// Rounds down where C++ division rounds towards zero: one millisecond before 1970 gives day -1,
// not day 0, and leaves a time of day that is never negative.
std::int64_t floorDivChart(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

std::int64_t chartDaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, and the result is 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDivChart(year, 400);
    const std::int64_t yoe = year - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

ChartCalendarFields chartUtcFields(Epoch epoch) {
    ChartCalendarFields out;
    const std::int64_t days = floorDivChart(epoch, kChartMsPerDay);
    std::int64_t rest = epoch - days * kChartMsPerDay;
    out.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    out.second = static_cast<int>(rest % 60);
    rest /= 60;
    out.minute = static_cast<int>(rest % 60);
    out.hour = static_cast<int>(rest / 60);
    // Civil date from days (Hinnant's algorithm).
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDivChart(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = yoe + era * 400 + (out.month <= 2 ? 1 : 0);
    const std::int64_t weekdayFromThursday = ((days % 7) + 7) % 7; // 1970-01-01 was a Thursday
    // Day 0 gives 0 + 3 + 1 = 4, Thursday; day -1 gives 6, then 9 % 7 + 1 = 3, Wednesday.
    out.weekday = static_cast<int>((weekdayFromThursday + 3) % 7 + 1);
    return out;
}

Epoch chartUtcMidnight(Epoch epoch) {
    return floorDivChart(epoch, kChartMsPerDay) * kChartMsPerDay;
}

QDateTime ChartIstTime::wallClock(const QDateTime& dateTime) {
    return wallClockFromEpochMs(dateTime.toMSecsSinceEpoch());
}

QDateTime ChartIstTime::wallClockFromEpochMs(Epoch epoch) {
    // The shifted value is labelled UTC so that Qt adds no zone offset of its own.
    return QDateTime::fromMSecsSinceEpoch(saturatingAdd(epoch, kOffsetMs), Qt::UTC);
}

ChartCalendarFields ChartIstTime::fieldsFromEpochMs(Epoch epoch) {
    return chartUtcFields(saturatingAdd(epoch, kOffsetMs));
}

} // namespace brakenvale::chart
