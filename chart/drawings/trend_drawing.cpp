/*
 * Paints and hit-tests a drawing that frames the span of quotes between two epochs, and picks the
 * JSON reader for every drawing kind by its name. onPaint takes the span from the main series,
 * turns it into canvas coordinates and keeps them in the drawing. hitTest and toJson then work
 * from that kept state, so they answer for the last paint. Reading restores the coordinates and
 * anchors, while the span itself is found again by painting.
 */
#include "chart/drawings/drawing_kinds.h"
#include "chart/drawings/drawing_labels.h"
#include "chart/interaction/interactive_layer.h"
#include "chart/series/data_series.h"
#include "chart/store/drawing_tool_config.h"

#include <cmath>
#include <limits>

namespace brakenvale::chart {

namespace {

// Stands for "no quote". It must be tested with std::isnan, because NaN compares unequal even to
// itself.
constexpr double kTrendNaN = std::numeric_limits<double>::quiet_NaN();

// The two overloads let spanRange treat ticks and candles alike.
double quoteOf(const Tick& tick) {
    return tick.quote;
}
double quoteOf(const Candle& candle) {
    return candle.close;
}

// The lowest and highest quote (a candle's close) from the entry nearest one epoch up to (not
// including) the one nearest the other; nothing when both are the same entry.
template <class T>
std::pair<double, double> spanRange(Epoch a, Epoch b, const EntryList<T>* entries) {
    // Both stay NaN when there are no entries or when every quote in the span is NaN, so the
    // caller has one condition to test.
    double lo = kTrendNaN, hi = kTrendNaN;
    if (!entries || entries->empty())
        return {lo, hi};
    const std::size_t i = findClosestIndexBinarySearch(a, entries);
    const std::size_t j = findClosestIndexBinarySearch(b, entries);
    if (i == j)
        return {lo, hi};
    // The epochs may come in either order: nearest entries 7 and 3 scan indexes 3 to 6, and so do
    // 3 and 7.
    for (std::size_t k = std::min(i, j); k < std::max(i, j); ++k) {
        const double q = quoteOf((*entries)[k]);
        if (std::isnan(q))
            continue;
        // The first usable quote fills both bounds. Without the isnan test std::min(lo, q) would
        // hand the NaN back, since each comparison with it is false.
        lo = std::isnan(lo) ? q : std::min(lo, q);
        hi = std::isnan(hi) ? q : std::max(hi, q);
    }
    return {lo, hi};
}

} // namespace

void TrendDrawing::onPaint(const DrawingPaintArgs& args) {
    const auto& points = args.config.edgePoints;
    if (points.empty())
        return;
    // With one anchor placed, the drawing's own end is used for the other side.
    const EdgePoint endAnchor = points.size() >= 2 ? points.back() : endEdgePoint;
    // The handle's epoch goes before the stored anchor's, so the span follows a drag whose new
    // anchors are not in the config yet. An epoch of 0 means the handle has none.
    const Epoch startEpoch = args.draggableStartPoint.getEdgePoint().epoch != 0
                                 ? args.draggableStartPoint.getEdgePoint().epoch
                                 : points.front().epoch;
    const Epoch endEpoch = args.draggableEndPoint.getEdgePoint().epoch != 0
                               ? args.draggableEndPoint.getEdgePoint().epoch
                               : endAnchor.epoch;
    const auto y = args.quoteToY;
    // With either epoch unset, the range of an earlier paint, if there was one, stays in use.
    if (startEpoch != 0 && endEpoch != 0) {
        // Candles are preferred and ticks come next. With neither, the null list still sets a
        // range, but one of two NaNs.
        if (args.candles && args.candles->entries())
            range = spanRange(startEpoch, endEpoch, &*args.candles->entries());
        else if (args.series && args.series->entries())
            range = spanRange(startEpoch, endEpoch, &*args.series->entries());
        else
            range = spanRange<Tick>(startEpoch, endEpoch, nullptr);
        // The middle is taken between canvas positions: a low at y 100 and a high at y 40 give 100
        // + (40 - 100) / 2 = 70.
        centreY = y(range->first) + (y(range->second) - y(range->first)) / 2;
    }
    // Tells a range with quotes from one that is set but holds NaN; the second still has to place
    // its ends.
    const bool known = range && !std::isnan(range->first) && !std::isnan(range->second);
    if (range) {
        // Halfway between the quotes, so 10 and 14 give 12. Without quotes the end anchor's own
        // quote is the level.
        const double level = known ? range->first + (range->second - range->first) / 2 : endEdgePoint.quote;
        startPoint = args.updatePosition(EdgePoint{points.front().epoch, level}, args.draggableStartPoint);
        endPoint = args.updatePosition(EdgePoint{endAnchor.epoch, level}, args.draggableEndPoint);
        startXCoord = startPoint->x, startYCoord = startPoint->y, endXCoord = endPoint->x;
    }
    // Once swapped, startXCoord is the left edge whichever way the user drew. The flag lets
    // hitTest tell which painted side belongs to which anchor.
    mirrored = endXCoord < startXCoord && endEdgePoint.epoch != 0;
    if (mirrored)
        std::swap(startXCoord, endXCoord);
    const double yHigh = range ? y(range->second) : kTrendNaN;
    // Ends at most 10 apart, such as x 200 and 208, are too close for a box; so is a span whose
    // high has no canvas position.
    narrow = (range && std::isnan(yHigh)) || std::abs(startXCoord - endXCoord) <= 10;
    if (range && !std::isnan(yHigh) && points.size() != 1)
        topY = yHigh;
    const LineStyle& style = args.config.lineStyle;
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // A narrow span is painted as one filled circle in place of any part. This path leaves early,
    // so it must restore the canvas itself.
    if (range && narrow && endEdgePoint.epoch != 0) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(style.color);
        canvas.drawEllipse(QPointF(startXCoord, topY), 10, 10);
        canvas.restore();
        return;
    }
    const bool emphasised = args.drawingData.emphasised();
    const bool solid = args.config.pattern == DrawingPatterns::solid;
    if (drawingPart == DrawingParts::marker) {
        // With one anchor there is no span to centre on, so the handle sits on the anchor itself.
        if (points.size() == 1) {
            startPoint = args.updatePosition(points.front(), args.draggableStartPoint);
            startXCoord = startPoint->x, startYCoord = startPoint->y;
            DrawingLook::paintHandle(canvas, *startPoint, style.color, emphasised);
        } else {
            DrawingLook::paintHandle(canvas, Point{startXCoord, centreY}, style.color, emphasised);
            DrawingLook::paintHandle(canvas, Point{endXCoord, centreY}, style.color, emphasised);
        }
    } else if (drawingPart == DrawingParts::rectangle && range && solid) {
        const double yLow = y(range->first);
        const double h = std::abs(yLow - yHigh);
        // normalized() gives the boxes a positive width and height whichever corner comes first,
        // which the boundary tests and isNull() in hitTest build on.
        mainRectangle = QRectF(QPointF(startXCoord, yHigh), QPointF(endXCoord, yLow)).normalized();
        // The middle third of the height: a high at y 40 and a low at y 100 make h 60, so this box
        // runs from 60 to 80.
        middleRectangle =
            QRectF(QPointF(startXCoord, yHigh + h / 3), QPointF(endXCoord, yHigh + h - h / 3)).normalized();
        const QColor fill = DrawingPaintStyle::fillPaintStyle(args.config.fillStyle.color);
        canvas.setPen(DrawingPaintStyle::strokeStyle(style.color, style.thickness));
        for (const QRectF& box : {mainRectangle, middleRectangle}) {
            canvas.fillRect(box, fill);
            // fillRect has done the filling, so the brush is cleared to make drawRect add the
            // outline alone.
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(box);
        }
    } else if (drawingPart == DrawingParts::line && solid) {
        // A pen of width 0 is cosmetic in Qt: one pixel wide under any transform.
        canvas.setPen(QPen(style.color, 0));
        canvas.drawLine(QPointF(startXCoord, centreY), QPointF(endXCoord, centreY));
    }
    canvas.restore();
}

