#include "chart/painters/chart_painters.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale::chart {
namespace {

// A canvas with simple conversions: one minute is 10 px (x = epoch / 6000), y = 200 - 10 × quote.
struct ProbeCanvas {
    ProbeCanvas() : image(300, 200, QImage::Format_ARGB32_Premultiplied) { image.fill(Qt::white); }
    ChartPaintArgs args(QPainter& canvas, double progress = 1) const {
        return ChartPaintArgs{canvas,
                              QSizeF(300, 200),
                              [](Epoch e) { return double(e) / 6000.0; },
                              [](double q) { return 200 - 10 * q; },
                              AnimationInfo{progress, 1},
                              config,
                              theme,
                              ChartScaleModel{6000, 60000},
                              nullptr};
    }
    void paint(ChartData& series, double progress = 1) {
        QPainter canvas(&image);
        series.paint(args(canvas, progress));
    }
    int countColor(QRgb color, const QRect& area) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == color ? 1 : 0;
        return n;
    }
    QImage image;
    ChartConfig config{2, 60000, {}};
    ChartDefaultLightTheme theme;
};

Candle candleAt(int minute, double open, double close, double high, double low) {
    const Epoch e = minute * 60000;
    return Candle(e, high, low, open, close, e);
}

TEST(CandlePainter, ColoursBySideAndBodiesOfSixTenths) {
    const CandleList candles(std::vector<Candle>{candleAt(5, 2, 8, 9, 1),    // rising
                                                 candleAt(10, 8, 3, 9, 1),   // falling
                                                 candleAt(15, 5, 5, 9, 1)}); // flat
    CandleSeries series(candles);
    series.update(0, 20 * 60000);
    ProbeCanvas probe;
    probe.paint(series);
    const CandleStyle style = probe.theme.candleStyle();
    // Rising body at x 50: from y 120 (open 8... close 8 → y 120) down to y 180 (open 2).
    EXPECT_EQ(probe.image.pixel(50, 150), style.positiveColor.rgba());
    EXPECT_EQ(probe.image.pixel(100, 150), style.negativeColor.rgba());
    // Bodies are 6 px wide (0.6 × 10 px): columns 47..52 of the rising one.
    EXPECT_EQ(probe.countColor(style.positiveColor.rgba(), QRect(40, 150, 20, 1)), 6);
    // The wick reaches the high (y 110) beyond the body.
    EXPECT_EQ(probe.image.pixel(50, 113), style.positiveLineColor.rgba());
    // Flat candle: a line of body width at y 150 in the falling wick colour, and its wick.
    EXPECT_GE(probe.countColor(style.negativeLineColor.rgba(), QRect(140, 149, 20, 3)), 6);
    EXPECT_EQ(probe.image.pixel(150, 115), style.negativeLineColor.rgba());
}

TEST(CandlePainter, OneVisibleCandleDrawsNothing) {
    CandleSeries series(CandleList(std::vector<Candle>{candleAt(5, 2, 8, 9, 1)}));
    series.update(0, 20 * 60000);
    ProbeCanvas probe;
    probe.paint(series);
    EXPECT_EQ(probe.countColor(0xFFFFFFFF, QRect(0, 0, 300, 200)), 300 * 200);
}

TEST(CandlePainter, TheLastCandleSlidesAtHalfProgress) {
    const std::vector<Candle> before = {candleAt(5, 4, 6, 7, 3), candleAt(10, 4, 6, 7, 3)};
    auto old = std::make_shared<CandleSeries>(CandleList(before));
    old->update(0, 30 * 60000);
    std::vector<Candle> after = before;
    after.push_back(candleAt(20, 6, 10, 12, 5)); // a new candle two minutes later, close 10
    CandleSeries next{CandleList(after)};
    ASSERT_TRUE(next.didUpdate(old.get()));
    next.update(0, 30 * 60000);
    ProbeCanvas probe;
    probe.paint(next, 0.5);
    const CandleStyle style = probe.theme.candleStyle();
    // Half way between x 100 and x 200, close half way between 6 and 10 (y 120 ... the open 6 at y 140).
    EXPECT_EQ(probe.image.pixel(150, 130), style.positiveColor.rgba());
    EXPECT_EQ(probe.image.pixel(200, 130), 0xFFFFFFFFu);
    // The wick stays within the previous candle's high (7, y 130) while animating.
    EXPECT_NE(probe.image.pixel(150, 131), 0xFFFFFFFFu);
    EXPECT_EQ(probe.image.pixel(150, 105), 0xFFFFFFFFu);
}

