#pragma once

#include "core/utils/date_filter_defaults.h"

#include <QDate>

#include <optional>

namespace brakenvale {

// The two-tap rule of the range calendars and the limits of the range popup, free of widgets.
// `today` is injected so tests fix the date.
struct DateRangeSelection {
    std::optional<QDate> start{};
    std::optional<QDate> end{};
    bool selectingEnd = false;

    // The first tap (or any tap after a completed range) starts a range; the second completes
    // it, putting the earlier day first. Returns the completed range.
    std::optional<DateRange> tap(QDate day);
};

struct DateRangeLimits {
    bool currentAndLastWeekOnly = false;
    std::optional<QDate> lastDate{};
    QDate today{};

    // Not after today, inside the week window when asked, not after the last date.
    bool allows(QDate day) const;
    // As `allows`, and a day of a neighbouring month only with the week window.
    bool selectable(QDate day, QDate displayedMonth) const;
    DateRange clamp(DateRange range) const;
    // The range the popup opens with, from the owner's range (or none).
    DateRangeSelection initial(std::optional<QDate> initialStart, std::optional<QDate> initialEnd,
                               bool defaultToToday) const;
    bool canGoNext(QDate displayedMonth) const;
    bool canGoPrevious(QDate displayedMonth) const;
};

} // namespace brakenvale
