/*
 * Tests drawings from their JSON form up to mouse editing. Records and configurations are read and
 * written first, and the geometry rules are checked with plain numbers. The drawing kinds are then
 * painted on a small canvas with a simple coordinate mapping, where painting comes before hit
 * testing because it sets the pixel positions of the handles. The last tests build a whole chart
 * with stores and a manual clock: one follows a drag from the layer to the store, the other saves
 * a picture in each of two themes.
 */
#include "brakenvale_source_dir.h"

// Drawings: the records and their JSON forms, the tool configurations, the geometry rules of the
// drawing kinds, and the drawing layer over a real chart driven by the mouse.
#include "chart/drawings/drawing_kinds.h"
#include "chart/drawings/drawing_tool_layer.h"
#include "chart/entry/calyxo_chart.h"
#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"
#include "chart/store/drawing_tool_config.h"
#include "chart/theme/chart_theme.h"

#include "tests/chart/chart_test_data.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/json_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

TEST(DrawingModel, EdgePointsPointsAndRanges) {
    // Missing keys fall back to zero, while a key of the wrong type is an error: text in place of
    // a number, or a fractional epoch.
    EXPECT_EQ(EdgePoint::fromJson(jsonObject("{}")).value(), (EdgePoint{0, 0.0}));
    EXPECT_EQ(EdgePoint::fromJson(jsonObject(R"({"epoch":5,"quote":3})")).value(), (EdgePoint{5, 3.0}));
    EXPECT_FALSE(EdgePoint::fromJson(jsonObject(R"({"epoch":"5"})")).ok());
    EXPECT_FALSE(EdgePoint::fromJson(jsonObject(R"({"epoch":1.5})")).ok());
    EXPECT_FALSE(EdgePoint::fromJson(jsonObject(R"({"quote":"3"})")).ok());
    struct Case {
        Epoch left, right, epoch;
        bool in;
    };
    // The view is widened by a quarter of its width on each side: 1000 to 2000 accepts 750 to
    // 2250. With a width of 2 the margin is half a unit, so 999 is out.
    for (const Case& c : std::vector<Case>{{1000, 2000, 750, true},
                                           {1000, 2000, 2250, true},
                                           {1000, 2000, 749, false},
                                           {1000, 2000, 2251, false},
                                           {1000, 1002, 999, false},
                                           {1000, 1002, 1000, true}})
        EXPECT_EQ((EdgePoint{c.epoch, 0}).isInEpochRange(c.left, c.right), c.in) << c.epoch;
    DraggableEdgePoint fresh;
    fresh.epoch = 1500; // its own field is not what the range test reads
    EXPECT_FALSE(fresh.isInViewPortRange(1000, 2000));
    // The radius itself is excluded: distance 10 misses and 9.99 hits.
    EXPECT_FALSE((Point{0, 0}).isClicked(QPointF(10, 0), 10));
    EXPECT_TRUE((Point{0, 0}).isClicked(QPointF(9.99, 0), 10));
    EXPECT_FALSE(Point::fromJson(jsonObject(R"({"x":1})")).ok());
}

