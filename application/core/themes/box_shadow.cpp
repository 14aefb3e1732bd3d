#include "core/themes/box_shadow.h"

#include "core/themes/cached_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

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

QString shadowKey(const QSizeF& size, qreal radius, const Shadow& shadow) {
    QString key = QStringLiteral("bv-shadow:%1x%2r%3").arg(size.width()).arg(size.height()).arg(radius);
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
    const CachedDrawingRules rules{shadowReach(shadow), 6e5, true};
    paintCachedDrawing(painter, rect, shadowKey(rect.size(), radius, shadow), rules,
                       [&](QPainter& on, const QRectF& box) { paintShadowLayers(on, box, radius, shadow); });
}

} // namespace brakenvale