TEST(LinePainter, HalfProgressPlacesTheLastPointHalfWay) {
    const TickList first(std::vector<Tick>{Tick(0, 5), Tick(600000, 10)}); // x 0 / 100
    auto old = std::make_shared<LineSeries>(first);
    old->update(0, 2'000'000);
    LineSeries next(first.appended(Tick(720000, 12))); // x 120
    next.didUpdate(old.get());
    next.update(0, 2'000'000);
    const auto* painter = dynamic_cast<LinePainter*>(next.painter());
    ASSERT_TRUE(painter);
    const DataLinePathInfo info = painter->createPath([](Epoch e) { return double(e) / 6000.0; },
                                                      [](double q) { return q; }, AnimationInfo{0.5, 1});
    EXPECT_DOUBLE_EQ(info.endPosition.x(), 110);
    EXPECT_DOUBLE_EQ(info.endPosition.y(), 11);
    EXPECT_EQ(info.placedPoints, 3);
}

TEST(LinePainter, NaNsAreSkippedAndALonePointDrawsNothing) {
    const double nan = std::nan("");
    LineSeries gapInMiddle(TickList(std::vector<Tick>{Tick(0, 5), Tick(60000, nan), Tick(120000, 7)}));
    gapInMiddle.update(0, 200000);
    const auto* painter = dynamic_cast<LinePainter*>(gapInMiddle.painter());
    const auto joined = painter->createPath([](Epoch e) { return double(e) / 6000.0; }, [](double q) { return q; }, {});
    EXPECT_EQ(joined.placedPoints, 2);
    EXPECT_DOUBLE_EQ(joined.startPosition.x(), 0);
    EXPECT_DOUBLE_EQ(joined.endPosition.x(), 20);

    // Every earlier value missing: one placed point, whose segment would start at the origin.
    auto style = std::make_shared<LineStyle>();
    style->hasArea = true;
    LineSeries lone(TickList(std::vector<Tick>{Tick(600000, nan), Tick(1200000, nan), Tick(1800000, 10)}),
                    QStringLiteral("LineSeries"), style);
    lone.update(0, 2'000'000);
    ProbeCanvas probe;
    probe.paint(lone);
    EXPECT_EQ(probe.countColor(0xFFFFFFFF, QRect(0, 0, 300, 200)), 300 * 200);
}

TEST(OscillatorLinePainter, FillsTheZonesBeyondTheLevels) {
    // y = 200 - 10q: levels 14 (y 60) and 6 (y 140); the line peaks at 18 and dips to 2.
    std::vector<Tick> ticks;
    const double values[] = {10, 18, 10, 2, 10};
    for (int i = 0; i < 5; ++i)
        ticks.emplace_back(i * 300000, values[i]); // x every 50 px
    LineSeries series{TickList(ticks)};
    OscillatorLinePainter::Options options;
    options.topHorizontalLine = 14;
    options.bottomHorizontalLine = 6;
    OscillatorLinePainter painter(&series, options);
    series.update(0, 1'500'000);
    ProbeCanvas probe;
    {
        QPainter canvas(&probe.image);
        painter.paint(probe.args(canvas));
    }
    QColor zone = OscillatorLinePainter::levelStyle().color;
    auto blueish = [&](QRgb px) { return qBlue(px) > qRed(px) + 10; };
    EXPECT_TRUE(blueish(probe.image.pixel(50, 50)));    // above the top level, under the peak
    EXPECT_TRUE(blueish(probe.image.pixel(150, 150)));  // below the bottom level, over the dip
    EXPECT_EQ(probe.image.pixel(100, 85), 0xFFFFFFFFu); // between the levels, off the line: no zone
    EXPECT_EQ(probe.image.pixel(50, 15), 0xFFFFFFFFu);  // above the peak: no zone
    (void)zone;
}

