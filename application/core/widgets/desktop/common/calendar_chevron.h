#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace brakenvale {

// A month-navigation arrow of the calendars: a Material chevron (or arrow) glyph that reports
// clicks only while enabled.
class CalendarChevron : public QWidget {
    Q_OBJECT

public:
    CalendarChevron(const QString& glyph, double size, const QColor& color, bool enabled, QWidget* parent = nullptr);

    bool isActive() const { return m_enabled; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_glyph;
    double m_size;
    QColor m_color;
    bool m_enabled;
};

// A month's navigation row of the calendars: the previous chevron, the month's title centred, the
// next chevron.
QHBoxLayout* monthNavigationRow(CalendarChevron* previous, QWidget* title, CalendarChevron* next);

} // namespace brakenvale
