/*
 * Draws each sign-in icon as strokes of one pen, placed by fractions of the largest square centred
 * in the given box, so the same numbers serve every size. The painter's state is saved first and
 * restored last, which gives the caller back its own pen, brush and render hints.
 */
#include "features/auth/presentation/desktop/auth_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

void paintAuthGlyph(QPainter& painter, const QRectF& box, AuthGlyph glyph, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The stroke grows with the icon but is held at 1.2 or more: a square of 24 gives 2, while one
    // of 12 would give 1 and gets 1.2.
    QPen pen(color, std::max(1.2, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Turns fractions of the square into painter coordinates: in a 24-wide square at the origin,
    // at(0.5, 0.25) is (12, 6).
    const auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    switch (glyph) {
    case AuthGlyph::profile:
        painter.drawEllipse(QRectF(at(0.34, 0.14), QSizeF(0.32 * s, 0.32 * s)));
        // Arc angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its
        // lower half would run past the square, to 1.15 of its height.
        painter.drawArc(QRectF(at(0.18, 0.55), QSizeF(0.64 * s, 0.6 * s)), 0, 180 * 16);
        break;
    case AuthGlyph::eyeOpen:
    case AuthGlyph::eyeClosed: {
        QPainterPath eye;
        eye.moveTo(at(0.08, 0.5));
        eye.quadTo(at(0.5, 0.1), at(0.92, 0.5));
        eye.quadTo(at(0.5, 0.9), at(0.08, 0.5));
        painter.drawPath(eye);
        painter.drawEllipse(QRectF(at(0.4, 0.4), QSizeF(0.2 * s, 0.2 * s)));
        if (glyph == AuthGlyph::eyeClosed)
            painter.drawLine(at(0.15, 0.85), at(0.85, 0.15));
        break;
    }
    case AuthGlyph::server:
        painter.drawRoundedRect(QRectF(at(0.14, 0.16), QSizeF(0.72 * s, 0.28 * s)), s * 0.06, s * 0.06);
        painter.drawRoundedRect(QRectF(at(0.14, 0.56), QSizeF(0.72 * s, 0.28 * s)), s * 0.06, s * 0.06);
        // The pen's round cap turns a single point into a dot as wide as the stroke.
        painter.drawPoint(at(0.28, 0.3));
        painter.drawPoint(at(0.28, 0.7));
        break;
    case AuthGlyph::shield:
    case AuthGlyph::verified: {
        QPainterPath shield;
        shield.moveTo(at(0.5, 0.08));
        shield.lineTo(at(0.84, 0.22));
        shield.quadTo(at(0.86, 0.72), at(0.5, 0.92));
        shield.quadTo(at(0.14, 0.72), at(0.16, 0.22));
        shield.closeSubpath();
        painter.drawPath(shield);
        if (glyph == AuthGlyph::verified) {
            painter.drawLine(at(0.34, 0.5), at(0.46, 0.62));
            painter.drawLine(at(0.46, 0.62), at(0.68, 0.38));
        }
        break;
    }
    case AuthGlyph::copy:
        painter.drawRoundedRect(QRectF(at(0.32, 0.3), QSizeF(0.5 * s, 0.56 * s)), s * 0.06, s * 0.06);
        painter.drawPolyline(QList<QPointF>{at(0.18, 0.7), at(0.18, 0.14), at(0.62, 0.14)});
        break;
    case AuthGlyph::error:
        painter.drawEllipse(QRectF(at(0.1, 0.1), QSizeF(0.8 * s, 0.8 * s)));
        painter.drawLine(at(0.5, 0.28), at(0.5, 0.56));
        painter.drawPoint(at(0.5, 0.7));
        break;
    }
    painter.restore();
}

} // namespace brakenvale
