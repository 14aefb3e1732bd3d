#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

namespace brakenvale {

// "Today" of the pickers and of the lists' date filters: the machine's own calendar date, the
// day in which the lists show server times (India time is for the exchange clocks and the
// charts only). Controls take a `TodayFn` so tests fix the date.
using TodayFn = std::function<QDate()>;

inline QDate localToday() {
    return QDate::currentDate();
}

} // namespace brakenvale
