/*
 * Paints a filter's badge from its kind: each paint settles the theme, asks DesktopChrome for the
 * matching accent, fills the rounded box and strokes the icon on top. The widget stores just the
 * kind and the optional forced theme, no colours, so a repaint follows the theme found at that
 * moment. The icon drawing is static and works on a painter and box handed to it, independent of
 * any badge.
 */
#include "core/themes/desktop_filter_kind_icon.h"

#include "core/themes/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

DesktopFilterKindIcon::DesktopFilterKindIcon(DesktopFilterKind kind, std::optional<bool> forceDark,
                                             QWidget* parent)
    : QWidget(parent), m_kind(kind), m_forceDark(forceDark) {
    // Must agree with the 26 x 26 box that paintEvent draws with literal numbers.
    setFixedSize(26, 26);
}

void DesktopFilterKindIcon::paintEvent(QPaintEvent*) {
    // The theme lookup runs even when a theme is forced, because value_or evaluates its argument
    // first; the forced value still wins.
    const bool dark = m_forceDark.value_or(AppColors::isDarkMode(this));
    const FilterAccent accent = DesktopChrome::filterAccent(m_kind, dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, 26, 26), 8, 8);
    painter.fillPath(box, accent.background);
    paintFilterIcon(painter, accent.icon, QRectF(6, 6, 14, 14), accent.accent);
}

void DesktopFilterKindIcon::paintFilterIcon(QPainter& painter, FilterIcon icon, const QRectF& r,
                                            const QColor& color) {
    painter.save();
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Icons are laid out on a 14-unit grid scaled by the width alone: in a box 28 wide, u is 2 and
    // at(7, 7) lies 14 right and 14 down from the corner. The pen stays 1.6 wide at any scale.
    const qreal u = r.width() / 14.0;
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    switch (icon) {
    case FilterIcon::calendarMonth:
        painter.drawRoundedRect(QRectF(at(1.5, 2.5), at(12.5, 12.5)), 1.5 * u, 1.5 * u);
        painter.drawLine(at(1.5, 5.5), at(12.5, 5.5));
        painter.drawLine(at(4.5, 1), at(4.5, 3.5));
        painter.drawLine(at(9.5, 1), at(9.5, 3.5));
        break;
    case FilterIcon::person:
        painter.drawEllipse(QRectF(at(4.5, 1.5), at(9.5, 6.5)));
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of an ellipse
        // centred at y = 12. Its box reaches 16, past the grid, but the lower half is not drawn.
        painter.drawArc(QRectF(at(2, 8), at(12, 16)), 0, 180 * 16);
        break;
    case FilterIcon::accountBalance:
        // A polyline is not closed by Qt, so the first point is repeated to finish the triangle.
        painter.drawPolyline(QList<QPointF>{at(1.5, 5), at(7, 1.5), at(12.5, 5), at(1.5, 5)});
        for (qreal x : {3.5, 7.0, 10.5})
            painter.drawLine(at(x, 6.5), at(x, 10.5));
        painter.drawLine(at(1.5, 12.5), at(12.5, 12.5));
        break;
    case FilterIcon::ssidChart:
        painter.drawPolyline(
            QList<QPointF>{at(1, 11), at(4.5, 6), at(7.5, 9), at(13, 2.5)});
        painter.drawLine(at(1, 13), at(13, 13));
        break;
    case FilterIcon::swapHoriz:
        painter.drawLine(at(2, 4.5), at(12, 4.5));
        painter.drawPolyline(QList<QPointF>{at(9.5, 2), at(12, 4.5), at(9.5, 7)});
        painter.drawLine(at(2, 9.5), at(12, 9.5));
        painter.drawPolyline(QList<QPointF>{at(4.5, 7), at(2, 9.5), at(4.5, 12)});
        break;
    case FilterIcon::filterList:
        painter.drawLine(at(1.5, 3.5), at(12.5, 3.5));
        painter.drawLine(at(3.5, 7), at(10.5, 7));
        painter.drawLine(at(5.5, 10.5), at(8.5, 10.5));
        break;
    }
    painter.restore();
}

} // namespace brakenvale
