#pragma once

#include <QColor>
#include <QWidget>

namespace brakenvale {

// A plain fill with rounded corners behind what a layout puts on it: the weekday bands of the
// calendars, the export pill. The radius is held to half the height, so a low band stays a pill.
class RoundedFill : public QWidget {
public:
    RoundedFill(QColor fill, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    double m_radius;
};

} // namespace brakenvale
