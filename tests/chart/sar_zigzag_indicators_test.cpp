// The parabolic SAR and the zigzag: the SAR against a naive reference, a changing last value
// computed from the state before it, the widened zigzag slice and the JSON forms.
#include "chart/indicators/indicator_config.h"
#include "chart/indicators/sar_zigzag_indicators.h"
#include "tests/chart/indicator_bars.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brakenvale::chart {
namespace {

// Wilder's SAR index by index with the factor stepping by 0.02.
std::vector<double> refSar(const test::Bars& b, double start, double most) {
    // The running state is the direction, the SAR, the extreme point ep and the factor af. Each
    // bar is worked out from the state left by the bar before it.
    const std::size_t n = b.high.size();
    std::vector<double> out(n, std::nan(""));
    // Two bars would be enough for the start value at index 1, but the result stays all NaN, which
    // is what the indicator is also expected to give below three entries.
    if (n < 3)
        return out;
    // The first two closes set the direction, and a tie counts as up. The SAR then starts on the
    // far side of both bars and the extreme point on the near side.
    bool up = b.close[1] >= b.close[0];
    double sar = up ? std::min(b.low[0], b.low[1]) : std::max(b.high[0], b.high[1]);
    double ep = up ? std::max(b.high[0], b.high[1]) : std::min(b.low[0], b.low[1]);
    double af = start;
    out[1] = sar;
    for (std::size_t i = 2; i < n; ++i) {
        // Moves the SAR by the fraction af of its distance to the extreme point: from 10 towards
        // 20 with 0.02 it goes to 10.2.
        double next = sar + af * (ep - sar);
        if (up) {
            // An upward SAR may not rise above the lows of the two bars before. This limit has to
            // come before the reversal test, which compares the bar with the limited value.
            next = std::min({next, b.low[i - 1], b.low[i - 2]});
            if (b.low[i] < next) {
                // The order of the assignments matters: the SAR takes the old extreme point before
                // ep is overwritten with this bar's low. The factor starts again from its first
                // value.
                up = false, next = ep, ep = b.low[i], af = start;
            } else if (b.high[i] > ep) {
                // The factor grows only on a new extreme, and std::min keeps it from passing the
                // maximum.
                ep = b.high[i], af = std::min(af + 0.02, most);
            }
        } else {
            // The mirror image for a falling trend: the limit is the two earlier highs, and a high
            // above it turns the trend up.
            next = std::max({next, b.high[i - 1], b.high[i - 2]});
            if (b.high[i] > next) {
                up = true, next = ep, ep = b.high[i], af = start;
            } else if (b.low[i] < ep) {
                ep = b.low[i], af = std::min(af + 0.02, most);
            }
        }
        sar = next;
        out[i] = sar;
    }
    return out;
}

// The result is null if the config returns another series type. Each call makes a new series with
// nothing taken over, so a test has to call didUpdate with the predecessor itself.
std::shared_ptr<ParabolicSARSeries> sarOf(const ParabolicSARConfig& config, const test::Bars& bars) {
    return std::dynamic_pointer_cast<ParabolicSARSeries>(
        config.getSeries(IndicatorInput{test::candlesOf(bars), 60'000}).value());
}

TEST(ParabolicSar, MatchesTheReference) {
    for (unsigned seed : {1u, 5u, 9u}) {
        const test::Bars bars = test::randomBars(400, seed);
        CustomParabolicSarIndicator sar(IndicatorInput{test::candlesOf(bars), 60'000}, 0.02, 0.2);
        const auto ref = refSar(bars, 0.02, 0.2);
        EXPECT_TRUE(std::isnan(sar.value(0)));
        // Starts at 1 because index 0 is NaN on both sides, and EXPECT_NEAR fails on NaN.
        for (std::size_t i = 1; i < ref.size(); ++i)
            EXPECT_NEAR(sar.value(static_cast<std::int64_t>(i)), ref[i], 1e-9) << seed << " at " << i;
    }
    // Fewer than three entries: nothing but NaN, and no state.
    const test::Bars two{{2, 3}, {1, 2}, {1.5, 2.5}};
    CustomParabolicSarIndicator few(IndicatorInput{test::candlesOf(two), 60'000}, 0.02, 0.2);
    EXPECT_TRUE(std::isnan(few.value(1)));
    EXPECT_FALSE(few.stateAfter(1).has_value());
}

TEST(ParabolicSar, ALiveLastValueStartsFromTheStateBeforeIt) {
    const test::Bars bars = test::randomBars(200, 3);
    ParabolicSARConfig config;
    auto previous = sarOf(config, bars);
    previous->didUpdate(nullptr);
    // A positive lift raises the last high and a negative one lowers the last low, so the bar only
    // gets taller and its high stays above its low.
    for (double lift : {0.5, -2.0, 4.0, 0.1}) {
        // Each pass starts from the original bars, so the lifts do not add up. The series passed
        // on from the pass before still has another last bar, as with a price that moves back and
        // forth.
        test::Bars moved = bars;
        moved.high.back() += std::max(lift, 0.0);
        moved.low.back() += std::min(lift, 0.0);
        auto live = sarOf(config, moved);
        live->didUpdate(previous.get());
        const auto* indicator = dynamic_cast<const CustomParabolicSarIndicator*>(live->resultIndicator().get());
        ASSERT_NE(indicator, nullptr);
        // 199 results come from the predecessor, and only index 199 is computed.
        EXPECT_EQ(live->resultIndicator()->computedCount(), 1u) << lift;
        EXPECT_NEAR(live->resultIndicator()->value(199), refSar(moved, 0.02, 0.2)[199], 1e-9) << lift;
        const auto before =
            dynamic_cast<const CustomParabolicSarIndicator&>(*previous->resultIndicator()).stateAfter(198);
        ASSERT_TRUE(before && indicator->stateAfter(198));
        // Had the takeover carried on from the state after 199, the last bar would be counted
        // twice. An unchanged state at 198 shows that the step can be repeated for as long as the
        // bar moves.
        EXPECT_EQ(indicator->stateAfter(198)->sar, before->sar) << "the state before the last is untouched";
        previous = live;
    }
    // A new candle: the one that was last is computed again from the state before it.
    test::Bars grown = bars;
    // Bar 199 ends with a high that the predecessor has not seen, and bar 200 is a copy of it. The
    // stored result for 199 is out of date, and 200 builds on it, so two values must be computed.
    grown.high.back() += 3;
    grown.high.push_back(grown.high.back());
    grown.low.push_back(grown.low.back());
    grown.close.push_back(grown.close.back());
    auto next = sarOf(config, grown);
    next->didUpdate(previous.get());
    EXPECT_EQ(next->resultIndicator()->computedCount(), 2u);
    const auto ref = refSar(grown, 0.02, 0.2);
    EXPECT_NEAR(next->resultIndicator()->value(199), ref[199], 1e-9);
    EXPECT_NEAR(next->resultIndicator()->value(200), ref[200], 1e-9);
}

TEST(ParabolicSar, JsonAndRepaint) {
    auto read = IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"ParabolicSAR","pipSize":2})").object());
    ASSERT_TRUE(read.ok());
    const auto& sar = dynamic_cast<const ParabolicSARConfig&>(*read.value());
    EXPECT_EQ(sar.minAccelerationFactor, 0.02);
    EXPECT_EQ(sar.maxAccelerationFactor, 0.2);
    EXPECT_EQ(sar.scatterStyle.color.rgba(), 0xFF85ACB0u);
    EXPECT_EQ(sar.scatterStyle.radius, 1.5);
    EXPECT_TRUE(sar.isOverlay);
    // The JSON asked for 2 but the field keeps its 4. Together with the missing key in the written
    // form, this shows that pipSize takes no part in the JSON.
    EXPECT_EQ(sar.pipSize, 4);
    const QJsonObject written = sar.toJson();
    EXPECT_FALSE(written.contains(QStringLiteral("showLastIndicator")));
    EXPECT_FALSE(written.contains(QStringLiteral("pipSize")));
    EXPECT_TRUE(sar.sameAs(*IndicatorConfig::fromJson(written).value()));
    // A number in place of the style object is an error, not a reason to use the default style.
    EXPECT_FALSE(
        IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"ParabolicSAR","scatterStyle":3})").object())
            .ok());

    const test::Bars bars = test::randomBars(50, 2);
    ParabolicSARConfig config;
    auto first = sarOf(config, bars);
    first->didUpdate(nullptr);
    // The first series must not see this change, or shouldRepaint below would find no difference
    // between the two.
    config.scatterStyle.radius = 3;
    auto restyled = sarOf(config, bars);
    EXPECT_TRUE(restyled->shouldRepaint(first.get()));
    restyled->didUpdate(first.get());
    // One and not zero, because the last bar is computed again on a takeover even when the bars
    // are equal. The other 49 results are kept.
    EXPECT_EQ(restyled->resultIndicator()->computedCount(), 1u) << "a style alone keeps the results";
}

TEST(ZigZag, SwingsAndTheProvisionalLastOne) {
    // Up 20%, down 25%, then up 12%: swings at 0, 2, 4 and the running high at 6.
    const std::vector<double> closes{100, 110, 120, 100, 90, 95, 100.8};
    test::Bars bars;
    for (double c : closes) {
        bars.high.push_back(c + 1);
        bars.low.push_back(c - 1);
        bars.close.push_back(c);
    }
    // The threshold is 10 percent. 110 is already 10% above 100, but 120 extends the move and
    // replaces it. 100 and 90 extend the fall in the same way. 95 is just 5.6% above 90 and is no
    // swing, while 100.8 is 12% above it.
    const auto values = zigzagValues(test::candlesOf(bars), 10);
    const std::vector<bool> swing{true, false, true, false, true, false, true};
    for (std::size_t i = 0; i < closes.size(); ++i)
        EXPECT_EQ(!std::isnan(values[i]), swing[i]) << i;
    // Swings are taken from the closes: 120, not the bar's high of 121, and 90, not its low of 89.
    EXPECT_EQ(values[2], 120);
    EXPECT_EQ(values[4], 90);
    // The largest move is the 25% fall. Without one move that reaches the threshold, even the
    // first bar is not marked.
    const auto wide = zigzagValues(test::candlesOf(bars), 50);
    EXPECT_TRUE(std::all_of(wide.begin(), wide.end(), [](double v) { return std::isnan(v); })) << "no move of 50%";
}

TEST(ZigZag, TheVisibleSliceReachesTheSwingsOnEitherSide) {
    // Swings only at 20, 90 and 95.
    std::vector<Tick> ticks;
    for (int i = 0; i < 100; ++i)
        ticks.emplace_back(i * 60'000, i == 20 ? 10.0 : i == 90 ? 20.0 : i == 95 ? 15.0 : std::nan(""));
    const TickList list(ticks);
    struct Case {
        std::int64_t start, end, wantStart, wantEnd;
    };
    // Start is inclusive and end exclusive. For 40..61 the start goes back to the swing at 20 and
    // the end goes on to 90, giving 91. A bound already on a swing stays, and so does one with no
    // swing beyond it: 0..10 keeps 0 and ends at 21. The last three are not valid ranges and give
    // -1 for both.
    for (const Case& c : std::vector<Case>{{40, 61, 20, 91},
                                           {20, 91, 20, 91},
                                           {0, 10, 0, 21},
                                           {92, 100, 90, 100},
                                           {96, 100, 95, 100},
                                           {-1, 10, -1, -1},
                                           {10, 101, -1, -1},
                                           {30, 20, -1, -1}}) {
        const auto [start, end] = zigzagVisibleSlice(list, c.start, c.end);
        EXPECT_EQ(start, c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.wantEnd) << c.start << ".." << c.end;
    }
    // In an empty list even index 0 does not exist, so 0..0 counts as not valid.
    EXPECT_EQ(zigzagVisibleSlice(TickList(std::vector<Tick>{}), 0, 0).first, -1);
}

TEST(ZigZag, JsonDefaults) {
    auto read = IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"zigzag"})").object());
    ASSERT_TRUE(read.ok());
    const auto& zigzag = dynamic_cast<const ZigZagIndicatorConfig&>(*read.value());
    EXPECT_EQ(zigzag.distance, 10.0);
    EXPECT_EQ(zigzag.lineStyle.color.rgba(), 0xFF2196F3u);
    EXPECT_EQ(zigzag.lineStyle.thickness, 0.9);
    EXPECT_TRUE(zigzag.sameAs(*IndicatorConfig::fromJson(zigzag.toJson()).value()));
    // A number written as a string is rejected and not converted.
    EXPECT_FALSE(
        IndicatorConfig::fromJson(QJsonDocument::fromJson(R"({"name":"zigzag","distance":"10"})").object()).ok());
    auto series = zigzag.getSeries(IndicatorInput{test::candlesOf(test::randomBars(80, 4)), 60'000}).value();
    series->didUpdate(nullptr);
    EXPECT_TRUE(series->id().endsWith(QStringLiteral("Zigzag Indicator")));
}

} // namespace
} // namespace brakenvale::chart
