/*
 * Paints, labels, hit-tests, saves and loads the lines that cross the whole chart, one horizontal
 * and one vertical. Both share a base that resolves the single edge point into startPoint, and
 * each then uses one coordinate of it: y for the horizontal line, x for the vertical. onPaint
 * refreshes startPoint, and the label and the hit test read it afterwards, so they follow the last
 * paint. A loaded drawing may bring a saved startPoint and can then be hit before it is painted.
 */
#include "chart/drawings/drawing_kinds.h"
#include "chart/drawings/drawing_labels.h"
#include "chart/store/drawing_tool_config.h"

#include <QJsonValue>

namespace brakenvale::chart {

namespace {

// Strokes the line from `from` to `to` in the drawing's line style.
void strokeAxisLine(const DrawingPaintArgs& args, QPointF from, QPointF to) {
    const LineStyle& style = args.config.lineStyle;
    args.canvas.save();
    args.canvas.setPen(DrawingLook::linePen(style.color, style.thickness, args.drawingData.emphasised()));
    args.canvas.drawLine(from, to);
    args.canvas.restore();
}

// Whether `at` lies within the line's thickness and 5 px more of the line at `line`.
bool withinReach(const DrawingHitArgs& args, double at, double line) {
    // A line of thickness 1 is hit less than 6 px to either side; exactly 6 px away misses.
    const double reach = args.config.lineStyle.thickness + 5;
    return line - reach < at && at < line + reach;
}

} // namespace

bool AxisLineDrawing::place(const DrawingPaintArgs& args) {
    if (args.config.edgePoints.empty())
        return false;
    // Only the first configured point counts. When there is none, the previous startPoint is kept.
    startPoint = args.updatePosition(args.config.edgePoints.front(), args.draggableStartPoint);
    return true;
}

QJsonObject AxisLineDrawing::toJson() const {
    // Absent optional values are written as null, which read treats like a missing key.
    return QJsonObject{
        {QStringLiteral("chartConfig"), chartConfig ? QJsonValue(chartConfig->toJson()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("drawingPart"), drawingPartsNames().value(static_cast<int>(drawingPart))},
        {QStringLiteral("edgePoint"), edgePoint.toJson()},
        {QStringLiteral("startPoint"), startPoint ? QJsonValue(startPoint->toJson()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("class_name_key"), className()}};
}

void AxisLineDrawing::paintAxisLabel(const DrawingLabelArgs& args, const QString& kind, double at) const {
    if (!args.config.enableLabel)
        return;
    // The drawing's own chart configuration, when it has one, takes precedence over the one passed
    // in.
    paintDrawingLabel(args.canvas, args.size, kind, args.theme, chartConfig ? *chartConfig : args.chartConfig,
                      args.config.lineStyle.color, at, args.epochFromX, args.quoteFromY);
}

std::optional<ChartError> AxisLineDrawing::read(const QJsonObject& json, AxisLineDrawing& into) {
    // The fields are filled in one by one, so after an error `into` may be half read; both
    // fromJson methods then drop it.
    const QJsonValue config = json.value(QStringLiteral("chartConfig"));
    if (!config.isUndefined() && !config.isNull()) {
        if (!config.isObject())
            return ChartError{ChartError::Kind::type, QStringLiteral("\"chartConfig\" must be an object.")};
        auto read = ChartConfig::fromJson(config.toObject());
        if (!read.ok())
            return read.error();
        into.chartConfig = read.value();
    }
    if (auto e = firstError(
            {readDrawingPart(json, into.drawingPart), readEdgePointKey(json, "edgePoint", into.edgePoint, true)}))
        return e;
    const QJsonValue start = json.value(QStringLiteral("startPoint"));
    if (!start.isUndefined() && !start.isNull()) {
        if (!start.isObject())
            return ChartError{ChartError::Kind::type, QStringLiteral("\"startPoint\" must be an object.")};
        auto read = Point::fromJson(start.toObject());
        if (!read.ok())
            return read.error();
        into.startPoint = read.value();
    }
    return std::nullopt;
}

void HorizontalDrawing::onPaint(const DrawingPaintArgs& args) {
    // place has to come first: it updates startPoint even when the pattern keeps the line from
    // being painted, and the label and hitTest rely on that.
    if (!place(args) || args.config.pattern != DrawingPatterns::solid)
        return;
    // The line runs 99999 px to both sides of its point, so it still crosses the canvas when the
    // point itself is scrolled far out of view.
    strokeAxisLine(args, QPointF(startPoint->x - 99999, startPoint->y), QPointF(startPoint->x + 99999, startPoint->y));
}

void HorizontalDrawing::onLabelPaint(const DrawingLabelArgs& args) {
    if (startPoint)
        paintAxisLabel(args, QStringLiteral("horizontal"), startPoint->y);
}

bool HorizontalDrawing::hitTest(const DrawingHitArgs& args) {
    if (!startPoint)
        return false;
    // Only the height is compared, so the line can be hit along its whole length.
    return withinReach(args, args.position.y(), startPoint->y);
}

ChartResult<std::shared_ptr<HorizontalDrawing>> HorizontalDrawing::fromJson(const QJsonObject& json) {
    auto drawing = std::make_shared<HorizontalDrawing>();
    // An empty result from read means success.
    if (auto e = read(json, *drawing))
        return *e;
    return drawing;
}

void VerticalDrawing::onPaint(const DrawingPaintArgs& args) {
    // Unlike the horizontal line, this one is painted only for the line part, but startPoint is
    // updated for the other parts too.
    if (!place(args) || drawingPart != DrawingParts::line || args.config.pattern != DrawingPatterns::solid)
        return;
    strokeAxisLine(args, QPointF(startPoint->x, startPoint->y - 10000), QPointF(startPoint->x, startPoint->y + 10000));
}

void VerticalDrawing::onLabelPaint(const DrawingLabelArgs& args) {
    if (startPoint)
        paintAxisLabel(args, QStringLiteral("vertical"), startPoint->x);
}

bool VerticalDrawing::hitTest(const DrawingHitArgs& args) {
    if (!startPoint)
        return false;
    return withinReach(args, args.position.x(), startPoint->x);
}

bool VerticalDrawing::needsRepaint(Epoch leftEpoch, Epoch rightEpoch, const DraggableEdgePoint& start,
                                   const DraggableEdgePoint&) const {
    // The line stands at a single moment, so the start handle alone decides and the end handle is
    // ignored.
    return start.isInViewPortRange(leftEpoch, rightEpoch);
}

ChartResult<std::shared_ptr<VerticalDrawing>> VerticalDrawing::fromJson(const QJsonObject& json) {
    auto drawing = std::make_shared<VerticalDrawing>();
    if (auto e = read(json, *drawing))
        return *e;
    return drawing;
}

} // namespace brakenvale::chart
