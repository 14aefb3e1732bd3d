#pragma once

#include "chart/drawings/drawing_model.h"

#include <QRectF>

#include <array>
#include <optional>

namespace brakenvale::chart {

class LineDrawingToolConfig;

// The drawing of `className` read from its JSON form; "Invalid indicator name." for a name that is
// none of the ten.
ChartResult<std::shared_ptr<Drawing>> readDrawingKind(const QString& className, const QJsonObject& json);

// The rules the drawings share: the handle circles and the emphasised or plain line of a
// configuration's line style.
struct DrawingLook {
    static void paintHandle(QPainter& canvas, const Point& at, const QColor& color, bool emphasised);
    static QPen linePen(const QColor& color, double thickness, bool emphasised);
};

// A segment between two chart points, optionally extended past either end.
class LineDrawing : public Drawing {
public:
    DrawingParts drawingPart = DrawingParts::line;
    EdgePoint startEdgePoint;
    EdgePoint endEdgePoint;
    bool exceedStart = false;
    bool exceedEnd = false;

    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    QJsonObject toJson() const override;
    static ChartResult<std::shared_ptr<LineDrawing>> fromJson(const QJsonObject& json);

    // What the last paint cached.
    std::optional<Point> startPoint;
    std::optional<Point> endPoint;
    Vector lineVector;

protected:
    virtual QString className() const { return QStringLiteral("LineDrawing"); }
    virtual double handleRadius() const { return 10; }
    // Paints and tests with the styles of `config` whatever its kind: the ray and the chain
    // reuse this line with their own configurations.
    void paintLine(const DrawingPaintArgs& args, const std::vector<EdgePoint>& points);
    bool hitLine(const DrawingHitArgs& args, double thickness);
};

// The touch line: a glowing dot as handle, touch-sized handles and price and time tags while it is
// selected.
class LineDrawingMobile final : public LineDrawing {
public:
    double markerFullSize = 10;
    void onPaint(const DrawingPaintArgs& args) override;
    void onLabelPaint(const DrawingLabelArgs& args) override;
    QJsonObject toJson() const override;
    static ChartResult<std::shared_ptr<LineDrawingMobile>> fromJson(const QJsonObject& json);

protected:
    QString className() const override { return QStringLiteral("LineDrawingMobile"); }
    double handleRadius() const override { return markerFullSize; }
};

// A ray: a line tool of its own kind, painted and tested through a line.
class RayLineDrawing final : public LineDrawing {
public:
    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    static ChartResult<std::shared_ptr<RayLineDrawing>> fromJson(const QJsonObject& json);

protected:
    QString className() const override { return QStringLiteral("RayLineDrawing"); }
};

// One segment of a chain: with three or more points only the newest segment.
class ContinuousLineDrawing final : public LineDrawing {
public:
    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    static ChartResult<std::shared_ptr<ContinuousLineDrawing>> fromJson(const QJsonObject& json);

protected:
    QString className() const override { return QStringLiteral("ContinuousLineDrawing"); }
};

// A horizontal line across the chart at one price, or a vertical one at one moment, with a label.
class AxisLineDrawing : public Drawing {
public:
    std::optional<ChartConfig> chartConfig;
    DrawingParts drawingPart = DrawingParts::line;
    EdgePoint edgePoint;
    std::optional<Point> startPoint;

