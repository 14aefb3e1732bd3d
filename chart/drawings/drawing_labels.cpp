/*
 * Paints the small rounded tags that show a drawing's price or time at the edges of the chart.
 * Canvas coordinates come in, the caller's converters turn them into a quote or an epoch, and the
 * formatted text is measured before its box is filled, because the box takes its width from the
 * text. Each painter saves and restores the canvas around its work, so the caller's painter state
 * survives.
 */
#include "chart/drawings/drawing_labels.h"

#include "chart/helpers/chart_ist_time.h"
#include "chart/helpers/paint_helpers.h"
#include "chart/theme/chart_theme.h"
#include "chart/x_axis/time_grid.h"

#include <QPainterPath>

namespace brakenvale::chart {

namespace {

// fillPath takes the colour directly, so the painter's own pen and brush have no effect on the box
// and stay as they were.
void fillRoundedBox(QPainter& canvas, const QRectF& box, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    canvas.fillPath(path, color);
}

} // namespace

void paintDrawingLabel(QPainter& canvas, const QSizeF& size, const QString& kind, const ChartTheme& theme,
                       const ChartConfig& chartConfig, const QColor& color, double coordinate,
                       const std::function<Epoch(double)>& epochFromX,
                       const std::function<double(double)>& quoteFromY) {
    const bool horizontal = kind == u"horizontal";
    QString text;
    if (horizontal) {
        if (!quoteFromY)
            return;
        // pipSize is the number of decimals: with 2, a quote of 1234.5 reads 1234.50.
        text = QString::number(quoteFromY(coordinate), 'f', chartConfig.pipSize);
    } else {
        if (!epochFromX)
            return;
        text = ChartIstTime::wallClockFromEpochMs(epochFromX(coordinate)).toString(QStringLiteral("MM-dd HH:mm:ss"));
    }
    ChartTextStyle style = theme.horizontalBarrierStyle().textStyle;
    style.color = calculateTextColor(color);
    const ChartTextLayout& layout = makeTextPainter(text, style);
    const double width = size.width();
    const double height = size.height();
    const double box = layout.width + 12;
    // Saved only after both early returns, so that each save meets its restore.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (horizontal) {
        // On a canvas 400 wide, a text 50 wide gives box = 62: the fill runs from x 337 to 396 and
        // the text from 342 to 392.
        fillRoundedBox(canvas, QRectF(QPointF(width - box - 1, coordinate - 12), QPointF(width - 4, coordinate + 12)),
                       color);
        paintWithTextPainter(canvas, QPointF(width - box + 4, coordinate - layout.height / 2), layout, QPointF(-1, -1));
    } else {
        fillRoundedBox(
            canvas, QRectF(QPointF(coordinate - box / 2, height - 24), QPointF(coordinate + box / 2, height)), color);
        paintWithTextPainter(canvas, QPointF(coordinate - layout.width / 2, height - layout.height - 5), layout,
                             QPointF(-1, -1));
    }
    canvas.restore();
}

// Both converters must be set, as they are called unconditionally. The points may come in any
// order.
void paintMobileLineTags(QPainter& canvas, const QSizeF& size, const ChartConfig& chartConfig,
                         const std::function<Epoch(double)>& epochFromX,
                         const std::function<double(double)>& quoteFromY, const Point& p, const Point& q) {
    const QColor color = QColor::fromRgba(0xFFFF444F);
    QColor band = color;
    band.setAlphaF(0.2f);
    ChartTextStyle style;
    style.fontFamily = QStringLiteral("IBMPlexSans");
    style.fontSize = 10;
    style.fontWeight = 400;
    style.height = 1.3;
    // Tabular figures give the digits one width, so a tag keeps its size while its digits change.
    style.fontFeatures = {QStringLiteral("tnum")};
    style.color = calculateTextColor(color);
    const double width = size.width();
    const double height = size.height();
    const auto tag = [&](const QString& text, const QPointF& centre) {
        const ChartTextLayout& layout = makeTextPainter(text, style);
        const QRectF box(centre.x() - (layout.width + 12) / 2, centre.y() - 12, layout.width + 12, 24);
        fillRoundedBox(canvas, box, color);
        paintWithTextPainter(canvas, box.center(), layout);
        return box;
    };
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Price tags at the right edge, with the band between the two prices.
    const QString pPrice = QString::number(quoteFromY(p.y), 'f', chartConfig.pipSize);
    const QString qPrice = QString::number(quoteFromY(q.y), 'f', chartConfig.pipSize);
    const double pWidth = makeTextPainter(pPrice, style).width + 12;
    // Filled before the tags so that they lie on top, and normalized because q may be above p.
    // With a width of 400 and a text 50 wide, the band starts at 332, which is also the left edge
    // of p's tag.
    canvas.fillRect(QRectF(QPointF(width - pWidth - 6, p.y), QPointF(width, q.y)).normalized(), band);
    tag(pPrice, QPointF(width - 12 - makeTextPainter(pPrice, style).width / 2, p.y));
    tag(qPrice, QPointF(width - 12 - makeTextPainter(qPrice, style).width / 2, q.y));
    // Time tags at the bottom, with the band between the two moments.
    const QString pTime = formatEpochToGMTDateTime(epochFromX(p.x));
    const QString qTime = formatEpochToGMTDateTime(epochFromX(q.x));
    const double textHeight = makeTextPainter(pTime, style).height;
    canvas.fillRect(QRectF(QPointF(p.x, height - 24 - 6), QPointF(q.x, height - 6)).normalized(), band);
    tag(pTime, QPointF(p.x, height - textHeight - 6));
    tag(qTime, QPointF(q.x, height - textHeight - 6));
    canvas.restore();
}

} // namespace brakenvale::chart
