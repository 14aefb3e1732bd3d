#pragma once

#include "chart/drawings/drawing_model.h"

#include <QJsonObject>

namespace brakenvale::chart {

class ChartTheme;

// The value label of a horizontal ("horizontal": the price at y = coordinate, at the right edge)
// or vertical line (any other kind: the India wall clock of x = coordinate, at the bottom edge),
// in a box of `color` with the theme's barrier text in the colour that reads on it.
void paintDrawingLabel(QPainter& canvas, const QSizeF& size, const QString& kind, const ChartTheme& theme,
                       const ChartConfig& chartConfig, const QColor& color, double coordinate,
                       const std::function<Epoch(double)>& epochFromX, const std::function<double(double)>& quoteFromY);

// The touch line's price and time tags with their bands, for its two canvas points p and q.
void paintMobileLineTags(QPainter& canvas, const QSizeF& size, const ChartConfig& chartConfig,
                         const std::function<Epoch(double)>& epochFromX,
                         const std::function<double(double)>& quoteFromY, const Point& p, const Point& q);

// The start (the first edge point) and the end (the last, or the part's own end while there is
// one point) through their handles, cached in `start` and `end`; false without edge points.
bool resolveDrawingEnds(const DrawingPaintArgs& args, const EdgePoint& ownEnd, std::optional<Point>& start,
                        std::optional<Point>& end);

// A box drawing's part, its canvas coordinates (required numbers) and its two edge points.
std::optional<ChartError> readBoxDrawing(const QJsonObject& json, DrawingParts& part,
                                         std::initializer_list<std::pair<const char*, double*>> coordinates,
                                         EdgePoint& start, EdgePoint& end);

// Readers the drawings share.
std::optional<ChartError> readDrawingPart(const QJsonObject& json, DrawingParts& into);
std::optional<ChartError> readEdgePointKey(const QJsonObject& json, const char* key, EdgePoint& into, bool required);
std::optional<ChartError> readFlag(const QJsonObject& json, const char* key, bool& into);
std::optional<ChartError> readNumberKey(const QJsonObject& json, const char* key, double& into);

} // namespace brakenvale::chart
