/*
 * Paints a three-quarter arc that turns 30 degrees every 50 ms, a full turn in 600 ms. Showing the
 * widget starts the timer and hiding it stops it, and each tick moves the angle and asks for a
 * repaint through paintArc.
 */
#include "features/user_directory/user_busy_spinner.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

#include <QPainter>

#include <cmath>

namespace brakenvale {

UserBusySpinner::UserBusySpinner(double size, QWidget* parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("busy_spinner"));
    setFixedSize(sizeHint());
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

QSize UserBusySpinner::sizeHint() const {
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void UserBusySpinner::paintArc(QPainter& p, const QRectF& box, int angle, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(2.0, box.width() / 9);
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise, so the negated start makes the arc
    // turn clockwise. The box shrinks by half the pen to keep the stroke inside it.
    p.drawArc(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), -angle * 16, 270 * 16);
    p.restore();
}

void UserBusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintArc(p, QRectF(rect()), m_angle, ThemePalette::of(this).color(ColorRole::accent));
}

void UserBusySpinner::showEvent(QShowEvent* event) {
    m_timer.start();
    QWidget::showEvent(event);
}

void UserBusySpinner::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace brakenvale