TEST(ChannelFillPainter, TakesTheColourOfWhicheverLineIsAbove) {
    // The first line falls from 16 to 4, the second rises from 4 to 16: they cross at x 100.
    LineSeries first(TickList(std::vector<Tick>{Tick(0, 16), Tick(600000, 10), Tick(1200000, 4)}));
    LineSeries second(TickList(std::vector<Tick>{Tick(0, 4), Tick(600000, 10), Tick(1200000, 16)}));
    first.update(0, 1'300'000);
    second.update(0, 1'300'000);
    ChannelFillPainter painter(&first, &second, QColor(Qt::red), QColor(Qt::blue));
    ProbeCanvas probe;
    {
        QPainter canvas(&probe.image);
        painter.paint(probe.args(canvas));
    }
    EXPECT_EQ(probe.image.pixel(40, 100), QColor(Qt::red).rgba());   // first above
    EXPECT_EQ(probe.image.pixel(160, 100), QColor(Qt::blue).rgba()); // second above
    EXPECT_EQ(probe.image.pixel(40, 20), 0xFFFFFFFFu);               // outside the channel
}

TEST(BarAndScatterPainters, BarsStandOnZeroAndDotsUseTheDefaultStyle) {
    LineSeries bars(TickList(std::vector<Tick>{Tick(600000, 5), Tick(1200000, -5), Tick(1800000, 3)}));
    bars.update(0, 2'000'000);
    BarPainter painter(&bars, [](double, double current) { return current >= 0; });
    ProbeCanvas probe;
    {
        QPainter canvas(&probe.image);
        canvas.translate(0, -100); // zero level at y 100 in the image
        ChartPaintArgs args = probe.args(canvas);
        painter.paint(args);
    }
    const BarStyle style = probe.theme.barStyle();
    EXPECT_EQ(probe.image.pixel(100, 75), style.positiveColor.rgba());  // 5: from y 50 to 100
    EXPECT_EQ(probe.image.pixel(200, 125), style.negativeColor.rgba()); // -5 hangs to y 150
    EXPECT_EQ(probe.image.pixel(200, 95), 0xFFFFFFFFu);

    LineSeries dots(TickList(std::vector<Tick>{Tick(600000, 5)}));
    dots.update(0, 2'000'000);
    ScatterPainter scatter(&dots);
    ProbeCanvas dotProbe;
    {
        QPainter canvas(&dotProbe.image);
        scatter.paint(dotProbe.args(canvas));
    }
    EXPECT_NE(dotProbe.image.pixel(100, 150), 0xFFFFFFFFu); // one visible dot is drawn
}

// Pixels of two images of one size that differ by more than `tolerance` in any channel.
int pixelsApart(const QImage& a, const QImage& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > tolerance
                     ? 1
                     : 0;
        }
    return n;
}

// Two wandering lines of 60 ticks, x every 5 px, the second starting `lead` ticks later (as a
// slower average does), some ticks missing in the first.
std::pair<TickList, TickList> wanderingLines(unsigned seed, int lead) {
    std::vector<Tick> first;
    std::vector<Tick> second;
    unsigned state = seed;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) % 1000) / 1000.0;
    };
    double a = 10;
    double b = 10;
    for (int i = 0; i < 60; ++i) {
        a += (next() - 0.5) * 3;
        b += (next() - 0.5) * 3;
        const Epoch e = i * 30000;
        first.emplace_back(e, i % 17 == 5 ? std::nan("") : a);
        second.emplace_back(e, i < lead ? std::nan("") : b);
    }
    return {TickList(first), TickList(second)};
}

// The two wandering lines of a seed as series updated over all 60 ticks.
struct WanderingChannel {
    WanderingChannel(unsigned seed, int lead)
        : ticks(wanderingLines(seed, lead)), first(ticks.first, QStringLiteral("a")),
          second(ticks.second, QStringLiteral("b")) {
        first.update(0, 60 * 30000);
        second.update(0, 60 * 30000);
    }
    std::pair<TickList, TickList> ticks;
    LineSeries first;
    LineSeries second;
};

