/*
 * Holds JSON readers that several drawing kinds share, and the painting, hit-testing and storing
 * of the straight-line drawings. Painting must come before hit-testing: paintLine turns the
 * anchors into canvas points and keeps them in the drawing together with lineVector, and hitLine
 * tests the pointer against those kept values. The readers answer std::nullopt on success and an
 * error otherwise, and each single-key reader writes its target after its checks have passed. The
 * line kinds share one reader template and differ in the anchors they hand to paintLine or in how
 * they paint a marker.
 */
#include "chart/drawings/drawing_kinds.h"
#include "chart/drawings/drawing_labels.h"
#include "chart/helpers/paint_helpers.h"
#include "chart/store/drawing_tool_config.h"

#include <QJsonValue>

namespace brakenvale::chart {

namespace {

// The format error of a drawing's reader.
ChartError drawingFormatError(const QString& message) {
    // The invalidArgument kind covers an unknown part, a missing required anchor and a value that
    // is no number. An anchor that is no object and a flag that is no boolean are reported with
    // Kind::type instead.
    return ChartError{ChartError::Kind::invalidArgument, message};
}

} // namespace

// The enum value is the name's position in drawingPartsNames(), and the toJson methods turn it
// back through the same list, so the list and the enum must keep the same order.
std::optional<ChartError> readDrawingPart(const QJsonObject& json, DrawingParts& into) {
    const QJsonValue part = json.value(QStringLiteral("drawingPart"));
    // A missing key, a value of another type and an unknown name all end as -1, so one check below
    // rejects the three cases.
    const int index = part.isString() ? static_cast<int>(drawingPartsNames().indexOf(part.toString())) : -1;
    if (index < 0)
        return drawingFormatError(QStringLiteral("\"drawingPart\" must be one of marker, line, rectangle."));
    into = static_cast<DrawingParts>(index);
    return std::nullopt;
}

// An absent or null anchor is an error only when it is required; otherwise `into` keeps the value
// it came with.
std::optional<ChartError> readEdgePointKey(const QJsonObject& json, const char* key, EdgePoint& into, bool required) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        if (required)
            return drawingFormatError(QStringLiteral("\"%1\" is missing.").arg(QLatin1String(key)));
        return std::nullopt;
    }
    if (!v.isObject())
        return ChartError{ChartError::Kind::type, QStringLiteral("\"%1\" must be an object.").arg(QLatin1String(key))};
    // The anchor's own reader decides what is valid inside the object, and its error is passed on
    // unchanged.
    auto read = EdgePoint::fromJson(v.toObject());
    if (!read.ok())
        return read.error();
    into = read.value();
    return std::nullopt;
}

// Absent and null both keep the flag's current value, so a drawing read from JSON without the key
// stays at its default.
std::optional<ChartError> readFlag(const QJsonObject& json, const char* key, bool& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        return ChartError{ChartError::Kind::type, QStringLiteral("\"%1\" must be a boolean.").arg(QLatin1String(key))};
    into = v.toBool();
    return std::nullopt;
}

// There is no optional form: a missing key reads as undefined, fails isDouble() and gives the same
// error as a string would.
std::optional<ChartError> readNumberKey(const QJsonObject& json, const char* key, double& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isDouble())
        return drawingFormatError(QStringLiteral("\"%1\" must be a number.").arg(QLatin1String(key)));
    into = v.toDouble();
    return std::nullopt;
}

// Gives false and leaves both ends untouched when the drawing has no anchors yet. After true, both
// optionals hold a point and may be dereferenced.
bool resolveDrawingEnds(const DrawingPaintArgs& args, const EdgePoint& ownEnd, std::optional<Point>& start,
                        std::optional<Point>& end) {
    const auto& points = args.config.edgePoints;
    if (points.empty())
        return false;
    start = args.updatePosition(points.front(), args.draggableStartPoint);
    // While the second anchor is still to be placed, the drawing's own end stands in for it, so
    // one anchor is enough to get two ends.
    end = args.updatePosition(points.size() >= 2 ? points.back() : ownEnd, args.draggableEndPoint);
    return true;
}

// Reads in a fixed order and stops at the first failure. Targets read before that point have
// already been overwritten, so a caller should drop the half-filled drawing on an error.
std::optional<ChartError> readBoxDrawing(const QJsonObject& json, DrawingParts& part,
                                         std::initializer_list<std::pair<const char*, double*>> coordinates,
                                         EdgePoint& start, EdgePoint& end) {
    if (auto e = readDrawingPart(json, part))
        return e;
    for (const auto& [key, into] : coordinates)
        if (auto e = readNumberKey(json, key, *into))
            return e;
    // Both anchors are optional here, while the part and every listed coordinate must be present.
    if (auto e = readEdgePointKey(json, "startEdgePoint", start, false))
        return e;
    return readEdgePointKey(json, "endEdgePoint", end, false);
}

