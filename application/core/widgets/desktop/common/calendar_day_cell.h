#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

#include <optional>

namespace brakenvale {

// One day of a calendar grid: the day number centred in an optional rounded fill or outline.
// The calendar that owns it decides the look; the cell only draws it and reports a click while
// it is clickable. Its object name is the owner's prefix and the ISO date, so tests find a day.
class CalendarDayCell : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QColor text{};
        int weight = 600;
        double fontSize = 12;
        std::optional<QColor> fill{};
        std::optional<QColor> outline{};
        double outlineWidth = 1.5;
        double radius = 8;
        bool clickable = true;
        // The day the calendar's keys stand on: drawn inside the focus ring.
        bool keyed = false;

        bool operator==(const Look&) const = default;
    };

    CalendarDayCell(QDate date, QSize size, Look look, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    const Look& look() const { return m_look; }

Q_SIGNALS:
    void clicked(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QDate m_date;
    Look m_look;
};

} // namespace brakenvale