TEST(DrawingModel, RecordsAndTheirParts) {
    auto read = DrawingData::fromJson(jsonObject(R"({"id":"a","drawingParts":[
        {"drawingPart":"line","class_name_key":"LineDrawing"},
        {"drawingPart":"marker","class_name_key":"RayLineDrawing","exceedEnd":true}],"isDrawingFinished":true})"));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(read.value()->drawingParts.size(), 2u);
    EXPECT_FALSE(read.value()->isSelected);
    const QJsonObject written = read.value()->toJson();
    // Selection is left out of the JSON, and an absent flag reads as false, so a saved and
    // reloaded drawing comes back unselected.
    EXPECT_FALSE(written.contains(QStringLiteral("isSelected")));
    EXPECT_EQ(
        written.value(QStringLiteral("drawingParts")).toArray()[1].toObject().value(QStringLiteral("class_name_key")),
        QStringLiteral("RayLineDrawing"));
    EXPECT_FALSE(DrawingData{}.shouldRepaint(0, 1, DraggableEdgePoint{}, DraggableEdgePoint{}));

    struct Case {
        const char* json;
        const char* message;
    };
    // The name match is case-sensitive: linedrawing is not taken for LineDrawing. A missing name
    // and an unknown one get separate messages.
    for (const Case& c :
         std::vector<Case>{{R"({"drawingPart":"line"})", "Missing indicator name."},
                           {R"({"drawingPart":"line","class_name_key":"linedrawing"})", "Invalid indicator name."}}) {
        auto bad = Drawing::fromJson(jsonObject(c.json));
        ASSERT_FALSE(bad.ok());
        EXPECT_EQ(bad.error().message, QString::fromUtf8(c.message));
    }
    // In order: a numeric id, no parts list, a part that is no object, text in place of a boolean,
    // a part without its drawingPart, and a class name that is not accepted. One bad part fails
    // the whole record.
    for (const char* bad :
         {R"({"id":3,"drawingParts":[]})", R"({"id":"a"})", R"({"id":"a","drawingParts":[1]})",
          R"({"id":"a","drawingParts":[],"isDrawingFinished":"yes"})",
          R"({"id":"a","drawingParts":[{"class_name_key":"LineDrawing"}]})",
          R"({"id":"a","drawingParts":[{"drawingPart":"line","class_name_key":"LineDrawingMobile"}]})"})
        EXPECT_FALSE(DrawingData::fromJson(jsonObject(bad)).ok()) << bad;
}

TEST(DrawingGeometry, LineVectorsAndTheSegmentRule) {
    struct Case {
        Vector from;
        bool exceedStart, exceedEnd;
        Vector want;
    };
    // An extended end moves 99999 along x and keeps the slope: 10 + 99999 = 100009 to the right, 0
    // − 99999 = -99999 to the left. Without extension the points come back ordered left to right,
    // so {10, 10, 0, 0} becomes {0, 0, 10, 10}.
    for (const Case& c : std::vector<Case>{
             {{0, 0, 10, 10}, false, false, {0, 0, 10, 10}},
             {{0, 0, 10, 10}, false, true, {0, 0, 100009, 100009}},
             {{10, 10, 0, 0}, false, true, {10, 10, -99999, -99999}},
             {{10, 10, 0, 0}, false, false, {0, 0, 10, 10}},
             {{5, 1, 5, 9}, false, false, {5, 9, 5, 9}},
             {{5, 1, 5, 9}, false, true, {5, 9, 100004, 0}},
         }) {
        const Vector got = getLineVector(c.from.x0, c.from.y0, c.from.x1, c.from.y1, c.exceedStart, c.exceedEnd);
        EXPECT_EQ(got, c.want) << c.from.x0 << "," << c.from.y0 << " → " << c.from.x1 << "," << c.from.y1;
    }
    const Vector line{0, 0, 100, 0};
    // The limit itself counts as a hit here: 6.9 away is in, 7 is out.
    EXPECT_TRUE(segmentHit(line, QPointF(50, 6.9), 6.9));
    EXPECT_FALSE(segmentHit(line, QPointF(50, 7), 6.9));
    // The projection must fall strictly between the two ends, so the points at t = 0 and t = 1
    // miss even at distance zero.
    EXPECT_FALSE(segmentHit(line, QPointF(0, 0), 6.9)) << "an end projects to t = 0";
    EXPECT_FALSE(segmentHit(line, QPointF(100, 0), 6.9));
    // A segment of zero length has no direction to project on, so it is not hit even at its own
    // point.
    EXPECT_FALSE(segmentHit(Vector{3, 3, 3, 3}, QPointF(3, 3), 6.9));
    // The rectangle's bands reach 12 px outside its left edge and the middle is not a border.
    const QRectF box(100, 100, 200, 100);
    // The left band begins at 100 − 12 = 88, so 89 hits and 87 misses. The right band begins at
    // 300 − 23 = 277, so 286 hits, while 200 lies between the bands.
    EXPECT_TRUE(isClickedOnRectangleBoundary(box, QPointF(89, 150), 10));
    EXPECT_FALSE(isClickedOnRectangleBoundary(box, QPointF(87, 150), 10));
    EXPECT_FALSE(isClickedOnRectangleBoundary(box, QPointF(200, 150), 10));
    EXPECT_TRUE(isClickedOnRectangleBoundary(box, QPointF(286, 150), 10)) << "the right band starts 23 px in";
}

