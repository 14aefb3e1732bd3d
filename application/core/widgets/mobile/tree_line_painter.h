#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QSizeF>

class QPainter;

namespace brakenvale {

// The dashed connector lines of one tree row: a vertical guide for every ancestor level whose
// branch continues through the row, and the row's own elbow (a vertical down to the middle for
// the last child, else through the row, and a horizontal connector at mid height).
class TreeLinePainter {
public:
    static constexpr double kDash = 1.5;
    static constexpr double kGap = 1.5;

    TreeLinePainter(QList<bool> levelGuides, bool isLastChild, double levelWidth, double lineOffset,
                    double connectorLength, QColor color);

    void paint(QPainter& painter, QSizeF size) const;
    // The dash segments of the row, in drawing order.
    QList<QLineF> segments(QSizeF size) const;
    bool shouldRepaint(const TreeLinePainter& previous) const;

    // The dashes of a line from `from` to `to` (vertical when both have the same x, else
    // horizontal): 1.5 long, 3 apart, the last one cut at the end.
    static QList<QLineF> dashes(QPointF from, QPointF to);

private:
    QList<bool> m_levelGuides;
    bool m_isLastChild;
    double m_levelWidth;
    double m_lineOffset;
    double m_connectorLength;
    QColor m_color;
};

} // namespace brakenvale
