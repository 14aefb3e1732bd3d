/*
 * Draws through a pixmap cache where a copy would look the same, and directly otherwise. A cache
 * miss renders the picture with room for the bleed, then hit and miss end in the same copy.
 */
#include "core/themes/cached_drawing.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

#include <cmath>

namespace brakenvale {

void paintCachedDrawing(QPainter& painter, const QRectF& box, const QString& key, const CachedDrawingRules& rules,
                        const std::function<void(QPainter&, const QRectF&)>& draw) {
    const QTransform transform = painter.worldTransform();
    QPaintDevice* device = painter.device();
    // The key names neither scale, opacity nor composition mode, so these are restricted here. The
    // default largestArea of 0 keeps ordinary boxes out of the cache.
    const bool cacheable = device && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                           transform.type() <= QTransform::TxTranslate &&
                           (!rules.opaqueOnly || painter.opacity() == 1.0) &&
                           painter.compositionMode() == QPainter::CompositionMode_SourceOver && qApp &&
                           QThread::currentThread() == qApp->thread() && box.width() * box.height() < rules.largestArea;
    if (!cacheable) {
        draw(painter, box);
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    // The box's place within its device pixel, so that the copy lands where the drawing would.
    const QPointF at = transform.map(box.topLeft());
    // A corner at (10.25, 7.5) gives (0.25, 0.5).
    const QPointF fraction = at - QPointF(std::floor(at.x()), std::floor(at.y()));
    const QString placed = QStringLiteral("%1+%2+%3@%4").arg(key).arg(fraction.x()).arg(fraction.y()).arg(ratio);
    const QPointF bleed(rules.bleed, rules.bleed);
    QPixmap picture;
    if (!QPixmapCache::find(placed, &picture)) {
        // The extra 1 makes room for the fraction, which is below 1. A 100x40 box with bleed 5 at
        // ratio 2 gives 111x51, so 222x102 device pixels.
        const QSizeF area(box.width() + 2 * rules.bleed + 1, box.height() + 2 * rules.bleed + 1);
        picture = QPixmap(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))));
        picture.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined until filled.
        picture.fill(Qt::transparent);
        QPainter drawing(&picture);
        drawing.setRenderHints(painter.renderHints());
        draw(drawing, QRectF(bleed + fraction, box.size()));
        drawing.end();
        QPixmapCache::insert(placed, picture);
    }
    // Undoes the inset used when drawing: with x 10.25 and bleed 5 the picture starts at 5, and
    // the box inside it at 5.25 lands on 10.25.
    painter.drawPixmap(box.topLeft() - fraction - bleed, picture);
}

} // namespace brakenvale
