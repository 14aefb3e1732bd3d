#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;
class QRectF;

namespace brakenvale {

// One box shadow; a `Shadow` is a list of them, and an empty list draws nothing.
struct BoxShadow {
    QColor color{};
    QPointF offset{};
    qreal blurRadius = 0;

    bool operator==(const BoxShadow&) const = default;
};

using Shadow = QList<BoxShadow>;

// Paints `shadow` behind a rounded box `rect` (corner radius `radius`) by layering
// translucent rounded rectangles over the blur width: a cheap approximation of a Gaussian blur
// that keeps the total opacity of each shadow.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Shadow& shadow);

} // namespace brakenvale
