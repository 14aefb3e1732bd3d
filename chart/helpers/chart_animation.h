#pragma once

#include "chart/models/chart_models.h"

#include <QObject>

#include <functional>

class QTimer;

namespace brakenvale::chart {

enum class ChartCurve { linear, easeOut, easeInOut };

// The value of `curve` at t in [0, 1] (cubic Bézier curves of the usual ease-out and ease-in-out).
double chartCurveValue(ChartCurve curve, double t);

// An unbounded animation value advanced by the chart's frame clock: timed moves along a curve and
// the clamping fling. The chart's animations all run on it, so a test drives them with a fake clock.
class ChartAnimationController {
public:
    explicit ChartAnimationController(double value = 0) : m_value(value) {}

    double value() const { return m_value; }
    bool isAnimating() const { return m_mode != Mode::idle; }
    // Not moving any more: no animation was started, or the last one ran to its end or was stopped.
    bool isCompleted() const { return m_mode == Mode::idle; }

    // Jumps to `value` (stopping any animation) and tells the listener.
    void setValue(double value);
    // Moves from the current value to `target` over `durationMs` from `now`; zero duration jumps.
    void animateTo(double target, Epoch now, Epoch durationMs, ChartCurve curve);
    // Starts the clamping fling from the current value with `velocity` (units per second).
    void fling(double velocity, Epoch now);
    void stop() { m_mode = Mode::idle; }

    // Advances to `now`; tells the listener when the value changed or the animation ended.
    void tick(Epoch now);
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    enum class Mode { idle, timed, fling };
    void notify() const;

    double m_value = 0;
    Mode m_mode = Mode::idle;
    double m_from = 0;
    double m_to = 0;
    Epoch m_start = 0;
    Epoch m_duration = 0;
    ChartCurve m_curve = ChartCurve::linear;
    double m_flingVelocity = 0;
    double m_flingDuration = 0; // seconds
    double m_flingDistance = 0;
    std::function<void()> m_listener;
};

// The chart's display-frame source and wall clock (UTC milliseconds; no local-time lookup).
// `frame` is emitted once per display frame while running.
class ChartFrameClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual Epoch nowMs() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void frame(brakenvale::chart::Epoch now);
};

// Frames from a 16 ms timer and the system's UTC clock.
class TimerFrameClock : public ChartFrameClock {
    Q_OBJECT
public:
    explicit TimerFrameClock(QObject* parent = nullptr);
    Epoch nowMs() const override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

private:
    QTimer* m_timer;
};

// A clock that moves only when told to: tests and offscreen renders.
class ManualFrameClock : public ChartFrameClock {
    Q_OBJECT
public:
    explicit ManualFrameClock(Epoch now, QObject* parent = nullptr) : ChartFrameClock(parent), m_now(now) {}
    Epoch nowMs() const override { return m_now; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    void setNow(Epoch now) { m_now = now; }
    // Moves the clock by `ms` and emits one frame (whether or not it is running, so tests can drive
    // a hidden chart explicitly).
    void advance(Epoch ms);

private:
    Epoch m_now;
    bool m_running = false;
};

} // namespace brakenvale::chart
