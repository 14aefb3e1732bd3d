#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace brakenvale {

// The small line icons of the sign-in screens, drawn in one colour into a box.
enum class AuthGlyph { profile, eyeOpen, eyeClosed, server, shield, verified, copy, error };

void paintAuthGlyph(QPainter& painter, const QRectF& box, AuthGlyph glyph, const QColor& color);

} // namespace brakenvale
