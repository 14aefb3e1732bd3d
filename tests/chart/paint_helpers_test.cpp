/*
 * Checks the chart's painting helpers in three ways: by calling those that return plain values, by
 * reading pixels back from images, and by capturing the lines sent to a paint engine. The capture
 * path runs from a QPainter through a recording device into its engine, whose list is then turned
 * into dashes and compared exactly. Where a test paints, the painter is finished before the
 * results are read. Rendered text and soft edges are checked with tolerances, as their pixels are
 * not exact.
 */
#include "chart/helpers/paint_helpers.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale::chart {
namespace {

// A paint device that records the lines drawn on it, so dash lists can be read back exactly.
class RecordingPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating operations itself, so lines reach
    // drawLines as they were given.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Pen and transform changes are ignored, so the recording holds coordinates and no colours.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            recorded.push_back(lines[i]);
    }
    // Integer lines are converted to QLineF, so both overloads feed one list in drawing order.
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            recorded.push_back(QLineF(lines[i]));
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<QLineF> recorded;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int width, int height) : m_width(width), m_height(height) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // The reference points into the engine and is valid just as long as the device lives.
    const std::vector<QLineF>& lines() const { return m_engine.recorded; }

protected:
    // QPainter asks for these when it begins on the device. The width and height are the canvas
    // size that painting code can clip against; the fixed values describe an unscaled 96 dpi
    // screen.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the ratio multiplied by its fixed scale, so a ratio of 1
            // is the scale itself.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }

private:
    int m_width;
    int m_height;
    // Mutable because paintEngine() is const yet has to hand out an engine that can be written to.
    mutable RecordingPaintEngine m_engine;
};

// Keeps the x ends and their direction: a dash drawn leftwards has from greater than to. The y is
// the same for all dashes and is dropped. The width matters to the tests of clipping.
std::vector<ChartDash> recordedHorizontal(double x1, double x2, int width = 200) {
    RecordingDevice device(width, 50);
    {
        // The inner scope ends the painter before the lines are read and before the device is
        // destroyed.
        QPainter canvas(&device);
        paintHorizontalDashedLine(canvas, Qt::black, x1, x2, 10);
    }
    std::vector<ChartDash> out;
    for (const QLineF& line : device.lines())
        out.push_back({line.x1(), line.x2()});
    return out;
}