bool TrendDrawing::hitTest(const DrawingHitArgs& args) {
    const QPointF p = args.position;
    if (args.config.edgePoints.empty())
        return false;
    // A narrow drawing takes the pointer at any height within 10 of its x, and the end handle is
    // the one reported.
    if (narrow && std::abs(p.x() - startXCoord) <= 10) {
        if (args.setIsOverEndPoint)
            args.setIsOverEndPoint(true);
        if (args.setIsOverStartPoint)
            args.setIsOverStartPoint(false);
        return true;
    }
    const double dS = std::hypot(p.x() - startXCoord, p.y() - centreY);
    const double dE = std::hypot(p.x() - endXCoord, p.y() - centreY);
    // The distances are measured to the painted left and right sides; a mirrored drawing has its
    // start on the right, so they trade places.
    const double startDistance = mirrored ? dE : dS;
    const double endDistance = mirrored ? dS : dE;
    if (args.setIsOverStartPoint)
        args.setIsOverStartPoint(startDistance <= 10);
    if (args.setIsOverEndPoint)
        args.setIsOverEndPoint(endDistance <= 10);
    // Until the end is placed the drawing is not hit, though the handle callbacks above have
    // already been told.
    if (endEdgePoint.epoch == 0)
        return false;
    // The rectangle is null until a paint of the rectangle part has set it.
    const bool painted = !mainRectangle.isNull();
    // The outlines count within 5, while a pointer inside a box and away from its edges is not a
    // hit by this test.
    if ((painted &&
         (isClickedOnRectangleBoundary(mainRectangle, p, 5) || isClickedOnRectangleBoundary(middleRectangle, p, 5))) ||
        startDistance <= 10 || endDistance <= 10)
        return true;
    // Both ends at one x would make the division below divide by zero.
    const double span = endXCoord - startXCoord;
    if (span == 0)
        return false;
    // Twice a triangle's area over its base is its height, here the distance from the centre line.
    // A span of 100 and a pointer 5 below give an area of 250 and 2 * 250 / 100 = 5, within the
    // limit of 7 for thickness 1.
    const double area =
        std::abs((endXCoord - startXCoord) * (p.y() - centreY) - (centreY - centreY) * (p.x() - startXCoord)) / 2;
    if (2 * area / span > args.config.lineStyle.thickness + 6)
        return false;
    // The distance above is to an endless line, so the pointer must also lie between the two ends.
    return startXCoord < p.x() && p.x() < endXCoord;
}

