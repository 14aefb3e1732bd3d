/*
 * Paints and hit-tests the drawings that cover an area of the chart, a channel, a rectangle and a
 * fan of labelled rays, and gives the first two their JSON form. Each onPaint resolves the edge
 * points to canvas points and caches them with the shape built from them. hitTest works from that
 * cache, so it needs an earlier paint to find the shape. drawingPart splits the work: a marker
 * shows a handle at most, the other parts paint the shape itself. In the channel and the
 * rectangle, the drawing's own edge points decide how much is shown yet.
 */
#include "chart/drawings/drawing_kinds.h"
#include "chart/drawings/drawing_labels.h"
#include "chart/helpers/paint_helpers.h"
#include "chart/store/drawing_tool_config.h"

#include <QPainterPath>

#include <cmath>

namespace brakenvale::chart {

namespace {

// Zero means not placed yet, both for the drawing's own epoch and for the resolved canvas y, so a
// point that lands on exactly y 0 counts as unplaced too.
bool placed(const EdgePoint& own, const Point& canvas) {
    return own.epoch != 0 && canvas.y != 0;
}

void strokeVector(QPainter& canvas, const Vector& v, const QPen& pen) {
    canvas.setPen(pen);
    canvas.drawLine(QPointF(v.x0, v.y0), QPointF(v.x1, v.y1));
}

} // namespace

// The rectangle has to be normalised, as a negative width or height would turn the bands inside
// out. With margin 10 the grown bands reach from 12 px outside to 15 px inside the left and top
// edges, and from 25 px inside the right and bottom edges to 2 and 4 px outside them. A box up to
// 40 px wide or high therefore has no unhit middle.
bool isClickedOnRectangleBoundary(const QRectF& r, const QPointF& p, double margin) {
    const double inner = 2 * margin + 3;
    const double w = r.width(), h = r.height();
    const QRectF bands[] = {
        QRectF(r.left() - margin, r.top() - margin, w + 2 * margin, inner),
        QRectF(r.left() - margin, r.top() - margin, inner, h + 2 * margin),
        QRectF(r.right() - inner, r.top() - margin, inner, h + 2 * margin),
        QRectF(r.left() - margin, r.bottom() - inner, w + 2 * margin + 2, inner + 2),
    };
    for (const QRectF& band : bands) {
        const QRectF grown = band.adjusted(-2, -2, 2, 2);
        if (p.x() >= grown.left() && p.x() < grown.right() && p.y() >= grown.top() && p.y() < grown.bottom())
            return true;
    }
    return false;
}

// ---- ChannelDrawing

QPainterPath ChannelDrawing::parallelogram() const {
    // Reads the vectors cached by the last onPaint. The fill and hitTest both use this path, so
    // the clickable inside is the area the fill covers.
    QPainterPath path;
    path.moveTo(baseVector.x0, baseVector.y0);
    path.lineTo(baseVector.x1, baseVector.y1);
    path.lineTo(parallelVector.x1, parallelVector.y1);
    path.lineTo(parallelVector.x0, parallelVector.y0);
    path.closeSubpath();
    return path;
}

void ChannelDrawing::onPaint(const DrawingPaintArgs& args) {
    const auto& points = args.config.edgePoints;
    // The points cached by an earlier paint stay when the configuration is empty, which is why
    // hitTest checks the configuration again.
    if (points.empty())
        return;
    startPoint = args.updatePosition(points.front(), args.draggableStartPoint);
    // The middle handle may be absent; this throwaway one then takes its place in the call.
    DraggableEdgePoint spare;
    DraggableEdgePoint& middleHandle = args.draggableMiddlePoint ? *args.draggableMiddlePoint : spare;
    // With fewer than two or three configured points the drawing's own middle and end points stand
    // in, so the code below can read all three. With more than three, the last one is the end.
    middlePoint = args.updatePosition(points.size() >= 2 ? points[1] : middleEdgePoint, middleHandle);
    endPoint = args.updatePosition(points.size() >= 3 ? points.back() : endEdgePoint, args.draggableEndPoint);
    // The parallel is the base line shifted vertically by -h. For start (10, 100), middle (110,
    // 60) and an end at y 90, h is -30 and the parallel joins (110, 90) and (10, 130), 30 px below
    // the base.
    const double h = middlePoint->y - endPoint->y;
    baseVector = getLineVector(startPoint->x, startPoint->y, middlePoint->x, middlePoint->y);
    parallelVector = getLineVector(middlePoint->x, endPoint->y, startPoint->x, startPoint->y - h);
    // The end point gives only its height; its handle sits at the middle point's x. hitTest
    // rebuilds the same spot, so the two have to change together.
    const Point endHandle{middlePoint->x, endPoint->y};
    const LineStyle& style = args.config.lineStyle;
    const bool emphasised = args.drawingData.emphasised();
    const bool solid = args.config.pattern == DrawingPatterns::solid;
    const bool endPlaced = placed(endEdgePoint, *endPoint);
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // A marker shows at most one handle, for the first of its own points that is placed, tried in
    // the order end, start, middle. The pattern plays no part here.
    if (drawingPart == DrawingParts::marker) {
        if (endPlaced)
            DrawingLook::paintHandle(canvas, endHandle, style.color, emphasised);
        else if (placed(startEdgePoint, *startPoint))
            DrawingLook::paintHandle(canvas, *startPoint, style.color, emphasised);
        else if (placed(middleEdgePoint, *middlePoint))
            DrawingLook::paintHandle(canvas, *middlePoint, style.color, emphasised);
    } else if (drawingPart == DrawingParts::line) {
        const QPen pen = DrawingLook::linePen(style.color, style.thickness, emphasised);
        // Until the end is placed there is only the base line to show. Afterwards the fill appears
        // with any pattern, while the handles and both lines still need a solid one.
        if (!endPlaced) {
            if (placed(startEdgePoint, *startPoint) && solid)
                strokeVector(canvas, baseVector, pen);
        } else {
            canvas.fillPath(parallelogram(), DrawingPaintStyle::fillPaintStyle(args.config.fillStyle.color));
            if (solid) {
                for (const Point& at : {*startPoint, *middlePoint, endHandle})
                    DrawingLook::paintHandle(canvas, at, style.color, emphasised);
                strokeVector(canvas, baseVector, pen);
                strokeVector(canvas, parallelVector, pen);
            }
        }
    }
    canvas.restore();
}

bool ChannelDrawing::hitTest(const DrawingHitArgs& args) {
    const auto over = [&](const std::optional<Point>& at) { return at && at->isClicked(args.position, 10); };
    const std::optional<Point> endHandle =
        middlePoint && endPoint ? std::optional<Point>(Point{middlePoint->x, endPoint->y}) : std::nullopt;
    // The hover callbacks run before the early returns, so they also hear false when the pointer
    // has left a handle.
    if (args.setIsOverStartPoint)
        args.setIsOverStartPoint(over(startPoint));
    if (args.setIsOverMiddlePoint)
        args.setIsOverMiddlePoint(over(middlePoint));
    if (args.setIsOverEndPoint)
        args.setIsOverEndPoint(over(endHandle));
    if (!startPoint || args.config.edgePoints.empty())
        return false;
    // The inside counts only once the drawing is finished; until then just the three handles can
    // be hit.
    if (isDrawingFinished && parallelogram().contains(args.position))
        return true;
    return over(startPoint) || over(middlePoint) || over(endHandle);
}

QJsonObject ChannelDrawing::toJson() const {
    // The cached canvas points and vectors are left out, since the next onPaint works them out
    // again.
    return QJsonObject{{QStringLiteral("drawingPart"), drawingPartsNames().value(static_cast<int>(drawingPart))},
                       {QStringLiteral("startEdgePoint"), startEdgePoint.toJson()},
                       {QStringLiteral("middleEdgePoint"), middleEdgePoint.toJson()},
                       {QStringLiteral("endEdgePoint"), endEdgePoint.toJson()},
                       {QStringLiteral("isDrawingFinished"), isDrawingFinished},
                       {QStringLiteral("class_name_key"), QStringLiteral("ChannelDrawing")}};
}

ChartResult<std::shared_ptr<ChannelDrawing>> ChannelDrawing::fromJson(const QJsonObject& json) {
    auto drawing = std::make_shared<ChannelDrawing>();
    // All five reads run before firstError gets their results, so an early failure does not skip
    // the later ones. On an error the partly filled drawing is dropped.
    if (auto e = firstError({readDrawingPart(json, drawing->drawingPart),
                             readEdgePointKey(json, "startEdgePoint", drawing->startEdgePoint, false),
                             readEdgePointKey(json, "middleEdgePoint", drawing->middleEdgePoint, false),
                             readEdgePointKey(json, "endEdgePoint", drawing->endEdgePoint, false),
                             readFlag(json, "isDrawingFinished", drawing->isDrawingFinished)}))
        return *e;
    return drawing;
}

// ---- RectangleDrawing

void RectangleDrawing::onPaint(const DrawingPaintArgs& args) {
    if (!resolveDrawingEnds(args, endEdgePoint, startPoint, endPoint))
        return;
    // These copies of the ends are what toJson saves and what hitTest measures the handles from.
    startXCoord = startPoint->x, startYCoord = startPoint->y, endXCoord = endPoint->x, endYCoord = endPoint->y;
    const LineStyle& style = args.config.lineStyle;
    const bool emphasised = args.drawingData.emphasised();
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (drawingPart == DrawingParts::marker) {
        if (placed(endEdgePoint, *endPoint))
            DrawingLook::paintHandle(canvas, *endPoint, style.color, emphasised);
        else if (placed(startEdgePoint, *startPoint))
            DrawingLook::paintHandle(canvas, *startPoint, style.color, emphasised);
    } else if (drawingPart == DrawingParts::rectangle && args.config.pattern == DrawingPatterns::solid) {
        // Normalising keeps width and height positive whichever way the box was drawn: start (50,
        // 80) and end (20, 30) give left 20, top 30, 30 wide and 50 high. A marker never gets
        // here, so it has no border to hit.
        rectangle = QRectF(QPointF(startPoint->x, startPoint->y), QPointF(endPoint->x, endPoint->y)).normalized();
        QColor fill = args.config.fillStyle.color;
        // This replaces the alpha of the configured colour.
        fill.setAlphaF(emphasised ? 0.3f : 0.2f);
        canvas.fillRect(*rectangle, fill);
        canvas.setPen(DrawingPaintStyle::strokeStyle(style.color, style.thickness));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(*rectangle);
    }
    canvas.restore();
}

bool RectangleDrawing::hitTest(const DrawingHitArgs& args) {
    const auto within = [&](double x, double y) {
        return std::hypot(args.position.x() - x, args.position.y() - y) <= 10;
    };
    if (args.setIsOverEndPoint)
        args.setIsOverEndPoint(within(endXCoord, endYCoord));
    if (args.setIsOverStartPoint)
        args.setIsOverStartPoint(within(startXCoord, startYCoord));
    if (args.config.edgePoints.empty())
        return false;
    // During a drag the drawing counts as hit wherever the pointer is, even off the border.
    if (args.draggableStartPoint.isDragged || args.draggableEndPoint.isDragged)
        return true;
    return rectangle && endEdgePoint.epoch != 0 && isClickedOnRectangleBoundary(*rectangle, args.position, 10);
}

QJsonObject RectangleDrawing::toJson() const {
    // The end coordinates are saved but the rectangle is not, so the border of a loaded drawing
    // can be hit only after a paint has rebuilt it.
    return QJsonObject{{QStringLiteral("drawingPart"), drawingPartsNames().value(static_cast<int>(drawingPart))},
                       {QStringLiteral("startXCoord"), startXCoord},
                       {QStringLiteral("startYCoord"), startYCoord},
                       {QStringLiteral("endXCoord"), endXCoord},
                       {QStringLiteral("endYCoord"), endYCoord},
                       {QStringLiteral("startEdgePoint"), startEdgePoint.toJson()},
                       {QStringLiteral("endEdgePoint"), endEdgePoint.toJson()},
                       {QStringLiteral("class_name_key"), QStringLiteral("RectangleDrawing")}};
}

ChartResult<std::shared_ptr<RectangleDrawing>> RectangleDrawing::fromJson(const QJsonObject& json) {
    auto d = std::make_shared<RectangleDrawing>();
    if (auto e = readBoxDrawing(json, d->drawingPart,
                                {{"startXCoord", &d->startXCoord},
                                 {"startYCoord", &d->startYCoord},
                                 {"endXCoord", &d->endXCoord},
                                 {"endYCoord", &d->endYCoord}},
                                d->startEdgePoint, d->endEdgePoint))
        return *e;
    return d;
}

// ---- FibfanDrawing

namespace {

// Factors of the height from start to end, in the same order as the texts. A text is 100 times one
// minus its factor, so 0.618 goes with "38.2"; reordering one array means reordering the other.
constexpr double kFanLevels[5] = {1, 0.618, 0.5, 0.382, 0};
const char* const kFanTexts[5] = {"0", "38.2", "50", "61.8", "100"};

} // namespace

void FibfanDrawing::onPaint(const DrawingPaintArgs& args) {
    if (!resolveDrawingEnds(args, endEdgePoint, startPoint, endPoint))
        return;
    const auto& points = args.config.edgePoints;
    const Point s = *startPoint, e = *endPoint;
    const LineStyle& style = args.config.lineStyle;
    const bool emphasised = args.drawingData.emphasised();
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (drawingPart == DrawingParts::marker) {
        // The marker's handle is for the time when only the first point is set; with two points
        // the line part paints both handles.
        if (points.size() == 1)
            DrawingLook::paintHandle(canvas, s, style.color, emphasised);
    } else if (drawingPart == DrawingParts::line) {
        // With the start at y 200 and the end at y 100, the rays pass the end's x at y 100, 138.2,
        // 150, 161.8 and 200. The last one is level.
        for (int level = 0; level < 5; ++level)
            rays[level] = getLineVector(s.x, s.y, e.x, s.y + kFanLevels[level] * (e.y - s.y), false, true);
        const Vector& flat = rays[4];
        const QColor fill = DrawingPaintStyle::fillPaintStyle(args.config.fillStyle.color);
        // Each triangle starts from the level ray, so they overlap: the strip next to that ray is
        // filled four times, the one along the start-to-end ray once.
        for (int level = 0; level < 4; ++level) {
            QPainterPath triangle;
            triangle.moveTo(flat.x0, flat.y0);
            triangle.lineTo(flat.x1, flat.y1);
            triangle.lineTo(rays[level].x1, rays[level].y1);
            triangle.closeSubpath();
            canvas.fillPath(triangle, fill);
        }
        DrawingLook::paintHandle(canvas, s, style.color, emphasised);
        DrawingLook::paintHandle(canvas, e, style.color, emphasised);
        for (int level = 4; level >= 0; --level)
            strokeVector(canvas, rays[level], DrawingPaintStyle::linePaintStyle(style.color, style.thickness));
        // The cast drops fractions, so ends at x 10.2 and 10.9 count as equal and the fan gets no
        // labels.
        const Label label(static_cast<int>(s.x), static_cast<int>(e.x));
        for (int level = 0; level < 5; ++level)
            label.drawLabel(canvas, args.size, style.color, QString::fromLatin1(kFanTexts[level]), rays[level]);
    }
    canvas.restore();
}

bool FibfanDrawing::hitTest(const DrawingHitArgs& args) {
    const auto over = [&](const std::optional<Point>& at) { return at && at->isClicked(args.position, 10); };
    if (args.setIsOverStartPoint)
        args.setIsOverStartPoint(over(startPoint));
    if (args.setIsOverEndPoint)
        args.setIsOverEndPoint(over(endPoint));
    // Before the first paint the rays are still empty, and the missing start point keeps them from
    // being tested.
    if (!startPoint || args.config.edgePoints.empty())
        return false;
    for (int level = 4; level >= 0; --level)
        if (segmentHit(rays[level], args.position, args.config.lineStyle.thickness + 6))
            return true;
    return over(startPoint) || over(endPoint);
}

std::optional<QPointF> Label::position(const QSizeF& size, const Vector& ray) const {
    const auto yAt = [&](double x) {
        // A vertical ray has no slope; its first y avoids a division by zero.
        if (ray.x1 == ray.x0)
            return ray.y0;
        return ray.y0 + (ray.y1 - ray.y0) / (ray.x1 - ray.x0) * (x - ray.x0);
    };
    // The text starts at x 5 but takes its height from the ray at x 25. On a ray from (200, 100)
    // to (0, 0) that is y 12.5.
    if (m_endX < m_startX && m_startX > 10)
        return QPointF(5, yAt(25));
    // On a canvas 400 wide the label goes to x 315, provided the fan starts left of 340.
    if (m_startX < m_endX && m_startX < size.width() - 60) {
        const double x = size.width() - 85;
        return QPointF(x, yAt(x));
    }
    return std::nullopt;
}

void Label::drawLabel(QPainter& canvas, const QSizeF& size, const QColor& color, const QString& level,
                      const Vector& ray) const {
    const std::optional<QPointF> at = position(size, ray);
    if (!at || *at == QPointF(0, 0))
        return;
    ChartTextStyle style;
    style.color = color;
    style.fontSize = 13;
    style.fontWeight = 700;
    paintWithTextPainter(canvas, *at, makeTextPainter(level + QLatin1Char('%'), style), QPointF(-1, -1));
}

} // namespace brakenvale::chart
