/*
 * Checks the geometry and texts of the binary trade overlay without drawing anything. Two simple
 * functions stand in for the chart's axes, so each expected position can be worked out by hand
 * from a price or a time. Open trades go through the segment and profit band functions, settled
 * ones through the card placement.
 */
#include "features/chart_windows/presentation/chart_binary_trade_overlay.h"

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// Prices map to y = 1000 - price; times to x = time (none below 0 or past 10000).
const ChartPriceToY kPriceToY = [](double price) -> std::optional<double> { return 1000 - price; };
const ChartTimeToX kTimeToX = [](qint64 t) -> std::optional<double> {
    if (t < 0 || t > 10000)
        return std::nullopt;
    return double(t);
};
// Times from 801 to 10000 still have an x, but one right of this area, which is how a trade gets
// to run past the edge.
const QSizeF kArea(800, 600);

// With a stake of 100 and a payout of 80 percent a winning trade shows +180 and a losing one -100.
ChartBinaryTradeSpan span(const char* id, double entry, qint64 start, qint64 end, bool up = true) {
    ChartBinaryTradeSpan s;
    s.tradeId = QString::fromLatin1(id);
    s.entryPrice = entry;
    s.openEpochMs = start;
    s.expiryEpochMs = end;
    s.isUp = up;
    s.amount = 100;
    s.payoutPercent = 80;
    return s;
}

} // namespace

TEST(BinaryTradeOverlay, SpansClampToTheChartAndShowOneNodeWhenTheirEndsMeet) {
    const auto segments = binarySpanSegments(
        {span("a", 700, 100, 5000), span("b", 600, 200, 200), span("c", 0, 100, 200), span("d", 995, 300, 400)},
        kPriceToY, kTimeToX, kArea);
    // Span c has an entry price of 0 and gets no segment, so index 2 is span d.
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].x2, 800) << "an end past the chart is drawn up to its edge";
    EXPECT_TRUE(segments[0].drawLine && segments[0].secondNode);
    EXPECT_FALSE(segments[1].drawLine || segments[1].secondNode);
    // The price 995 maps to y = 5, which is moved down to 8.
    EXPECT_EQ(segments[2].y, 8) << "held 8 inside the top";
    EXPECT_TRUE(binarySpanSegments({span("a", 700, 100, 500)}, kPriceToY, kTimeToX, QSizeF(7, 600)).isEmpty());
}

TEST(BinaryTradeOverlay, NearbyTradesShareABandAndBandsKeepTheirGap) {
    // The entries lie at y 300, 310 and 330. The first two share a band with its top at 294; the
    // third would start at 319, but the gap of 26 pushes it to 320 or lower.
    const auto bands = binaryPnlBands({span("a", 700, 400, 900), span("b", 690, 500, 900), span("c", 670, 600, 900)},
                                      kPriceToY, kTimeToX, kArea, 700);
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].labels.size(), 2);
    EXPECT_DOUBLE_EQ(bands[0].top, 305 - 11) << "centred on the mean y of 300 and 310";
    EXPECT_GE(bands[1].top, bands[0].top + 26);
    // The row ends just before the start node of its last trade.
    EXPECT_DOUBLE_EQ(bands[0].left, 500 - (72 * 2 + 4) - 6);
    // An UP trade at its entry is undecided; above it wins stake plus payout.
    EXPECT_EQ(bands[0].labels[1], QStringLiteral("+180 ₹")); // b: entry 690, price 700
    // A difference this small counts as no difference, so the trade is neither won nor lost.
    EXPECT_EQ(binarySpanLivePnlLabel(span("x", 100, 1, 2), 100.000000005), QStringLiteral("0 ₹"));
    EXPECT_EQ(binarySpanLivePnlLabel(span("x", 100, 1, 2, false), 101), QStringLiteral("-100 ₹"));
}

TEST(BinaryTradeOverlay, ResultCardsSitBesideTheirPoint) {
    ChartBinaryTradeResult near;
    near.tradeId = QStringLiteral("1");
    near.settledEpochMs = 100;
    near.exitPrice = 500;
    near.won = true;
    near.pnl = 85;
    ChartBinaryTradeResult far = near;
    far.settledEpochMs = 400;
    ChartBinaryTradeResult off = near;
    off.settledEpochMs = 20000;
    off.won = false;
    const auto placed = binaryResultPlacements({near, far, off}, kPriceToY, kTimeToX, kArea);
    ASSERT_EQ(placed.size(), 3);
    EXPECT_FALSE(placed[0].pointerOnRight);
    EXPECT_DOUBLE_EQ(placed[0].card.left(), 108);
    EXPECT_TRUE(placed[1].pointerOnRight);
    // At x = 400 the card goes to the left of its point and starts at 224.
    EXPECT_DOUBLE_EQ(placed[1].card.left(), 400 - 176);
    EXPECT_DOUBLE_EQ(placed[2].x, 800 - 120) << "a time off the axis is placed 120 from the right";
    EXPECT_EQ(placed[0].moneyText, QStringLiteral("+85.00 ₹"));
    // This result still has the pnl of 85 copied from the first, but a lost trade shows 0.00.
    EXPECT_EQ(placed[2].moneyText, QStringLiteral("0.00 ₹"));
}