TEST(DrawingToolConfigs, ReadWriteAndCopy) {
    // The name picks the class, and the other fields take that class's defaults: white at 0.9
    // here, while dt_vertical below has another default colour.
    auto ray = DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_ray"})"));
    ASSERT_TRUE(ray.ok());
    const QJsonObject written = ray.value()->toJson();
    // QJsonObject returns its keys in sorted order, so the expected list must be alphabetical.
    // enableLabel is not among the keys of a ray.
    EXPECT_EQ(written.keys(),
              (QStringList{"configId", "drawingData", "edgePoints", "lineStyle", "name", "number", "pattern"}));
    EXPECT_TRUE(written.value(QStringLiteral("drawingData")).isNull());
    EXPECT_EQ(written.value(QStringLiteral("pattern")).toString(), QStringLiteral("solid"));
    EXPECT_EQ(ray.value()->lineStyle.color.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(ray.value()->lineStyle.thickness, 0.9);
    EXPECT_NE(dynamic_cast<const RayDrawingToolConfig*>(ray.value().get()), nullptr);

    // Fractions are cut towards zero: -2.9 becomes -2, where rounding down would give -3.
    EXPECT_EQ(DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_line","number":2.9})")).value()->number, 2);
    EXPECT_EQ(DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_line","number":-2.9})")).value()->number, -2);
    // An explicit null acts like a missing key, so the label keeps its default of true.
    EXPECT_TRUE(
        DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_horizontal","enableLabel":null})")).value()->enableLabel);
    auto off = DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_vertical","enableLabel":false})"));
    EXPECT_FALSE(off.value()->toJson().value(QStringLiteral("enableLabel")).toBool());
    EXPECT_EQ(off.value()->lineStyle.color.rgba(), 0xFF2C9AFFu);
    auto fan = DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_fibfan","pattern":"dotted"})"));
    // The pattern is accepted on reading but is not part of what a fan writes.
    EXPECT_FALSE(fan.value()->toJson().contains(QStringLiteral("pattern")));
    auto mobile =
        DrawingToolConfig::fromJson(jsonObject(R"({"name":"dt_line_mobile","overlayStyle":{"color":4294901760}})"));
    ASSERT_TRUE(mobile.ok());
    // Colours are stored as unsigned ARGB numbers. 4294901760 is 0xFFFF0000, above the largest
    // signed 32-bit value, so the written number is read back with toInteger() and not toInt().
    EXPECT_EQ(mobile.value()->overlayColor->rgba(), 0xFFFF0000u);
    EXPECT_EQ(mobile.value()
                  ->toJson()
                  .value(QStringLiteral("overlayStyle"))
                  .toObject()
                  .value(QStringLiteral("color"))
                  .toInteger(),
              4294901760LL);

    struct Bad {
        const char* json;
        const char* message;
    };
    for (const Bad& c : std::vector<Bad>{{R"({"configId":"x"})", "Missing drawing tool name."},
                                         {R"({"name":"DT_RAY"})", "Unidentified drawing tool name."},
                                         {R"({"name":null})", "Unidentified drawing tool name."},
                                         {R"({"name":"dt_ray","pattern":"wavy"})",
                                          "`wavy` is not one of the supported values: solid, dotted, dashed"}}) {
        auto read = DrawingToolConfig::fromJson(jsonObject(c.json));
        ASSERT_FALSE(read.ok()) << c.json;
        EXPECT_EQ(read.error().message, QString::fromUtf8(c.message));
    }
    // -3e10 does not fit a 32-bit integer and 1e21 not even a 64-bit one; both are refused instead
    // of being wrapped. An overlayStyle object without a colour is an error as well.
    for (const char* bad : {R"({"name":"dt_ray","configId":3})", R"({"name":"dt_ray","edgePoints":{}})",
                            R"({"name":"dt_ray","lineStyle":1})", R"({"name":"dt_horizontal","enableLabel":1})",
                            R"({"name":"dt_line_mobile","overlayStyle":{}})", R"({"name":"dt_line","number":1e21})",
                            R"({"name":"dt_line","number":-3e10})", R"({"name":"dt_line","number":"2"})"})
        EXPECT_FALSE(DrawingToolConfig::fromJson(jsonObject(bad)).ok()) << bad;

    auto line = std::make_shared<LineDrawingToolConfig>();
    line->drawingData = std::make_shared<DrawingData>();
    line->drawingData->isSelected = true;
    // copyWith() takes nullopt as "keep the old value" and returns the same class. The drawing
    // record is shared and not cloned, so a flag set through one configuration is seen through the
    // other.
    auto moved = line->copyWith(std::nullopt, std::nullopt, std::vector<EdgePoint>{{1, 2}, {3, 4}});
    EXPECT_EQ(moved->drawingData, line->drawingData) << "the same record: its flags survive";
    EXPECT_EQ(moved->edgePoints.size(), 2u);
    EXPECT_NE(dynamic_cast<const LineDrawingToolConfig*>(moved.get()), nullptr);
}