// One handle within the visible epochs is enough to ask for a repaint.
bool TrendDrawing::needsRepaint(Epoch leftEpoch, Epoch rightEpoch, const DraggableEdgePoint& start,
                                const DraggableEdgePoint& end) const {
    return start.isInViewPortRange(leftEpoch, rightEpoch) || end.isInViewPortRange(leftEpoch, rightEpoch);
}

// After a mirrored paint the x coordinates are in left-to-right order, while the anchors keep the
// order the user drew.
QJsonObject TrendDrawing::toJson() const {
    return QJsonObject{{QStringLiteral("drawingPart"), drawingPartsNames().value(static_cast<int>(drawingPart))},
                       {QStringLiteral("startXCoord"), startXCoord},
                       {QStringLiteral("startYCoord"), startYCoord},
                       {QStringLiteral("endXCoord"), endXCoord},
                       {QStringLiteral("startEdgePoint"), startEdgePoint.toJson()},
                       {QStringLiteral("endEdgePoint"), endEdgePoint.toJson()},
                       {QStringLiteral("class_name_key"), QStringLiteral("TrendDrawing")}};
}

// The three coordinates are required and the anchors optional. The pointers in the list reach into
// `d`, which lives through the call.
ChartResult<std::shared_ptr<TrendDrawing>> TrendDrawing::fromJson(const QJsonObject& json) {
    auto d = std::make_shared<TrendDrawing>();
    if (auto e = readBoxDrawing(
            json, d->drawingPart,
            {{"startXCoord", &d->startXCoord}, {"startYCoord", &d->startYCoord}, {"endXCoord", &d->endXCoord}},
            d->startEdgePoint, d->endEdgePoint))
        return *e;
    return d;
}

ChartResult<std::shared_ptr<Drawing>> readDrawingKind(const QString& name, const QJsonObject& json) {
    // Each reader returns its own kind, so this turns the pointer into one to the base and passes
    // an error on as it is.
    const auto as = [](auto read) -> ChartResult<std::shared_ptr<Drawing>> {
        if (!read.ok())
            return read.error();
        return std::shared_ptr<Drawing>(read.value());
    };
    if (name == u"ChannelDrawing")
        return as(ChannelDrawing::fromJson(json));
    if (name == u"ContinuousLineDrawing")
        return as(ContinuousLineDrawing::fromJson(json));
    if (name == u"FibfanDrawing")
        return as(FibfanDrawing::fromJson(json));
    if (name == u"HorizontalDrawing")
        return as(HorizontalDrawing::fromJson(json));
    if (name == u"LineDrawing")
        return as(LineDrawing::fromJson(json));
    if (name == u"LineDrawingMobile")
        return as(LineDrawingMobile::fromJson(json));
    if (name == u"RayLineDrawing")
        return as(RayLineDrawing::fromJson(json));
    if (name == u"RectangleDrawing")
        return as(RectangleDrawing::fromJson(json));
    if (name == u"TrendDrawing")
        return as(TrendDrawing::fromJson(json));
    if (name == u"VerticalDrawing")
        return as(VerticalDrawing::fromJson(json));
    // The names are matched exactly, case included, and an unknown one is an error rather than a
    // null drawing.
    return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("Invalid indicator name.")};
}

} // namespace brakenvale::chart
