/*
 * Makes seeded high, low and close columns by a random walk and turns such columns into candles
 * whose open equals their close.
 */
#include "tests/chart/indicator_bars.h"

#include <algorithm>
#include <random>

namespace brakenvale::chart::test {

Bars randomBars(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 0.8);
    std::uniform_real_distribution<double> spread(0.1, 1.5);
    Bars bars;
    double price = 100;
    for (std::size_t i = 0; i < count; ++i) {
        price += step(random);
        // The first repeat falls on index 7, so back() has an earlier bar to read. A repeated high
        // may lie below the walk's price, hence the min for the low and the clamp for the close.
        const double high = i % 13 == 7 ? bars.high.back() : price + spread(random);
        bars.high.push_back(high);
        bars.low.push_back(std::min(high, price) - spread(random));
        bars.close.push_back(std::clamp(price, bars.low.back(), high));
    }
    return bars;
}

CandleList candlesOf(const Bars& bars) {
    std::vector<Candle> out;
    for (std::size_t i = 0; i < bars.high.size(); ++i) {
        const Epoch epoch = static_cast<Epoch>(i) * 60'000;
        const double close = i < bars.close.size() ? bars.close[i] : (bars.high[i] + bars.low[i]) / 2;
        out.emplace_back(epoch, bars.high[i], bars.low[i], close, close, epoch);
    }
    return CandleList(out);
}

} // namespace brakenvale::chart::test