// A canvas where x is the epoch / 1000 and y = 500 − quote.
struct Canvas {
    QImage image{600, 400, QImage::Format_ARGB32_Premultiplied};
    // paint() fills these handles and hit() reads them, so a test must paint before it tests hits
    // on the same canvas.
    DraggableEdgePoint start, middle, end;
    DrawingData data;
    // QImage starts with uninitialised pixels; filling it with black gives lit() a known
    // background.
    Canvas() { image.fill(Qt::black); }
    void paint(Drawing& drawing, const DrawingToolConfig& config) {
        // The painter lives for this call alone, so it has finished with the image before lit()
        // reads the pixels.
        QPainter painter(&image);
        const auto toX = [](Epoch e) { return double(e) / 1000; };
        const auto toY = [](double q) { return 500 - q; };
        drawing.onPaint(DrawingPaintArgs{
            painter, QSizeF(600, 400), toY, config, data, nullptr, nullptr,
            [&](const EdgePoint& p, DraggableEdgePoint& h) { return h.updatePosition(p.epoch, p.quote, toX, toY); },
            start, end, &middle, toX});
    }
    bool hit(Drawing& drawing, const DrawingToolConfig& config, QPointF at, bool* overStart = nullptr,
             bool* overEnd = nullptr) {
        return drawing.hitTest(DrawingHitArgs{at,
                                              config,
                                              start,
                                              [overStart](bool v) {
                                                  if (overStart)
                                                      *overStart = v;
                                              },
                                              end,
                                              [overEnd](bool v) {
                                                  if (overEnd)
                                                      *overEnd = v;
                                              },
                                              {}});
    }
    // Counts pixels whose red part is above 100, which the black background does not reach.
    // QRect's bottom and right are inclusive, so <= covers exactly the given area, which must lie
    // within the image.
    int lit(const QRect& area) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qRed(image.pixel(x, y)) > 100 ? 1 : 0;
        return n;
    }
};

