/*
 * Paints one antialiased rounded rectangle over the widget's whole area, without an outline.
 */
#include "core/widgets/desktop/common/rounded_fill.h"

#include <QPainter>

#include <algorithm>

namespace brakenvale {

RoundedFill::RoundedFill(QColor fill, double radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius) {}

void RoundedFill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    // A radius of 16 on a widget 20 high becomes 10.
    const double r = std::min(m_radius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
}

} // namespace brakenvale
