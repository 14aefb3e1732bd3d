/*
 * Paints a rounded box in two layers: the fill as one closed path, then the border over it as four
 * filled edges and eight half-corner arcs. Both layers use the same limited radius, and the
 * painter's state is saved before and restored after.
 */
#include "core/widgets/desktop/common/box_outline.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace brakenvale {
namespace {

// The outline the fill covers: the box's rounded edge, half a border inside it.
QPainterPath fillOutline(const QRectF& box, double border, double radius) {
    // The path runs clockwise from the top left. Qt counts angles counter-clockwise from three
    // o'clock, hence the sweeps of -90. Lying half a border inside, each arc has a diameter of 2 *
    // radius - border: radius 8 and border 2 give 14.
    const double half = border / 2.0;
    QPainterPath path;
    double y = box.y() + half;
    path.moveTo(box.x() + radius, y);
    path.lineTo(box.right() - radius, y);
    double x = box.right() - half;
    path.arcTo(x - 2 * radius + border, y, radius * 2 - border, radius * 2 - border, 90, -90);
    path.lineTo(x, box.bottom() - radius);
    y = box.bottom() - half;
    path.arcTo(x - 2 * radius + border, y - 2 * radius + border, radius * 2 - border, radius * 2 - border, 0, -90);
    path.lineTo(box.x() + radius, y);
    x = box.left() + half;
    path.arcTo(x, box.bottom() - 2 * radius + half, radius * 2 - border, radius * 2 - border, 270, -90);
    path.lineTo(x, box.top() + radius);
    path.arcTo(x, box.top() + half, radius * 2 - border, radius * 2 - border, 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

void paintBoxOutline(QPainter& painter, const QRect& box, const BoxOutline& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // As a QRectF, right and bottom are position plus size, not one less as in QRect.
    const QRectF r(box);
    // Limited to half of each side so that corners cannot overlap: a box of 40 by 12 with radius
    // 10 uses 6.
    const double radius = std::min({double(outline.radius), r.width() / 2, r.height() / 2});
    const double width = outline.border;
    if (outline.fill.style() != Qt::NoBrush) {
        if (radius > 0)
            painter.fillPath(fillOutline(r, width, radius), outline.fill);
        else
            painter.fillRect(r, outline.fill);
    }
    if (outline.border > 0) {
        const double half = width / 2.0;
        const double arc = 2 * radius - width;
        // Edges are filled shapes without a pen, so they cover exactly the border's width and stop
        // where the corners begin.
        const auto edge = [&](const QRectF& line) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(outline.borderColour);
            painter.drawConvexPolygon(QPolygonF(line));
        };
        const QPen pen(outline.borderColour, width);
        // x and y are the top left of the corner's square of side 2 * radius. drawArc counts in
        // sixteenths of a degree, hence the factor 16.
        const auto corner = [&](double x, double y, int start, int span) {
            if (radius <= 0)
                return;
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(QRectF(x + half, y + half, arc, arc), start * 16, span * 16);
        };
        const double left = r.x();
        const double top = r.y();
        const double right = r.x() + r.width();
        const double bottom = r.y() + r.height();
        // Bottom, right, left, top: each edge, then the halves of its two corners.
        edge(QRectF(QPointF(left + radius, bottom - width), QPointF(right - radius, bottom)));
        // Runs from 270 back to 225 degrees; the left edge's arc from 180 to 225 completes this
        // corner.
        corner(left, bottom - 2 * radius, 270, -45);
        corner(right - 2 * radius, bottom - 2 * radius, 270, 45);
        edge(QRectF(QPointF(right - width, top + radius), QPointF(right, bottom - radius)));
        corner(right - 2 * radius, top, 45, -45);
        corner(right - 2 * radius, bottom - 2 * radius, 315, 45);
        edge(QRectF(QPointF(left, top + radius), QPointF(left + width, bottom - radius)));
        corner(left, top, 135, 45);
        corner(left, bottom - 2 * radius, 180, 45);
        edge(QRectF(QPointF(left + radius, top), QPointF(right - radius, top + width)));
        corner(left, top, 135, -45);
        corner(right - 2 * radius, top, 45, 45);
    }
    painter.restore();
}

} // namespace brakenvale
