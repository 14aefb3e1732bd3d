#pragma once
// Random candles for the indicator tests: a walk with highs and lows around it.
#include "chart/models/entry_list.h"

#include <vector>

namespace brakenvale::chart::test {

struct Bars {
    std::vector<double> high{}, low{}, close{};
};

// `count` bars from `seed`; every thirteenth high repeats the one before, so ties occur.
Bars randomBars(std::size_t count, unsigned seed);
// One candle a minute from epoch 0; a bar without closes closes at its midpoint.
CandleList candlesOf(const Bars& bars);

} // namespace brakenvale::chart::test
