// The alligator, its fractals and the gator: the library's values against naive references, the
// fractal judged again when a candle arrives, the colour rules, the JSON forms and the arrows.
#include "chart/indicators/alligator_indicators.h"
#include "chart/indicators/indicator_config.h"
#include "chart/painters/chart_painters.h"
#include "chart/ta/bill_williams.h"

#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include "tests/chart/indicator_bars.h"
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace brakenvale::chart {
namespace {

using test::Bars;
using test::candlesOf;
using test::randomBars;

// Marks a bar without a value. NaN compares unequal even to itself, so gaps are checked with
// std::isnan and not with an equality.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Judges a centre against two neighbours on both sides with strict comparisons, so a tie is no
// fractal. The first two and last two bars keep NaN. Writing the bound as a + 2 < size, not a <
// size - 2, keeps the unsigned size of a very short list from wrapping.
std::vector<double> refFractals(const Bars& bars, bool bearish) {
    const auto& x = bearish ? bars.high : bars.low;
    std::vector<double> out(x.size(), kNaN);
    for (std::size_t a = 2; a + 2 < x.size(); ++a) {
        bool extreme = true;
        for (std::size_t k : {a - 2, a - 1, a + 1, a + 2})
            extreme = extreme && (bearish ? x[a] > x[k] : x[a] < x[k]);
        if (extreme)
            out[a] = x[a];
    }
    return out;
}

// Wilder's average, seeded with the simple mean of the first N.
std::vector<double> alligatorRefWilder(const std::vector<double>& x, std::int64_t n) {
    std::vector<double> out(x.size(), kNaN);
    // Too few bars give all NaN rather than a partial average. For n = 5 the first value stands at
    // index 4; from there an average of 10 and a new value of 15 give 10 + 5 / 5 = 11.
    if (n < 1 || static_cast<std::int64_t>(x.size()) < n)
        return out;
    double sum = 0;
    for (std::int64_t i = 0; i < n; ++i)
        sum += x[static_cast<std::size_t>(i)];
    double average = sum / static_cast<double>(n);
    out[static_cast<std::size_t>(n - 1)] = average;
    for (std::size_t i = static_cast<std::size_t>(n); i < x.size(); ++i) {
        average += (x[i] - average) / static_cast<double>(n);
        out[i] = average;
    }
    return out;
}

std::vector<double> medianOf(const Bars& bars) {
    std::vector<double> out;
    for (std::size_t i = 0; i < bars.high.size(); ++i)
        out.push_back((bars.high[i] + bars.low[i]) / 2);
    return out;
}

// NaN needs its own branch: EXPECT_NEAR fails when either side is NaN, so a gap is checked as a
// gap.
void expectSame(const std::vector<double>& expected, ta::Indicator& actual, const std::string& what) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(what + " at " + std::to_string(i));
        const double got = actual.value(static_cast<std::int64_t>(i));
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_NEAR(got, expected[i], 1e-9);
    }
}

TEST(Fractals, MatchTheReferenceAndAHandCheckedFixture) {
    // Highs 1 2 5 2 1 3 1 and lows 0 1 0.5 1 -1 1 0: a bearish fractal at 2, a bullish one at 4.
    Bars fixture{{1, 2, 5, 2, 1, 3, 1}, {0, 1, 0.5, 1, -1, 1, 0}};
    // At index 2 the high 5 beats 1, 2, 2 and 1; at index 4 the low -1 is under 0.5, 1, 1 and 0.
    // The high 3 at index 5 also tops its neighbours but has a single bar after it, so it stays
    // NaN. That need for two later bars is the lookahead of 2.
    ta::FractalIndicator bearish(candlesOf(fixture), true);
    ta::FractalIndicator bullish(candlesOf(fixture), false);
    expectSame({kNaN, kNaN, 5, kNaN, kNaN, kNaN, kNaN}, bearish, "bearish fixture");
    expectSame({kNaN, kNaN, kNaN, kNaN, -1, kNaN, kNaN}, bullish, "bullish fixture");
    EXPECT_EQ(bearish.lookahead(), 2);

    for (unsigned seed : {1u, 2u, 3u}) {
        const Bars bars = randomBars(300, seed);
        for (bool side : {true, false}) {
            ta::FractalIndicator fractal(candlesOf(bars), side);
            expectSame(refFractals(bars, side), fractal, side ? "bearish" : "bullish");
        }
    }
}

