#pragma once

#include <QSizeF>

class QPainter;

namespace brakenvale {

// The decorative glossy bubbles of the bar overlay: ten fixed bubbles placed by fractions of
// the rectangle, clipped to it. Stateless; it never asks for a repaint.
class GlossyBubblesPainter {
public:
    struct Bubble {
        double x;       // centre, as a fraction of the width
        double y;       // centre, as a fraction of the height
        double radius;  // as a fraction of the height
        double opacity; // base opacity
    };

    static const Bubble* bubbles(int* count);
    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const GlossyBubblesPainter&) const { return false; }
};

} // namespace brakenvale
