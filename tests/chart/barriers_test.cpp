/*
 * Paints horizontal and vertical barriers on a small white image and checks the result in two
 * ways: through the paint info the horizontal painter keeps, and by looking for inked pixels. The
 * canvas maps an epoch straight to x and a quote to y = 200 - quote, so expected positions can be
 * worked out by hand. A barrier first gets its visible window through update and is then painted.
 * Replacing one barrier by another goes through didUpdate, and the paint that ends the animation
 * drops the old extent.
 */
#include "chart/series/barriers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale::chart {
namespace {

struct BarrierCanvas {
    BarrierCanvas() : image(400, 200, QImage::Format_ARGB32_Premultiplied) { image.fill(Qt::white); }
    // A call draws over what is already on the image, so a test that looks at the pixels of a
    // second barrier needs a new canvas. The local painter ends on return, before pixels are read.
    void paint(ChartData& barrier, double progress = 1) {
        QPainter canvas(&image);
        barrier.paint(ChartPaintArgs{canvas, QSizeF(400, 200), [](Epoch e) { return double(e); },
                                     [](double q) { return 200 - q; }, AnimationInfo{progress, 1}, config, theme,
                                     ChartScaleModel{1, 1000}, nullptr});
    }
    QImage image;
    ChartConfig config{2, 60000, {}};
    ChartDefaultLightTheme theme;
};

std::shared_ptr<HorizontalBarrier> barrierAt(double quote,
                                             std::shared_ptr<const HorizontalBarrierStyle> style = nullptr,
                                             HorizontalBarrier::Options options = {}) {
    auto barrier = std::make_shared<HorizontalBarrier>(quote, std::move(style), options);
    barrier->update(0, 400);
    return barrier;
}

// The record belongs to the barrier's painter, so the reference must not outlive the barrier, and
// it tells something only after a paint.
const HorizontalBarrierPaintInfo& lastPaintOf(const HorizontalBarrier& barrier) {
    return dynamic_cast<const HorizontalBarrierPainter*>(barrier.painter())->lastPaint();
}

TEST(HorizontalBarrier, ALabelOutsideTheChartSticksToTheEdgeWithChevrons) {
    // A label is 24 px high, so clamping keeps its centre 12 px inside: quote 250 maps to y = -50
    // and sticks at 12, quote -50 maps to 250 and sticks at 200 - 12 = 188.
    struct Case {
        double quote;
        double y;
        BarrierArrowType arrow;
    } const cases[] = {
        {250, 12, BarrierArrowType::upward}, // above the chart (y -50)
        {-50, 188, BarrierArrowType::downward},
        {100, 100, BarrierArrowType::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quote);
        auto barrier = barrierAt(c.quote);
        BarrierCanvas canvas;
        canvas.paint(*barrier);
        const auto& info = lastPaintOf(*barrier);
        EXPECT_DOUBLE_EQ(info.y, c.y);
        EXPECT_EQ(info.arrow, c.arrow);
        EXPECT_EQ(info.lineDrawn, c.arrow == BarrierArrowType::none);
        EXPECT_DOUBLE_EQ(info.labelRect.height(), 24);
        EXPECT_NEAR(info.labelRect.right(), 396, 1e-9);
        if (c.arrow == BarrierArrowType::none)
            continue;
        // Chevrons 11 px left of the label, in the label background colour (black by default).
        const int arrowX = static_cast<int>(info.labelRect.left()) - 11;
        bool inked = false;
        for (int y = static_cast<int>(c.y) - 7; y <= static_cast<int>(c.y) + 7; ++y)
            for (int x = arrowX - 3; x <= arrowX + 3; ++x)
                inked = inked || canvas.image.pixel(x, y) != 0xFFFFFFFFu;
        EXPECT_TRUE(inked);
        // No dashed line when the label is clamped.
        EXPECT_EQ(canvas.image.pixel(50, static_cast<int>(c.y)), 0xFFFFFFFFu);
    }
}

TEST(HorizontalBarrier, VisibilityDecidesWhetherTheQuoteWidensTheRange) {
    auto keep = barrierAt(250);
    EXPECT_TRUE(std::isnan(keep->minValue()));
    HorizontalBarrier::Options force;
    force.visibility = HorizontalBarrierVisibility::forceToStayOnRange;
    auto forced = barrierAt(250, nullptr, force);
    // A forced barrier reports its quote as both minimum and maximum, a range without height. The
    // NaN above means that the other kind claims nothing.
    EXPECT_DOUBLE_EQ(forced->minValue(), 250);
    EXPECT_DOUBLE_EQ(forced->maxValue(), 250);
    BarrierCanvas canvas;
    canvas.paint(*forced);
    // This canvas still maps 250 to y = -50, above the top edge, yet no arrow is wanted: the
    // forced kind is not clamped, wherever its y falls.
    EXPECT_EQ(lastPaintOf(*forced).arrow, BarrierArrowType::none);
}

TEST(HorizontalBarrier, AShortLineRunsFromTheLabelToTheEpoch) {
    HorizontalBarrier::Options marker;
    marker.epoch = 100;
    marker.longLine = false;
    auto barrier = barrierAt(100, nullptr, marker);
    BarrierCanvas canvas;
    canvas.paint(*barrier);
    EXPECT_TRUE(lastPaintOf(*barrier).lineDrawn);
    bool dashLeftOfEpoch = false;
    // The epoch is at x = 100; stopping short of 96 leaves a few pixels for the end of the line.
    for (int x = 0; x < 96; ++x)
        dashLeftOfEpoch = dashLeftOfEpoch || canvas.image.pixel(x, 100) != 0xFFFFFFFFu;
    EXPECT_FALSE(dashLeftOfEpoch);
    marker.epoch = 390; // right of the label's left edge: no line
    auto late = barrierAt(100, nullptr, marker);
    BarrierCanvas other;
    other.paint(*late);
    EXPECT_FALSE(lastPaintOf(*late).lineDrawn);
}

TEST(HorizontalBarrier, TransparentLabelBackgroundGivesArrowsTheStyleColour) {
    auto style = std::make_shared<HorizontalBarrierStyle>();
    // Zero alpha makes the background invisible, so chevrons in that colour could not be seen and
    // the style's own colour has to take over.
    style->labelBackgroundColor = QColor::fromRgba(0x00000000);
    style->color = QColor(Qt::red);
    auto barrier = barrierAt(250, style);
    BarrierCanvas canvas;
    canvas.paint(*barrier);
    const auto& info = lastPaintOf(*barrier);
    const int arrowX = static_cast<int>(info.labelRect.left()) - 11;
    int reddish = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = arrowX - 4; x <= arrowX + 4; ++x) {
            const QRgb px = canvas.image.pixel(x, y);
            reddish += (qRed(px) > 200 && qGreen(px) < 150) ? 1 : 0;
        }
    EXPECT_GT(reddish, 0);
    // The label itself has no background painted.
    EXPECT_EQ(
        canvas.image.pixel(static_cast<int>(info.labelRect.left()) + 1, static_cast<int>(info.labelRect.top()) + 1),
        0xFFFFFFFFu);
    // The default style's text is 8 px narrower than its label.
    const auto& layout = makeTextPainter(info.labelText, style->textStyle);
    EXPECT_NEAR(info.labelRect.width() - layout.width, 8, 1e-9);
}

