/*
 * Declares the values that hold colours, sizes and text styles for data series, the grid, overlays
 * and barriers. Series and barrier styles derive from ChartPaintingStyle and can be compared
 * through a base reference, while GridStyle and OverlayStyle are plain structs with just an
 * operator==. Where a class has fromJson(), the member initialisers are also the values kept for
 * absent keys, so changing one changes how incomplete JSON is read. Colour literals are in
 * 0xAARRGGBB order.
 */
#pragma once

#include "chart/theme/chart_text_style.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace brakenvale::chart {

// Base of every painting style: immutable values compared by value.
class ChartPaintingStyle {
public:
    // Lets a derived style be deleted through a base pointer.
    virtual ~ChartPaintingStyle() = default;
    // Needed beside the operator== of the derived classes, which accepts only its own type and is
    // not virtual.
    virtual bool equals(const ChartPaintingStyle& other) const = 0;
    // The type name followed by the field values: diagnostics and default barrier ids.
    virtual QString toString() const = 0;
};

// Adds no members; it sets series styles apart from barrier styles in the type system.
class DataSeriesStyle : public ChartPaintingStyle {};

struct AreaGradientColors {
    // Alpha 0x29 is 41 of 255, black at about 16 % opacity; the end colour has alpha 0 and is
    // fully transparent.
    QColor start = QColor::fromRgba(0x29000000);
    QColor end = QColor::fromRgba(0x00000000);
};

class LineStyle : public DataSeriesStyle {
public:
    QColor color = QColor::fromRgba(0xFF85ACB0);
    double thickness = 1;
    bool hasArea = false;
    AreaGradientColors areaGradientColors;

    bool operator==(const LineStyle& other) const;
    bool equals(const ChartPaintingStyle& other) const override;
    QString toString() const override;

    static ChartResult<LineStyle> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// Colours of the candle painter; no JSON form.
class CandleStyle : public DataSeriesStyle {
public:
    QColor positiveColor = QColor::fromRgba(0xFF00C390);
    QColor negativeColor = QColor::fromRgba(0xFFDE0040);
    QColor neutralColor = QColor::fromRgba(0xFF6E6E6E);
    QColor positiveLineColor = QColor::fromRgba(0xFF00AE7A);
    QColor negativeLineColor = QColor::fromRgba(0xFFC40025);

    bool operator==(const CandleStyle& other) const;
    bool equals(const ChartPaintingStyle& other) const override;
    QString toString() const override;
};

class BarStyle : public DataSeriesStyle {
public:
    QColor positiveColor = QColor::fromRgba(0xFF4CAF50);
    QColor negativeColor = QColor::fromRgba(0xFFCC2E3D);

    bool operator==(const BarStyle& other) const;
    bool equals(const ChartPaintingStyle& other) const override;
    QString toString() const override;

    static ChartResult<BarStyle> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

class ScatterStyle : public DataSeriesStyle {
public:
    QColor color = QColor::fromRgba(0xFF85ACB0);
    double radius = 1.5;

    bool operator==(const ScatterStyle& other) const;
    bool equals(const ChartPaintingStyle& other) const override;
    QString toString() const override;

    static ChartResult<ScatterStyle> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// Style of the grid and the axis labels. Equal when the line colour and both label styles are.
struct GridStyle {
    // Has no initialiser, so it is an invalid QColor until the creator of the style sets it.
    QColor gridLineColor;
    ChartTextStyle xLabelStyle;
    ChartTextStyle yLabelStyle;
    // A comparison meant to detect changes does not notice this padding or the two sizes below.
    double labelHorizontalPadding = 8;
    double lineWidth = 1;
    double xLabelsAreaHeight = 24;

    bool operator==(const GridStyle& other) const {
        return chartSameColor(gridLineColor, other.gridLineColor) && xLabelStyle == other.xLabelStyle &&
               yLabelStyle == other.yLabelStyle;
    }
};

struct OverlayStyle {
    QColor color = Qt::white;
    // May call a function declared further down, because member initialisers are compiled as if
    // the class were complete.
    ChartTextStyle textStyle = defaultTextStyle();
    double labelHeight = 24;

    bool operator==(const OverlayStyle& other) const {
        return chartSameColor(color, other.color) && textStyle == other.textStyle && labelHeight == other.labelHeight;
    }
    static ChartTextStyle defaultTextStyle();
};

// Even with a single value, the shape takes part in HorizontalBarrierStyle's equality.
enum class LabelShape { rectangle };

// Stays abstract, since it overrides neither equals() nor toString(). Its two colours have no
// defaults; the constructors of the derived classes set them.
class BarrierStyle : public ChartPaintingStyle {
public:
    QColor color;
    ChartTextStyle textStyle;
    bool isDashed = true;
    QColor backgroundColor;
};

class HorizontalBarrierStyle : public BarrierStyle {
public:
    // The style built with no arguments.
    HorizontalBarrierStyle();

    LabelShape labelShape = LabelShape::rectangle;
    double labelHeight = 24;
    double labelPadding = 4;
    bool auxiliaryFlag = false;
    // Like the two colours at the end of the class, given its default in the constructor and not
    // here.
    QColor auxiliaryColor;
    double arrowSize = 5;
    bool hasArrow = true;
    bool hasLine = true;
    QColor labelBackgroundColor;
    QColor lineColor;

    bool operator==(const HorizontalBarrierStyle& other) const;
    bool equals(const ChartPaintingStyle& other) const override;
    QString toString() const override;
};

class VerticalBarrierStyle : public BarrierStyle {
public:
    // Fills the four inherited fields; the class has none of its own.
    VerticalBarrierStyle();

    bool operator==(const VerticalBarrierStyle& other) const;
    bool equals(const ChartPaintingStyle& other) const override;
    QString toString() const override;
};

// The text style of barrier labels: "IBMPlexSans" size 10, weight 400, line height 1.4, "tnum".
ChartTextStyle chartBarrierTextStyle();

} // namespace brakenvale::chart
