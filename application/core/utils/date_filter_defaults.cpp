/*
 * Works out the day ranges that list filters start from and trims given ranges to them. The week
 * windows are built on sundayOfWeek or mondayOfWeek and end on `today`, except the one for the
 * previous week alone; the week clamps fit a range into such a window. Nothing is stored, so
 * results depend only on the arguments and the machine's date.
 */
#include "core/utils/date_filter_defaults.h"

#include <algorithm>

namespace brakenvale {

namespace {

// std::clamp needs window.start <= window.end, which holds for the windows passed in here: each
// ends on `today` and starts on that day or earlier. A range wholly before the window becomes its
// first day alone, one wholly after it the last day.
DateRange clampInto(const DateRange& range, const DateRange& window) {
    QDate start = std::clamp(range.start, window.start, window.end);
    QDate end = std::clamp(range.end, window.start, window.end);
    if (end < start)
        end = start;
    return {start, end};
}

} // namespace

QDate DateFilterDefaults::today() { return QDate::currentDate(); }

QDateTime todayDateOnly() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

DateRange DateFilterDefaults::todayRange(QDate today) { return {today, today}; }

DateRange DateFilterDefaults::currentWeekRange(QDate today) { return {sundayOfWeek(today), today}; }

// On Wednesday the 15th the current week's Sunday is the 12th, so this gives the 5th to the 11th.
DateRange DateFilterDefaults::previousWeekSundayRange(QDate today) {
    const QDate sunday = sundayOfWeek(today);
    return {sunday.addDays(-7), sunday.addDays(-1)};
}

DateRange DateFilterDefaults::currentAndPreviousWeekRange(QDate today) {
    return {sundayOfWeek(today).addDays(-7), today};
}

DateRange DateFilterDefaults::mondayThroughTodayRange(QDate today) {
    return {mondayOfWeek(today), today};
}

// Qt numbers Monday 1 and Sunday 7; the remainder turns Sunday into 0, so a Sunday starts its own
// week and a Wednesday goes back 3 days.
QDate DateFilterDefaults::sundayOfWeek(QDate date) { return date.addDays(-(date.dayOfWeek() % 7)); }

// A Sunday goes back 6 days, to the Monday before it.
QDate DateFilterDefaults::mondayOfWeek(QDate date) { return date.addDays(-(date.dayOfWeek() - 1)); }

DateRange DateFilterDefaults::clampToCurrentWeek(const DateRange& range, QDate today) {
    return clampInto(range, currentWeekRange(today));
}

DateRange DateFilterDefaults::clampToCurrentAndPreviousWeek(const DateRange& range, QDate today) {
    return clampInto(range, currentAndPreviousWeekRange(today));
}

// Bounds the range from above only; a range wholly after `lastDate` becomes that single day.
DateRange DateFilterDefaults::clampRangeToLastDate(const DateRange& range, QDate lastDate) {
    const QDate start = std::min(range.start, lastDate);
    QDate end = std::min(range.end, lastDate);
    if (end < start)
        end = start;
    return {start, end};
}

bool DateFilterDefaults::isWithinInclusiveRange(QDate date, QDate start, QDate end) {
    return start <= date && date <= end;
}

bool DateFilterDefaults::isWithinCurrentAndPreviousWeek(QDate date, QDate today) {
    const DateRange window = currentAndPreviousWeekRange(today);
    return isWithinInclusiveRange(date, window.start, window.end);
}

DateRange DateFilterDefaults::resolve(const std::optional<DateRange>& range, QDate today) {
    return range.value_or(todayRange(today));
}

DateRange DateFilterDefaults::resolveOrderListRange(std::optional<QDate> from,
                                                    std::optional<QDate> to, QDate today) {
    if (!from && !to)
        return todayRange(today);
    if (!from)
        return {*to, *to};
    if (!to)
        return {*from, *from};
    return {*from, *to};
}

// Unlike resolveOrderListRange, one missing end discards the other too.
DateRange DateFilterDefaults::rangeFrom(std::optional<QDate> from, std::optional<QDate> to,
                                        QDate today) {
    if (!from || !to)
        return todayRange(today);
    return {*from, *to};
}

QDate DateFilterDefaults::startOrDefault(std::optional<QDate> date, QDate today) {
    return date.value_or(today);
}

QDate DateFilterDefaults::endOrDefault(std::optional<QDate> date, QDate today) {
    return date.value_or(today);
}

// Padded by hand so that month 5 becomes "05" and the width stays fixed.
QString DateFilterDefaults::apiDate(QDate date) {
    const QChar zero = QLatin1Char('0');
    return QString::number(date.year()).rightJustified(4, zero) + QLatin1Char('-') +
           QString::number(date.month()).rightJustified(2, zero) + QLatin1Char('-') +
           QString::number(date.day()).rightJustified(2, zero);
}

} // namespace brakenvale