    QJsonObject toJson() const override;

protected:
    virtual QString className() const = 0;
    // Resolves and caches the line's point; false without edge points.
    bool place(const DrawingPaintArgs& args);
    // The line's label named `kind` at `at` on its axis, in the line's colour, when labels are on.
    void paintAxisLabel(const DrawingLabelArgs& args, const QString& kind, double at) const;
    static std::optional<ChartError> read(const QJsonObject& json, AxisLineDrawing& into);
};

class HorizontalDrawing final : public AxisLineDrawing {
public:
    void onPaint(const DrawingPaintArgs& args) override;
    void onLabelPaint(const DrawingLabelArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    static ChartResult<std::shared_ptr<HorizontalDrawing>> fromJson(const QJsonObject& json);

protected:
    QString className() const override { return QStringLiteral("HorizontalDrawing"); }
};

class VerticalDrawing final : public AxisLineDrawing {
public:
    void onPaint(const DrawingPaintArgs& args) override;
    void onLabelPaint(const DrawingLabelArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    bool needsRepaint(Epoch leftEpoch, Epoch rightEpoch, const DraggableEdgePoint& start,
                      const DraggableEdgePoint& end) const override;
    static ChartResult<std::shared_ptr<VerticalDrawing>> fromJson(const QJsonObject& json);

protected:
    QString className() const override { return QStringLiteral("VerticalDrawing"); }
};

// A channel: a base line through start and middle, its parallel at the end's height, filled.
class ChannelDrawing final : public Drawing {
public:
    DrawingParts drawingPart = DrawingParts::line;
    EdgePoint startEdgePoint, middleEdgePoint, endEdgePoint;
    bool isDrawingFinished = false;
    std::optional<Point> startPoint, middlePoint, endPoint;
    Vector baseVector, parallelVector;

    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    QJsonObject toJson() const override;
    static ChartResult<std::shared_ptr<ChannelDrawing>> fromJson(const QJsonObject& json);
    QPainterPath parallelogram() const;
};

// A filled, bordered rectangle, hit only on its border.
class RectangleDrawing final : public Drawing {
public:
    DrawingParts drawingPart = DrawingParts::rectangle;
    EdgePoint startEdgePoint, endEdgePoint;
    std::optional<Point> startPoint, endPoint;
    std::optional<QRectF> rectangle;
    double startXCoord = 0, startYCoord = 0, endXCoord = 0, endYCoord = 0;

    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    QJsonObject toJson() const override;
    static ChartResult<std::shared_ptr<RectangleDrawing>> fromJson(const QJsonObject& json);
};

// The border test of the box drawings: four bands of `margin` around the edges, each grown by 2.
bool isClickedOnRectangleBoundary(const QRectF& rectangle, const QPointF& position, double margin);

// A Fibonacci fan: five rays from the start through 0, 38.2, 50, 61.8 and 100 % of the height.
class FibfanDrawing final : public LineDrawing {
public:
    std::array<Vector, 5> rays{}; // "0", "38.2", "50", "61.8", "100"
    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    static ChartResult<std::shared_ptr<FibfanDrawing>> fromJson(const QJsonObject& json);

protected:
    QString className() const override { return QStringLiteral("FibfanDrawing"); }
};

// Where the fan's level labels go: left edge for a fan pointing left, right edge for one pointing
// right, nowhere when there is no room.
class Label {
public:
    Label(int startX, int endX) : m_startX(startX), m_endX(endX) {}
    std::optional<QPointF> position(const QSizeF& size, const Vector& ray) const;
    void drawLabel(QPainter& canvas, const QSizeF& size, const QColor& color, const QString& level,
                   const Vector& ray) const;

private:
    int m_startX;
    int m_endX;
};

// The price range of a stretch of time: a box from the highest to the lowest quote, its middle
// third and a centre line.
class TrendDrawing final : public Drawing {
public:
    DrawingParts drawingPart = DrawingParts::rectangle;
    EdgePoint startEdgePoint, endEdgePoint;
    std::optional<Point> startPoint, endPoint;
    double startXCoord = 0, startYCoord = 0, endXCoord = 0;
    std::optional<std::pair<double, double>> range; // lowest and highest quote of the span
    QRectF mainRectangle, middleRectangle;
    double centreY = 0;
    bool mirrored = false;
    bool narrow = false;
    double topY = 0;

    void onPaint(const DrawingPaintArgs& args) override;
    bool hitTest(const DrawingHitArgs& args) override;
    bool needsRepaint(Epoch leftEpoch, Epoch rightEpoch, const DraggableEdgePoint& start,
                      const DraggableEdgePoint& end) const override;
    QJsonObject toJson() const override;
    static ChartResult<std::shared_ptr<TrendDrawing>> fromJson(const QJsonObject& json);
};

} // namespace brakenvale::chart
