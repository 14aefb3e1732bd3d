#pragma once

#include "chart/models/chart_models.h"

#include <QString>

#include <vector>

namespace brakenvale::chart {

// The 23 time-grid steps in ms, shortest first; the last is the 30-day (calendar month) step.
const std::vector<Epoch>& timeGridSteps();

// The first step at least 80 px long at `msPerPx`; the month step when none is.
Epoch timeGridInterval(double msPerPx);

// Grid times from `leftBound` to `rightBound` (inclusive), placed on UTC boundaries: days on UTC
// midnights, weeks on Mondays, months on the 1st, every other step on multiples since 1970.
// At most `kMaxGridCandidates` times are produced however far apart the bounds are.
std::vector<Epoch> gridTimestamps(Epoch interval, Epoch leftBound, Epoch rightBound);
inline constexpr std::size_t kMaxGridCandidates = 4096;

// The grid label of a time, read on the India wall clock: the year on 1 January 00:00:00, the
// month's full name on other 1sts at 00:00:00, "d MMM" on other midnights, else HH:mm:ss.
QString timeLabel(Epoch epoch);
// Whether the time starts an India day (00:00:00 on the India wall clock).
bool checkNewDate(Epoch epoch);

// India-time text of an epoch, "yy-MM-dd HH:mm:ss IST".
QString formatEpochToGMTDateTime(Epoch epoch);
// The corner clock's text: the UTC time of `epoch` as HH:mm:ss.
QString utcClockText(Epoch epoch);

} // namespace brakenvale::chart
