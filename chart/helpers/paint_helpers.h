#pragma once

#include "chart/theme/chart_text_style.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace brakenvale::chart {

// One dash of a dashed line: from `from` to `to` along the line's axis.
struct ChartDash {
    double from = 0;
    double to = 0;
    bool operator==(const ChartDash&) const = default;
};

// The dashes of a horizontal dashed line from x1 towards x2 (3 px dashes every 6 px, anchored at
// x1), limited to those that touch [visibleFrom, visibleTo]: the pattern keeps its phase at x1
// however far away x1 lies, and a far end costs no more than the visible dashes.
std::vector<ChartDash> horizontalDashes(double x1, double x2, double visibleFrom, double visibleTo);
// The dashes of a vertical dashed line from bottomY up to topY (anchored at bottomY), limited to
// those that touch [visibleTop, visibleBottom].
std::vector<ChartDash> verticalDashes(double topY, double bottomY, double visibleTop, double visibleBottom);

void paintHorizontalDashedLine(QPainter& canvas, const QColor& color, double x1, double x2, double y);
void paintVerticalDashedLine(QPainter& canvas, const QColor& color, double x, double topY, double bottomY);

struct DotOptions {
    std::optional<QColor> color;
    double dotRadius = 3;
    std::optional<double> glowRadius;
    bool hasGlow = false;
    bool visible = true;
};
void paintDotWithGlow(QPainter& canvas, const QPointF& center, const DotOptions& options);

// A text laid out once, plain text only, in one line with no width limit.
struct ChartTextLayout {
    QStaticText text;
    QFont font;
    QColor color;
    double width = 0;
    double height = 0;
    double baselineOffset = 0; // from the top of the box to the baseline
    double ascent = 0;         // the font's, taken once with the layout
};

// Lays `text` out in `style` (colour falls back to `fallbackColor` when the style has none).
// Layouts are kept in a small cache, so the labels of a steady axis are laid out once.
const ChartTextLayout& makeTextPainter(const QString& text, const ChartTextStyle& style,
                                       const QColor& fallbackColor = QColor(Qt::black));
// Paints the layout so that `anchor` falls on the point `alignment` of its box (-1 left/top,
// 0 centre, 1 right/bottom).
void paintWithTextPainter(QPainter& canvas, const QPointF& anchor, const ChartTextLayout& layout,
                          const QPointF& alignment = QPointF(0, 0));

QPainterPath getUpwardArrowPath(double x, double y, double size);
QPainterPath getDownwardArrowPath(double x, double y, double size);

// The drifting stripes shown left of `rightBoundX` while older data loads: `kLoadingStripes`
// across the canvas's longer side, `progress` (0..1) moving them one whole turn.
inline constexpr int kLoadingStripes = 32;
void paintLoadingAnimation(QPainter& canvas, const QSizeF& size, double progress, double rightBoundX);

double safeMin(double a, double b);
double safeMax(double a, double b);

// Black on light backgrounds (WCAG relative luminance >= 0.5), white otherwise.
QColor calculateTextColor(const QColor& background);

// Width of `value` written with exactly `pipSize` decimals in `style`.
double labelWidth(const ChartTextStyle& style, int pipSize, double value);

// Formats a price with exactly `pipSize` decimals.
QString chartQuoteText(double value, int pipSize);

// The width of the price-label column of one chart, and clipping to the area left of it.
class YAxisConfig {
public:
    double setLabelWidth(double width) {
        m_labelWidth = width;
        return width;
    }
    std::optional<double> labelWidth() const { return m_labelWidth; }
    void yAxisClipping(QPainter& canvas, const QSizeF& size, const std::function<void()>& paint) const;

private:
    std::optional<double> m_labelWidth;
};

} // namespace brakenvale::chart
