/*
 * Draws a clickable arrow glyph and builds the row that sets two of them around a title.
 */
#include "core/widgets/desktop/common/calendar_chevron.h"

#include "core/widgets/desktop/common/svg_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

CalendarChevron::CalendarChevron(const QString& glyph, double size, const QColor& color, bool enabled, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(color), m_enabled(enabled) {
    // The widget is 8 larger than the rounded-up glyph, which widens the click area: size 17.5
    // gives 26.
    setFixedSize(qCeil(size) + 8, qCeil(size) + 8);
    if (enabled)
        setCursor(Qt::PointingHandCursor);
}

void CalendarChevron::mouseReleaseEvent(QMouseEvent* event) {
    // The release must land inside, so dragging off the arrow cancels the click.
    if (m_enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void CalendarChevron::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SvgIcon::paintGlyph(p, QRectF(rect()), m_glyph, m_size, m_color);
}

QHBoxLayout* monthNavigationRow(CalendarChevron* previous, QWidget* title, CalendarChevron* next) {
    auto* row = new QHBoxLayout;
    row->addWidget(previous);
    // Two equal stretches share the spare width and keep the title midway between the arrows.
    row->addStretch();
    row->addWidget(title);
    row->addStretch();
    row->addWidget(next);
    return row;
}

} // namespace brakenvale