TEST(DashedLines, DashesAreCountedFromTheFirstEnd) {
    using Dashes = std::vector<ChartDash>;
    // Dashes are 3 long and start 6 apart. From 50 to 60 they start at 50 and 56; the next start,
    // 62, is past the end.
    struct Case {
        double x1;
        double x2;
        Dashes dashes;
    } const cases[] = {
        {0, 10, {{0, 3}, {6, 9}}},
        {0, 7, {{0, 3}, {6, 9}}},   // the last dash overshoots by 2
        {10, 0, {{10, 7}, {4, 1}}}, // leftwards; the next start, -2, is below 0
        {5, 5, {{5, 2}}},           // one dash to the left
        {50, 60, {{50, 53}, {56, 59}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " to " << c.x2);
        EXPECT_EQ(recordedHorizontal(c.x1, c.x2), c.dashes);
    }
    // A NaN end has to give no dashes at all.
    EXPECT_TRUE(recordedHorizontal(std::nan(""), 10).empty());
}

TEST(DashedLines, AFarEndIsClippedToTheCanvasWithItsPhaseKept) {
    // A barrier label at x 150 with a line to an epoch far to the left: only visible dashes.
    const auto far = recordedHorizontal(150, -1e11, 200);
    ASSERT_FALSE(far.empty());
    // Starts run 150, 144, ... 0, which makes 26 dashes. Walking the whole line would take more
    // than 16 billion.
    EXPECT_LE(far.size(), 26u);
    EXPECT_EQ(far.front(), (ChartDash{150, 147}));
    EXPECT_EQ(far.back(), (ChartDash{0, -3}));
    // A start far to the left of the canvas: the first dash drawn still sits on the x1 + 6k grid.
    const double x1 = -1e10 + 1;
    const auto shifted = recordedHorizontal(x1, 100, 200);
    ASSERT_FALSE(shifted.empty());
    // A visible dash starts between -3 and 100, a span that holds at most 18 starts on a grid of
    // 6.
    EXPECT_LE(shifted.size(), 19u);
    // The number of periods from x1 to the first dash must be whole. It is near 1.67e9, where
    // doubles are about 2.4e-7 apart, hence the tolerance of 1e-6.
    const double k = (shifted.front().from - x1) / 6;
    EXPECT_NEAR(k, std::round(k), 1e-6);
    EXPECT_GE(shifted.front().to, 0);
    EXPECT_LE(shifted.back().from, 100);
    // The same lists without a canvas limit.
    EXPECT_EQ(horizontalDashes(0, 10, -1e9, 1e9), (std::vector<ChartDash>{{0, 3}, {6, 9}}));
}

// Counting starts at the bottom and goes towards smaller y: from 10 the dashes start at 10 and 4,
// and the next start, -2, is above the top at 0.
TEST(DashedLines, VerticalDashesRunUpFromTheBottom) {
    EXPECT_EQ(verticalDashes(0, 10, -1e9, 1e9), (std::vector<ChartDash>{{10, 7}, {4, 1}}));
    EXPECT_TRUE(verticalDashes(20, 10, -1e9, 1e9).empty()); // top below bottom
    const auto clipped = verticalDashes(-1e12, 100, 0, 100);
    EXPECT_EQ(clipped.back(), (ChartDash{4, 1})); // the next dash, [-2, -5], lies above the canvas
    // Starts run 100, 94, ... 4, which is 17 dashes however far away the top is.
    EXPECT_LE(clipped.size(), 18u);
}

TEST(PaintHelpers, ExtremesTextColourAndLabelWidth) {
    const double nan = std::nan("");
    // A NaN gives way to the other operand, and the result is NaN when both are.
    EXPECT_EQ(safeMin(nan, 2), 2);
    EXPECT_TRUE(std::isnan(safeMax(nan, nan)));
    EXPECT_EQ(safeMin(1, 2), 1);
    EXPECT_EQ(safeMax(1, nan), 1);
    EXPECT_EQ(calculateTextColor(Qt::white), QColor(Qt::black));
    EXPECT_EQ(calculateTextColor(Qt::black), QColor(Qt::white));
    // This grey has channels of 158, above the middle of 0 to 255, and still takes white text, so
    // a switch to black at half brightness would fail here.
    EXPECT_EQ(calculateTextColor(QColor::fromRgba(0xFF9E9E9E)), QColor(Qt::white));
    ChartTextStyle style;
    style.fontSize = 10;
    EXPECT_EQ(chartQuoteText(1.5, 4), QStringLiteral("1.5000"));
    EXPECT_DOUBLE_EQ(labelWidth(style, 4, 1.5), makeTextPainter(QStringLiteral("1.5000"), style).width);
    // Tabular digits: every price of one length is one width.
    EXPECT_DOUBLE_EQ(labelWidth(style, 2, 11.11), labelWidth(style, 2, 88.88));
}

TEST(PaintHelpers, DotsChevronsAndTextAnchors) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter canvas(&image);
        paintDotWithGlow(canvas, QPointF(30, 30), {QColor(Qt::red), 3, 8, true, false});
    }
    EXPECT_EQ(image.pixel(30, 30), 0xFFFFFFFFu); // invisible, even with a glow
    {
        QPainter canvas(&image);
        paintDotWithGlow(canvas, QPointF(30, 30), {QColor(Qt::red), 3, 8, true, true});
    }
    EXPECT_NE(image.pixel(30, 30), 0xFFFFFFFFu);
    // This pixel is 6 to the right of the centre, between the sizes 3 and 8 passed above.
    EXPECT_NE(image.pixel(36, 30), 0xFFFFFFFFu); // the glow reaches beyond the dot

    const QPainterPath up = getUpwardArrowPath(10, 10, 4);
    ASSERT_EQ(up.elementCount(), 3);
    // The points run right arm, tip, left arm. For size 4 the arms are 2 to either side of the
    // centre, and the tip is 1 above it, as y grows downwards.
    EXPECT_EQ(QPointF(up.elementAt(0)), QPointF(12, 11));
    EXPECT_EQ(QPointF(up.elementAt(1)), QPointF(10, 9));
    EXPECT_EQ(QPointF(up.elementAt(2)), QPointF(8, 11));
    const QPainterPath down = getDownwardArrowPath(10, 10, 4);
    EXPECT_EQ(QPointF(down.elementAt(1)), QPointF(10, 11));

    ChartTextStyle style;
    style.fontSize = 10;
    style.color = QColor(Qt::black);
    const auto& layout = makeTextPainter(QStringLiteral("8888"), style);
    EXPECT_EQ(&layout, &makeTextPainter(QStringLiteral("8888"), style)); // laid out once
    QImage text(100, 40, QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::white);
    {
        QPainter canvas(&text);
        paintWithTextPainter(canvas, QPointF(90, 20), layout, QPointF(1, 0)); // right-centre anchor
    }
    // Finds the last column with clearly dark ink; the threshold leaves out faint antialiased
    // edges. If nothing is drawn it stays -1 and fails the lower bound. The right edge belongs at
    // 90, and the lower limit of 84 leaves room for blank space beside the last glyph.
    int rightmost = -1;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 40; ++y)
            if (qGray(text.pixel(x, y)) < 128)
                rightmost = std::max(rightmost, x);
    EXPECT_GE(rightmost, 84);
    EXPECT_LE(rightmost, 90);
}

