/*
 * Holds the data side of the drawings: anchors in time and price, points in pixels, the live
 * handles, the record with its parts, and the line geometry used to paint and hit them. Reading
 * goes from the record down to its parts, and the first bad value ends it with an error instead of
 * a half-filled object. A handle keeps its live position apart from the configured anchor, so that
 * a drag can run ahead of the stored configuration. Conversions between chart space and pixels
 * come from the caller as functions, so nothing here knows the axes.
 */
#include "chart/drawings/drawing_model.h"

#include "chart/drawings/drawing_kinds.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace brakenvale::chart {

namespace {

ChartError drawingTypeError(const char* key, const char* type) {
    return ChartError{ChartError::Kind::type,
                      QStringLiteral("\"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(type))};
}

// A missing key reads as undefined and an explicit null as null; optional keys treat both alike
// and keep the member's default.
bool drawingValueAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

} // namespace

ChartResult<EdgePoint> EdgePoint::fromJson(const QJsonObject& json) {
    EdgePoint point;
    const QJsonValue epoch = json.value(QStringLiteral("epoch"));
    if (!drawingValueAbsent(epoch)) {
        // A whole number only (the JSON reader keeps no difference between 5 and 5.0).
        const std::optional<std::int64_t> whole = chartJsonInteger(epoch);
        if (!whole)
            return drawingTypeError("epoch", "an integer");
        point.epoch = *whole;
    }
    const QJsonValue quote = json.value(QStringLiteral("quote"));
    if (!drawingValueAbsent(quote)) {
        if (!quote.isDouble())
            return drawingTypeError("quote", "a number");
        point.quote = quote.toDouble();
    }
    return point;
}

QJsonObject EdgePoint::toJson() const {
    return QJsonObject{{QStringLiteral("epoch"), static_cast<qint64>(epoch)}, {QStringLiteral("quote"), quote}};
}

bool EdgePoint::isInEpochRange(Epoch leftEpoch, Epoch rightEpoch) const {
    // The margin is computed in doubles, so a quarter of a short span keeps its fraction: for 0 to
    // 10 it is 2.5, which lets 12 in and keeps 13 out.
    const double margin = static_cast<double>(rightEpoch - leftEpoch) / 4;
    const auto at = static_cast<double>(epoch);
    return static_cast<double>(leftEpoch) - margin <= at && at <= static_cast<double>(rightEpoch) + margin;
}

ChartResult<Point> Point::fromJson(const QJsonObject& json) {
    const QJsonValue x = json.value(QStringLiteral("x"));
    const QJsonValue y = json.value(QStringLiteral("y"));
    // Unlike the keys of EdgePoint, neither coordinate has a default: a missing or null one fails
    // isDouble and is an error.
    if (!x.isDouble())
        return drawingTypeError("x", "a number");
    if (!y.isDouble())
        return drawingTypeError("y", "a number");
    return Point{x.toDouble(), y.toDouble()};
}

QJsonObject Point::toJson() const {
    return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

// Compares squares, which saves the root. With radius 5 an offset of (3, 4) gives 25 < 25 and is
// no click; a radius of 0 is never clicked.
bool Point::isClicked(const QPointF& position, double radius) const {
    const double dx = x - position.x();
    const double dy = y - position.y();
    return dx * dx + dy * dy < radius * radius;
}

// Only the two flags can change; an empty argument keeps the current value, and the live position
// is carried over as it is.
DraggableEdgePoint DraggableEdgePoint::copyWith(std::optional<bool> dragged, std::optional<bool> drawingDragged) const {
    DraggableEdgePoint copy = *this;
    if (dragged)
        copy.isDragged = *dragged;
    if (drawingDragged)
        copy.isDrawingDragged = *drawingDragged;
    return copy;
}

Point DraggableEdgePoint::updatePosition(Epoch anchorEpoch, double anchorQuote,
                                         const std::function<double(Epoch)>& epochToX,
                                         const std::function<double(double)>& quoteToY) {
    // While the drawing is dragged the passed anchor may still be the old one, because the new
    // position is written to the configuration with a delay. Taking it here would make the drawing
    // jump back at the next paint.
    if (!isDrawingDragged)
        draggedEdgePoint = EdgePoint{anchorEpoch, anchorQuote};
    return Point{epochToX(draggedEdgePoint.epoch), quoteToY(draggedEdgePoint.quote)};
}

void DraggableEdgePoint::updatePositionWithLocalPositions(const QPointF& delta,
                                                          const std::function<double(Epoch)>& epochToX,
                                                          const std::function<Epoch(double)>& epochFromX,
                                                          const std::function<double(double)>& quoteFromY,
                                                          const std::function<double(double)>& quoteToY,
                                                          bool isOtherPointDragged) {
    // The move is made in pixels and converted back, so the handle follows the pointer whatever
    // the scale of the axes: at x = 100 a delta of 5 stores epochFromX(105). With another handle
    // dragged, the position makes the same round trip without an offset.
    double x = epochToX(draggedEdgePoint.epoch);
    double y = quoteToY(draggedEdgePoint.quote);
    if (!isOtherPointDragged) {
        x += delta.x();
        y += delta.y();
    }
    draggedEdgePoint = EdgePoint{epochFromX(x), quoteFromY(y)};
}

QJsonObject DraggableEdgePoint::toJson() const {
    return QJsonObject{{QStringLiteral("epoch"), static_cast<qint64>(epoch)},
                       {QStringLiteral("quote"), quote},
                       {QStringLiteral("isDrawingDragged"), isDrawingDragged},
                       {QStringLiteral("isDragged"), isDragged}};
}

// Follows the order of DrawingParts, so the index of a name is the value of its enumerator: 1 is
// "line" in both.
const QStringList& drawingPartsNames() {
    static const QStringList names{QStringLiteral("marker"), QStringLiteral("line"), QStringLiteral("rectangle")};
    return names;
}

// Follows the order of DrawingPatterns in the same way: 2 is "dashed" in both.
const QStringList& drawingPatternsNames() {
    static const QStringList names{QStringLiteral("solid"), QStringLiteral("dotted"), QStringLiteral("dashed")};
    return names;
}

// The id and the list of parts are required, though the list may be empty; isDrawingFinished is
// optional and stays false when absent. One unreadable part rejects the whole record, with that
// part's own error.
ChartResult<std::shared_ptr<DrawingData>> DrawingData::fromJson(const QJsonObject& json) {
    auto data = std::make_shared<DrawingData>();
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (!id.isString())
        return drawingTypeError("id", "a text");
    data->id = id.toString();
    const QJsonValue parts = json.value(QStringLiteral("drawingParts"));
    if (!parts.isArray())
        return drawingTypeError("drawingParts", "a list");
    for (const QJsonValue part : parts.toArray()) {
        if (!part.isObject())
            return drawingTypeError("drawingParts", "a list of objects");
        auto drawing = Drawing::fromJson(part.toObject());
        if (!drawing.ok())
            return drawing.error();
        data->drawingParts.push_back(drawing.value());
    }
    const QJsonValue finished = json.value(QStringLiteral("isDrawingFinished"));
    if (!drawingValueAbsent(finished)) {
        if (!finished.isBool())
            return drawingTypeError("isDrawingFinished", "a boolean");
        data->isDrawingFinished = finished.toBool();
    }
    return data;
}

QJsonObject DrawingData::toJson() const {
    QJsonArray parts;
    // Each pointer is followed without a check, so drawingParts must not hold a null.
    for (const auto& part : drawingParts)
        parts.append(part->toJson());
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("drawingParts"), parts},
                       {QStringLiteral("isDrawingFinished"), isDrawingFinished}};
}

// One part that wants a repaint is enough. As Drawing::needsRepaint answers true by default, the
// result is false only if every part overrides it and declines, or if there are no parts.
bool DrawingData::shouldRepaint(Epoch leftEpoch, Epoch rightEpoch, const DraggableEdgePoint& start,
                                const DraggableEdgePoint& end) const {
    for (const auto& part : drawingParts)
        if (part->needsRepaint(leftEpoch, rightEpoch, start, end))
            return true;
    return false;
}

ChartResult<std::shared_ptr<Drawing>> Drawing::fromJson(const QJsonObject& json) {
    const QJsonValue kind = json.value(QStringLiteral("class_name_key"));
    // Only a missing key is caught here. A null or a number becomes an empty text in toString and
    // is left to readDrawingKind.
    if (kind.isUndefined())
        return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("Missing indicator name.")};
    return readDrawingKind(kind.toString(), json);
}

