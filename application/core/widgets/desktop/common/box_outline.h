#pragma once

#include <QBrush>
#include <QColor>
#include <QRect>

class QPainter;

namespace brakenvale {

// A box with rounded corners drawn as a style sheet's `background`, `border` and `border-radius`
// draw it, without the style sheet machinery: the fill (when `fill` has a style) fills the outline
// laid half a border inside `box`, antialiased, and the border (when `border` is above 0) is its
// four straight edges filled and each corner two antialiased arcs, the edges in the order bottom,
// right, left, top. The same box drawn by either looks the same, pixel for pixel.
struct BoxOutline {
    int border = 0;
    int radius = 0;
    QColor borderColour{};
    QBrush fill{};
};

void paintBoxOutline(QPainter& painter, const QRect& box, const BoxOutline& outline);

} // namespace brakenvale
