/*
 * Checks the price side of the chart: the step and places of the horizontal grid lines, and how
 * BasicChart fits its range of quotes to the data. The fixture joins a fake frame clock, a list of
 * ticks, the x axis and the chart. Feeding other ticks sets new target bounds, and the shown
 * bounds either jump to them or approach them as the clock advances. The last test counts the
 * paints of each layer to see which ones a change reaches.
 */
#include "chart/series/line_painters.h"
#include "chart/theme/chart_theme.h"
#include "chart/y_axis/basic_chart.h"
#include "chart/y_axis/y_axis_model.h"

#include "tests/chart/chart_test_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

TEST(QuoteGrid, StepIsTheFirstWithLinesThirtyTwoPixelsApart) {
    // A step must span at least 32 px, so it is at least 32 * quotePerPx. For 0.04 that is 1.28,
    // which makes 2 the first step long enough; 1e-12 needs so little that the smallest step
    // serves.
    struct Case {
        double quotePerPx;
        double step;
    } const cases[] = {
        {5e-5, 0.002}, // 1.0800–1.0900 over 200 px: 0.001 would be 20 px
        {1.0 / 32, 1},  {0.04, 2},     {1e-12, 2.5e-9},
        {3000, 100000}, {1e4, 500000}, // beyond the list the steps go on (200k and 250k are too close)
        {1e7, 5e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quotePerPx);
        const double step = quoteGridInterval(c.quotePerPx);
        EXPECT_DOUBLE_EQ(step, c.step);
        EXPECT_GE(step / c.quotePerPx, 32);
    }
    EXPECT_EQ(quoteGridSteps().size(), 41u);
    // NaN compares false with any step, so no step is found long enough and the result is 100000.
    EXPECT_DOUBLE_EQ(quoteGridInterval(std::nan("")), 100000);
}

TEST(QuoteGrid, GridQuotesLieInsideTheCanvasInDescendingOrder) {
    // The model's values are step, top quote, bottom quote, height, then the two paddings. In the
    // first case the padding puts 110 at y = 15 and 100 at y = 285, so both get a line; without
    // padding the bounds lie on the edges and get none.
    struct Case {
        YAxisModel model;
        std::vector<double> quotes;
    } const cases[] = {
        {{2, 110, 100, 300, 15, 15}, {110, 108, 106, 104, 102, 100}},
        {{5, -10, -20, 100, 0, 0}, {-15}}, // the top edge itself is skipped, negative quotes work
        {{0.5, 3, 1, 100, 0, 0}, {2.5, 2, 1.5}},
    };
    for (const Case& c : cases) {
        const auto quotes = c.model.gridQuotes();
        ASSERT_EQ(quotes.size(), c.quotes.size());
        for (std::size_t i = 0; i < quotes.size(); ++i)
            EXPECT_NEAR(quotes[i], c.quotes[i], 1e-9);
    }
    // A far bound cannot make more than a bounded number of lines.
    EXPECT_LE((YAxisModel{1e-9, 1e6, 0, 300, 0, 0}).gridQuotes().size(), 2048u);
}

// A price area over a line series, with a fake frame clock.
struct PriceAreaFixture {
    explicit PriceAreaFixture(std::vector<double> quotes, int height = 300)
        : clock(kMonday), ticks(makeTicks(quotes)),
          axis([this] { return clock.nowMs(); }, ticks, 60000, std::nullopt, std::nullopt, 20, {}),
          chart(&axis, &clock, &theme, &yAxis, BasicChart::Inputs{std::make_shared<LineSeries>(ticks), 2, 1, {}}) {
        // Width and height are set before the rebuild, since the range depends on which ticks are
        // in view and the padding on the height.
        axis.setWidth(800);
        chart.resize(800, height);
        chart.rebuild();
    }
    static TickList makeTicks(const std::vector<double>& quotes) {
        std::vector<Tick> out;
        for (std::size_t i = 0; i < quotes.size(); ++i)
            out.emplace_back(kMonday + static_cast<Epoch>(i) * kMinuteMs, quotes[i]);
        return TickList(out);
    }
    // The x axis keeps its first list. That works because the new ticks start at the same epoch
    // with the same spacing, and the tests feed as many as before.
    void feed(const std::vector<double>& quotes) {
        ticks = makeTicks(quotes);
        chart.setInputs(BasicChart::Inputs{std::make_shared<LineSeries>(ticks), 2, 1, {}});
    }
    // The chart holds pointers to the clock, theme, axes and so on, so they are declared first:
    // they exist before it is built and are destroyed after it.
    ManualFrameClock clock;
    ChartDefaultLightTheme theme;
    YAxisConfig yAxis;
    TickList ticks;
    XAxisModel axis;
    BasicChart chart;
};

