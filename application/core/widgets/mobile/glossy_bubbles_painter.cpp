/*
 * Paints a fixed table of translucent white bubbles over a rectangle, each in three layers: a
 * radial gradient body, a thin rim and a small highlight. The table holds fractions, so the same
 * pattern scales to any size, and the painter's state is restored at the end.
 */
#include "core/widgets/mobile/glossy_bubbles_painter.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/mobile/mobile_palette.h"

#include <QPainter>
#include <QRadialGradient>

#include <iterator>

namespace brakenvale {

namespace {

constexpr GlossyBubblesPainter::Bubble kBubbles[] = {
    {0.04, 0.1, 0.55, 0.1},   {0.13, 0.95, 0.35, 0.12}, {0.24, 0.05, 0.28, 0.14}, {0.33, 0.85, 0.75, 0.07},
    {0.47, 0.15, 0.22, 0.16}, {0.58, 0.9, 0.45, 0.09},  {0.68, 0.0, 0.85, 0.08},  {0.79, 0.8, 0.3, 0.13},
    {0.88, 0.2, 0.5, 0.1},    {0.97, 0.05, 1.2, 0.11},
};

// The multipliers in paint can push a base opacity above 1; 0.16 * 3.2 = 0.512 is the highest the
// table reaches.
QColor whiteAt(double opacity) {
    return withOpacity(MobilePalette::white(), qBound(0.0, opacity, 1.0));
}

} // namespace

const GlossyBubblesPainter::Bubble* GlossyBubblesPainter::bubbles(int* count) {
    if (count)
        *count = int(std::size(kBubbles));
    return kBubbles;
}

void GlossyBubblesPainter::paint(QPainter& painter, QSizeF size) const {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    for (const Bubble& bubble : kBubbles) {
        const QPointF centre(bubble.x * size.width(), bubble.y * size.height());
        // Both radii use the height, so bubbles stay round in a wide bar. In 400 by 100 the first
        // has its centre at (16, 10) and a radius of 55, and the clip cuts off what lies outside.
        const double r = bubble.radius * size.height();
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Alignment (-0.35, -0.4) of the bubble's box; radius 0.95 of its shorter half side.
        const QPointF focus(centre.x() - 0.35 * r, centre.y() - 0.4 * r);
        QRadialGradient gradient(focus, 0.95 * r);
        gradient.setColorAt(0, whiteAt(2.2 * bubble.opacity));
        gradient.setColorAt(0.55, whiteAt(0.6 * bubble.opacity));
        gradient.setColorAt(1, whiteAt(0.15 * bubble.opacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(box);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(whiteAt(2.4 * bubble.opacity), 1));
        painter.drawEllipse(box);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(3.2 * bubble.opacity));
        painter.drawEllipse(QPointF(centre.x() - 0.38 * r, centre.y() - 0.38 * r), 0.18 * r, 0.18 * r);
    }
    painter.restore();
}

} // namespace brakenvale