// The save and restore pair keeps the pen, brush and antialiasing set here from reaching whatever
// is painted next on the same canvas.
void DrawingLook::paintHandle(QPainter& canvas, const Point& at, const QColor& color, bool emphasised) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(emphasised ? DrawingPaintStyle::glowyCirclePaintStyle(color)
                               : DrawingPaintStyle::transparentCirclePaintStyle());
    // The two 10s are radii, so the handle is 20 across. An unemphasised handle goes through the
    // same call with the transparent brush.
    canvas.drawEllipse(QPointF(at.x, at.y), 10, 10);
    canvas.restore();
}

QPen DrawingLook::linePen(const QColor& color, double thickness, bool emphasised) {
    return emphasised ? DrawingPaintStyle::glowyLinePaintStyle(color, thickness)
                      : DrawingPaintStyle::linePaintStyle(color, thickness);
}

// ---- LineDrawing

void LineDrawing::paintLine(const DrawingPaintArgs& args, const std::vector<EdgePoint>& points) {
    if (points.empty())
        return;
    // The first and last anchors decide the line, and any between them are skipped. With a single
    // anchor the drawing's own endEdgePoint is the other end.
    const EdgePoint start = points.front();
    const EdgePoint end = points.size() >= 2 ? points.back() : endEdgePoint;
    // Kept in the drawing rather than in locals, because hitLine and the mobile kind's
    // onLabelPaint read them after the paint.
    startPoint = args.updatePosition(start, args.draggableStartPoint);
    endPoint = args.updatePosition(end, args.draggableEndPoint);
    const LineStyle& style = args.config.lineStyle;
    const bool emphasised = args.drawingData.emphasised();
    if (drawingPart == DrawingParts::marker) {
        // An end counts as placed when its epoch is set and its canvas y is not 0. If both ends
        // are placed, the else-if below paints a handle at the end one alone.
        const bool endPlaced = endEdgePoint.epoch != 0 && endPoint->y != 0;
        const bool startPlaced = startEdgePoint.epoch != 0 && startPoint->y != 0;
        if (endPlaced)
            DrawingLook::paintHandle(args.canvas, *endPoint, style.color, emphasised);
        else if (startPlaced)
            DrawingLook::paintHandle(args.canvas, *startPoint, style.color, emphasised);
    } else if (drawingPart == DrawingParts::line) {
        // Computed before the pattern is looked at, so hitLine has a current line even when the
        // pattern is not solid and nothing is drawn.
        lineVector = getLineVector(startPoint->x, startPoint->y, endPoint->x, endPoint->y, exceedStart, exceedEnd);
        if (args.config.pattern == DrawingPatterns::solid) {
            args.canvas.save();
            args.canvas.setRenderHint(QPainter::Antialiasing, true);
            args.canvas.setPen(DrawingLook::linePen(style.color, style.thickness, emphasised));
            args.canvas.drawLine(QPointF(lineVector.x0, lineVector.y0), QPointF(lineVector.x1, lineVector.y1));
            args.canvas.restore();
        }
    }
}

// Tells the caller about the handles first and then answers whether the drawing as a whole is hit,
// so the callbacks run even when the answer is false.
bool LineDrawing::hitLine(const DrawingHitArgs& args, double thickness) {
    const double radius = handleRadius();
    // The callback is called with false as well as true, which clears a flag left from an earlier
    // pointer position.
    if (args.setIsOverStartPoint)
        args.setIsOverStartPoint(startPoint && startPoint->isClicked(args.position, radius));
    if (args.setIsOverEndPoint)
        args.setIsOverEndPoint(endPoint && endPoint->isClicked(args.position, radius));
    // The points are empty until the first paint, and without them there is nothing to compare the
    // pointer with.
    if (!startPoint || !endPoint || args.config.edgePoints.empty())
        return false;
    // The tolerance grows with the line: a thickness of 2 passes 2 + 6 = 8 to segmentHit.
    if (segmentHit(lineVector, args.position, thickness + 6))
        return true;
    // A handle may reach further than the band around the line, so a pointer on one still counts
    // as a hit.
    return startPoint->isClicked(args.position, radius) || endPoint->isClicked(args.position, radius);
}

void LineDrawing::onPaint(const DrawingPaintArgs& args) {
    paintLine(args, args.config.edgePoints);
}

bool LineDrawing::hitTest(const DrawingHitArgs& args) {
    return hitLine(args, args.config.lineStyle.thickness);
}

// The canvas points and lineVector are left out, as they belong to one paint. A drawing read back
// therefore takes no pointer until it has been painted.
QJsonObject LineDrawing::toJson() const {
    // The part is stored by name, the form readDrawingPart looks up.
    return QJsonObject{{QStringLiteral("drawingPart"), drawingPartsNames().value(static_cast<int>(drawingPart))},
                       {QStringLiteral("startEdgePoint"), startEdgePoint.toJson()},
                       {QStringLiteral("endEdgePoint"), endEdgePoint.toJson()},
                       {QStringLiteral("exceedStart"), exceedStart},
                       {QStringLiteral("exceedEnd"), exceedEnd},
                       {QStringLiteral("class_name_key"), className()}};
}