TEST(BasicChart, PaddingFollowsTheHeight) {
    struct Case {
        int height;
        // The padding is 5 percent of the height, 15 for 300, but a height of 100 gets 10 and not
        // 5, and one of 20 gets none.
        double padding;
    } const cases[] = {{20, 0}, {300, 15}, {100, 10}, {1000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        PriceAreaFixture area({100, 101}, c.height);
        EXPECT_DOUBLE_EQ(area.chart.verticalPadding(), c.padding);
    }
}

TEST(BasicChart, QuoteAndCanvasYRoundTrip) {
    PriceAreaFixture area({100, 110});
    ASSERT_DOUBLE_EQ(area.chart.topBoundQuote(), 110);
    // Between the paddings 270 px show 10 units, 27 px each, and y grows downwards. The loop also
    // tries quotes outside the bounds, where the mapping goes on in a straight line.
    EXPECT_DOUBLE_EQ(area.chart.chartQuoteToCanvasY(110), 15);
    EXPECT_DOUBLE_EQ(area.chart.chartQuoteToCanvasY(100), 285);
    for (double q = 95; q < 115; q += 1.7)
        EXPECT_NEAR(area.chart.chartQuoteFromCanvasY(area.chart.chartQuoteToCanvasY(q)), q, 1e-9);
    // The label column is published for the clipping of the data layers.
    ASSERT_TRUE(area.yAxis.labelWidth());
    EXPECT_GT(*area.yAxis.labelWidth(), 16);
}

TEST(BasicChart, AFlatPriceGetsFourUnitsOfRangeAndTheMiddleWhenBoundsMeet) {
    PriceAreaFixture area({100, 100, 100});
    EXPECT_DOUBLE_EQ(area.chart.topBoundQuote(), 102);
    EXPECT_DOUBLE_EQ(area.chart.bottomBoundQuote(), 98);
}

TEST(BasicChart, NewDataBeyondTheTargetsJumpsOverlappingDataAnimatesOneBound) {
    PriceAreaFixture area({100, 104});
    // First data after the defaults (30..60) jumped straight to the range.
    EXPECT_DOUBLE_EQ(area.chart.topBoundQuote(), 104);
    EXPECT_DOUBLE_EQ(area.chart.bottomBoundQuote(), 100);
    EXPECT_FALSE(area.chart.isCurrentTickAnimating());

    area.chart.show();     // a hidden chart animates nothing
    area.feed({100, 108}); // overlaps: only the top bound moves, animated
    EXPECT_DOUBLE_EQ(area.chart.topBoundQuoteTarget(), 108);
    EXPECT_DOUBLE_EQ(area.chart.topBoundQuote(), 104);
    EXPECT_TRUE(area.chart.isCurrentTickAnimating());
    // After 150 ms the top bound is still on its way; 200 ms more take it to the target and end
    // the tick animation as well.
    area.clock.advance(150);
    EXPECT_GT(area.chart.topBoundQuote(), 104);
    EXPECT_LT(area.chart.topBoundQuote(), 108);
    EXPECT_DOUBLE_EQ(area.chart.bottomBoundQuote(), 100);
    area.clock.advance(200);
    EXPECT_DOUBLE_EQ(area.chart.topBoundQuote(), 108);
    EXPECT_FALSE(area.chart.isCurrentTickAnimating());

    area.feed({200, 210}); // wholly above: both bounds jump and the tick animation ends
    EXPECT_DOUBLE_EQ(area.chart.topBoundQuote(), 210);
    EXPECT_DOUBLE_EQ(area.chart.bottomBoundQuote(), 200);
    EXPECT_FALSE(area.chart.isCurrentTickAnimating());
}

TEST(BasicChart, DraggingThePriceLabelsChangesThePaddingWithinLimits) {
    PriceAreaFixture area({100, 104});
    // The drag adds its share of the height to the fraction: 15 / 300 = 0.05 at the start plus 30
    // / 300 = 0.10. The upper limit of 0.49 keeps some room for data between the two paddings.
    area.chart.scaleVertically(30);
    EXPECT_DOUBLE_EQ(area.chart.verticalPaddingFraction(), 0.15);
    area.chart.scaleVertically(1000);
    EXPECT_DOUBLE_EQ(area.chart.verticalPaddingFraction(), 0.49);
    area.chart.scaleVertically(-1000);
    EXPECT_DOUBLE_EQ(area.chart.verticalPaddingFraction(), 0.02);
}

TEST(BasicChart, LayersRepaintOnlyWhenTheirRuleFires) {
    PriceAreaFixture area({100, 104});
    area.chart.show();
    // The first grab paints what is still outstanding, so the counts read after it are a steady
    // baseline.
    area.chart.grab();
    const int grid = area.chart.gridLayerPaints();
    const int data = area.chart.dataLayerPaints();
    const int labels = area.chart.labelLayerPaints();
    area.chart.grab();
    EXPECT_EQ(area.chart.gridLayerPaints(), grid);
    EXPECT_EQ(area.chart.labelLayerPaints(), labels);
    area.axis.scrollBy(-1);
    area.chart.grab();
    EXPECT_GT(area.chart.dataLayerPaints(), data); // the view moved: the data layer repaints
    EXPECT_EQ(area.chart.gridLayerPaints(), grid); // the price grid did not change
}

} // namespace
} // namespace brakenvale::chart
