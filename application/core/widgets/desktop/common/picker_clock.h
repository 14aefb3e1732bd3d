#pragma once

#include "core/utils/india_time.h"

#include <QDate>
#include <QDateTime>

#include <functional>

namespace brakenvale {

// "Today" of the pickers: the calendar date in India time (UTC + 5 h 30 min), whatever the
// machine's zone. Controls take a `TodayFn` so tests fix the date.
using TodayFn = std::function<QDate()>;

inline QDate indiaToday() { return ExchangeTimezoneTime::toIndiaTime(QDateTime::currentDateTimeUtc()).date(); }

} // namespace brakenvale
