/*
 * Exercises the x axis model, which turns epochs into pixels from a right bound, a scale in
 * milliseconds per pixel and a list of market gaps that take no width. The fixture supplies a fake
 * clock that moves when a test runs a frame, so following and animation give the same result on
 * every run. Tests scroll, pan, zoom or hand over an Update, then check the bound, the scale, the
 * viewing mode or the gaps. For gaps, findGaps over the whole list is the reference for what the
 * model keeps across updates.
 */
#include "chart/x_axis/x_axis_model.h"

#include "tests/chart/chart_test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

// A time axis over one-minute candles with a fake wall clock.
struct AxisFixture {
    // One-minute candles at 20 px per interval give the opening scale of 60,000 / 20 = 3000 ms per
    // pixel, which the expected numbers below rest on. The clock starts half a minute after the
    // last candle, or at kMonday when there is none.
    explicit AxisFixture(CandleList candles, std::optional<Epoch> maxEpoch = std::nullopt, double width = 1000)
        : now(candles.empty() ? kMonday : candles.back().epoch + 30'000),
          model([this] { return now; }, candles, 60000, std::nullopt, maxEpoch, 20, [this] { ++moves; }) {
        model.setWidth(width);
    }
    // The clock moves before the model is told of the frame, so the model sees the new time.
    void frame(Epoch ms) {
        now += ms;
        model.onNewFrame();
    }
    // Declared before the model, because members are initialised in this order and the model
    // receives callbacks that use the clock and the counter. Those callbacks capture this, so a
    // copied or moved fixture would leave them pointing at the old one.
    Epoch now;
    int moves = 0;
    XAxisModel model;
};

// Candles lie exactly one interval apart, so no gap interferes and distances are simple: 20 px per
// candle at the opening scale.
CandleList evenMinutes(int count, Epoch start = kMonday) {
    std::vector<Candle> out;
    for (int i = 0; i < count; ++i) {
        const Epoch e = start + i * kMinuteMs;
        out.emplace_back(e, 2, 0, 1, 1.5, e);
    }
    return CandleList(out);
}

TEST(XAxisModel, OpensWithTheLatestEntry150PxFromTheRightEdge) {
    AxisFixture axis(evenMinutes(500));
    const Epoch last = kMonday + 499 * kMinuteMs;
    EXPECT_DOUBLE_EQ(axis.model.msPerPx(), 3000);
    EXPECT_DOUBLE_EQ(axis.model.xFromEpoch(last), 1000 - 150);
    EXPECT_EQ(axis.model.rightBoundEpoch(), last + 150 * 3000);
}

TEST(XAxisModel, ConversionsRoundTripAcrossGaps) {
    AxisFixture axis(tradingWeekCandles());
    // A stride of 137 px is no multiple of the 20 px between candles, so the samples fall at
    // varying places within an interval.
    for (int px = -30000; px <= 1000; px += 137) {
        const Epoch epoch = axis.model.epochFromX(px);
        SCOPED_TRACE(px);
        // Epochs are whole milliseconds and one of them is 1/3000 px, so a round trip may be off
        // by that much.
        EXPECT_NEAR(axis.model.xFromEpoch(epoch), px, 1.0 / 3000 + 1e-9);
        EXPECT_FALSE(axis.model.gaps().isInGap(epoch));
    }
    // An epoch in a market gap maps to the x of the gap's end: the night takes no pixels.
    EXPECT_DOUBLE_EQ(axis.model.xFromEpoch(utcAt(2, 20, 0)), axis.model.xFromEpoch(indiaAt(3, 9, 15)));
    // The last candle of one session and the first of the next are one interval apart on screen,
    // with the night between them collapsed.
    EXPECT_DOUBLE_EQ(axis.model.xFromEpoch(indiaAt(2, 15, 29)) + 20, axis.model.xFromEpoch(indiaAt(3, 9, 15)));
    // Trading time is 30 minutes up to the close at 15:30 plus 15 minutes from 09:15, so 45
    // intervals of 20 px.
    EXPECT_DOUBLE_EQ(axis.model.pxBetween(indiaAt(2, 15, 0), indiaAt(3, 9, 30)), 45 * 20);
}

TEST(XAxisModel, ScaleStaysBetweenTwoAndOneHundredSixtyPixelsPerInterval) {
    AxisFixture axis(evenMinutes(100));
    // The limits are 160 px and 2 px per interval: 60,000 / 160 = 375 and 60,000 / 2 = 30,000 ms
    // per pixel.
    axis.model.scale(100);
    EXPECT_DOUBLE_EQ(axis.model.msPerPx(), 375);
    axis.model.scale(0.001);
    EXPECT_DOUBLE_EQ(axis.model.msPerPx(), 30000);
    // The factor applies to the current scale, here the 30,000 left by the clamp, which gives
    // 7500.
    axis.model.scale(4);
    EXPECT_DOUBLE_EQ(axis.model.msPerPx(), 7500);
    EXPECT_GE(axis.moves, 3);
}

TEST(XAxisModel, ScrollingStopsAtBothLimits) {
    AxisFixture axis(tradingWeekCandles());
    const CandleList week = tradingWeekCandles();
    axis.model.scrollBy(-1e9);
    // At the far left the first candle stands 150 px from the right edge, and at the far right the
    // last one does. The shift is made in pixels, so it steps over gaps.
    EXPECT_EQ(axis.model.rightBoundEpoch(), axis.model.shift(week.front().epoch, 150));
    EXPECT_TRUE(axis.model.hasHitLimit());
    axis.model.scrollBy(1e9);
    EXPECT_EQ(axis.model.rightBoundEpoch(), axis.model.shift(week.back().epoch, 150));
    EXPECT_TRUE(axis.model.hasHitLimit());
}

TEST(XAxisModel, DraggingRightShowsEarlierTimesAcrossTheNight) {
    AxisFixture axis(tradingWeekCandles());
    axis.model.scrollBy(-5000);
    const Epoch before = axis.model.rightBoundEpoch();
    // A pan takes the movement of the finger, so a positive distance moves the view to earlier
    // times, the reverse of scrollBy.
    axis.model.onPanUpdate(100);
    const Epoch after = axis.model.rightBoundEpoch();
    // With gaps removed the distance is exactly 100 px of trading time; the plain difference
    // between the epochs may be larger if a night lies between them.
    const Epoch skipped = axis.model.gaps().removeGaps({after, before});
    EXPECT_EQ(skipped, 100 * 3000);
    EXPECT_GE(before - after, 100 * 3000);
}

TEST(XAxisModel, ViewingModeFollowsOnlyWhileTheCurrentTickIsWellInside) {
    const CandleList candles = evenMinutes(100);
    const Epoch last = candles.back().epoch;
    // The maximum epoch is put 30 days ahead so that the right limit does not stop the scroll that
    // brings the last tick to x = 20.
    AxisFixture axis(candles, last + 30 * kDayMs);
    struct Case {
        double lastTickX;
        ViewingMode mode;
    } const cases[] = {
        {20, ViewingMode::stationary}, {40, ViewingMode::followCurrentTick}, {850, ViewingMode::followCurrentTick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastTickX);
        // Scrolling by the tick's present x minus the wanted x brings it to the wanted place.
        axis.model.scrollBy(axis.model.xFromEpoch(last) - c.lastTickX);
        ASSERT_NEAR(axis.model.xFromEpoch(last), c.lastTickX, 1e-6);
        EXPECT_EQ(axis.model.viewingMode(), c.mode);
    }
    axis.model.enableDataFit();
    EXPECT_EQ(axis.model.viewingMode(), ViewingMode::fitData);
}

TEST(XAxisModel, FollowingMovesInRealTimeUntilTheLiveEdgeLimit) {
    const CandleList candles = evenMinutes(100);
    AxisFixture axis(candles);
    axis.model.scrollBy(-1); // the right bound now has 1 px (3 s) of room to follow into
    ASSERT_EQ(axis.model.viewingMode(), ViewingMode::followCurrentTick);
    const Epoch start = axis.model.rightBoundEpoch();
    axis.frame(16);
    EXPECT_EQ(axis.model.rightBoundEpoch(), start + 16);
    // In all 201 frames of 16 ms pass, 3216 ms, which is more than the 3000 ms of room, so the
    // bound must stop at the limit.
    for (int i = 0; i < 200; ++i)
        axis.frame(16);
    EXPECT_EQ(axis.model.rightBoundEpoch(), axis.model.shift(candles.back().epoch, 150));
}

TEST(XAxisModel, ScrollToTheLastTickJumpsOrAnimatesWithTheFakeClock) {
    const CandleList week = tradingWeekCandles();
    // A separate model works out the target, because the shift depends on the gaps and on the
    // scale, and asking it leaves the models under test alone.
    const Epoch target = [&] {
        AxisFixture probe(week);
        return probe.model.shift(week.back().epoch, 150);
    }();
    AxisFixture jump(week);
    jump.model.scrollBy(-20000);
    jump.model.scrollToLastTick(false);
    EXPECT_EQ(jump.model.rightBoundEpoch(), target);

    AxisFixture animated(week);
    animated.model.scrollBy(-20000);
    animated.model.scrollToLastTick(true);
    Epoch previous = animated.model.rightBoundEpoch();
    // Stays false if the call itself had jumped to the end, so it proves that the frames did the
    // moving.
    bool moved = false;
    for (int i = 0; i < 45; ++i) { // 720 ms of frames
        animated.frame(16);
        EXPECT_GE(animated.model.rightBoundEpoch(), previous);
        moved = moved || animated.model.rightBoundEpoch() > previous;
        previous = animated.model.rightBoundEpoch();
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(animated.model.rightBoundEpoch(), target);
}

TEST(XAxisModel, DataFitScalesToTheEntriesOrGivesUp) {
    AxisFixture hundred(evenMinutes(100), std::nullopt, 1136);
    hundred.model.enableDataFit();
    hundred.frame(16);
    // At 6000 ms per pixel a candle takes 10 px; the 99 intervals need 990 px and end 120 px short
    // of the right edge.
    EXPECT_DOUBLE_EQ(hundred.model.msPerPx(), 6000);
    EXPECT_NEAR(hundred.model.xFromEpoch(kMonday + 99 * kMinuteMs), 1136 - 120, 1e-6);
    EXPECT_TRUE(hundred.model.isDataFitMode());

    // Fitting 2000 candles into 1136 px would leave less than 1 px for each, below the minimum of
    // 2 px, so the scale stops at its limit and fit mode is dropped.
    AxisFixture many(evenMinutes(2000), std::nullopt, 1136);
    many.model.enableDataFit();
    many.frame(16);
    EXPECT_DOUBLE_EQ(many.model.msPerPx(), 30000);
    EXPECT_FALSE(many.model.isDataFitMode());
    hundred.model.onScaleAndPanStart();
    EXPECT_FALSE(hundred.model.isDataFitMode());
}

TEST(XAxisModel, PinchKeepsTheCurrentTickOrTheFocalEpochStill) {
    const CandleList candles = evenMinutes(500);
    AxisFixture following(candles);
    // Ten pixels back puts the last tick at x = 860, still far enough inside for the model to
    // follow it.
    following.model.scrollBy(-10);
    ASSERT_EQ(following.model.viewingMode(), ViewingMode::followCurrentTick);
    const double lastX = following.model.xFromEpoch(candles.back().epoch);
    following.model.onScaleAndPanStart();
    // The focal point at 300 has no effect on what is held while following: the last tick keeps
    // its x.
    following.model.onScaleUpdate(2, 300);
    EXPECT_DOUBLE_EQ(following.model.msPerPx(), 1500);
    EXPECT_NEAR(following.model.xFromEpoch(candles.back().epoch), lastX, 1e-6);

    AxisFixture still(candles);
    // The last tick moves to x = 1450, outside the width of 1000, so the model is stationary and
    // the zoom holds the focal epoch.
    still.model.scrollBy(-600);
    ASSERT_EQ(still.model.viewingMode(), ViewingMode::stationary);
    const Epoch focal = still.model.epochFromX(300);
    still.model.onScaleAndPanStart();
    still.model.onScaleUpdate(1.5, 300);
    EXPECT_NEAR(still.model.xFromEpoch(focal), 300, 1.0);
    // The factor works on the scale the pinch left: 3000 / 1.5 = 2000, and 2000 / 0.5 = 4000.
    still.model.zoomAround(0.5, 500);
    EXPECT_DOUBLE_EQ(still.model.msPerPx(), 4000);
}

TEST(XAxisModel, EntryUpdatesRescanPrependOrKeepGaps) {
    const std::vector<Candle> all = sessionCandles({0, 1, 2, 3});
    // Skipping two sessions leaves two, with a single night between them.
    std::vector<Candle> lastTwoDays(all.begin() + 2 * kCandlesPerSession, all.end());
    AxisFixture axis{CandleList(lastTwoDays)};
    ASSERT_EQ(axis.model.gaps().gaps().size(), 1u);

    // Prepending older history adds the gaps of the older part in front.
    XAxisModel::Update prepend;
    prepend.entries = CandleList(all);
    axis.model.update(prepend);
    EXPECT_EQ(axis.model.gaps().gaps().size(), 3u);
    EXPECT_EQ(axis.model.gaps().gaps(), findGaps(CandleList(all), 60000));

    // A candle appended after a night is a gap at once, found from the end of the list alone.
    const CandleList held = CandleList(all);
    const Epoch nextMorning = indiaAt(4, 9, 15);
    XAxisModel::Update append;
    append.entries = held.appended(Candle(nextMorning, 2, 1, 1, 1.5, nextMorning));
    axis.model.update(append);
    EXPECT_EQ(axis.model.gaps().gaps().size(), 4u);
    EXPECT_EQ(axis.model.gaps().gaps(), findGaps(std::get<CandleList>(*append.entries), 60000));

    // A change of the last candle's close (a live tick) leaves the gaps as they are: not even
    // their generation moves.
    const std::uint64_t generation = axis.model.gaps().generation();
    XAxisModel::Update replace;
    replace.entries =
        std::get<CandleList>(*append.entries).withLastReplaced(Candle(nextMorning, 2, 1, 1, 1.7, nextMorning));
    axis.model.update(replace);
    EXPECT_EQ(axis.model.gaps().gaps().size(), 4u);
    EXPECT_EQ(axis.model.gaps().generation(), generation);

    // A moved candle before the last (a rebase) is a new list: its gaps are found again.
    std::vector<Candle> moved = all;
    // Removes the first session from its eleventh candle on and the first ten candles of the
    // second. The night between them now starts earlier and ends later, so gaps kept from before
    // would have wrong bounds.
    moved.erase(moved.begin() + 10, moved.begin() + kCandlesPerSession + 10);
    XAxisModel::Update rebased;
    rebased.entries = CandleList(moved);
    axis.model.update(rebased);
    EXPECT_EQ(axis.model.gaps().gaps(), findGaps(CandleList(moved), 60000));
}

TEST(XAxisModel, LiveEditsKeepTheGapsOfAFullScan) {
    // Every step a live chart takes, each built on the list before: the gaps always equal those of
    // a scan of the whole list.
    CandleList list(sessionCandles({0, 1}));
    AxisFixture axis{list};
    const Epoch nextMorning = indiaAt(2, 9, 15);
    const std::vector<std::function<CandleList(const CandleList&)>> steps = {
        [](const CandleList& l) { return l.withLastReplaced(Candle(l.back().epoch, 3, 0, 1, 2, l.back().epoch)); },
        [](const CandleList& l) {
            const Epoch e = l.back().epoch + kMinuteMs;
            return l.appended(Candle(e, 2, 0, 1, 1.5, e));
        },
        [nextMorning](const CandleList& l) { return l.appended(Candle(nextMorning, 2, 0, 1, 1.5, nextMorning)); },
        [](const CandleList& l) { return l.withLastReplaced(Candle(l.back().epoch, 4, 0, 1, 3, l.back().epoch)); },
        // The last candle moved past a night of its own, then back.
        [](const CandleList& l) {
            // Three hours after the morning candle, the night before it grows; the next step moves
            // the candle back and the gap has to shrink again.
            const Epoch e = l.back().epoch + 3 * 3'600'000;
            return l.withLastReplaced(Candle(e, 4, 0, 1, 3, e));
        },
        [nextMorning](const CandleList& l) { return l.withLastReplaced(Candle(nextMorning, 4, 0, 1, 3, nextMorning)); },
        [](const CandleList& l) {
            // Forty candles are appended before the model sees the list, so one update has to cope
            // with more than one new entry.
            CandleList out = l;
            for (int i = 1; i <= 40; ++i) {
                const Epoch e = l.back().epoch + i * kMinuteMs;
                out = out.appended(Candle(e, 2, 0, 1, 1.5, e));
            }
            return out;
        },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        list = steps[i](list);
        XAxisModel::Update update;
        update.entries = list;
        axis.model.update(update);
        EXPECT_EQ(axis.model.gaps().gaps(), findGaps(list, 60000));
    }
}

TEST(XAxisModel, GranularityChangeResetsTheScale) {
    AxisFixture axis(evenMinutes(100));
    XAxisModel::Update update;
    update.granularity = 300000;
    axis.model.update(update);
    // Five-minute candles go back to 20 px per interval: 300,000 / 20 = 15,000.
    EXPECT_DOUBLE_EQ(axis.model.msPerPx(), 15000);
}

TEST(XAxisModel, FarEpochsSaturateInsteadOfWrapping) {
    AxisFixture axis(tradingWeekCandles());
    const double farRight = axis.model.xFromEpoch(std::numeric_limits<Epoch>::max());
    const double farLeft = axis.model.xFromEpoch(std::numeric_limits<Epoch>::min() / 2);
    EXPECT_GT(farRight, 1e9);
    EXPECT_LT(farLeft, -1e9);
    // A million pixels at 3000 ms are 3,000,000,000 ms, far more than the 10 ms left before the
    // largest epoch, so the sum stops there instead of overflowing.
    EXPECT_EQ(axis.model.shift(std::numeric_limits<Epoch>::max() - 10, 1e6), std::numeric_limits<Epoch>::max());
}

} // namespace
} // namespace brakenvale::chart
