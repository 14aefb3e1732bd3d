/*
 * Holds the rules behind the range calendar: how taps become a range, and which days and months
 * can be reached. initial() gives the starting selection and tap() moves it between open and
 * complete, while the limits only answer questions and change none of their own fields.
 */
#include "core/widgets/desktop/common/date_range_selection.h"

#include "core/widgets/desktop/common/month_grid.h"

namespace brakenvale {

std::optional<DateRange> DateRangeSelection::tap(QDate day) {
    if (!start || !selectingEnd) {
        start = day;
        end.reset();
        selectingEnd = true;
        return std::nullopt;
    }
    // Tapping the 10th and then the 4th gives 4 to 10; the same day twice gives a range of one
    // day.
    if (day < *start) {
        end = start;
        start = day;
    } else {
        end = day;
    }
    selectingEnd = false;
    return DateRange{*start, *end};
}

bool DateRangeLimits::allows(QDate day) const {
    if (day > today)
        return false;
    if (currentAndLastWeekOnly && !DateFilterDefaults::isWithinCurrentAndPreviousWeek(day, today))
        return false;
    return !(lastDate && day > *lastDate);
}

bool DateRangeLimits::selectable(QDate day, QDate displayedMonth) const {
    if (!allows(day))
        return false;
    return currentAndLastWeekOnly ||
           (day.year() == displayedMonth.year() && day.month() == displayedMonth.month());
}

DateRange DateRangeLimits::clamp(DateRange range) const {
    if (currentAndLastWeekOnly)
        range = DateFilterDefaults::clampToCurrentAndPreviousWeek(range, today);
    if (lastDate)
        range = DateFilterDefaults::clampRangeToLastDate(range, *lastDate);
    return range;
}

DateRangeSelection DateRangeLimits::initial(std::optional<QDate> initialStart, std::optional<QDate> initialEnd,
                                            bool defaultToToday) const {
    DateRangeSelection s;
    if (initialStart && initialEnd) {
        DateRange r{*initialStart, *initialEnd};
        if (currentAndLastWeekOnly)
            r = DateFilterDefaults::clampToCurrentAndPreviousWeek(r, today);
        s.start = r.start;
        s.end = r.end;
    } else if (currentAndLastWeekOnly) {
        const auto r = DateFilterDefaults::currentWeekRange(today);
        s.start = r.start;
        s.end = r.end;
    } else if (defaultToToday) {
        s.start = today;
        s.end = today;
    } else {
        s.start = initialStart;
        s.end = initialEnd;
    }
    // Both ends are capped alike, and the earlier of lastDate and today wins: with today the 20th
    // and lastDate the 15th, 12 to 18 becomes 12 to 15.
    for (auto* d : {&s.start, &s.end}) {
        if (*d && lastDate && **d > *lastDate)
            *d = *lastDate;
        if (*d && **d > today)
            *d = today;
    }
    // A start without an end leaves the range open, so the next tap completes it.
    s.selectingEnd = s.start && !s.end;
    return s;
}

bool DateRangeLimits::canGoNext(QDate displayedMonth) const {
    // Testing the first day of the next month is enough: if that is out of reach, so is the rest.
    const QDate next = MonthGrid::firstOfMonth(displayedMonth).addMonths(1);
    if (next > today)
        return false;
    if (currentAndLastWeekOnly && next > DateFilterDefaults::currentAndPreviousWeekRange(today).end)
        return false;
    return !(lastDate && next > *lastDate);
}

bool DateRangeLimits::canGoPrevious(QDate displayedMonth) const {
    if (!currentAndLastWeekOnly)
        return true;
    // The last day of the month before decides: with a window starting on 30 March, April can go
    // back to March, but March not to February.
    const QDate lastOfPrevious = MonthGrid::firstOfMonth(displayedMonth).addDays(-1);
    return lastOfPrevious >= DateFilterDefaults::currentAndPreviousWeekRange(today).start;
}

} // namespace brakenvale
