/*
 * Moves one number over time, either along an easing curve or as a fling that slows to rest.
 * Starting a move only records its start value, start time and shape; each tick then works out the
 * value afresh from the time elapsed since the start, so late or skipped frames do not bend the
 * path. The frame clocks give out those times through their signal, from a timer or by hand.
 */
#include "chart/helpers/chart_animation.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace brakenvale::chart {

namespace {

// y of a cubic Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2) at x = t.
double cubicBezierAt(double x1, double y1, double x2, double y2, double t) {
    auto coordinate = [](double a, double b, double m) {
        return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
    };
    double lo = 0;
    double hi = 1;
    double m = t;
    // Bisection finds the curve parameter m whose x equals t, since the curve is given by m and
    // not by x; this relies on x rising with m.
    for (int step = 0; step < 40; ++step) {
        m = (lo + hi) / 2;
        const double x = coordinate(x1, x2, m);
        if (std::abs(x - t) < 1e-7)
            break;
        if (x < t)
            lo = m;
        else
            hi = m;
    }
    return coordinate(y1, y2, m);
}

// The clamping fling of the usual scroll physics (default friction 0.015).
constexpr double kChartFlingFriction = 0.015;
constexpr double kChartFlingPenetration = 3.065;

double flingDurationSeconds(double velocity) {
    const double decelerationRate = std::log(0.78) / std::log(0.9);
    const double scaledFriction = kChartFlingFriction * (9.80665 * 39.37 * 0.84 * 160.0);
    const double deceleration = std::log(0.35 * std::abs(velocity) / scaledFriction);
    return std::exp(deceleration / (decelerationRate - 1.0));
}

// The slope at t = 0 is 3.065, which is why fling divides by that constant: the move then starts
// at exactly the given velocity. At t = 1 the result is 0.995, not 1.
double flingPenetration(double t) {
    return 1.2 * t * t * t - 3.27 * t * t + kChartFlingPenetration * t;
}

} // namespace

double chartCurveValue(ChartCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case ChartCurve::linear:
        return t;
    case ChartCurve::easeOut:
        return t >= 1 ? 1 : cubicBezierAt(0.0, 0.0, 0.58, 1.0, t);
    case ChartCurve::easeInOut:
        return t >= 1 ? 1 : cubicBezierAt(0.42, 0.0, 0.58, 1.0, t);
    }
    return t;
}

void ChartAnimationController::notify() const {
    if (m_listener)
        m_listener();
}

void ChartAnimationController::setValue(double value) {
    m_mode = Mode::idle;
    m_value = value;
    notify();
}

void ChartAnimationController::animateTo(double target, Epoch now, Epoch durationMs, ChartCurve curve) {
    // Also keeps tick from dividing by a zero duration.
    if (durationMs <= 0) {
        setValue(target);
        return;
    }
    m_mode = Mode::timed;
    m_from = m_value;
    m_to = target;
    m_start = now;
    m_duration = durationMs;
    m_curve = curve;
}

void ChartAnimationController::fling(double velocity, Epoch now) {
    // Too slow to move: a running animation ends where it is, and the listener is not told.
    if (std::abs(velocity) < 1e-9) {
        m_mode = Mode::idle;
        return;
    }
    m_mode = Mode::fling;
    m_from = m_value;
    m_start = now;
    m_flingVelocity = velocity;
    m_flingDuration = flingDurationSeconds(velocity);
    // For a velocity of 1000 the duration is about 0.56 s and the distance about 181.
    m_flingDistance = std::abs(velocity * m_flingDuration / kChartFlingPenetration);
}

void ChartAnimationController::tick(Epoch now) {
    if (m_mode == Mode::timed) {
        const double t = static_cast<double>(now - m_start) / static_cast<double>(m_duration);
        if (t >= 1) {
            // Lands on the target itself, free of rounding. The mode turns idle before the
            // listener runs, so the listener sees the move as completed and can start another.
            m_value = m_to;
            m_mode = Mode::idle;
        } else {
            m_value = m_from + (m_to - m_from) * chartCurveValue(m_curve, t);
        }
        notify();
    } else if (m_mode == Mode::fling) {
        const double seconds = static_cast<double>(now - m_start) / 1000.0;
        const double t = m_flingDuration > 0 ? std::clamp(seconds / m_flingDuration, 0.0, 1.0) : 1.0;
        m_value = m_from + m_flingDistance * flingPenetration(t) * (m_flingVelocity < 0 ? -1 : 1);
        if (t >= 1)
            m_mode = Mode::idle;
        notify();
    }
}

TimerFrameClock::TimerFrameClock(QObject* parent) : ChartFrameClock(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(16);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { Q_EMIT frame(nowMs()); });
}

Epoch TimerFrameClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

void TimerFrameClock::start() {
    m_timer->start();
}

void TimerFrameClock::stop() {
    m_timer->stop();
}

bool TimerFrameClock::isRunning() const {
    return m_timer->isActive();
}

void ManualFrameClock::advance(Epoch ms) {
    // The clock moves before the signal, so a slot that calls nowMs gets the same time as the
    // frame.
    m_now += ms;
    Q_EMIT frame(m_now);
}

} // namespace brakenvale::chart
