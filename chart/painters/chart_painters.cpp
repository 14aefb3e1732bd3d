/*
 * Draws the chart layer by layer and decides per frame whether a layer is painted afresh or copied
 * from a kept picture. PainterLayer::render receives a new painter each time, asks it to compare
 * itself with the previous one, and paints straight to the target on a change. The data painters
 * make that comparison from bounds, configuration, theme styles and their series, and hand the
 * drawing itself to the series. The loading animation stands apart and derives its progress from
 * the time passed in.
 */
#include "chart/painters/chart_painters.h"

#include "chart/series/line_painters.h"
#include "chart/series/ohlc_painters.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace brakenvale::chart {

namespace {

// The bounding box of the pixels of a premultiplied picture that are not fully transparent.
QRect drawnPartOf(const QImage& picture) {
    // The scan below reads 32-bit pixels and takes 0 as transparent, which holds for this format;
    // other formats count as fully drawn.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return picture.rect();
    int top = -1;
    int bottom = -1;
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int first = 0;
        while (first < picture.width() && row[first] == 0)
            ++first;
        if (first == picture.width())
            continue;
        int last = picture.width() - 1;
        // Needs no bounds check, because the pixel found at first stops it at the latest.
        while (row[last] == 0)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return QRect();
    // Both corners are inclusive: left 3 and right 5 give a width of 3.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Intersecting keeps a narrower clip already set on the canvas. The clip outlasts this call, so
// callers drawing on a shared target wrap it in save and restore.
void clipToLayer(QPainter& canvas, const QSize& size) {
    // A layer never draws outside its area, and the raster engine strokes thin lines with a
    // translucent pen many times faster within a clip than on an unclipped device.
    canvas.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
}

void PainterLayer::render(QPainter& target, std::unique_ptr<ChartLayerPainter> next, const QSize& size,
                          qreal devicePixelRatio) {
    const bool resized = size != m_size || devicePixelRatio != m_ratio;
    // The null check must precede shouldRepaint, which dereferences the previous painter.
    const bool repaint = resized || !m_painter || next->shouldRepaint(*m_painter);
    m_size = size;
    m_ratio = devicePixelRatio;
    // Nothing can be drawn, but the size was stored above, so the next non-empty size counts as a
    // resize and repaints.
    if (size.isEmpty()) {
        m_painter = std::move(next);
        return;
    }
    if (repaint) {
        // A layer whose picture changes is drawn straight onto the canvas: clearing and blending a
        // full-size picture every frame costs more than drawing it. Its picture is kept again
        // once it holds still (below).
        target.save();
        clipToLayer(target, size);
        next->paint(target, QSizeF(size));
        target.restore();
        ++m_paintCount;
        m_cacheValid = false;
        m_painter = std::move(next);
        return;
    }
    // The new painter is kept even when the picture stands, so the next frame is compared with the
    // latest state.
    m_painter = std::move(next);
    // Such a painter runs on each frame, and dropping the pixmap frees its memory.
    if (!m_painter->keepsPicture()) {
        target.save();
        clipToLayer(target, size);
        m_painter->paint(target, QSizeF(size));
        target.restore();
        m_cacheValid = false;
        m_pixmap = QPixmap();
        return;
    }
    // The first unchanged frame after a change fills the picture; later unchanged frames reuse it.
    if (!m_cacheValid) {
        const QRect bounds =
            m_painter->paintBounds(QSizeF(size)).toAlignedRect().intersected(QRect(QPoint(0, 0), size));
        m_cacheOrigin = bounds.topLeft();
        // The pixmap is sized in device pixels: bounds of 100 x 50 at ratio 2 need 200 x 100.
        m_pixmap = QPixmap(bounds.size() * devicePixelRatio);
        m_pixmap.setDevicePixelRatio(devicePixelRatio);
        m_pixmap.fill(Qt::transparent);
        QPainter canvas(&m_pixmap);
        // Painters draw in layer coordinates, so the origin is shifted to the corner of the
        // bounds. The clip follows the shift and is thus in layer coordinates too.
        canvas.translate(-m_cacheOrigin);
        clipToLayer(canvas, size);
        m_painter->paint(canvas, QSizeF(size));
        canvas.end();
        m_cacheValid = true;
        m_drawnPart = drawnPartOf(m_pixmap.toImage());
    }
    // Only the part of the picture that holds anything is blended: an empty layer (no overlays)
    // or a narrow one (the price labels) costs next to nothing per frame.
    if (!m_pixmap.isNull() && !m_drawnPart.isEmpty()) {
        // The source rectangle is in device pixels and the target in logical ones. With origin
        // (10, 0), ratio 2 and a drawn part at (20, 4) of 40 x 8, the target is (20, 2) of 20 x 4.
        const qreal ratio = m_pixmap.devicePixelRatio();
        const QRectF source(m_drawnPart);
        target.drawPixmap(QRectF(QPointF(m_cacheOrigin) + source.topLeft() / ratio, source.size() / ratio), m_pixmap,
                          source);
    }
}

// Dereferences the theme, so it must be set before any paint.
ChartPaintArgs BaseChartDataPainter::argsFor(QPainter& canvas, const QSizeF& size) const {
    return ChartPaintArgs{canvas,           size,        m_in.epochToCanvasX,  m_in.quoteToCanvasY, m_in.animationInfo,
                          m_in.chartConfig, *m_in.theme, m_in.chartScaleModel, m_in.yAxisConfig};
}

void BaseChartDataPainter::paint(QPainter& canvas, const QSizeF& size) {
    const ChartPaintArgs args = argsFor(canvas, size);
    // List order is stacking order: a later series covers an earlier one.
    for (const auto& series : m_in.seriesList) {
        if (series)
            series->paint(args);
    }
}

bool BaseChartDataPainter::shouldRepaint(const ChartLayerPainter& oldPainter) const {
    const auto* old = dynamic_cast<const BaseChartDataPainter*>(&oldPainter);
    if (!old)
        return true;
    if (m_in.rightBoundEpoch != old->m_in.rightBoundEpoch || m_in.leftBoundEpoch != old->m_in.leftBoundEpoch)
        return true;
    if (chartDoublesDiffer(m_in.topY, old->m_in.topY) || chartDoublesDiffer(m_in.bottomY, old->m_in.bottomY))
        return true;
    if (m_in.chartConfig.pipSize != old->m_in.chartConfig.pipSize ||
        m_in.chartConfig.granularity != old->m_in.chartConfig.granularity)
        return true;
    // The loop below looks up only the new series, so a removal on its own would go unnoticed
    // without this count.
    if (m_in.seriesList.size() != old->m_in.seriesList.size())
        return true;
    std::map<QString, const ChartData*> oldById;
    for (const auto& series : old->m_in.seriesList) {
        if (series)
            oldById[series->id()] = series.get();
    }
    for (const auto& series : m_in.seriesList) {
        if (!series)
            continue;
        // Matching by id lets series change places without being taken for new ones. A series with
        // no predecessor is given null and decides for itself.
        const auto found = oldById.find(series->id());
        if (series->shouldRepaint(found == oldById.end() ? nullptr : found->second))
            return true;
    }
    return false;
}

void ChartDataPainter::paint(QPainter& canvas, const QSizeF& size) {
    // Painted first, so the other series lie on top of it.
    if (m_mainSeries)
        m_mainSeries->paint(argsFor(canvas, size));
    BaseChartDataPainter::paint(canvas, size);
}

bool ChartDataPainter::shouldRepaint(const ChartLayerPainter& oldPainter) const {
    if (BaseChartDataPainter::shouldRepaint(oldPainter))
        return true;
    const auto* old = dynamic_cast<const ChartDataPainter*>(&oldPainter);
    if (!old || !m_mainSeries || !old->m_mainSeries)
        return true;
    const ChartData& mine = *m_mainSeries;
    const ChartData& theirs = *old->m_mainSeries;
    // Series of different classes are not compared further; past this point both have the same
    // dynamic type.
    if (typeid(mine) != typeid(theirs))
        return true;
    // The line and candle styles come from the theme, not the series, so a theme change has to be
    // detected here. Subclasses of LineSeries take this branch, while the candle branch requires
    // exactly CandleSeries.
    if (dynamic_cast<const LineSeries*>(&mine)) {
        if (!(m_in.theme->lineStyle() == old->m_in.theme->lineStyle()))
            return true;
    } else if (typeid(mine) == typeid(CandleSeries)) {
        if (!(m_in.theme->candleStyle() == old->m_in.theme->candleStyle()))
            return true;
        return mine.shouldRepaint(&theirs);
    }
    return mine.shouldRepaint(&theirs);
}

void ChartPainter::paint(QPainter& canvas, const QSizeF& size) {
    if (!m_chartData)
        return;
    m_chartData->paint(ChartPaintArgs{canvas, size, m_in.epochToCanvasX, m_in.quoteToCanvasY, m_in.animationInfo,
                                      m_in.chartConfig, *m_in.theme, m_in.chartScaleModel, m_in.yAxisConfig});
}

bool ChartPainter::shouldRepaint(const ChartLayerPainter& oldPainter) const {
    const auto* old = dynamic_cast<const ChartPainter*>(&oldPainter);
    if (!old || !m_chartData)
        return true;
    return m_chartData->shouldRepaint(old->m_chartData.get());
}

void LoadingPainter::paint(QPainter& canvas, const QSizeF& size) {
    paintLoadingAnimation(canvas, size, m_progress, m_rightBoundX);
}

double LoadingAnimationArea::progressAt(Epoch now) const {
    const Epoch period = 6000;
    // The second remainder keeps the result in 0..5999 even when now precedes the start: -1500
    // becomes 4500, a progress of 0.75, while 7500 becomes 1500, or 0.25.
    const Epoch elapsed = ((now - m_startedAt) % period + period) % period;
    return static_cast<double>(elapsed) / static_cast<double>(period);
}

void LoadingAnimationArea::paint(QPainter& canvas, const QSizeF& size, Epoch now, double rightBoundX) const {
    // With the right bound at or left of the canvas edge, no loading area is visible.
    if (rightBoundX <= 0)
        return;
    canvas.save();
    canvas.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    LoadingPainter(progressAt(now), rightBoundX).paint(canvas, size);
    canvas.restore();
}

} // namespace brakenvale::chart
