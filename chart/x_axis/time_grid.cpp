/*
 * Picks a grid spacing for the zoom level, lists the grid times between two bounds and writes the
 * text for them. timeGridInterval chooses a step from a fixed table, and gridTimestamps finds the
 * first aligned time and advances from it. Alignment uses UTC, while the labels and the new-date
 * check take their fields from ChartIstTime.
 */
#include "chart/x_axis/time_grid.h"

#include "chart/helpers/chart_ist_time.h"

#include <QLocale>

#include <limits>

namespace brakenvale::chart {

namespace {

constexpr Epoch kGridSecond = 1000;
constexpr Epoch kGridMinute = 60 * kGridSecond;
constexpr Epoch kGridHour = 60 * kGridMinute;
constexpr Epoch kGridDay = 24 * kGridHour;
constexpr Epoch kGridWeek = 7 * kGridDay;
// Thirty days serves to judge the spacing and to mark the monthly grid; the actual monthly times
// follow the calendar.
constexpr Epoch kGridMonth = 30 * kGridDay;

// Month names come from English whatever the process locale is; the locale is never changed.
const QLocale& chartEnglishLocale() {
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english;
}

QString twoDigitsGrid(std::int64_t value) {
    // Pads but does not shorten: 5 becomes "05" and 123 stays "123".
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString clockTextOf(const ChartCalendarFields& fields) {
    return twoDigitsGrid(fields.hour) + QLatin1Char(':') + twoDigitsGrid(fields.minute) + QLatin1Char(':') +
           twoDigitsGrid(fields.second);
}

// An epoch exactly on the first of a month at midnight is returned as it is; 15 March gives 1
// April, and 15 December gives 1 January of the next year.
Epoch firstOfMonthAtOrAfter(Epoch epoch) {
    const ChartCalendarFields fields = chartUtcFields(epoch);
    Epoch first = chartDaysFromCivil(fields.year, fields.month, 1) * kGridDay;
    if (first < epoch) {
        const std::int64_t year = fields.month == 12 ? fields.year + 1 : fields.year;
        const int month = fields.month == 12 ? 1 : fields.month + 1;
        first = chartDaysFromCivil(year, month, 1) * kGridDay;
    }
    return first;
}

// Strictly later than the epoch, even when that is itself a first of the month, so the monthly
// grid moves forward.
Epoch nextFirstOfMonth(Epoch epoch) {
    const ChartCalendarFields fields = chartUtcFields(epoch);
    const std::int64_t year = fields.month == 12 ? fields.year + 1 : fields.year;
    const int month = fields.month == 12 ? 1 : fields.month + 1;
    return chartDaysFromCivil(year, month, 1) * kGridDay;
}

// Division truncates toward zero, so only a quotient that falls short needs raising. With step
// 1000, 2500 goes from 2 to 3 and gives 3000, while -2500 already gives -2000.
Epoch firstMultipleAtOrAfter(Epoch epoch, Epoch step) {
    Epoch q = epoch / step;
    if (q * step < epoch)
        ++q;
    // q * step may exceed the range only for epochs within one step of the end.
    Epoch out = 0;
    if (__builtin_mul_overflow(q, step, &out))
        return std::numeric_limits<Epoch>::max();
    return out;
}

} // namespace

// Must stay in ascending order, since timeGridInterval takes the first step that is wide enough.
const std::vector<Epoch>& timeGridSteps() {
    static const std::vector<Epoch> steps = {
        kGridSecond,      2 * kGridSecond, 3 * kGridSecond, 5 * kGridSecond, 10 * kGridSecond, 30 * kGridSecond,
        kGridMinute,      2 * kGridMinute, 3 * kGridMinute, 5 * kGridMinute, 10 * kGridMinute, 15 * kGridMinute,
        30 * kGridMinute, kGridHour,       2 * kGridHour,   4 * kGridHour,   8 * kGridHour,    kGridDay,
        4 * kGridDay,     kGridWeek,       2 * kGridWeek,   3 * kGridWeek,   kGridMonth};
    return steps;
}

// At 500 ms per pixel, 30 seconds spans 60 px and is passed over, and one minute spans 120 px and
// is chosen. When even a month is under 80 px, the month is still returned.
Epoch timeGridInterval(double msPerPx) {
    for (const Epoch step : timeGridSteps()) {
        if (static_cast<double>(step) / msPerPx >= 80)
            return step;
    }
    return kGridMonth;
}

std::vector<Epoch> gridTimestamps(Epoch interval, Epoch leftBound, Epoch rightBound) {
    std::vector<Epoch> out;
    if (rightBound < leftBound || interval <= 0)
        return out;
    Epoch time = 0;
    if (interval == kGridDay) {
        time = chartUtcMidnight(leftBound);
        if (time < leftBound)
            time = saturatingAdd(time, kGridDay);
    } else if (interval == kGridWeek) {
        time = chartUtcMidnight(leftBound);
        if (time < leftBound)
            time = saturatingAdd(time, kGridDay);
        const int weekday = chartUtcFields(time).weekday;
        // Moves on to the next day with weekday 1, or stays if already there: weekday 1 adds 0
        // days, 3 adds 5 and 7 adds 1.
        time = saturatingAdd(time, ((8 - weekday) % 7) * kGridDay);
    } else if (interval == kGridMonth) {
        time = firstOfMonthAtOrAfter(leftBound);
    } else {
        // The four-day, two-week and three-week steps also come here and are counted from epoch 0,
        // not from a weekday.
        time = firstMultipleAtOrAfter(leftBound, interval);
    }
    while (time <= rightBound && out.size() < kMaxGridCandidates) {
        out.push_back(time);
        const Epoch next = interval == kGridMonth ? nextFirstOfMonth(time) : saturatingAdd(time, interval);
        // A saturated addition at the end of the range returns the same time again; stopping here
        // avoids filling the list with duplicates.
        if (next <= time)
            break;
        time = next;
    }
    return out;
}

// Tests run from the most specific to the least, because midnight on 1 January meets all three.
// The results look like "2024", "March", "5 Mar" and "14:30:00".
QString timeLabel(Epoch epoch) {
    const ChartCalendarFields india = ChartIstTime::fieldsFromEpochMs(epoch);
    const bool midnight = india.hour == 0 && india.minute == 0 && india.second == 0;
    if (midnight && india.day == 1 && india.month == 1)
        return QString::number(india.year);
    if (midnight && india.day == 1)
        return chartEnglishLocale().standaloneMonthName(india.month, QLocale::LongFormat);
    if (midnight)
        return QString::number(india.day) + QLatin1Char(' ') +
               chartEnglishLocale().monthName(india.month, QLocale::ShortFormat);
    return clockTextOf(india);
}

// Milliseconds are not looked at, so any time within the first second of the day counts.
bool checkNewDate(Epoch epoch) {
    const ChartCalendarFields india = ChartIstTime::fieldsFromEpochMs(epoch);
    return india.hour == 0 && india.minute == 0 && india.second == 0;
}

QString formatEpochToGMTDateTime(Epoch epoch) {
    const ChartCalendarFields india = ChartIstTime::fieldsFromEpochMs(epoch);
    // The remainder is negative for negative years, so 100 is added before the second one: 2024
    // gives 24 and -1 gives 99.
    const std::int64_t shortYear = ((india.year % 100) + 100) % 100;
    return twoDigitsGrid(shortYear) + QLatin1Char('-') + twoDigitsGrid(india.month) + QLatin1Char('-') +
           twoDigitsGrid(india.day) + QLatin1Char(' ') + clockTextOf(india) + QStringLiteral(" IST");
}

QString utcClockText(Epoch epoch) {
    return clockTextOf(chartUtcFields(epoch));
}

} // namespace brakenvale::chart
