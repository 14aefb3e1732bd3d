#pragma once

#include "chart/models/chart_models.h"

#include <QColor>
#include <QJsonObject>
#include <QPainter>
#include <QPen>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brakenvale::chart {

// An anchor of a drawing in chart space: a time and a price.
struct EdgePoint {
    Epoch epoch = 0;
    double quote = 0.0;

    bool operator==(const EdgePoint&) const = default;
    // "epoch" an integer, "quote" any number; absent or null give 0.
    static ChartResult<EdgePoint> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // Within the visible range widened by a quarter of its span on each side, bounds included.
    bool isInEpochRange(Epoch leftEpoch, Epoch rightEpoch) const;
};

// A position in canvas pixels.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    // "x" and "y" required numbers.
    static ChartResult<Point> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // Strictly inside the circle of `radius` around this point.
    bool isClicked(const QPointF& position, double radius) const;
};

// A segment in canvas pixels.
struct Vector {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Vector&) const = default;
};

// The live state of one handle of a drawing while it is shown and possibly dragged.
class DraggableEdgePoint {
public:
    Epoch epoch = 0;
    double quote = 0.0;
    bool isDrawingDragged = false;
    bool isDragged = false;
    EdgePoint draggedEdgePoint;

    DraggableEdgePoint copyWith(std::optional<bool> dragged = std::nullopt,
                                std::optional<bool> drawingDragged = std::nullopt) const;
    EdgePoint getEdgePoint() const { return draggedEdgePoint; }
    // Follows the configuration's anchor (or keeps the live position while the whole drawing is
    // dragged) and answers its canvas position.
    Point updatePosition(Epoch anchorEpoch, double anchorQuote, const std::function<double(Epoch)>& epochToX,
                         const std::function<double(double)>& quoteToY);
    // Moves the live position by a canvas offset, unless another handle of the drawing is dragged.
    void updatePositionWithLocalPositions(const QPointF& delta, const std::function<double(Epoch)>& epochToX,
                                          const std::function<Epoch(double)>& epochFromX,
                                          const std::function<double(double)>& quoteFromY,
                                          const std::function<double(double)>& quoteToY, bool isOtherPointDragged);
    bool isInViewPortRange(Epoch leftEpoch, Epoch rightEpoch) const {
        return draggedEdgePoint.isInEpochRange(leftEpoch, rightEpoch);
    }
    QJsonObject toJson() const;
};

enum class DrawingParts { marker, line, rectangle };
enum class DrawingPatterns { solid, dotted, dashed };

const QStringList& drawingPartsNames();
const QStringList& drawingPatternsNames();

class Drawing;
class DrawingToolConfig;
class ChartTheme;
template <class T>
class DataSeries;

// The drawing record of one tool instance. isSelected and isHovered are runtime flags the drawing
// layer flips in place; they are never written.
class DrawingData {
public:
    QString id;
    std::vector<std::shared_ptr<Drawing>> drawingParts;
    bool isDrawingFinished = false;
    bool isSelected = false;
    bool isHovered = false;

    static ChartResult<std::shared_ptr<DrawingData>> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // A copy with the same id, parts and flags.
    std::shared_ptr<DrawingData> copy() const { return std::make_shared<DrawingData>(*this); }
    bool emphasised() const { return isSelected || isHovered; }
    bool shouldRepaint(Epoch leftEpoch, Epoch rightEpoch, const DraggableEdgePoint& start,
                       const DraggableEdgePoint& end) const;
};

// What the drawing layer hands a drawing to paint with.
struct DrawingPaintArgs {
    QPainter& canvas;
    QSizeF size;
    std::function<double(double)> quoteToY;
    const DrawingToolConfig& config;
    const DrawingData& drawingData;
    const DataSeries<Tick>* series = nullptr;
    const DataSeries<Candle>* candles = nullptr; // the main series when it is a candle series
    // Turns an anchor into a canvas point through its handle (DraggableEdgePoint::updatePosition).
    std::function<Point(const EdgePoint&, DraggableEdgePoint&)> updatePosition;
    DraggableEdgePoint& draggableStartPoint;
    DraggableEdgePoint& draggableEndPoint;
    DraggableEdgePoint* draggableMiddlePoint = nullptr;
    // The time axis, for the drawings that look at the data (the trend).
    std::function<double(Epoch)> epochToX;
};

struct DrawingLabelArgs {
    QPainter& canvas;
    QSizeF size;
    const ChartTheme& theme;
    const ChartConfig& chartConfig;
    std::function<Epoch(double)> epochFromX;
    std::function<double(double)> quoteFromY;
    const DrawingToolConfig& config;
    const DrawingData& drawingData;
};

// What a hit test reports about the handles under the pointer.
struct DrawingHitArgs {
    QPointF position;
    const DrawingToolConfig& config;
    const DraggableEdgePoint& draggableStartPoint;
    std::function<void(bool)> setIsOverStartPoint;
    const DraggableEdgePoint& draggableEndPoint;
    std::function<void(bool)> setIsOverEndPoint;
    std::function<void(bool)> setIsOverMiddlePoint;
};

// One part of a drawing tool's figure (its handles, its line or its body).
class Drawing {
public:
    virtual ~Drawing() = default;
    virtual void onPaint(const DrawingPaintArgs& args) = 0;
    virtual void onLabelPaint(const DrawingLabelArgs&) {}
    virtual bool hitTest(const DrawingHitArgs& args) = 0;
    // True unless a kind knows better: a drawing off the screen costs a paint that draws nothing.
    virtual bool needsRepaint(Epoch, Epoch, const DraggableEdgePoint&, const DraggableEdgePoint&) const { return true; }
    virtual QJsonObject toJson() const = 0;
    // By "class_name_key", exactly.
    static ChartResult<std::shared_ptr<Drawing>> fromJson(const QJsonObject& json);
};

// The paints of the drawings.
struct DrawingPaintStyle {
    static QPen linePaintStyle(const QColor& color, double thickness);
    static QPen glowyLinePaintStyle(const QColor& color, double thickness);
    static QColor fillPaintStyle(const QColor& color);
    static QPen strokeStyle(const QColor& color, double thickness);
    static QColor transparentCirclePaintStyle() { return QColor(0, 0, 0, 0); }
    static QColor glowyCirclePaintStyle(const QColor& color) { return color; }
};

// The segment from (x1, y1) to (x2, y2), extended 99999 px along x past each end whose flag is set.
Vector getLineVector(double x1, double y1, double x2, double y2, bool exceedStart = false, bool exceedEnd = false);

// The segment rule of the line-like drawings: strictly between the ends along the segment and at
// most `tolerance` from it; a segment of length 0 is never hit.
bool segmentHit(const Vector& segment, const QPointF& position, double tolerance);

} // namespace brakenvale::chart