TEST(LineDrawings, EndsPatternsAndHits) {
    LineDrawingToolConfig config;
    config.edgePoints = {{100'000, 300}}; // one point: the part's own end is used
    LineDrawing line;
    line.endEdgePoint = {300'000, 300};
    Canvas c;
    c.paint(line, config);
    EXPECT_EQ(line.endPoint, (Point{300, 200}));
    EXPECT_TRUE(c.lit(QRect(150, 199, 100, 3)) > 0) << "solid: drawn";

    config.edgePoints = {{100'000, 300}, {500'000, 300}};
    config.pattern = DrawingPatterns::dashed;
    Canvas dashed;
    dashed.paint(line, config);
    EXPECT_EQ(dashed.lit(QRect(0, 190, 600, 20)), 0) << "dashed: nothing drawn";
    // Both start as true, so finding them false proves that the callbacks were called.
    bool overStart = true, overEnd = true;
    EXPECT_TRUE(dashed.hit(line, config, QPointF(300, 204), &overStart, &overEnd)) << "yet hit on the invisible line";
    EXPECT_FALSE(overStart);
    EXPECT_FALSE(overEnd) << "both handles are reported, far from them";
    EXPECT_TRUE(dashed.hit(line, config, QPointF(105, 200), &overStart));
    EXPECT_TRUE(overStart);
    // The line is at y = 200: 4 px off was a hit above, 8 px off is not.
    EXPECT_FALSE(dashed.hit(line, config, QPointF(300, 208)));

    // Extended past its end, the line is hit far beyond it.
    LineDrawing ray;
    ray.exceedEnd = true;
    Canvas ext;
    ext.paint(ray, config);
    EXPECT_TRUE(ext.hit(ray, config, QPointF(590, 201)));

    // The marker part paints the end handle only, and only while emphasised.
    LineDrawing marker;
    marker.drawingPart = DrawingParts::marker;
    marker.startEdgePoint = {100'000, 300};
    marker.endEdgePoint = {500'000, 300};
    // Back to solid, since the dashed pattern drew nothing above and the empty areas checked below
    // would then prove nothing.
    config.pattern = DrawingPatterns::solid;
    Canvas plain;
    plain.paint(marker, config);
    EXPECT_EQ(plain.lit(QRect(490, 190, 20, 20)), 0);
    Canvas lit;
    lit.data.isHovered = true;
    lit.paint(marker, config);
    EXPECT_GT(lit.lit(QRect(490, 190, 20, 20)), 0);
    EXPECT_EQ(lit.lit(QRect(90, 190, 20, 20)), 0) << "never the start handle";

    // A chain of three points paints its newest segment only.
    ContinuousDrawingToolConfig chain;
    chain.edgePoints = {{100'000, 300}, {200'000, 300}, {400'000, 100}};
    ContinuousLineDrawing segment;
    Canvas chained;
    chained.paint(segment, chain);
    // The last two of the three points: epoch 200,000 with quote 300 gives (200, 200), and epoch
    // 400,000 with quote 100 gives (400, 400).
    EXPECT_EQ(segment.startPoint, (Point{200, 200}));
    EXPECT_EQ(segment.endPoint, (Point{400, 400}));
}

TEST(AxisDrawings, HitBandsLabelsAndRepaint) {
    HorizontalDrawingToolConfig config;
    config.edgePoints = {{100'000, 300}};
    config.pattern = DrawingPatterns::dashed;
    HorizontalDrawing horizontal;
    Canvas c;
    c.paint(horizontal, config);
    EXPECT_EQ(c.lit(QRect(0, 195, 600, 10)), 0);
    // The anchor is at x = 100, but the line spans the width, so x = 5 hits too. The reach is the
    // thickness 0.9 plus 5, or 5.9 px from y = 200, which 205.8 is just inside.
    EXPECT_TRUE(c.hit(horizontal, config, QPointF(5, 205.8)));
    EXPECT_FALSE(c.hit(horizontal, config, QPointF(5, 205.9))) << "exactly thickness + 5 away";
    VerticalDrawing vertical;
    DraggableEdgePoint start;
    start.draggedEdgePoint = {100, 0};
    EXPECT_FALSE(vertical.needsRepaint(1000, 2000, start, start)) << "far left of the view";
    // The view 1000 to 2000 has a margin of 250: 800 is inside 750 and must be repainted, 100 is
    // outside it.
    start.draggedEdgePoint = {800, 0};
    EXPECT_TRUE(vertical.needsRepaint(1000, 2000, start, start));
}

TEST(AreaDrawings, RectangleBorderAndTrendRange) {
    RectangleDrawingToolConfig config;
    config.edgePoints = {{100'000, 400}, {300'000, 300}};
    RectangleDrawing rectangle;
    rectangle.endEdgePoint = {300'000, 300};
    Canvas c;
    c.paint(rectangle, config);
    // Quotes 400 and 300 map to y = 100 and 200, so the corners are (100, 100) and (300, 200), and
    // this point is the middle of the left side.
    EXPECT_TRUE(c.hit(rectangle, config, QPointF(100, 150)));
    EXPECT_FALSE(c.hit(rectangle, config, QPointF(200, 150))) << "the interior is not a border";
    // The default value stands for an end not yet placed; the handles painted before are still in
    // the canvas but must not count.
    rectangle.endEdgePoint = {};
    EXPECT_FALSE(c.hit(rectangle, config, QPointF(100, 150))) << "an unplaced end is never hit";

    // The trend over ticks whose quotes run 100..190: its boxes span the lowest to the highest.
    std::vector<Tick> ticks;
    // Quotes rise by 30 per tick: index 1 holds 130, index 7 holds 310 and index 8 holds 340.
    for (int i = 0; i < 10; ++i)
        ticks.emplace_back(Epoch(i) * 100'000, 100.0 + 30 * i);
    LineSeries series{TickList(ticks)};
    series.didUpdate(nullptr);
    TrendDrawingToolConfig trend;
    trend.edgePoints = {{100'000, 0}, {800'000, 0}};
    TrendDrawing box;
    box.drawingPart = DrawingParts::rectangle;
    box.endEdgePoint = {800'000, 0};
    Canvas t;
    QPainter painter(&t.image);
    const auto toX = [](Epoch e) { return double(e) / 1000; };
    const auto toY = [](double q) { return 500 - q; };
    // Calls onPaint() directly because Canvas::paint() passes no series, and the trend takes its
    // range from one.
    box.onPaint(DrawingPaintArgs{
        painter, QSizeF(600, 400), toY, trend, t.data, &series, nullptr,
        [&](const EdgePoint& p, DraggableEdgePoint& h) { return h.updatePosition(p.epoch, p.quote, toX, toY); },
        t.start, t.end, &t.middle, toX});
    painter.end();
    ASSERT_TRUE(box.range.has_value());
    EXPECT_EQ(box.range->first, 130) << "from the entry nearest the start";
    // The end anchor is index 8, which is left out, so the highest quote is the 310 of index 7 and
    // not 340.
    EXPECT_EQ(box.range->second, 310) << "the entry at the later index is not in the range";
    // The top is 500 − 310 = 190 and the bottom 500 − 130 = 370; halfway between them is the
    // centre line at 280.
    EXPECT_EQ(box.mainRectangle, QRectF(QPointF(100, 190), QPointF(800, 370)));
    EXPECT_EQ(box.centreY, 280);
    EXPECT_FALSE(t.hit(box, trend, QPointF(300, 220))) << "the interior, clear of the bands and the centre line";
    EXPECT_TRUE(t.hit(box, trend, QPointF(300, 192))) << "the top border";
    EXPECT_TRUE(t.hit(box, trend, QPointF(300, 283))) << "the centre line";
}

TEST(DrawingLayer, Debounce) {
    Debounce debounce(20);
    int runs = 0;
    // Each run() replaces the call still waiting, so three requests end in one execution.
    for (int i = 0; i < 3; ++i)
        debounce.run([&runs] { ++runs; });
    EXPECT_EQ(runs, 0);
    // The macro runs the event loop while it waits, which the delayed call needs in order to fire.
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 2000);
    debounce.run([&runs] { runs += 10; });
    debounce.flush();
    // 1 + 10 = 11: flush() runs the waiting call at once, and nothing stays pending that could run
    // it again.
    EXPECT_EQ(runs, 11);
    EXPECT_FALSE(debounce.isPending());
}

// A line over a trading week in a real chart: the mouse hovers it, presses its end handle, drags
// it, and the moved anchors reach the store when the write-back runs (here: when the chart goes,
// a second after the drag would have done the same).
TEST(DrawingLayer, HoverSelectDragAndWriteBack) {
    const CandleList week = test::tradingWeekCandles();
    // Six sessions of 375 make 2250 candles, so a and b are indexes 2190 and 2230, 40 minutes
    // apart in the last session.
    const Epoch a = week[week.size() - 60].epoch;
    const Epoch b = week[week.size() - 20].epoch;
    const double quote = week[week.size() - 40].close;
    DrawingToolRepository store(&DrawingToolConfig::fromJson, QStringLiteral("drawings"));
    auto line = std::make_shared<LineDrawingToolConfig>();
    line->configId = QStringLiteral("line-1");
    // Both ends share one quote, so the line is horizontal and a single y serves for hovering and
    // pressing.
    line->edgePoints = {{a, quote}, {b, quote}};
    line->drawingData = DrawingData::fromJson(jsonObject(R"({"id":"line-1","isDrawingFinished":true,"drawingParts":[
        {"drawingPart":"line","class_name_key":"LineDrawing"},
        {"drawingPart":"marker","class_name_key":"LineDrawing"}]})"))
                            .value();
    // The marker part gets an object of its own before its end points are set. The cast relies on
    // the class_name_key above being LineDrawing.
    line->drawingData->drawingParts[1] =
        std::make_shared<LineDrawing>(*std::static_pointer_cast<LineDrawing>(line->drawingData->drawingParts[1]));
    static_cast<LineDrawing&>(*line->drawingData->drawingParts[1]).startEdgePoint = {a, quote};
    static_cast<LineDrawing&>(*line->drawingData->drawingParts[1]).endEdgePoint = {b, quote};
    store.add(line);
    IndicatorRepository indicators(&IndicatorConfig::fromJson, QStringLiteral("i"));
    // The clock starts 20 seconds into the last one-minute candle and is moved on by the test
    // itself.
    ManualFrameClock clock(week[week.size() - 1].epoch + 20'000);
    ChartController controller;
    ChartDefaultDarkTheme theme;
    ChartInputs in;
    in.mainSeries = std::make_shared<CandleSeries>(week);
    in.granularity = test::kMinuteMs;
    in.pipSize = 2;
    in.controller = &controller;
    in.onVisibleAreaChanged = [](Epoch, Epoch) {};
    in.theme = &theme;
    in.indicatorStore = &indicators;
    in.drawingToolStore = &store;
    // The chart is given pointers to the clock, controller, theme and stores, so those are
    // declared first and outlive it. The unique_ptr lets the test destroy the chart early.
    auto chart = std::make_unique<CalyxoChart>(&clock, in);
    chart->resize(1000, 500);
    chart->show();
    // 30 frames of 16 ms, 480 ms in all, give the layout and any starting animation time to settle
    // before pixel positions are read.
    for (int i = 0; i < 30; ++i)
        clock.advance(16);
    DrawingToolLayer* layer = chart->drawingLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->isVisible());
    ASSERT_EQ(layer->size(), chart->mainChart()->size());
    layer->grab(); // paints it once, as the first frame would
    const auto* endHandle = layer->handle(QStringLiteral("line-1"), 2);
    ASSERT_NE(endHandle, nullptr);
    const double endX = chart->xAxis().xFromEpoch(b);
    const double y = chart->mainChart()->chartQuoteToCanvasY(quote);
    // Guards the mouse steps below, which need the end of the line to be inside the view.
    ASSERT_GT(endX, 20);
    const QPoint onEnd{int(endX), int(y)};
    const QPoint onLine{int((chart->xAxis().xFromEpoch(a) + endX) / 2), int(y)};

    QTest::mouseMove(layer, onLine);
    EXPECT_TRUE(line->drawingData->isHovered);
    // drawingAt() does more than look: it also updates the hover marks, which the next check
    // depends on.
    EXPECT_FALSE(layer->drawingAt(QPointF(onLine.x(), y + 60)).has_value()) << "off the line reaches the chart";
    EXPECT_FALSE(line->drawingData->isHovered) << "and clears the marks of a finished drawing";

    // Press on the end handle, drag it 40 px right and 30 px down: only the end moves.
    QTest::mousePress(layer, Qt::LeftButton, Qt::NoModifier, onEnd);
    EXPECT_TRUE(line->drawingData->isSelected);
    EXPECT_TRUE(layer->isDrawingMoved());
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(layer, onEnd + QPoint(10 * step, 0));
    QTest::mouseMove(layer, onEnd + QPoint(40, 30));
    QTest::mouseRelease(layer, Qt::LeftButton, Qt::NoModifier, onEnd + QPoint(40, 30));
    EXPECT_TRUE(layer->writeBackPending());
    // The release has only scheduled the write-back, so the store still holds the old end point.
    EXPECT_EQ(store.items().front()->edgePoints[1], (EdgePoint{b, quote})) << "nothing is written while dragging";
    // Read now, because the layer and its handles go with the chart below.
    const EdgePoint dragged = layer->handle(QStringLiteral("line-1"), 2)->getEdgePoint();
    EXPECT_GT(dragged.epoch, b);
    EXPECT_LT(dragged.quote, quote);

    chart.reset(); // the layer goes with its write-back pending: the write-back still happens
    ASSERT_EQ(store.items().size(), 1u);
    const auto& written = store.items().front()->edgePoints;
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], (EdgePoint{a, quote})) << "the start stayed";
    EXPECT_EQ(written[1], dragged);
    EXPECT_EQ(store.items().front()->drawingData, line->drawingData) << "the same record, its flags kept";
}

} // namespace
} // namespace brakenvale::chart

namespace brakenvale::chart {
namespace {

// Every drawing kind from a file of tool configurations, over the last hour of a trading week, in
// both themes; the touch line selected, so its tags show.
TEST(DrawingGallery, EveryKindFromItsJsonForm) {
    QFile file(QStringLiteral(BRAKENVALE_SOURCE_DIR "/tests/chart/fixtures/drawing_gallery.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray items =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("drawings")).toArray();
    // Broken JSON or a missing key gives an empty array, which this check stops before the loops
    // could pass without testing anything.
    ASSERT_EQ(items.size(), 10);
    const brakenvale::test::GalleryShots shots;
    const ChartDefaultLightTheme light;
    const ChartDefaultDarkTheme dark;
    const CandleList week = test::tradingWeekCandles();
    // The casts give the list one element type, and the pointer is later compared with the address
    // of the light theme to choose the picture's name.
    for (const ChartTheme* theme : {static_cast<const ChartTheme*>(&light), static_cast<const ChartTheme*>(&dark)}) {
        DrawingToolRepository store(&DrawingToolConfig::fromJson, QStringLiteral("gallery"));
        QSet<QString> kinds;
        for (const QJsonValue item : items) {
            // Parsed anew for each theme, so marks or edits made through the first chart do not
            // reach the second.
            auto config = DrawingToolConfig::fromJson(item.toObject());
            ASSERT_TRUE(config.ok()) << config.error().message.toStdString();
            // Collected in a set, so a kind used by several parts counts once.
            for (const auto& part : config.value()->drawingData->drawingParts)
                kinds.insert(part->toJson().value(QStringLiteral("class_name_key")).toString());
            if (config.value()->name() == u"dt_line_mobile")
                config.value()->drawingData->isSelected = true;
            store.add(config.value());
        }
        EXPECT_EQ(kinds.size(), 10) << "every drawing kind is in the file";
        IndicatorRepository indicators(&IndicatorConfig::fromJson, QStringLiteral("i"));
        ManualFrameClock clock(week[week.size() - 1].epoch + 20'000);
        ChartController controller;
        ChartInputs in;
        in.mainSeries = std::make_shared<CandleSeries>(week);
        in.granularity = test::kMinuteMs;
        in.pipSize = 2;
        in.controller = &controller;
        in.onVisibleAreaChanged = [](Epoch, Epoch) {};
        in.theme = theme;
        in.indicatorStore = &indicators;
        in.drawingToolStore = &store;
        CalyxoChart chart(&clock, in);
        chart.resize(1200, 600);
        chart.show();
        for (int i = 0; i < 30; ++i)
            clock.advance(16);
        const QString name = theme == &light ? QStringLiteral("drawings_light") : QStringLiteral("drawings_dark");
        EXPECT_TRUE(shots.save(&chart, name, {QRect(0, 40, 1100, 450)}));
    }
}

} // namespace
} // namespace brakenvale::chart
