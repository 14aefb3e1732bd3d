#include "chart/x_axis/gap_manager.h"

#include "tests/chart/chart_test_data.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

TEST(MarketGaps, AWeekOfSessionsLeavesOutNightsAndTheWeekend) {
    const CandleList week = tradingWeekCandles();
    const auto gaps = findGaps(week, 60000);
    ASSERT_EQ(gaps.size(), 5u);
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        SCOPED_TRACE(i);
        // Each gap starts where the 15:29 candle's interval ends (15:30 India) and ends at the
        // next session's first candle (09:15 India).
        const int day = static_cast<int>(i);
        EXPECT_EQ(gaps[i].startEpoch, indiaAt(day, 15, 30));
        EXPECT_EQ(gaps[i].endEpoch, indiaAt(i == 4 ? 7 : day + 1, 9, 15));
    }
    EXPECT_EQ(gaps[4].length(), 2 * kDayMs + (24 * 60 - 375) * kMinuteMs); // the weekend

    GapManager manager;
    manager.replaceGaps(gaps);
    // Whole Monday 00:00 UTC to next Tuesday: only the six sessions remain.
    EXPECT_EQ(manager.removeGaps(TimeRange{indiaAt(0, 9, 15), indiaAt(7, 15, 30)}), 6 * 375 * kMinuteMs);
    // Bounds: the gap's start is in it, its end is not.
    EXPECT_TRUE(manager.isInGap(indiaAt(0, 15, 30)));
    EXPECT_FALSE(manager.isInGap(indiaAt(0, 15, 29)));
    EXPECT_TRUE(manager.isInGap(indiaAt(1, 9, 14)));
    EXPECT_FALSE(manager.isInGap(indiaAt(1, 9, 15)));
    EXPECT_TRUE(manager.isInGap(utcAt(5, 12, 0))); // Saturday
}

TEST(MarketGaps, StepsAtAndBeyondTheMaximum) {
    struct Case {
        std::vector<Epoch> epochs;
        Epoch maxStep;
        std::size_t gaps;
    } const cases[] = {
        {{0, 3'600'000, 7'200'000}, 3'600'000, 0}, // hourly entries one hour apart
        {{0, 7'200'000}, 3'600'000, 1},            // two hours apart: a one-hour gap
        {{0, 60'000, 120'000}, 60'000, 0},         // one-second data a minute apart
        {{0, 60'001}, 60'000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epochs.size());
        EXPECT_EQ(findGaps(c.epochs, c.maxStep).size(), c.gaps);
    }
    EXPECT_EQ(findGaps(std::vector<Epoch>{0, 7'200'000}, 3'600'000).front(), (TimeRange{3'600'000, 7'200'000}));
}

TEST(MarketGaps, RemovingARangeAcrossSeveralGaps) {
    GapManager manager;
    manager.replaceGaps({{100, 200}, {300, 400}, {500, 600}, {700, 800}, {900, 1000}, {1100, 1200}});
    struct Case {
        TimeRange range;
        Epoch kept;
    } const cases[] = {
        {{0, 50}, 50},       {{150, 160}, 0},   // inside one gap
        {{550, 1150}, 300},                     // tail of gap 2, gaps 3 and 4, head of gap 5
        {{0, 1300}, 700},    {{200, 300}, 100}, // between two gaps exactly
        {{1200, 1500}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.toString().toStdString());
        EXPECT_EQ(manager.removeGaps(c.range), c.kept);
    }
}

TEST(MarketGaps, InsertingInFrontKeepsMeasuresConsistent) {
    GapManager whole;
    whole.replaceGaps({{100, 200}, {300, 400}, {500, 600}});
    GapManager pieced;
    pieced.replaceGaps({{500, 600}});
    pieced.insertInFront({{100, 200}, {300, 400}});
    ASSERT_EQ(pieced.gaps(), whole.gaps());
    for (Epoch s = 0; s < 700; s += 37) {
        for (Epoch e = s; e < 700; e += 53) {
            EXPECT_EQ(pieced.removeGaps({s, e}), whole.removeGaps({s, e})) << s << " " << e;
            // Positions measure the same ranges with one bisection each.
            EXPECT_EQ(pieced.gapFreePosition(e) - pieced.gapFreePosition(s), whole.removeGaps({s, e})) << s << " " << e;
        }
    }
}

TEST(MarketGaps, ShiftingJumpsOverGapsAndStartsAtTheirEdges) {
    const std::vector<TimeRange> gaps = {{1000, 5000}, {8000, 9000}};
    struct Case {
        Epoch from;
        double px;
        Epoch to;
    } const cases[] = {
        {0, 0, 0},           {0, 5, 50},     // before the first gap
        {900, 20, 5100},                     // 100 ms before the gap, 100 ms after it
        {1000, 10, 5100},                    // a start at a gap's start (inside it) starts at its end
        {3000, 10, 5100},                    // inside a gap: starts at its end
        {3000, -10, 900},                    // backwards from inside: starts at its start
        {5000, 15, 5150},                    // exactly at a gap's end: never crosses it again
        {5100, -20, 900},    {0, 100, 5000}, // reaching a gap's start jumps to its end
        {0, 400, 9000},                      // across both gaps
        {10000, -100, 8000},                 // reaching a gap's end jumps to its start
        {10000, -400, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.px);
        EXPECT_EQ(shiftEpochByPx(c.from, gaps, 10, c.px), c.to);
    }
}

TEST(MarketGaps, ShiftFromTheFirstCandleAfterTheNightIgnoresTheNight) {
    const CandleList week = tradingWeekCandles();
    const auto gaps = findGaps(week, 60000);
    const Epoch reopen = indiaAt(1, 9, 15);
    EXPECT_EQ(shiftEpochByPx(reopen, gaps, 3000, 150), reopen + 150 * 3000);
}

TEST(MarketGaps, GridTimestampsSkipGapsAndThinToEightyPixels) {
    GapManager manager;
    manager.replaceGaps({{1000, 2000}});
    const auto pxBetween = [&](Epoch a, Epoch b) { return manager.removeGaps({a, b}) / 1.0; };
    const auto inGap = [&](Epoch e) { return manager.isInGap(e); };
    EXPECT_TRUE(calculateNoOverlapGridTimestamps({}, pxBetween, inGap).empty());
    EXPECT_EQ(calculateNoOverlapGridTimestamps({500}, pxBetween, inGap), (std::vector<Epoch>{500}));
    EXPECT_EQ(calculateNoOverlapGridTimestamps({0, 60, 120, 180, 240}, pxBetween, inGap),
              (std::vector<Epoch>{0, 120, 240}));
    // 1500 is in the gap; 2030 is only 60 px after 970 once the gap is removed.
    EXPECT_EQ(calculateNoOverlapGridTimestamps({970, 1500, 2030, 2100}, pxBetween, inGap),
              (std::vector<Epoch>{970, 2100}));
}

} // namespace
} // namespace brakenvale::chart
