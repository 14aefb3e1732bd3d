#pragma once

#include "chart/models/chart_models.h"
#include "chart/models/entry_list.h"

#include <vector>

namespace brakenvale::chart::test {

inline constexpr Epoch kMinuteMs = 60'000;
inline constexpr Epoch kDayMs = 86'400'000;
// Monday 2 March 2026, 00:00 UTC.
inline constexpr Epoch kMonday = 1'772'409'600'000;
// 09:15 India time is 03:45 UTC; the session's last one-minute candle starts at 15:29 India time.
inline constexpr Epoch kSessionOpenUtc = (3 * 60 + 45) * kMinuteMs;
inline constexpr int kCandlesPerSession = 375;

// Epoch of UTC `day` (0 = the Monday above), hour and minute.
inline Epoch utcAt(int day, int hour, int minute) {
    return kMonday + day * kDayMs + (hour * 60 + minute) * kMinuteMs;
}
// Epoch of an India wall-clock time on `day`.
inline Epoch indiaAt(int day, int hour, int minute) {
    return utcAt(day, hour, minute) - 19'800'000;
}

// One-minute candles of the 09:15–15:30 India-time session on the given days (0 = Monday),
// prices drifting in a wave around 100.
std::vector<Candle> sessionCandles(const std::vector<int>& days);
// A trading week: Monday to Friday and the next Monday (nights and the weekend are gaps).
CandleList tradingWeekCandles();
// Ticks at the candles' epochs with their closes.
TickList ticksOf(const CandleList& candles);

} // namespace brakenvale::chart::test