// The channel as path operations cut it: the polygon of both lines, and the area under the first,
// filled with smooth or hard edges.
QImage channelByPathOperations(const LineSeries& first, const LineSeries& second, QRgb firstColor, QRgb secondColor,
                               bool smoothFill, QPointF offset = {}) {
    ProbeCanvas probe;
    QPolygonF a;
    QPolygonF b;
    for (const auto* series : {&first, &second}) {
        QPolygonF& out = series == &first ? a : b;
        const auto& ticks = *series->entries();
        for (std::size_t i = 0; i < ticks.size(); ++i)
            if (!std::isnan(ticks[i].quote))
                out.append(QPointF(double(ticks[i].epoch) / 6000.0, 200 - 10 * ticks[i].quote));
    }
    QPainterPath channel;
    channel.addPolygon(a);
    for (qsizetype i = b.size() - 1; i >= 0; --i)
        channel.lineTo(b[i]);
    channel.lineTo(a.front());
    channel.setFillRule(Qt::WindingFill);
    QPainterPath under;
    under.addPolygon(a);
    under.lineTo(a.back().x(), 200);
    under.lineTo(a.front().x(), 200);
    under.setFillRule(Qt::WindingFill);
    QPainter canvas(&probe.image);
    canvas.translate(offset);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const LineStyle style = probe.theme.lineStyle();
    QPen pen(style.color, style.thickness);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    canvas.setPen(pen);
    canvas.drawPolyline(a);
    canvas.drawPolyline(b);
    canvas.setRenderHint(QPainter::Antialiasing, smoothFill);
    canvas.fillPath(channel.intersected(under), QColor::fromRgba(firstColor));
    canvas.fillPath(channel.subtracted(under), QColor::fromRgba(secondColor));
    canvas.end();
    return probe.image;
}

TEST(ChannelFillPainter, SplitsTheChannelAsPathOperationsWould) {
    const QRgb red = qRgba(200, 0, 0, 120);
    const QRgb blue = qRgba(0, 0, 200, 120);
    for (const auto& [seed, lead] : {std::pair{1u, 0}, std::pair{7u, 9}, std::pair{23u, 26}, std::pair{99u, 3}}) {
        WanderingChannel lines(seed, lead);
        const LineSeries& first = lines.first;
        const LineSeries& second = lines.second;
        ChannelFillPainter painter(&lines.first, &lines.second, QColor::fromRgba(red), QColor::fromRgba(blue));
        // On whole pixels the middle is filled column by column; off them, as a path.
        for (const QPointF offset : {QPointF(0, 0), QPointF(0.25, 0.5)}) {
            ProbeCanvas probe;
            {
                QPainter canvas(&probe.image);
                canvas.translate(offset);
                painter.paint(probe.args(canvas));
            }
            const QImage reference = channelByPathOperations(first, second, red, blue, false, offset);
            // Antialiased edges where the two constructions round differently, nothing more.
            EXPECT_LE(pixelsApart(probe.image, reference, 24), 40) << "seed " << seed;
            // The columns take the pixels a hard-edged fill takes, but for a tie or two.
            if (offset.isNull()) {
                EXPECT_LE(pixelsApart(probe.image, reference, 0), 4) << "seed " << seed;
            }
            EXPECT_GT(probe.countColor(0xFFFFFFFF, QRect(0, 0, 300, 200)), 300 * 200 / 4);
        }
    }
}

// The fill's edges are hard (a smooth edge costs the raster engine a thread hand-off per few hundred
// spans): against smooth edges, a pixel differs only on the channel's outline and by no more than
// the fill's own opacity of 0.2.
TEST(ChannelFillPainter, HardFillEdgesStayWithinTheFillOpacityOfSmoothOnes) {
    QColor redFill(200, 0, 0);
    redFill.setAlphaF(0.2f);
    QColor blueFill(0, 0, 200);
    blueFill.setAlphaF(0.2f);
    for (const auto& [seed, lead] : {std::pair{1u, 0}, std::pair{7u, 9}, std::pair{23u, 26}, std::pair{99u, 3}}) {
        WanderingChannel lines(seed, lead);
        const LineSeries& first = lines.first;
        const LineSeries& second = lines.second;
        ChannelFillPainter painter(&lines.first, &lines.second, redFill, blueFill);
        ProbeCanvas probe;
        {
            QPainter canvas(&probe.image);
            painter.paint(probe.args(canvas));
        }
        const QImage smooth = channelByPathOperations(first, second, redFill.rgba(), blueFill.rgba(), true);
        EXPECT_EQ(pixelsApart(probe.image, smooth, 52), 0) << "seed " << seed;
        // Over 300 columns: beyond 8 on the outline's pixels of two lines (two per column at most),
        // beyond 24 on a handful (where a sliver is thinner than a pixel).
        EXPECT_LE(pixelsApart(probe.image, smooth, 8), 2 * 300) << "seed " << seed;
        EXPECT_LE(pixelsApart(probe.image, smooth, 24), 5) << "seed " << seed;
    }
}

