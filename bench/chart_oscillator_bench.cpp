// The oscillators, channels, Bill Williams' kinds and the rainbow's deepest band on 100,000 candles: a full computation
// of each kind and a live tick (the last candle changed, the previous results taken over, the last value refreshed).
#include "chart/indicators/sar_zigzag_indicators.h"
#include "chart/models/entry_list.h"
#include "chart/ta/bill_williams.h"
#include "chart/ta/moving_averages.h"
#include "chart/ta/oscillators.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace brakenvale::chart;

namespace {

// Compares the cost of twenty indicator kinds over the same long synthetic price series. A table
// pairs each label with a function that builds the indicator on a given candle list, and both
// benchmarks pick an entry by their numeric argument. The full run builds and calculates
// everything in each iteration. The tick run calculates one indicator beforehand, then repeatedly
// builds a successor on a list that differs only in its last candle, copies the earlier results
// and refreshes the final index. Both lists must therefore have the same length.
constexpr int kOscBenchCount = 100'000;

// Builds a repeatable wave around 100, moving only the final candle by lastShift. High, low and
// open are derived from close, so they shift with it: 0.25 raises all four prices by 0.25.
std::vector<Candle> oscBenchCandles(double lastShift) {
    std::vector<Candle> out;
    out.reserve(kOscBenchCount);
    for (int i = 0; i < kOscBenchCount; ++i) {
        double close = 100 + 3 * std::sin(i / 40.0) + 0.6 * std::sin(i / 3.0);
        if (i == kOscBenchCount - 1)
            close += lastShift;
        // The cast must come before the multiplication: at the last index, 99,999 * 60,000 is
        // 5,999,940,000, too large for a 32-bit int.
        const Epoch epoch = 1'772'409'600'000 + static_cast<Epoch>(i) * 60'000;
        out.emplace_back(epoch, close + 0.3, close - 0.3, close - 0.1, close, epoch);
    }
    return out;
}

using OscBenchMaker = std::function<std::shared_ptr<ta::CachedIndicator>(const CandleList&)>;

std::shared_ptr<ta::Indicator> oscBenchClose(const CandleList& list) {
    return std::make_shared<ta::PriceFieldIndicator>(list, ta::PriceField::close);
}

// The position in this table is the benchmark argument, from 0 for RSI to 19 for RainbowBand9.
// Lookups are not bounds-checked, so adding or removing an entry means changing both DenseRange
// calls too.
const std::vector<std::pair<const char*, OscBenchMaker>>& oscBenchKinds() {
    static const std::vector<std::pair<const char*, OscBenchMaker>> kinds = {
        {"RSI", [](const CandleList& l) { return ta::makeRelativeStrengthIndex(oscBenchClose(l), 14); }},
        {"ROC", [](const CandleList& l) { return ta::makeRateOfChange(oscBenchClose(l), 14); }},
        {"CCI", [](const CandleList& l) { return ta::makeCommodityChannelIndex(l, 20); }},
        {"WilliamsR", [](const CandleList& l) { return ta::makeWilliamsR(l, 14); }},
        {"Stochastic", [](const CandleList& l) { return ta::makeStochasticLine(l, oscBenchClose(l), 14, true, true); }},
        {"SMI", [](const CandleList& l) { return ta::makeStochasticMomentumIndex(l, 10, 3, 3); }},
        {"MACDHistogram", [](const CandleList& l) { return ta::makeMacdHistogram(oscBenchClose(l), 12, 26, 9); }},
        {"Awesome", [](const CandleList& l) { return ta::makeAwesomeOscillator(l); }},
        {"ADX",
         [](const CandleList& l) {
             return ta::makeAverageDirectionalIndex(ta::makeDirectionalIndicator(l, 14, true),
                                                    ta::makeDirectionalIndicator(l, 14, false), 14);
         }},
        {"AroonUp",
         [](const CandleList& l) {
             return ta::makeAroon(std::make_shared<ta::PriceFieldIndicator>(l, ta::PriceField::high), 14, true);
         }},
        {"DPO",
         [](const CandleList& l) {
             // Held in a variable so that the oscillator and its average read one shared close
             // input; each call to oscBenchClose makes a new one.
             auto close = oscBenchClose(l);
             return ta::makeDetrendedPriceOscillator(close, ta::makeSimpleAverage(close, 14), 14, true);
         }},
        {"StandardDeviation", [](const CandleList& l) { return ta::makeStandardDeviation(oscBenchClose(l), 20); }},
        {"Highest",
         [](const CandleList& l) {
             return ta::makeHighest(std::make_shared<ta::PriceFieldIndicator>(l, ta::PriceField::high), 20);
         }},
        {"BearishFractal", [](const CandleList& l) { return std::make_shared<ta::FractalIndicator>(l, true); }},
        {"GatorTop",
         [](const CandleList& l) {
             return ta::makeGatorTop(std::make_shared<ta::PriceFieldIndicator>(l, ta::PriceField::hl2), 8, 13, 5, 8);
         }},
        {"AlligatorJaw",
         [](const CandleList& l) {
             return ta::makeWilderAverage(std::make_shared<ta::PriceFieldIndicator>(l, ta::PriceField::hl2), 13);
         }},
        {"FractalChaosBandHigh",
         [](const CandleList& l) { return std::make_shared<ta::FractalChaosBandIndicator>(l, true); }},
        {"IchimokuSpanB", [](const CandleList& l) { return ta::makeIchimokuLine(l, 52); }},
        {"ParabolicSAR",
         [](const CandleList& l) {
             // The 60,000 matches the spacing of the candles built above.
             return std::make_shared<CustomParabolicSarIndicator>(IndicatorInput{l, 60'000}, 0.02, 0.2);
         }},
        {"RainbowBand9",
         [](const CandleList& l) {
             std::shared_ptr<ta::CachedIndicator> band = ta::makeSimpleAverage(oscBenchClose(l), 50);
             // Nine more averages are stacked on the first, so ten are chained and each reads the
             // one below. A value at the top draws on up to 1 + 10 * 49 = 491 closes.
             for (int b = 1; b < 10; ++b)
                 band = ta::makeSimpleAverage(band, 50);
             return band;
         }},
    };
    return kinds;
}

void BM_FullOscillator(benchmark::State& state) {
    const auto& [name, make] = oscBenchKinds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(name);
    // Static, so the candles are built once and reused by every kind and every repeated run.
    static const CandleList list(oscBenchCandles(0));
    for (auto _ : state) {
        // Construction is inside the timed loop, so its cost counts along with the calculation.
        auto indicator = make(list);
        indicator->calculateAll();
        benchmark::DoNotOptimize(indicator->value(kOscBenchCount - 1));
    }
}
BENCHMARK(BM_FullOscillator)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);

void BM_LiveTickOscillator(benchmark::State& state) {
    const auto& [name, make] = oscBenchKinds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(name);
    static const CandleList before(oscBenchCandles(0));
    static const CandleList after(oscBenchCandles(0.25));
    // Calculated once, outside the timing, and never replaced: every iteration starts from the
    // same results and does the same work.
    auto previous = make(before);
    previous->calculateAll();
    for (auto _ : state) {
        auto next = make(after);
        next->copyFrom(*previous);
        // Has to follow copyFrom, because the copied last value was computed from the unshifted
        // candle.
        next->refresh(kOscBenchCount - 1);
        benchmark::DoNotOptimize(next->value(kOscBenchCount - 1));
    }
}
BENCHMARK(BM_LiveTickOscillator)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);

} // namespace

// The library's own main is enough here, as these benchmarks create no widgets or painters.
BENCHMARK_MAIN();
