// Live candles: buckets, late prices, both rebase rules, quote prices and tick aggregation.
#include "features/trading_chart/domain/live_candle_updater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brakenvale {
namespace {

constexpr qint64 kMin = 60'000;
// This instant lies on both a one-minute and a five-minute boundary, so it can serve as a bucket
// start for either interval used below.
constexpr qint64 kTen = 1'704'448'800'000; // 2024-01-05 10:00 UTC

// A candle with four equal prices and no volume, which is what a single price leaves behind when
// it opens a new bucket.
OhlcCandle flat(qint64 t, double p) {
    return OhlcCandle{t, p, p, p, p, 0};
}

TEST(LiveCandleUpdater, QuotePriceTable) {
    // Zero and NaN both count as a missing price. A usable last price wins, so 105 beats the
    // midpoint 101; without one the midpoint of ask and bid is used, then whichever side is
    // present, then 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double ask, bid, last, want;
    } cases[] = {{102, 100, 0, 101},   {102, 0, nan, 102}, {0, 0, 0, 0},
                 {102, 100, 105, 105}, {0, 99, 0, 99},     {nan, nan, nan, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ask << " " << c.bid << " " << c.last);
        EXPECT_DOUBLE_EQ(LiveCandleUpdater::quotePrice(c.ask, c.bid, c.last), c.want);
    }
    // With no usable price there is nothing to apply, and the empty result reports that the
    // candles did not change.
    EXPECT_FALSE(LiveCandleUpdater::applyQuote(kTen, {flat(kTen, 100)}, 5 * kMin, 0, 0, 0, 0, true));
}

TEST(LiveCandleUpdater, BucketsMoveTheLastCandleOrOpenANewOne) {
    const OhlcCandles list{flat(kTen, 100)};
    // 10:03 falls in the bucket that starts at 10:00, so the existing candle moves and the list
    // keeps its size.
    auto same = LiveCandleUpdater::applyPrice(kTen + 3 * kMin, list, 5 * kMin, 101, 0, true);
    ASSERT_TRUE(same);
    ASSERT_EQ(same->size(), 1);
    EXPECT_EQ(same->last().close, 101);
    EXPECT_GE(same->last().high, 101);
    // 10:06 rounds down to 10:05, so the new candle carries the start of its bucket and not the
    // time of the price.
    auto next = LiveCandleUpdater::applyPrice(kTen + 6 * kMin, list, 5 * kMin, 101, 0, true);
    ASSERT_TRUE(next);
    ASSERT_EQ(next->size(), 2);
    EXPECT_EQ(next->last(), flat(kTen + 5 * kMin, 101));
    // The same price again changes nothing.
    EXPECT_FALSE(LiveCandleUpdater::applyPrice(kTen + 4 * kMin, *same, 5 * kMin, 101, 0, true));
}

TEST(LiveCandleUpdater, LatePriceMovesCloseButNeverVolume) {
    OhlcCandle last = flat(kTen, 100);
    last.volume = 7;
    // 9:59 lies before the last candle's bucket. The price still moves that candle's close and
    // low, but the volume of 5 passed with it is dropped and 7 stays.
    auto late = LiveCandleUpdater::applyPrice(kTen - kMin, {last}, 5 * kMin, 99, 5, false);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->last().close, 99);
    EXPECT_EQ(late->last().low, 99);
    EXPECT_EQ(late->last().volume, 7);
    auto sameBucket = LiveCandleUpdater::applyPrice(kTen + kMin, {last}, 5 * kMin, 100, -5, false);
    EXPECT_FALSE(sameBucket) << "a negative volume adds nothing";
    auto added = LiveCandleUpdater::applyPrice(kTen + kMin, {last}, 5 * kMin, 100, 3, false);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->last().volume, 10);
}

TEST(LiveCandleUpdater, RebaseRules) {
    // Candles below, within and just under the band around 109.
    OhlcCandles list{OhlcCandle{kTen - 3 * kMin, 60, 62, 59, 61, 0}, OhlcCandle{kTen - 2 * kMin, 101, 102, 100, 101, 0},
                     OhlcCandle{kTen - kMin, 99, 100, 98, 100, 0}};
    // 109 is 9% above the last close, and the band reaches 8% either side of it, 8.72 each way.
    // The middle candle's high of 102 is inside, so it stays beside the new one; the last candle's
    // high of 100 falls short of 100.28.
    auto rebased = LiveCandleUpdater::applyPrice(kTen, list, kMin, 109, 0, true);
    ASSERT_TRUE(rebased);
    ASSERT_EQ(rebased->size(), 2);
    EXPECT_EQ(rebased->first().timeMs, kTen - 2 * kMin) << "the candles wholly outside 100.28–117.72 go";
    EXPECT_EQ(rebased->last(), flat(kTen, 109));
    // Not in live mode: a plain new candle.
    EXPECT_EQ(LiveCandleUpdater::applyPrice(kTen, list, kMin, 109, 0, false)->size(), 4);

    // The second rule needs a gap in time as well as a move. At 104 the band is 95.68 to 112.32,
    // which drops the 88–90 candle and keeps the 99–100 one, so two remain with the new candle; a
    // plain append gives three.
    struct Gap {
        qint64 after;
        double price;
        int wantSize;
        const char* what;
    } gaps[] = {{3, 104, 2, "a 4% move after three intervals rebases (the old low candle goes)"},
                {3, 102, 3, "a 2% move after three intervals appends"},
                {1, 104, 3, "a 4% move in the next interval appends"}};
    for (const Gap& g : gaps) {
        SCOPED_TRACE(g.what);
        const OhlcCandles two{OhlcCandle{kTen - kMin, 89, 90, 88, 89, 0}, OhlcCandle{kTen, 100, 100, 99, 100, 0}};
        auto out = LiveCandleUpdater::applyPrice(kTen + g.after * kMin, two, kMin, g.price, 0, true);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), g.wantSize);
        EXPECT_EQ(out->last(), flat(kTen + g.after * kMin, g.price));
    }
}

TEST(LiveCandleUpdater, AggregatesTicksIntoBuckets) {
    // The samples are not in time order, yet the bucket must open with 10 from second 10 and close
    // with 12 from second 40. The zero at second 50 is skipped, or it would pull the low to 0.
    // Second 65 belongs to the next minute.
    QList<ChartTickSample> samples{{0, 0, 11, 0, kTen + 65'000},
                                   {0, 0, 10, 0, kTen + 10'000},
                                   {0, 0, 12, 0, kTen + 40'000},
                                   {0, 0, 0, 0, kTen + 50'000}};
    const OhlcCandles candles = LiveCandleUpdater::aggregateTicks(samples, kMin);
    ASSERT_EQ(candles.size(), 2);
    EXPECT_EQ(candles[0], (OhlcCandle{kTen, 10, 12, 10, 12, 0}));
    EXPECT_EQ(candles[1], flat(kTen + kMin, 11));
    const QList<ChartTickSample> midpoints{{102, 100, 0, 0, kTen}};
    EXPECT_EQ(LiveCandleUpdater::aggregateTicks(midpoints, kMin).first().close, 101);
}

} // namespace
} // namespace brakenvale