TEST(OscillatorLinePainter, ZonesMatchTheLineCutAtItsLevels) {
    for (const unsigned seed : {3u, 11u, 42u}) {
        const auto [ticks, unused] = wanderingLines(seed, 0);
        (void)unused;
        LineSeries series(ticks);
        OscillatorLinePainter::Options options;
        options.topHorizontalLine = 11;
        options.bottomHorizontalLine = 9;
        OscillatorLinePainter painter(&series, options);
        series.update(0, 60 * 30000);
        ProbeCanvas probe;
        {
            QPainter canvas(&probe.image);
            painter.paint(probe.args(canvas));
        }
        // Column by column: the zone fills the span between the line and the level wherever the
        // line passes beyond it, and nothing lies between the levels away from the line.
        QPolygonF line;
        const auto& entries = *series.entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!std::isnan(entries[i].quote))
                line.append(QPointF(double(entries[i].epoch) / 6000.0, 200 - 10 * entries[i].quote));
        auto white = [](QRgb px) { return px == 0xFFFFFFFFu; };
        int apart = 0;
        for (qsizetype i = 1; i < line.size(); ++i) {
            const QPointF a = line[i - 1];
            const QPointF b = line[i];
            const int x = int(std::lround((a.x() + b.x()) / 2));
            const double y = (a.y() + b.y()) / 2;
            const double slope = std::abs(b.y() - a.y()) / (b.x() - a.x());
            const double margin = 3 + 2 * slope;
            if (x > 260) // the level labels at the right edge
                continue;
            if (y < 90 - 2 * margin)
                apart += white(probe.image.pixel(x, int((y + 90) / 2))) ? 1 : 0;
            else if (y > 110 + 2 * margin)
                apart += white(probe.image.pixel(x, int((y + 110) / 2))) ? 1 : 0;
            for (int row = 92; row <= 108; ++row)
                if (std::abs(row - y) > margin)
                    apart += white(probe.image.pixel(x, row)) ? 0 : 1;
        }
        EXPECT_EQ(apart, 0) << "seed " << seed;
    }
}

// A grid painter that keeps no picture: each hold draws it again.
class StrokesOnly : public ChartLayerPainter {
public:
    explicit StrokesOnly(bool keeps) : m_keeps(keeps) {}
    void paint(QPainter& canvas, const QSizeF& size) override {
        canvas.setPen(QPen(QColor(20, 40, 60, 90), 1));
        for (int i = 0; i < 6; ++i)
            canvas.drawLine(QPointF(0, 7.3 + 13 * i), QPointF(size.width() - 10, 7.3 + 13 * i));
    }
    bool shouldRepaint(const ChartLayerPainter&) const override { return false; }
    bool keepsPicture() const override { return m_keeps; }

private:
    bool m_keeps;
};

TEST(PainterLayer, ALayerDrawnStraightLooksLikeItsKeptPicture) {
    auto frames = [](bool keeps) {
        PainterLayer layer;
        QImage frame(120, 90, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 3; ++i) { // a first paint, then two holds
            frame.fill(Qt::white);
            QPainter canvas(&frame);
            layer.render(canvas, std::make_unique<StrokesOnly>(keeps), frame.size(), 1);
        }
        EXPECT_EQ(layer.paintCount(), 1);
        EXPECT_EQ(layer.holdsPicture(), keeps);
        return frame;
    };
    const QImage kept = frames(true);
    const QImage straight = frames(false);
    EXPECT_EQ(pixelsApart(kept, straight, 0), 0);
    EXPECT_NE(kept.pixel(50, 7), 0xFFFFFFFFu); // the strokes are there
}

