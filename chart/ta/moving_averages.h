#pragma once

#include "chart/ta/ta_indicator.h"

#include <memory>

namespace brakenvale::chart::ta {

// The moving averages of the library. The seeds, leading undefined values, half-periods and
// roundings of every kind are fixed in docs/architecture.md ("Chart indicator framework").
enum class MovingAverageKind {
    simple,
    exponential,
    weighted,
    hull,
    zeroLag,
    timeSeries,
    wellesWilder,
    variable,
    triangular,
    doubleExponential,
    tripleExponential,
};

// A new cached moving average of `kind` over `source` with `period`. A period below 1 gives an
// indicator whose every value is NaN.
std::shared_ptr<CachedIndicator> makeMovingAverage(MovingAverageKind kind, std::shared_ptr<Indicator> source,
                                                   std::int64_t period);

// The building blocks, for indicators made of them.
std::shared_ptr<CachedIndicator> makeSimpleAverage(std::shared_ptr<Indicator> source, std::int64_t period);
std::shared_ptr<CachedIndicator> makeExponentialAverage(std::shared_ptr<Indicator> source, std::int64_t period);
std::shared_ptr<CachedIndicator> makeWeightedAverage(std::shared_ptr<Indicator> source, std::int64_t period);
std::shared_ptr<CachedIndicator> makeWilderAverage(std::shared_ptr<Indicator> source, std::int64_t period);

} // namespace brakenvale::chart::ta
