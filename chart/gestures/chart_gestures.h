#pragma once

#include "chart/models/chart_models.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEvent;
class QTimer;
class QWidget;

namespace brakenvale::chart {

enum class ChartPointerKind { touch, mouse, trackpad };

// One chart gesture event; which fields are set depends on the kind.
struct ChartGestureEvent {
    QPointF globalPosition; // focal point for scale events
    QPointF localPosition;  // local focal point for scale events
    QPointF delta;          // pan updates: since the previous one
    double scale = 1;       // scale updates: since the start of this scale gesture
    double velocityX = 0;   // end of a pan or pinch: px per second
    double velocityY = 0;
    int pointerCount = 0;
    ChartPointerKind pointerKind = ChartPointerKind::touch;
};

enum class ChartGestureKind {
    scaleAndPanStart,
    scaleUpdate,
    panUpdate,
    scaleAndPanEnd,
    longPressStart,
    longPressMoveUpdate,
    longPressEnd,
    tapUp,
};

// The one-shot timer of the long press; tests inject a fake one.
class ChartOneShotTimer {
public:
    virtual ~ChartOneShotTimer() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

// Turns pointer contacts into chart gestures: a one-pointer drag is always a pan, two pointers (or
// a touchpad pinch) a scale update; every pan or pinch ends with scaleAndPanEnd and its velocity.
// A press released within 500 ms that moved at most 5 px is a tap; a press held 500 ms is a long
// press, whose moves are long-press moves; a second pointer ends it.
class ChartGestureDetector {
public:
    using Emit = std::function<void(ChartGestureKind, const ChartGestureEvent&)>;
    static constexpr double kTapSlop = 5;
    static constexpr int kLongPressMs = 500;

    ChartGestureDetector(std::unique_ptr<ChartOneShotTimer> timer, Emit emit);

    // Times are the events' own timestamps in ms (they feed the fling velocity only).
    void pointerDown(int id, QPointF local, QPointF global, ChartPointerKind kind, Epoch time);
    void pointerMove(int id, QPointF local, QPointF global, Epoch time);
    void pointerUp(int id, QPointF local, QPointF global, ChartPointerKind kind, Epoch time);
    void pointerCancel(int id, Epoch time);
    // A touchpad pinch: a two-pointer scale gesture with no pointers on the chart.
    void pinchBegin(QPointF local, QPointF global, Epoch time);
    void pinchUpdate(double scaleDelta, QPointF local, QPointF global, Epoch time);
    void pinchEnd(Epoch time);

    int pointersDown() const { return m_pointersDown; }
    bool isLongPressing() const { return m_longPressing; }

private:
    struct Sample {
        Epoch time;
        QPointF position;
    };
    void countChanged(int from, int to);
    void endLongPress();
    QPointF focalLocal() const;
    QPointF focalGlobal() const;
    double span() const;
    void startScale(Epoch time);
    void endScale(Epoch time, bool withVelocity);
    void scaleMoved(Epoch time);

    std::unique_ptr<ChartOneShotTimer> m_timer;
    Emit m_emit;
    int m_pointersDown = 0;
    QPointF m_localStart;
    QPointF m_localLast;
    QPointF m_globalStart;
    QPointF m_globalLast;
    std::optional<ChartPointerKind> m_kind;
    bool m_tapCandidate = false;
    bool m_longPressing = false;

    // The scale recogniser: the contacts on the chart, the gesture's start span and the samples of
    // the focal point for the fling velocity.
    struct Contact {
        QPointF local;
        QPointF global;
    };
    std::map<int, Contact> m_contacts;
    bool m_scaling = false;
    double m_startSpan = 0;
    std::vector<Sample> m_samples;
    bool m_pinching = false;
    double m_pinchScale = 1;
    QPointF m_pinchLocal;
    QPointF m_pinchGlobal;
};

// Hands every gesture to the handlers registered for its kind, in registration order. A handler
// is keyed by (object, operation): registering it again changes nothing, and a fresh reference to
// the same operation of the same object removes it. Installs itself as the event filter of the
// chart widget and turns its mouse, touch and touchpad-pinch events into gestures.
class ChartGestureManager : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const ChartGestureEvent&)>;

    explicit ChartGestureManager(QWidget* surface, std::unique_ptr<ChartOneShotTimer> timer = nullptr);

    void registerCallback(const void* object, const char* operation, ChartGestureKind kind, Handler handler);
    void removeCallback(const void* object, const char* operation);
    std::size_t handlerCount() const { return m_handlers.size(); }
    ChartGestureDetector& detector() { return m_detector; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        const void* object;
        const char* operation;
        ChartGestureKind kind;
        Handler handler;
    };
    void dispatch(ChartGestureKind kind, const ChartGestureEvent& event);

    QWidget* m_surface;
    std::vector<Entry> m_handlers;
    ChartGestureDetector m_detector;
};

// The long-press timer on a QTimer.
class QtOneShotTimer : public ChartOneShotTimer {
public:
    QtOneShotTimer();
    ~QtOneShotTimer() override;
    void start(int ms, std::function<void()> fire) override;
    void cancel() override;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_fire;
};

} // namespace brakenvale::chart