// Data painters of one build, as the chart area makes them.
std::unique_ptr<ChartDataPainter> dataPainterFor(std::shared_ptr<ChartData> series, const ChartTheme& theme,
                                                 Epoch right) {
    BaseChartDataPainter::Inputs in;
    in.theme = &theme;
    in.epochToCanvasX = [](Epoch e) { return double(e); };
    in.quoteToCanvasY = [](double q) { return q; };
    in.rightBoundEpoch = right;
    in.leftBoundEpoch = 0;
    in.topY = std::nan("");
    in.bottomY = 5;
    return std::make_unique<ChartDataPainter>(in, std::move(series));
}

TEST(ChartDataPainter, RepaintRules) {
    const ChartDefaultLightTheme light;
    const ChartDefaultDarkTheme dark;
    const TickList ticks(std::vector<Tick>{Tick(10, 1), Tick(20, 2), Tick(30, 3)});
    auto line = std::make_shared<LineSeries>(ticks);
    line->update(0, 15); // newest entry out of view: the series itself asks for no repaint
    auto old = dataPainterFor(line, light, 100);
    EXPECT_TRUE(dataPainterFor(line, light, 101)->shouldRepaint(*old)); // scrolled by one step
    // topY NaN on both sides still counts as different.
    EXPECT_TRUE(dataPainterFor(line, light, 100)->shouldRepaint(*old));
    auto steadyIn = old->inputs();
    steadyIn.topY = 4;
    const ChartDataPainter steady(steadyIn, line);
    const ChartDataPainter steadyAgain(steadyIn, line);
    EXPECT_FALSE(steadyAgain.shouldRepaint(steady));
    auto darkIn = steadyIn;
    darkIn.theme = &dark;
    EXPECT_TRUE(ChartDataPainter(darkIn, line).shouldRepaint(steady)); // the line style changed
    auto candles = std::make_shared<CandleSeries>(CandleList());
    EXPECT_TRUE(ChartDataPainter(steadyIn, candles).shouldRepaint(steady)); // another kind of series
}

TEST(PainterLayer, RedrawsOnlyWhenThePainterAsks) {
    const ChartDefaultLightTheme light;
    auto line = std::make_shared<LineSeries>(TickList(std::vector<Tick>{Tick(10, 1), Tick(20, 2), Tick(30, 3)}));
    line->update(0, 15);
    auto in = dataPainterFor(line, light, 100)->inputs();
    in.topY = 4;
    PainterLayer layer;
    QImage target(50, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&target);
    layer.render(canvas, std::make_unique<ChartDataPainter>(in, line), QSize(50, 50), 1);
    layer.render(canvas, std::make_unique<ChartDataPainter>(in, line), QSize(50, 50), 1);
    EXPECT_EQ(layer.paintCount(), 1);
    in.rightBoundEpoch = 101;
    layer.render(canvas, std::make_unique<ChartDataPainter>(in, line), QSize(50, 50), 1);
    EXPECT_EQ(layer.paintCount(), 2);
    layer.render(canvas, std::make_unique<ChartDataPainter>(in, line), QSize(50, 50), 2); // another pixel ratio
    EXPECT_EQ(layer.paintCount(), 3);
}

TEST(LoadingAnimation, CoversTheUnloadedSpanAndMovesWithProgress) {
    LoadingAnimationArea area(0);
    EXPECT_DOUBLE_EQ(area.progressAt(3000), 0.5);
    EXPECT_DOUBLE_EQ(area.progressAt(6000), 0);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter canvas(&image);
        area.paint(canvas, QSizeF(200, 100), 1000, 120);
    }
    bool striped = false;
    for (int x = 0; x < 120; ++x)
        striped = striped || image.pixel(x, 50) != 0xFF000000u;
    EXPECT_TRUE(striped);
    for (int y = 0; y < 100; ++y)
        for (int x = 121; x < 200; ++x)
            ASSERT_EQ(image.pixel(x, y), 0xFF000000u) << x << "," << y;
}

} // namespace
} // namespace brakenvale::chart