QPen DrawingPaintStyle::linePaintStyle(const QColor& color, double thickness) {
    QPen pen(color, thickness);
    // A flat cap ends the line exactly at its end point; the default square cap of QPen would run
    // half the pen width past it.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPen DrawingPaintStyle::glowyLinePaintStyle(const QColor& color, double thickness) {
    // The glow is 3 px wider than the line it surrounds: a line of 1 gets a pen of 4, which shows
    // 1.5 px on each side.
    QPen pen(color, thickness + 3);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QColor DrawingPaintStyle::fillPaintStyle(const QColor& color) {
    QColor fill = color;
    // Replaces the alpha of the colour rather than scaling it, so a half-transparent colour also
    // ends at 0.2.
    fill.setAlphaF(0.2f);
    return fill;
}

QPen DrawingPaintStyle::strokeStyle(const QColor& color, double thickness) {
    QPen pen(color, thickness);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

Vector getLineVector(double x1, double y1, double x2, double y2, bool exceedStart, bool exceedEnd) {
    constexpr double k = 99999;
    double fx = x1, fy = y1, sx = x2, sy = y2, xa = 0, xb = 0;
    // Puts the point with the smaller x first. The branches that extend just one end skip this, so
    // their result still runs from start to end, while the other two run from left to right.
    const auto ordered = [&] {
        if (x2 < x1) {
            fx = x2, fy = y2, sx = x1, sy = y1;
        }
    };
    if (!exceedStart && !exceedEnd) {
        ordered();
        xa = fx, xb = sx;
    } else if (exceedEnd && !exceedStart) {
        xa = x1;
        // The sign follows the direction of the line: from x = 10 to x = 4 the end moves to 4 -
        // 99999 = -99995.
        xb = x1 > x2 ? x2 - k : x2 + k;
    } else if (exceedStart && !exceedEnd) {
        xa = x1 > x2 ? x1 + k : x1 - k;
        xb = x2;
    } else {
        ordered();
        xa = fx - k, xb = sx + k;
    }
    // Linear through the two points and valid beyond them, which keeps the slope of an extended
    // line. From (0, 0) to (10, 5) with exceedEnd, xb is 100009 and its y is 50004.5.
    const auto yAt = [&](double x) {
        if (fx == sx)
            return x == fx ? sy : 0.0;
        return fy + (x - fx) / (sx - fx) * (sy - fy);
    };
    return Vector{xa, yAt(xa), xb, yAt(xb)};
}

bool segmentHit(const Vector& s, const QPointF& p, double tolerance) {
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Must come before the divisions by length below.
    if (length == 0)
        return false;
    // t is how far along the segment, in pixels, the pointer projects. For (0, 0) to (10, 0) and a
    // pointer at (4, 3), t is 4 and the distance is 30 / 10 = 3, a hit from a tolerance of 3 up.
    const double t = ((p.x() - s.x0) * dx + (p.y() - s.y0) * dy) / length;
    if (!(t > 0 && t < length))
        return false;
    const double distance = std::abs(dy * p.x() - dx * p.y() + s.x1 * s.y0 - s.y1 * s.x0) / length;
    return distance <= tolerance;
}

} // namespace brakenvale::chart