TEST(Fractals, ANewCandleJudgesTheCentreTwoBackWithoutRecomputingTheRest) {
    // The centre at 4 (high 5) becomes a fractal only when candle 6 arrives.
    Bars before{{1, 1, 2, 3, 5, 2}, {0, 0, 1, 2, 4, 1}};
    Bars after = before;
    after.high.push_back(1);
    after.low.push_back(0);
    AlligatorIndicatorConfig config;
    config.showLines = false;
    config.showFractal = true;
    auto oldSeries = config.getSeries(IndicatorInput{candlesOf(before), 60'000}).value();
    // The old series must compute first, with no predecessor; its results are what the next series
    // takes over. Without this step there would be nothing to take and the low count below could
    // not hold.
    oldSeries->didUpdate(nullptr);
    auto newSeries = config.getSeries(IndicatorInput{candlesOf(after), 60'000}).value();
    newSeries->didUpdate(oldSeries.get());
    const auto& bearish = dynamic_cast<AlligatorSeries&>(*newSeries).bearishSeries();
    ASSERT_TRUE(bearish);
    EXPECT_EQ(bearish->entries()->size(), 7u);
    EXPECT_DOUBLE_EQ((*bearish->entries())[4].quote, 5);
    // The new candle, the one that was last, and the two centres before those.
    EXPECT_EQ(bearish->resultIndicator()->computedCount(), 4u) << "only the last candles are judged again";

    // A live change of the last candle judges the centre again as well: it is no fractal now.
    Bars changed = after;
    // The list keeps its length and only the last high moves from 1 to 6. That is above the 5 at
    // the centre, so index 4 must lose a value it already had: a result is not final while its
    // right-hand neighbours can change.
    changed.high.back() = 6;
    auto live = config.getSeries(IndicatorInput{candlesOf(changed), 60'000}).value();
    live->didUpdate(newSeries.get());
    EXPECT_TRUE(std::isnan((*dynamic_cast<AlligatorSeries&>(*live).bearishSeries()->entries())[4].quote));
}

TEST(Gator, BarsMatchTheReferenceAndStandOnTheirSides) {
    const Bars bars = randomBars(200, 7);
    const auto median = medianOf(bars);
    const auto jaw = alligatorRefWilder(median, 13), teeth = alligatorRefWilder(median, 8),
               lips = alligatorRefWilder(median, 5);
    std::vector<double> top(median.size(), kNaN), bottom(median.size(), kNaN);
    for (std::size_t a = 0; a < median.size(); ++a) {
        // The offsets differ by 3: a jaw value is drawn 8 bars ahead and a teeth value 5, so the
        // jaw from three bars earlier lands on the same bar as the teeth from a. The result is
        // then drawn at offset 5. The jaw needs 13 bars, so the first top value is at 12 + 3 = 15.
        if (a >= 3)
            top[a] = std::abs(jaw[a - 3] - teeth[a]);
        // The same step for teeth at 5 and lips at 3 gives 2 bars, and the series offset 3. The
        // minus sign puts these bars below zero. The first value is at 7 + 2 = 9.
        if (a >= 2)
            bottom[a] = -std::abs(teeth[a - 2] - lips[a]);
    }
    auto source = std::make_shared<ta::PriceFieldIndicator>(candlesOf(bars), ta::PriceField::hl2);
    auto topBars = ta::makeGatorTop(source, 8, 13, 5, 8);
    auto bottomBars = ta::makeGatorBottom(source, 3, 5, 5, 8);
    expectSame(top, *topBars, "top");
    expectSame(bottom, *bottomBars, "bottom");

    GatorIndicatorConfig config;
    auto series = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    series->didUpdate(nullptr);
    auto& gator = dynamic_cast<GatorSeries&>(*series);
    EXPECT_EQ(gator.gatorTopSeries()->offset(), 5);
    EXPECT_EQ(gator.gatorBottomSeries()->offset(), 3);
    EXPECT_EQ(gator.parts().front(), gator.gatorBottomSeries()) << "the bottom paints first";
    const auto& tops = *gator.gatorTopSeries()->entries();
    const auto& bottoms = *gator.gatorBottomSeries()->entries();
    for (std::size_t i = 0; i < tops.size(); ++i) {
        // Written as not below zero instead of at least zero, so that the NaN bars at the start
        // pass too.
        EXPECT_FALSE(tops[i].quote < 0);
        EXPECT_FALSE(bottoms[i].quote > 0);
    }
}

TEST(Gator, ColourRules) {
    struct Case {
        double previous, current;
        bool top, bottom;
    };
    // An equal value counts as positive on both sides, and a NaN in either place as not. The top
    // goes by the signed value, the bottom by the length of the bar: from -1 to -2 the bar grows,
    // so the bottom is positive while the top is not.
    for (const Case& c : std::vector<Case>{{1, 1, true, true},
                                           {1, 2, true, true},
                                           {2, 1, false, false},
                                           {-1, -2, false, true},
                                           {-2, -1, true, false},
                                           {kNaN, 1, false, false},
                                           {1, kNaN, false, false}}) {
        SCOPED_TRACE(std::to_string(c.previous) + " → " + std::to_string(c.current));
        EXPECT_EQ(gatorTopBarIsPositive(c.previous, c.current), c.top);
        EXPECT_EQ(gatorBottomBarIsPositive(c.previous, c.current), c.bottom);
    }
}

TEST(AlligatorConfigJson, DefaultsRoundTripsAndErrors) {
    auto alligator = IndicatorConfig::fromJson(jsonObject(R"({"name":"alligator"})"));
    ASSERT_TRUE(alligator.ok());
    const auto& a = dynamic_cast<const AlligatorIndicatorConfig&>(*alligator.value());
    EXPECT_EQ(a.jawPeriod, 13);
    EXPECT_EQ(a.jawOffset, 8);
    EXPECT_EQ(a.lipsPeriod, 5);
    EXPECT_TRUE(a.isOverlay);
    EXPECT_FALSE(a.showFractal);
    EXPECT_EQ(a.jawLineStyle.color.rgba(), 0xFF2196F3u);
    EXPECT_EQ(a.teethLineStyle.color.rgba(), 0xFFF44336u);
    EXPECT_EQ(a.lipsLineStyle.color.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(a.title, QStringLiteral("alligator"));
    EXPECT_FALSE(a.toJson().contains(QStringLiteral("isOverlay")));
    // Although isOverlay is left out of the JSON, the round trip still compares equal, since
    // reading an alligator sets it again from the default.
    EXPECT_TRUE(a.sameAs(*IndicatorConfig::fromJson(a.toJson()).value()));

    auto gator = IndicatorConfig::fromJson(jsonObject(R"({"name":"gator","jawPeriod":21,"showLastIndicator":true})"));
    ASSERT_TRUE(gator.ok());
    const auto& g = dynamic_cast<const GatorIndicatorConfig&>(*gator.value());
    EXPECT_EQ(g.jawPeriod, 21);
    EXPECT_FALSE(g.isOverlay);
    EXPECT_FALSE(g.showLastIndicator) << "the gator has no last-value label";
    EXPECT_EQ(g.barStyle.positiveColor.rgba(), 0xFF4CAF50u);
    EXPECT_FALSE(g.toJson().contains(QStringLiteral("showLastIndicator")));
    EXPECT_TRUE(g.sameAs(*IndicatorConfig::fromJson(g.toJson()).value()));

    // These entries hold one value of the wrong JSON type: a string for a number, a number for a
    // flag, an array for an object. They must fail as type errors instead of falling back to the
    // defaults.
    for (const char* bad : {R"({"name":"alligator","jawPeriod":"13"})", R"({"name":"alligator","showLines":1})",
                            R"({"name":"gator","barStyle":[]})"}) {
        auto read = IndicatorConfig::fromJson(jsonObject(bad));
        ASSERT_FALSE(read.ok()) << bad;
        EXPECT_EQ(read.error().kind, ChartError::Kind::type) << bad;
    }
}

TEST(AlligatorSeries, LinesShiftAheadAndOnlyTheyMakeThePriceRange) {
    const Bars bars = randomBars(120, 11);
    AlligatorIndicatorConfig config;
    config.showFractal = true;
    auto series = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    series->didUpdate(nullptr);
    auto& alligator = dynamic_cast<AlligatorSeries&>(*series);
    // Three lines and two fractal series make five parts; without the lines two are left. The last
    // of the 120 bars has index 119, so the jaw's final point is at minute 127.
    ASSERT_EQ(alligator.parts().size(), 5u);
    EXPECT_EQ(alligator.getMaxEpoch(), Epoch(119 + 8) * 60'000) << "the jaw stands 8 bars ahead";
    const auto jaw = alligatorRefWilder(medianOf(bars), 13);
    EXPECT_NEAR(alligator.jawSeries()->resultIndicator()->value(119), jaw[119], 1e-9);
    series->update(0, 200 * 60'000);
    EXPECT_FALSE(std::isnan(series->minValue()));

    config.showLines = false;
    auto arrowsOnly = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    arrowsOnly->didUpdate(nullptr);
    arrowsOnly->update(0, 200 * 60'000);
    EXPECT_EQ(dynamic_cast<AlligatorSeries&>(*arrowsOnly).parts().size(), 2u);
    EXPECT_TRUE(std::isnan(arrowsOnly->minValue()));
    EXPECT_TRUE(std::isnan(arrowsOnly->maxValue()));
    EXPECT_FALSE(arrowsOnly->getMaxEpoch().has_value());
}

TEST(AlligatorSeries, ArrowsSitAboveHighsAndBelowLows) {
    // One bearish fractal at minute 2 (high 15) and one bullish at minute 5 (low 2), then quiet bars.
    Bars bars{{10, 11, 15, 11, 10, 9, 10, 11, 12, 13}, {8, 9, 10, 9, 8, 2, 8, 9, 10, 11}};
    AlligatorIndicatorConfig config;
    config.showLines = false;
    config.showFractal = true;
    auto series = config.getSeries(IndicatorInput{candlesOf(bars), 60'000}).value();
    series->didUpdate(nullptr);
    series->update(0, 9 * 60'000);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    ChartConfig chartConfig{2, 60000, {}};
    ChartDefaultLightTheme theme;
    {
        QPainter canvas(&image);
        // One minute is 20 px; y = 200 − 10 × quote.
        series->paint(ChartPaintArgs{canvas, QSizeF(300, 200), [](Epoch e) { return double(e) / 3000.0; },
                                     [](double q) { return 200 - 10 * q; }, AnimationInfo{1, 1}, chartConfig, theme,
                                     ChartScaleModel{3000, 60000}, nullptr});
    }
    // The red accent: strong red, little green.
    const auto redIn = [&](const QRect& area) {
        // White fails the green limit with its 255, so the background is not counted.
        // QRect::bottom() and right() are the last row and column inside, which is why the loops
        // include them.
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 150 ? 1 : 0;
        return n;
    };
    // Bearish at x = 40, high at y = 50: the up arrow is centred 10 px above it.
    EXPECT_GT(redIn(QRect(34, 36, 12, 8)), 0);
    // Rows 52 to 71 start just under the high at 50. The arrow is expected in rows 36 to 43,
    // around y = 40, so ink here would mean it hangs on the wrong side.
    EXPECT_EQ(redIn(QRect(34, 52, 12, 20)), 0);
    // Bullish at x = 100, low at y = 180: the down arrow is centred 10 px below it.
    EXPECT_GT(redIn(QRect(94, 186, 12, 8)), 0);
    EXPECT_EQ(redIn(QRect(94, 160, 12, 18)), 0);
}

} // namespace
} // namespace brakenvale::chart
