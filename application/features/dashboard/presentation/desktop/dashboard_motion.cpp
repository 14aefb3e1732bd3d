/*
 * Drives the dashboard's motion: a number tween that reports through a callback, and a graphics
 * effect that fades and lowers a widget while a timeline runs. playDashboardEntrance() puts the
 * effect on a widget and feeds linear time through dashboardEntranceValue() into setProgress(),
 * whose update() leads to draw(). The timeline belongs to the effect and the effect to the widget,
 * so removing the effect also ends the timeline.
 */
#include "features/dashboard/presentation/desktop/dashboard_motion.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace brakenvale {

double dashboardEntranceValue(double t, int n) {
    // The 0.6 cap is reached at n = 5 and keeps the divisor below at 0.4 or more. For n = 2 the
    // delay is 0.24, so t = 0.62 gives local 0.5 and a result of 0.875.
    const double delay = std::min(0.12 * n, 0.6);
    const double local = std::clamp((t - delay) / (1 - delay), 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(local);
}

DashboardTween::DashboardTween(int durationMs, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_animation(new QVariantAnimation(this)), m_changed(std::move(changed)) {
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toDouble();
        if (m_changed)
            m_changed();
    });
}

void DashboardTween::setTarget(double target) {
    if (target == m_target)
        return;
    m_target = target;
    m_animation->stop();
    // Starts from the value last reported, so a target changed midway continues without a jump.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

void DashboardTween::finish() {
    m_animation->stop();
    // Stopping leaves the value where it was, so the last step is made here; a tween already at
    // its target makes no callback.
    if (m_value == m_target)
        return;
    m_value = m_target;
    if (m_changed)
        m_changed();
}

bool DashboardTween::running() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void DashboardEntranceEffect::setProgress(double value) {
    m_opacity = value;
    m_drop = 18 * (1 - value);
    update();
}

QRectF DashboardEntranceEffect::boundingRectFor(const QRectF& rect) const {
    // The extra 18 below matches the largest drop in setProgress(); with less, the lowered picture
    // would be clipped.
    return rect.adjusted(0, 0, 0, 18);
}

void DashboardEntranceEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(offset) + QPointF(0, m_drop), pixmap);
    painter->restore();
}

void playDashboardEntrance(QWidget* widget, int n) {
    auto* effect = new DashboardEntranceEffect;
    // Set before the effect is attached, so the first paint already shows the start of the
    // entrance.
    effect->setProgress(dashboardEntranceValue(0, n));
    widget->setGraphicsEffect(effect);
    auto* timeline = new QVariantAnimation(effect);
    timeline->setObjectName(QStringLiteral("dashboard_entrance"));
    timeline->setDuration(900);
    timeline->setStartValue(0.0);
    timeline->setEndValue(1.0);
    QObject::connect(timeline, &QVariantAnimation::valueChanged, effect,
                     [effect, n](const QVariant& v) { effect->setProgress(dashboardEntranceValue(v.toDouble(), n)); });
    QPointer<QWidget> target = widget;
    QPointer<DashboardEntranceEffect> mine = effect;
    // Queued: removing the effect deletes the timeline, which must not happen inside its signal.
    // No effect stays once the block is in: it would route every repaint through a pixmap.
    QObject::connect(
        timeline, &QVariantAnimation::finished, widget,
        [target, mine] {
            // A replay may have installed another effect before this queued call arrives; that one
            // must stay.
            if (target && mine && target->graphicsEffect() == mine)
                target->setGraphicsEffect(nullptr);
        },
        Qt::QueuedConnection);
    timeline->start();
}

void finishDashboardEntrance(QWidget* widget) {
    // The cast also fails for null, so a widget without an effect, or with one of another kind, is
    // left alone.
    if (qobject_cast<DashboardEntranceEffect*>(widget->graphicsEffect()))
        widget->setGraphicsEffect(nullptr);
}

bool dashboardEntering(const QWidget* widget) {
    return qobject_cast<DashboardEntranceEffect*>(widget->graphicsEffect()) != nullptr;
}

} // namespace brakenvale
