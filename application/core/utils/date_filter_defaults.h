#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// Today on the machine's local calendar, at 00:00 local time: the earliest day the date pickers
// of the administration dialogs and the settlement wizard offer.
QDateTime todayDateOnly();

// An inclusive range of local calendar days.
struct DateRange {
    QDate start{};
    QDate end{};

    bool operator==(const DateRange&) const = default;
};

// Default and clamped date ranges of list filters. Weeks run Sunday to Saturday except where
// a name says Monday. Every operation has a form that takes `today`, so callers with a clock
// and tests get the same answers; the short forms read the machine's local date.
class DateFilterDefaults {
public:
    static QDate today();

    static DateRange todayRange(QDate today = DateFilterDefaults::today());
    static DateRange currentWeekRange(QDate today = DateFilterDefaults::today());
    static DateRange previousWeekSundayRange(QDate today = DateFilterDefaults::today());
    static DateRange currentAndPreviousWeekRange(QDate today = DateFilterDefaults::today());
    static DateRange mondayThroughTodayRange(QDate today = DateFilterDefaults::today());

    static QDate sundayOfWeek(QDate date);
    static QDate mondayOfWeek(QDate date);

    static DateRange clampToCurrentWeek(const DateRange& range,
                                        QDate today = DateFilterDefaults::today());
    static DateRange clampToCurrentAndPreviousWeek(const DateRange& range,
                                                   QDate today = DateFilterDefaults::today());
    static DateRange clampRangeToLastDate(const DateRange& range, QDate lastDate);

    static bool isWithinInclusiveRange(QDate date, QDate start, QDate end);
    static bool isWithinCurrentAndPreviousWeek(QDate date,
                                               QDate today = DateFilterDefaults::today());

    static DateRange resolve(const std::optional<DateRange>& range,
                             QDate today = DateFilterDefaults::today());
    // Both missing: today; one missing: that one day; both given: kept as given.
    static DateRange resolveOrderListRange(std::optional<QDate> from, std::optional<QDate> to,
                                           QDate today = DateFilterDefaults::today());
    static DateRange rangeFrom(std::optional<QDate> from, std::optional<QDate> to,
                               QDate today = DateFilterDefaults::today());
    static QDate startOrDefault(std::optional<QDate> date, QDate today = DateFilterDefaults::today());
    static QDate endOrDefault(std::optional<QDate> date, QDate today = DateFilterDefaults::today());

    // "yyyy-MM-dd", the form of every date filter sent to the server.
    static QString apiDate(QDate date);
};

} // namespace brakenvale
