#include "core/themes/box_shadow.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRectF>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

void paintShadowLayers(QPainter& painter, const QRectF& rect, qreal radius, const Shadow& shadow) {
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const BoxShadow& s : shadow) {
        const int steps = std::max(1, static_cast<int>(std::ceil(s.blurRadius / 2)));
        const QRectF base = rect.translated(s.offset);
        QColor layer = s.color;
        layer.setAlphaF(static_cast<float>(s.color.alphaF() / steps));
        for (int i = steps; i >= 1; --i) {
            const qreal grow = s.blurRadius * i / (2.0 * steps);
            QPainterPath path;
            path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
            painter.fillPath(path, layer);
        }
    }
    painter.restore();
}

// How far the shadow reaches beyond its box on any side, in whole pixels.
int shadowReach(const Shadow& shadow) {
    qreal reach = 0;
    for (const BoxShadow& s : shadow)
        reach = std::max(reach, s.blurRadius / 2 + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())));
    return int(std::ceil(reach)) + 1;
}

QString shadowKey(const QSizeF& size, QPointF fraction, qreal radius, const Shadow& shadow, qreal ratio) {
    QString key = QStringLiteral("bv-shadow:%1x%2+%3+%4r%5@%6")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(fraction.x())
                      .arg(fraction.y())
                      .arg(radius)
                      .arg(ratio);
    for (const BoxShadow& s : shadow)
        key += QStringLiteral("|%1,%2,%3,%4").arg(s.color.rgba()).arg(s.offset.x()).arg(s.offset.y()).arg(s.blurRadius);
    return key;
}

} // namespace

// The layers of a shadow are many translucent fills of its whole area: on a raster device they
// are drawn once into a picture per size, place within the pixel, corner, shadow and pixel ratio,
// which later paints copy (cards repaint their shadows on every frame of an animation or a
// dialog's entrance). Other devices (a PDF, a printer), a transformed or translucent painter and
// other threads draw the layers themselves.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Shadow& shadow) {
    if (shadow.isEmpty())
        return;
    const QTransform transform = painter.worldTransform();
    QPaintDevice* device = painter.device();
    const bool cacheable = device && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                           transform.type() <= QTransform::TxTranslate && painter.opacity() == 1.0 &&
                           painter.compositionMode() == QPainter::CompositionMode_SourceOver && qApp &&
                           QThread::currentThread() == qApp->thread() && rect.width() * rect.height() < 6e5;
    if (!cacheable) {
        paintShadowLayers(painter, rect, radius, shadow);
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    // The box's place within its device pixel, so that the copy lands where the layers would.
    const QPointF at = transform.map(rect.topLeft());
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    const QPointF fraction = at - whole;
    const int reach = shadowReach(shadow);
    const QString key = shadowKey(rect.size(), fraction, radius, shadow, ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const QSizeF area(rect.width() + 2 * reach + 1, rect.height() + 2 * reach + 1);
        picture = QPixmap(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter layers(&picture);
        layers.setRenderHints(painter.renderHints());
        paintShadowLayers(layers, QRectF(QPointF(reach, reach) + fraction, rect.size()), radius, shadow);
        layers.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(rect.topLeft() - fraction - QPointF(reach, reach), picture);
}

} // namespace brakenvale
