/*
 * Exercises the data series behind the chart: which entries fall in the view, their minimum and
 * maximum, the hand-over from an old series to its replacement, and the repaint decision. A series
 * gets its entries first, then update() picks a half-open index window, and minValue() and
 * maxValue() describe that window. didUpdate() links a new series to the old one and records the
 * entry from which a new last tick is animated; paint() clears that record at progress one. The
 * incremental range is compared with a plain recount.
 */
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace brakenvale::chart {
namespace {

// The quote is the base plus a tenth of the epoch: with base 1, epoch 10 gives 2 and epoch 50
// gives 6, so a minimum or maximum reveals which entries were in the window.
TickList ticksAt(const std::vector<Epoch>& epochs, double quote = 1) {
    std::vector<Tick> out;
    for (const Epoch e : epochs)
        out.emplace_back(e, quote + static_cast<double>(e) / 10);
    return TickList(out);
}

TEST(DataSeriesWindow, BinarySearchFindsTheEntriesInView) {
    struct Case {
        Epoch left;
        Epoch right;
        std::int64_t start;
        std::int64_t end;
    } const cases[] = {
        {25, 35, 0, 4},                     // one entry before the left edge, the first at or after the right one
        {30, 30, 1, 3},   {0, 100, 0, 5},   // edges beyond the data
        {45, 100, 2, 5},  {-10, 5, -1, -1}, // right edge before the first entry
        {60, 70, -1, -1},                   // left edge after the last entry
        {10, 50, 0, 5},
    };
    // Start is one entry before the last one at or left of the left edge, cut off at 0, and the
    // end index is exclusive. Left 25 lies after 20 (index 1), so start is 0; left 30 sits on
    // index 2, so start is 1. Right 35 takes in 40 (index 3), so end is 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        LineSeries series(ticksAt({10, 20, 30, 40, 50}));
        series.update(c.left, c.right);
        EXPECT_EQ(series.visibleEntries().startIndex(), c.start);
        EXPECT_EQ(series.visibleEntries().endIndex(), c.end);
        if (c.start == -1) {
            EXPECT_TRUE(series.visibleEntries().isEmpty());
            // An empty window still asks for a recalculation, and its range is NaN rather than 0,
            // which could pass for a real quote.
            EXPECT_TRUE(series.needsMinMaxUpdate());
            EXPECT_TRUE(std::isnan(series.minValue()));
        }
    }
    LineSeries empty{TickList()};
    empty.update(0, 100);
    EXPECT_TRUE(empty.visibleEntries().isEmpty());
    EXPECT_FALSE(empty.getMinEpoch());
}

TEST(DataSeriesWindow, AnUnchangedWindowKeepsItsMinimumAndMaximum) {
    LineSeries series(ticksAt({10, 20, 30, 40, 50}));
    series.update(25, 35);
    EXPECT_TRUE(series.needsMinMaxUpdate());
    EXPECT_DOUBLE_EQ(series.minValue(), 2);
    EXPECT_DOUBLE_EQ(series.maxValue(), 5);
    // 26 still follows 20 and 34 still precedes 40, so the window stays 0 to 4, and the values 2
    // and 5 are those of epochs 10 and 40.
    series.update(26, 34); // same first and last entries
    EXPECT_FALSE(series.needsMinMaxUpdate());
    EXPECT_DOUBLE_EQ(series.maxValue(), 5);
}

// The values of a candle window counted from scratch, NaN left out.
std::pair<double, double> fullRecount(const CandleList& candles, std::int64_t start, std::int64_t end) {
    // Starting from NaN makes an empty or all-NaN window return NaN, which the test below expects
    // of the series too.
    double lo = std::nan("");
    double hi = std::nan("");
    for (std::int64_t i = start; i < end; ++i) {
        const Candle& c = candles[static_cast<std::size_t>(i)];
        for (const double v : {c.low, c.high}) {
            if (std::isnan(v))
                continue;
            lo = std::isnan(lo) ? v : std::min(lo, v);
            hi = std::isnan(hi) ? v : std::max(hi, v);
        }
    }
    return {lo, hi};
}

TEST(MinMaxCalculator, IncrementalResultEqualsAFullRecountOnRandomDataWithNaNs) {
    std::mt19937 random(29);
    std::uniform_real_distribution<double> price(90, 110);
    std::vector<Candle> raw;
    for (int i = 0; i < 3000; ++i) {
        const double a = price(random);
        const double b = price(random);
        const bool gap = i < 20 || random() % 13 == 0; // leading and scattered NaNs, as indicators have
        // Only high and low become NaN; open and close keep their numbers, so a range taken from
        // those by mistake would show up.
        raw.emplace_back(i * 1000, gap ? std::nan("") : std::max(a, b), gap ? std::nan("") : std::min(a, b), a, b,
                         i * 1000);
    }
    const CandleList candles(raw);
    CandleSeries series(candles);
    std::uniform_int_distribution<int> jump(-40, 40);
    std::uniform_int_distribution<int> span(1, 400);
    Epoch left = 0;
    for (int step = 0; step < 400; ++step) {
        // Jumps of up to 40 candles against spans of up to 400 give overlapping windows, where
        // earlier counts can be reused. At every 50th step the window moves about 1000 candles on,
        // which breaks the overlap unless the clamp stops it. The clamp reaches past both ends of
        // the data (0 to 2,999,000), so empty windows can occur.
        left = std::clamp<Epoch>(left + jump(random) * 1000 + (step % 50 == 0 ? 1'000'000 : 0), -5000, 3'005'000);
        const Epoch right = left + span(random) * 1000;
        series.update(left, right);
        const auto& window = series.visibleEntries();
        const auto [lo, hi] = window.isEmpty() ? std::pair(std::nan(""), std::nan(""))
                                               : fullRecount(candles, window.startIndex(), window.endIndex());
        SCOPED_TRACE(testing::Message() << "step " << step << " " << left << ".." << right);
        if (std::isnan(lo)) {
            EXPECT_TRUE(std::isnan(series.minValue()));
            EXPECT_TRUE(std::isnan(series.maxValue()));
        } else {
            // Exact equality holds because the range picks out input values and computes no new
            // ones.
            EXPECT_EQ(series.minValue(), lo);
            EXPECT_EQ(series.maxValue(), hi);
        }
    }
}

TEST(MinMaxCalculator, AValueCountedByTwoEntriesStaysUntilBothAreGone) {
    std::vector<Candle> raw = {Candle(10, 5, 1, 2, 3, 10), Candle(20, 5, 2, 2, 3, 20), Candle(30, 4, 2, 2, 3, 30),
                               Candle(40, 4, 2, 2, 3, 40)};
    const CandleList candles(raw);
    // One calculator goes through three windows in turn, because its counts carry over from one to
    // the next.
    MinMaxCalculator<Candle> calculator([](const Candle& c) { return c.low; }, [](const Candle& c) { return c.high; });
    calculator.calculate(VisibleEntries<Candle>(candles, 0, 3));
    EXPECT_EQ(calculator.max(), 5);
    EXPECT_EQ(calculator.min(), 1);
    calculator.calculate(VisibleEntries<Candle>(candles, 1, 4)); // drops the first 5
    EXPECT_EQ(calculator.max(), 5);
    EXPECT_EQ(calculator.min(), 2);
    calculator.calculate(VisibleEntries<Candle>(candles, 2, 4)); // drops the second 5
    EXPECT_EQ(calculator.max(), 4);
    // A NaN in the window is not counted: the range stays on the numbers.
    std::vector<Candle> withNaN = raw;
    withNaN[1].high = std::nan("");
    const CandleList nanList(withNaN);
    MinMaxCalculator<Candle> fresh([](const Candle& c) { return c.low; }, [](const Candle& c) { return c.high; });
    fresh.calculate(VisibleEntries<Candle>(nanList, 1, 3));
    EXPECT_EQ(fresh.max(), 4);
    // -0.0 is below 0.0.
    MinMaxCalculator<Tick> zeros([](const Tick& t) { return t.quote; }, [](const Tick& t) { return t.quote; });
    const TickList signedZeros(std::vector<Tick>{Tick(1, 0.0), Tick(2, -0.0)});
    zeros.calculate(VisibleEntries<Tick>(signedZeros, 0, 2));
    // The two zeros compare equal, so an ordinary comparison could not tell which one was
    // returned; the sign bit can.
    EXPECT_TRUE(std::signbit(zeros.min()));
    EXPECT_FALSE(std::signbit(zeros.max()));
}

TEST(DataSeriesDidUpdate, PairsWithTheOldSeriesAndAnimatesANewLastEntry) {
    const TickList first = ticksAt({10, 20, 30});
    auto old = std::make_shared<LineSeries>(first);
    // Gives the old series a window and a range; without it there would be nothing for the
    // replacement to take over.
    old->update(0, 100);

    // The same list handed on: same last entry, old animation state kept, nothing changed.
    LineSeries same(first);
    EXPECT_FALSE(same.didUpdate(old.get()));
    EXPECT_FALSE(same.previousLastEntry());
    // update() was not called on this series, so its window and range came from the old one
    // through didUpdate().
    EXPECT_EQ(same.visibleEntries().size(), old->visibleEntries().size());
    EXPECT_DOUBLE_EQ(same.maxValue(), old->maxValue());

    // A new last tick: the animation starts from the old last entry.
    LineSeries next(first.appended(Tick(40, 9)));
    EXPECT_TRUE(next.didUpdate(old.get()));
    ASSERT_TRUE(next.previousLastEntry());
    // Index 2 is epoch 30, the last of the three entries before 40 was appended.
    EXPECT_EQ(next.previousLastEntry()->index, 2);
    EXPECT_TRUE(next.previousLastEntry()->entry.isSame(first.back()));

    // New tick objects with the same values still count as a new last entry (identity).
    LineSeries copies(ticksAt({10, 20, 30}));
    EXPECT_TRUE(copies.didUpdate(old.get()));

    LineSeries alone(first);
    // Without a predecessor the series counts as changed, but there is no entry to animate from.
    EXPECT_TRUE(alone.didUpdate(nullptr));
    EXPECT_FALSE(alone.previousLastEntry());
}

TEST(DataSeriesPaint, ProgressOneClearsTheAnimationStart) {
    const TickList first = ticksAt({10, 20, 30});
    LineSeries old(first);
    old.update(0, 100);
    LineSeries next(first.appended(Tick(40, 9)));
    // This sets the animation start, so it has to come before the painting that is expected to
    // clear it.
    next.didUpdate(&old);
    next.update(0, 100);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&image);
    const ChartDefaultDarkTheme theme;
    const ChartConfig config;
    auto paintAt = [&](double progress) {
        next.paint(ChartPaintArgs{canvas, QSizeF(100, 100), [](Epoch e) { return double(e); },
                                  [](double q) { return q; }, AnimationInfo{progress, 1}, config, theme,
                                  ChartScaleModel{3000, 60000}, nullptr});
    };
    paintAt(0.999);
    EXPECT_TRUE(next.previousLastEntry());
    paintAt(1);
    EXPECT_FALSE(next.previousLastEntry());
}

