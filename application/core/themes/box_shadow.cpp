#include "core/themes/box_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace brakenvale {

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Shadow& shadow) {
    if (shadow.isEmpty())
        return;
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
            path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
            painter.fillPath(path, layer);
        }
    }
    painter.restore();
}

} // namespace brakenvale
