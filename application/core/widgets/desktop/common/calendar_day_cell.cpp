/*
 * Draws one calendar day and reports clicks on it with its date. The layers go down in a fixed
 * order, fill, outline, number, focus ring, so that a later one stays visible over an earlier one.
 */
#include "core/widgets/desktop/common/calendar_day_cell.h"

#include "core/widgets/desktop/common/widget_tokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

CalendarDayCell::CalendarDayCell(QDate date, QSize size, Look look, QWidget* parent)
    : QWidget(parent), m_date(date), m_look(std::move(look)) {
    // The given width is only a minimum, since the cell may grow sideways with its column; the
    // height is fixed.
    setMinimumSize(size);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(size.height());
    if (m_look.clickable)
        setCursor(Qt::PointingHandCursor);
}

void CalendarDayCell::mouseReleaseEvent(QMouseEvent* event) {
    // The release must land inside the cell, so dragging away cancels the click.
    if (m_look.clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_date);
}

void CalendarDayCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_look.fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_look.fill);
        p.drawRoundedRect(box, m_look.radius, m_look.radius);
    }
    if (m_look.outline) {
        p.setPen(QPen(*m_look.outline, m_look.outlineWidth));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving in by half its width, 0.75 for 1.5, keeps the
        // whole stroke inside the box.
        const double inset = m_look.outlineWidth / 2;
        p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), m_look.radius, m_look.radius);
    }
    const TextStyle style =
        widget_tokens::openSans({.color = m_look.text, .fontSize = m_look.fontSize, .fontWeight = m_look.weight});
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_date.day()));
    // The calendars are drawn on a light card whatever the theme: the light ring.
    if (m_look.keyed)
        widget_tokens::paintFocusRing(p, QRectF(rect()), m_look.radius, false);
}

} // namespace brakenvale