TEST(DataSeriesRepaint, RulesInOrder) {
    const TickList ticks = ticksAt({10, 20, 30, 40, 50});
    LineSeries a(ticks);
    LineSeries b(ticks);
    EXPECT_FALSE(a.shouldRepaint(&b)); // both windows empty
    a.update(25, 35);
    EXPECT_TRUE(a.shouldRepaint(&b)); // one window empty
    b.update(25, 35);
    EXPECT_FALSE(a.shouldRepaint(&b)); // same window, newest entry out of view
    LineSeries styled(ticks, QStringLiteral("LineSeries"), std::make_shared<LineStyle>());
    styled.update(25, 35);
    EXPECT_TRUE(styled.shouldRepaint(&b)); // the style differs
    // 45 to 60 gives the window 2 to 5, which includes index 4, the newest entry; 25 to 35 stopped
    // at index 3.
    a.update(45, 60);
    b.update(45, 60);
    EXPECT_TRUE(a.shouldRepaint(&b)); // the newest entry is in view: every frame
}

TEST(SeriesFramework, IdsListExtensionsAndEpochRanges) {
    LineSeries line(ticksAt({10}));
    EXPECT_TRUE(line.id().startsWith(QStringLiteral("LineSeries")));
    EXPECT_TRUE(line.id().endsWith(QStringLiteral("LineSeries")));
    EXPECT_EQ(line.id(), QStringLiteral("LineSeriesLinePainterLineSeries"));
    EXPECT_NE(CandleSeries(CandleList()).id(), line.id());

    auto low = std::make_shared<LineSeries>(ticksAt({10, 20}));
    auto unset = std::make_shared<LineSeries>(TickList());
    low->update(0, 100);
    // Holds an empty series and a null pointer, both of which the list functions must skip.
    const ChartDataList list = {low, unset, nullptr};
    EXPECT_DOUBLE_EQ(getMaxValue(list), low->maxValue());
    EXPECT_DOUBLE_EQ(getMinValue(list), low->minValue());
    EXPECT_TRUE(std::isnan(getMaxValue({unset})));
    EXPECT_EQ(getMinEpoch(list), 10);
    EXPECT_EQ(getMaxEpoch(list), 20);
    EXPECT_FALSE(getMinEpoch({unset, nullptr}));

    struct Case {
        ChartObject object;
        bool inRange;
    } const cases[] = {
        {{std::nullopt, 50, 1, 1}, true}, {{-1000, 2000, 1, 1}, true}, // spans the whole view
        {{120, 130, 1, 1}, true},                                      // within a quarter of the width to the right
        {{126, 130, 1, 1}, false},                                     // wholly more than a quarter to the right
        {{-30, -26, 1, 1}, false},        {{-24, -20, 1, 1}, true},
    };
    // For the view 0 to 100 the margin is 25 on each side: an object starting at 120 is before 125
    // and counts, one starting at 126 does not. One ending at -26 is out, one ending at -20 is in.
    // A missing first epoch does not exclude an object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.firstEpoch.value_or(-1));
        EXPECT_EQ(c.object.isOnEpochRange(0, 100), c.inRange);
    }
    EXPECT_EQ((ChartScaleModel{3000, 60000}.toString()),
              QStringLiteral("ChartScaleModel(msPerPx: 3000, granularity: 60000)"));
}

} // namespace
} // namespace brakenvale::chart