TEST(HorizontalBarrier, AnimatesFromTheExtentItReplaced) {
    auto old = barrierAt(100, nullptr, {std::nullopt, QStringLiteral("live"), true, {}});
    auto next = barrierAt(110, nullptr, {std::nullopt, QStringLiteral("live"), true, {}});
    EXPECT_EQ(next->id(), old->id());
    EXPECT_TRUE(next->didUpdate(old.get()));
    ASSERT_TRUE(next->previousObject());
    BarrierCanvas canvas;
    canvas.paint(*next, 0.5);
    // Half way from 100 to 110 the label shows the moving value, 105.00, not the target.
    EXPECT_EQ(lastPaintOf(*next).labelText, QStringLiteral("105.00"));
    EXPECT_TRUE(next->previousObject());
    canvas.paint(*next, 1);
    EXPECT_FALSE(next->previousObject());

    // An equal extent keeps the animation that is still running.
    auto moving = barrierAt(120, nullptr, {std::nullopt, QStringLiteral("live"), true, {}});
    moving->didUpdate(old.get());
    auto same = barrierAt(120, nullptr, {std::nullopt, QStringLiteral("live"), true, {}});
    EXPECT_FALSE(same->didUpdate(moving.get()));
    ASSERT_TRUE(same->previousObject());
    // The running move went from 100 to 120. Taking the quote of the replaced barrier as the start
    // would give 120 and end the slide at once; the 100 it was moving from is kept instead.
    EXPECT_DOUBLE_EQ(*same->previousObject()->lowQuote, 100);
}

TEST(Barriers, DefaultIdsAndRanges) {
    const HorizontalBarrier plain(10, nullptr, {});
    EXPECT_TRUE(plain.id().endsWith(QStringLiteral("nullnulltrue")));
    const VerticalBarrier now(500, nullptr);
    EXPECT_TRUE(now.id().endsWith(QStringLiteral("live_price_now")));
    VerticalBarrier far(10'000, nullptr);
    far.update(0, 400);
    EXPECT_FALSE(far.isOnRange());
    EXPECT_TRUE(std::isnan(far.maxValue()));
    VerticalBarrier near(450, nullptr, 50.0);
    near.update(0, 400);
    EXPECT_TRUE(near.isOnRange());
    EXPECT_DOUBLE_EQ(near.maxValue(), 50);
    EXPECT_TRUE(near.shouldRepaint(&far));
}

TEST(VerticalBarrier, DashesRunFromAboveTheTimeLabelsToTheTop) {
    VerticalBarrier barrier(200, nullptr);
    barrier.update(0, 400);
    BarrierCanvas canvas;
    canvas.paint(barrier);
    // Bottom-anchored dashes: [180, 177], [174, 171], ... up to the top; nothing below y 180.
    EXPECT_NE(canvas.image.pixel(200, 178), 0xFFFFFFFFu);
    // Dashes and gaps are 3 px each. Row 176 lies in the gap between 177 and 174; row 4 lies in
    // the dash from 6 to 3, the thirtieth from the bottom. The 20 px under 180 stay free for the
    // time labels.
    EXPECT_EQ(canvas.image.pixel(200, 176), 0xFFFFFFFFu);
    EXPECT_NE(canvas.image.pixel(200, 4), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.image.pixel(200, 185), 0xFFFFFFFFu);
}

} // namespace
} // namespace brakenvale::chart
