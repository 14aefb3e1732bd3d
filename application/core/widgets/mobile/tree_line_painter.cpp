/*
 * Turns the tree position of one row into short line segments and strokes them. The constructor
 * fixes the geometry, segments() lays out guides and elbow for a given size through dashes(), and
 * paint() strokes the result in the row's own coordinates, from 0,0.
 */
#include "core/widgets/mobile/tree_line_painter.h"

#include <QPainter>

namespace brakenvale {

TreeLinePainter::TreeLinePainter(QList<bool> levelGuides, bool isLastChild, double levelWidth, double lineOffset,
                                 double connectorLength, QColor color)
    : m_levelGuides(std::move(levelGuides)), m_isLastChild(isLastChild), m_levelWidth(levelWidth),
      m_lineOffset(lineOffset), m_connectorLength(connectorLength), m_color(color) {}

QList<QLineF> TreeLinePainter::dashes(QPointF from, QPointF to) {
    QList<QLineF> out;
    const bool vertical = from.x() == to.x();
    const double length = vertical ? to.y() - from.y() : to.x() - from.x();
    // Lines run only down or right: a reversed, empty or NaN length gives no dashes. A length of 4
    // gives 0 to 1.5 and 3 to 4.
    if (!(length > 0))
        return out;
    for (double start = 0; start < length; start += kDash + kGap) {
        const double end = qMin(start + kDash, length);
        if (vertical)
            out.append(QLineF(from.x(), from.y() + start, from.x(), from.y() + end));
        else
            out.append(QLineF(from.x() + start, from.y(), from.x() + end, from.y()));
    }
    return out;
}

QList<QLineF> TreeLinePainter::segments(QSizeF size) const {
    QList<QLineF> out;
    if (m_levelGuides.isEmpty())
        return out;
    const double height = size.height();
    for (qsizetype level = 0; level < m_levelGuides.size(); ++level) {
        if (!m_levelGuides.at(level))
            continue;
        const double x = double(level) * m_levelWidth + m_lineOffset;
        out += dashes({x, 0}, {x, height});
    }
    // The last entry's level is the row's own column. With guides {true, false}, a width of 20 and
    // an offset of 10, the guide stands at x 10 and the elbow at x 30.
    const double own = double(qMax<qsizetype>(0, m_levelGuides.size() - 1));
    const double x = own * m_levelWidth + m_lineOffset;
    const double middle = height / 2;
    out += dashes({x, middle}, {x + m_connectorLength, middle});
    out += dashes({x, 0}, {x, m_isLastChild ? middle : height});
    return out;
}

void TreeLinePainter::paint(QPainter& painter, QSizeF size) const {
    const QList<QLineF> lines = segments(size);
    if (lines.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 1);
    // Round caps add half the pen's width to both ends, so a dash of 1.5 covers about 2.5 and
    // leaves a gap of about 0.5.
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLines(lines);
    painter.restore();
}

bool TreeLinePainter::shouldRepaint(const TreeLinePainter& previous) const {
    // Guides are compared by value: an equal list drawn again would give the same pixels.
    return m_levelGuides != previous.m_levelGuides || m_isLastChild != previous.m_isLastChild ||
           m_levelWidth != previous.m_levelWidth || m_lineOffset != previous.m_lineOffset ||
           m_connectorLength != previous.m_connectorLength || m_color != previous.m_color;
}

} // namespace brakenvale
