/*
 * Produces repeatable candle and tick lists from sine waves, without random numbers or the system
 * clock, so tests can rely on exact epochs and prices.
 */
#include "tests/chart/chart_test_data.h"

#include <cmath>

namespace brakenvale::chart::test {

std::vector<Candle> sessionCandles(const std::vector<int>& days) {
    std::vector<Candle> out;
    double price = 100;
    int n = 0;
    for (const int day : days) {
        // n runs on across days while i restarts, so the wave and the price continue over the gap
        // between sessions. With n = 0 the first candle opens and closes at 100, with high 100.15
        // and low 99.75.
        for (int i = 0; i < kCandlesPerSession; ++i, ++n) {
            const Epoch epoch = kMonday + day * kDayMs + kSessionOpenUtc + i * kMinuteMs;
            const double open = price;
            const double close = 100 + 3 * std::sin(n / 40.0) + 0.6 * std::sin(n / 3.0);
            const double high = std::max(open, close) + 0.15 + 0.1 * std::abs(std::sin(n * 1.7));
            const double low = std::min(open, close) - 0.15 - 0.1 * std::abs(std::cos(n * 1.3));
            out.emplace_back(epoch, high, low, open, close, epoch);
            price = close;
        }
    }
    return out;
}

CandleList tradingWeekCandles() {
    return CandleList(sessionCandles({0, 1, 2, 3, 4, 7}));
}

TickList ticksOf(const CandleList& candles) {
    std::vector<Tick> ticks;
    ticks.reserve(candles.size());
    for (std::size_t i = 0; i < candles.size(); ++i)
        ticks.emplace_back(candles[i].epoch, candles[i].close);
    return TickList(std::move(ticks));
}

} // namespace brakenvale::chart::test