// The loading stripes: 32 periods across the longer side along x + y, the first half of each
// lit, drifting with the progress, nothing right of the bound.
TEST(PaintHelpers, LoadingStripesKeepTheirPeriodMoveWithProgressAndStayLeftOfTheBound) {
    const auto paint = [](const QSize& size, double progress, double right) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::Antialiasing);
        paintLoadingAnimation(canvas, QSizeF(size), progress, right);
        // The painter must be ended before the image is returned, since the image may be moved
        // while the painter still exists.
        canvas.end();
        return image;
    };
    QImage black(300, 100, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    // A zero or NaN bound, a NaN progress and an infinite bound must each leave the picture
    // untouched.
    EXPECT_EQ(paint(black.size(), 0.3, 0), black);
    EXPECT_EQ(paint(black.size(), 0.3, std::nan("")), black);
    EXPECT_EQ(paint(black.size(), std::nan(""), 200), black);
    EXPECT_EQ(paint(black.size(), 0.3, std::numeric_limits<double>::infinity()), black);
    // One size is wider and the other taller, so the longer side that sets the period is the width
    // once and the height once.
    for (const QSize size : {QSize(300, 100), QSize(100, 320)})
        for (const double progress : {0.0, 0.25, 0.5, 0.99}) {
            SCOPED_TRACE(
                QStringLiteral("%1x%2 at %3").arg(size.width()).arg(size.height()).arg(progress).toStdString());
            const double right = size.width() * 0.6;
            const QImage image = paint(size, progress, right);
            const double period = std::max(size.width(), size.height()) / double(kLoadingStripes);
            // Where a lit half begins along x + y. For 300 by 100 at 0.25 with 32 periods, the
            // period is 9.375 and 75 + 180 = 255 leaves a phase of 1.875.
            const double phase = std::fmod(progress * std::max(size.width(), size.height()) + right, period);
            int lit = 0, dark = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const bool on = qRed(image.pixel(x, y)) > 0;
                    // Columns next to the bound may be partly covered, so they are skipped: with a
                    // bound of 180, columns 179 to 181 go unchecked and 182 onwards must be black.
                    if (x > right + 1) {
                        ASSERT_FALSE(on) << x << "," << y;
                        continue;
                    }
                    if (x + 1 >= right)
                        continue;
                    // The pixel centre lies at x + y + 1 along the diagonal. fmod keeps the sign
                    // of its input, so a period is added and the remainder taken again: -0.875
                    // becomes 8.5.
                    const double at = std::fmod(std::fmod(x + y + 1 - phase, period) + period, period);
                    // A pixel reaches 1 to either side of its centre along x + y, so staying 1.5
                    // from a stripe edge avoids blended pixels.
                    if (at > 1.5 && at < period / 2 - 1.5) {
                        ASSERT_TRUE(on) << x << "," << y;
                        ++lit;
                    } else if (at > period / 2 + 1.5 && at < period - 1.5) {
                        ASSERT_FALSE(on) << x << "," << y;
                        ++dark;
                    }
                }
            // Guards against the margins skipping so much that the checks above prove nothing.
            EXPECT_GT(lit, 1000);
            EXPECT_GT(dark, 1000);
        }
}

TEST(YAxisConfig, ClipsPaintingLeftOfThePriceLabels) {
    YAxisConfig config;
    EXPECT_FALSE(config.labelWidth());
    EXPECT_DOUBLE_EQ(config.setLabelWidth(60), 60);
    QImage image(200, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter canvas(&image);
        // The callback fills the whole canvas, but with labels 60 wide on a canvas of 200 the
        // paint must stop at 140. Columns 139 and 141 are read below, one on each side of that
        // edge.
        config.yAxisClipping(canvas, QSizeF(200, 50), [&] { canvas.fillRect(QRect(0, 0, 200, 50), Qt::black); });
        // This rectangle lies inside the label strip, so it shows up just when the clip has been
        // lifted.
        canvas.fillRect(QRect(190, 0, 10, 10), Qt::red); // the clip is gone afterwards
    }
    EXPECT_EQ(image.pixel(139, 10), 0xFF000000u);
    EXPECT_EQ(image.pixel(141, 10), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(195, 5), QColor(Qt::red).rgba());
}

} // namespace
} // namespace brakenvale::chart