namespace {

// Works for any Kind that has the part, the two anchors and the two exceed flags as members that
// can be written from here.
template <class Kind>
ChartResult<std::shared_ptr<Kind>> readLineKind(const QJsonObject& json) {
    auto drawing = std::make_shared<Kind>();
    // Braces evaluate left to right, and all five readers run before firstError sees a result,
    // unlike readBoxDrawing, which stops early. On an error the half-filled drawing is dropped
    // with its shared pointer.
    if (auto e = firstError({readDrawingPart(json, drawing->drawingPart),
                             readEdgePointKey(json, "startEdgePoint", drawing->startEdgePoint, false),
                             readEdgePointKey(json, "endEdgePoint", drawing->endEdgePoint, false),
                             readFlag(json, "exceedStart", drawing->exceedStart),
                             readFlag(json, "exceedEnd", drawing->exceedEnd)}))
        return *e;
    return drawing;
}

} // namespace

ChartResult<std::shared_ptr<LineDrawing>> LineDrawing::fromJson(const QJsonObject& json) {
    return readLineKind<LineDrawing>(json);
}

// ---- LineDrawingMobile

void LineDrawingMobile::onPaint(const DrawingPaintArgs& args) {
    // The marker is the one part this kind paints in its own way; the others take the plain line's
    // path.
    if (drawingPart != DrawingParts::marker) {
        paintLine(args, args.config.edgePoints);
        return;
    }
    // Twice the glow radius of 12 set below. Each marker paint writes it again, so a value read
    // from JSON lasts until then.
    markerFullSize = 24;
    if (!resolveDrawingEnds(args, endEdgePoint, startPoint, endPoint))
        return;
    const bool endPlaced = endEdgePoint.epoch != 0 && endPoint->y != 0;
    const bool startPlaced = startEdgePoint.epoch != 0 && startPoint->y != 0;
    if (!endPlaced && !startPlaced)
        return;
    // The same preference as in paintLine: the end if it is placed, otherwise the start.
    const Point at = endPlaced ? *endPoint : *startPoint;
    DotOptions dot;
    dot.color = args.config.lineStyle.color;
    dot.dotRadius = 4;
    dot.glowRadius = 12;
    dot.hasGlow = true;
    dot.visible = args.drawingData.emphasised();
    paintDotWithGlow(args.canvas, QPointF(at.x, at.y), dot);
}

// Needs the points a previous onPaint stored, and adds tags to a finished, selected drawing alone.
void LineDrawingMobile::onLabelPaint(const DrawingLabelArgs& args) {
    if (!startPoint || !endPoint || !args.drawingData.isSelected || !args.drawingData.isDrawingFinished)
        return;
    paintMobileLineTags(args.canvas, args.size, args.chartConfig, args.epochFromX, args.quoteFromY, *endPoint,
                        *startPoint);
}

QJsonObject LineDrawingMobile::toJson() const {
    QJsonObject json = LineDrawing::toJson();
    json.insert(QStringLiteral("markerFullSize"), markerFullSize);
    return json;
}

// markerFullSize is required here although the anchors and flags are optional, so JSON written by
// a plain LineDrawing fails to read as this kind.
ChartResult<std::shared_ptr<LineDrawingMobile>> LineDrawingMobile::fromJson(const QJsonObject& json) {
    auto read = readLineKind<LineDrawingMobile>(json);
    if (!read.ok())
        return read.error();
    if (auto e = readNumberKey(json, "markerFullSize", read.value()->markerFullSize))
        return *e;
    return read.value();
}

// ---- RayLineDrawing and ContinuousLineDrawing paint through the line with their own styles.

void RayLineDrawing::onPaint(const DrawingPaintArgs& args) {
    paintLine(args, args.config.edgePoints);
}

bool RayLineDrawing::hitTest(const DrawingHitArgs& args) {
    return hitLine(args, args.config.lineStyle.thickness);
}

ChartResult<std::shared_ptr<RayLineDrawing>> RayLineDrawing::fromJson(const QJsonObject& json) {
    return readLineKind<RayLineDrawing>(json);
}

void ContinuousLineDrawing::onPaint(const DrawingPaintArgs& args) {
    const auto& points = args.config.edgePoints;
    if (points.size() <= 2) {
        paintLine(args, points);
        return;
    }
    // Hands on the last segment: with four anchors these are the ones at index 2 and 3. paintLine
    // then stores that segment's ends.
    paintLine(args, {points[points.size() - 2], points.back()});
}

// Tests the segment the last paint stored, so earlier anchors of a longer chain take no pointer
// through this drawing.
bool ContinuousLineDrawing::hitTest(const DrawingHitArgs& args) {
    return hitLine(args, args.config.lineStyle.thickness);
}

ChartResult<std::shared_ptr<ContinuousLineDrawing>> ContinuousLineDrawing::fromJson(const QJsonObject& json) {
    return readLineKind<ContinuousLineDrawing>(json);
}

// Takes the same keys as a line, with no extra field required.
ChartResult<std::shared_ptr<FibfanDrawing>> FibfanDrawing::fromJson(const QJsonObject& json) {
    return readLineKind<FibfanDrawing>(json);
}

} // namespace brakenvale::chart
