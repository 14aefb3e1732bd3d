/*
 * Turns mouse, touch and touchpad input on one widget into chart gestures and hands them to
 * registered handlers. The manager's event filter feeds contacts to the detector, which runs two
 * recognisers side by side: a press recogniser driven by pointer count and a one-shot timer, and a
 * scale recogniser that works on the focal point and span of the contacts. Both share the start
 * and last positions, so the order in which a pointer event updates contacts, count and positions
 * matters. Results go through the emit callback to dispatch, synchronously.
 */
#include "chart/gestures/chart_gestures.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWidget>

#include <cmath>

namespace brakenvale::chart {

namespace {

double gestureDistance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Velocity samples older than this before the last one are not used.
constexpr Epoch kGestureVelocityWindowMs = 100;

} // namespace

ChartGestureDetector::ChartGestureDetector(std::unique_ptr<ChartOneShotTimer> timer, Emit emit)
    : m_timer(std::move(timer)), m_emit(std::move(emit)) {}

// The mean of the contacts' positions, or the last known position when no contact is left, which
// also avoids a division by zero.
QPointF ChartGestureDetector::focalLocal() const {
    if (m_contacts.empty())
        return m_localLast;
    QPointF sum;
    for (const auto& [id, contact] : m_contacts)
        sum += contact.local;
    return sum / static_cast<double>(m_contacts.size());
}

QPointF ChartGestureDetector::focalGlobal() const {
    if (m_contacts.empty())
        return m_globalLast;
    QPointF sum;
    for (const auto& [id, contact] : m_contacts)
        sum += contact.global;
    return sum / static_cast<double>(m_contacts.size());
}

// The mean distance of the contacts from their focal point, 0 for fewer than two. Two contacts 100
// px apart have a span of 50; scaling uses ratios of spans, so the halving cancels out.
double ChartGestureDetector::span() const {
    if (m_contacts.size() < 2)
        return 0;
    const QPointF focal = focalLocal();
    double sum = 0;
    for (const auto& [id, contact] : m_contacts)
        sum += gestureDistance(contact.local, focal);
    return sum / static_cast<double>(m_contacts.size());
}

void ChartGestureDetector::endLongPress() {
    m_longPressing = false;
    m_emit(ChartGestureKind::longPressEnd, ChartGestureEvent{});
}

// Runs before m_pointersDown is updated and acts on the steps 0 to 1, 1 to 2 and 1 to 0. Going
// from 2 to 1 does nothing: the second pointer has already ruled out tap and long press, so the
// remaining one can't produce either when it lifts.
void ChartGestureDetector::countChanged(int from, int to) {
    if (from == 0 && to == 1) {
        m_tapCandidate = true;
        if (m_timer)
            m_timer->start(kLongPressMs, [this] {
                // Runs when the timer fires with the press still down and within the slop, as a
                // second pointer, a longer move or a release cancels it. The event reports where
                // the press began.
                m_longPressing = true;
                ChartGestureEvent event;
                event.globalPosition = m_globalStart;
                event.localPosition = m_localStart;
                m_emit(ChartGestureKind::longPressStart, event);
            });
    } else if (from == 1 && to == 2) {
        m_tapCandidate = false;
        if (m_timer)
            m_timer->cancel();
        if (m_longPressing)
            endLongPress();
    } else if (from == 1 && to == 0) {
        if (m_timer)
            m_timer->cancel();
        // The long press is tested first because m_tapCandidate is still true after a press that
        // was held without moving. The release position is checked against the slop too, since the
        // pointer may lift away from its last reported move.
        if (m_longPressing) {
            endLongPress();
        } else if (m_tapCandidate && gestureDistance(m_localStart, m_localLast) <= kTapSlop) {
            ChartGestureEvent event;
            event.globalPosition = m_globalLast;
            event.localPosition = m_localLast;
            event.pointerKind = m_kind.value_or(ChartPointerKind::touch);
            m_emit(ChartGestureKind::tapUp, event);
        }
    }
}

// Takes the current contacts as the new reference: the scale restarts at 1 and the pan origin
// moves to their focal point. Without that reset, a change in the number of contacts would show up
// as a jump in the next pan delta.
void ChartGestureDetector::startScale(Epoch time) {
    m_scaling = true;
    m_startSpan = span();
    m_samples.clear();
    m_localStart = m_localLast = focalLocal();
    m_samples.push_back(Sample{time, m_localLast});
    ChartGestureEvent event;
    event.globalPosition = focalGlobal();
    event.localPosition = m_localStart;
    event.pointerCount = m_pointersDown;
    m_emit(ChartGestureKind::scaleAndPanStart, event);
}

// Does nothing if no scale gesture is running, so callers may call it unconditionally. The
// velocity stays 0 unless it was asked for and the samples support it.
void ChartGestureDetector::endScale(Epoch time, bool withVelocity) {
    if (!m_scaling)
        return;
    m_scaling = false;
    ChartGestureEvent event;
    event.pointerCount = m_pointersDown;
    if (withVelocity && m_samples.size() >= 2) {
        const Sample& last = m_samples.back();
        // A pointer that rested before lifting has no fling.
        if (time - last.time <= kGestureVelocityWindowMs) {
            // Walks back to the oldest sample within 100 ms of the last one and averages over that
            // stretch. With samples at 0, 60, 120 and 180 ms at x 0, 10, 40 and 70, it starts from
            // 120 ms: 30 px in 60 ms is 500 px per second. A lift at 300 ms would be 120 ms after
            // the last sample and give 0.
            std::size_t first = m_samples.size() - 1;
            while (first > 0 && last.time - m_samples[first - 1].time <= kGestureVelocityWindowMs)
                --first;
            const Sample& start = m_samples[first];
            const double dt = static_cast<double>(last.time - start.time);
            // Samples can share a timestamp, and a zero interval has no velocity.
            if (dt > 0) {
                event.velocityX = (last.position.x() - start.position.x()) * 1000.0 / dt;
                event.velocityY = (last.position.y() - start.position.y()) * 1000.0 / dt;
            }
        }
    }
    m_samples.clear();
    m_emit(ChartGestureKind::scaleAndPanEnd, event);
}

void ChartGestureDetector::scaleMoved(Epoch time) {
    const QPointF focal = focalLocal();
    m_samples.push_back(Sample{time, focal});
    // Bounds the memory of a long drag: the 65th sample drops the oldest 32 and leaves the latest
    // 33 for the velocity.
    if (m_samples.size() > 64)
        m_samples.erase(m_samples.begin(), m_samples.begin() + 32);
    ChartGestureEvent event;
    event.globalPosition = focalGlobal();
    event.localPosition = focal;
    event.pointerCount = m_pointersDown;
    if (m_pointersDown == 1) {
        // During a long press a move is reported as such and not as a pan, so the chart doesn't
        // scroll under the held pointer.
        if (m_longPressing) {
            ChartGestureEvent move;
            move.localPosition = focal;
            m_emit(ChartGestureKind::longPressMoveUpdate, move);
            return;
        }
        // Measured from the start of the gesture, not from the previous move, so slow drags add
        // up. Once exceeded, the tap is lost for good, even if the pointer returns. Pan updates
        // are sent below the slop as well.
        if (gestureDistance(focal, m_localStart) > kTapSlop) {
            m_tapCandidate = false;
            if (m_timer)
                m_timer->cancel();
        }
        event.delta = focal - m_localLast;
        m_localLast = focal;
        m_emit(ChartGestureKind::panUpdate, event);
        return;
    }
    // Relative to the start of this gesture, not to the previous update: contacts going from 100
    // to 150 px apart give 75 / 50 = 1.5. Contacts that started on the same point have no span to
    // divide by and report 1.
    event.scale = m_startSpan > 0 ? span() / m_startSpan : 1;
    m_emit(ChartGestureKind::scaleUpdate, event);
}

void ChartGestureDetector::pointerDown(int id, QPointF local, QPointF global, ChartPointerKind kind, Epoch time) {
    m_kind = kind;
    m_localStart = m_localLast = local;
    m_globalStart = m_globalLast = global;
    m_contacts[id] = Contact{local, global};
    const int from = m_pointersDown;
    countChanged(from, from + 1);
    // Updated before the scale gesture is restarted, so the end and start events below carry the
    // new count.
    m_pointersDown = from + 1;
    if (m_scaling) {
        // Another pointer: the scale gesture starts again with the new set of contacts.
        endScale(time, false);
        startScale(time);
    }
}

void ChartGestureDetector::pointerMove(int id, QPointF local, QPointF global, Epoch time) {
    const auto found = m_contacts.find(id);
    if (found == m_contacts.end())
        return;
    // startScale must see the contacts as they were before this move. A press at x 100 moved to
    // 103 then pans by 3; with the contact stored first, that delta would be 0.
    if (!m_scaling)
        startScale(time); // from where the contacts were before this move
    found->second = Contact{local, global};
    m_globalLast = global;
    scaleMoved(time);
}

void ChartGestureDetector::pointerUp(int id, QPointF local, QPointF global, ChartPointerKind kind, Epoch time) {
    // A release without a known contact is ignored, which keeps the count from dropping below
    // zero.
    if (m_contacts.erase(id) == 0)
        return;
    m_localLast = local;
    m_globalLast = global;
    m_kind = kind;
    const int from = m_pointersDown;
    // Press gestures finish before the scale gesture: handlers get longPressEnd or tapUp first,
    // then scaleAndPanEnd.
    countChanged(from, from - 1);
    m_pointersDown = from - 1;
    if (m_scaling) {
        if (m_pointersDown == 0) {
            endScale(time, true);
        } else {
            // Pointers remain, so this part ends without a fling and a new one starts from them.
            endScale(time, false);
            startScale(time);
        }
    }
}

void ChartGestureDetector::pointerCancel(int id, Epoch time) {
    if (m_contacts.erase(id) == 0)
        return;
    // Cleared before countChanged, so a cancelled press can't count as a tap. A running long press
    // still gets its end event.
    m_tapCandidate = false;
    const int from = m_pointersDown;
    countChanged(from, from - 1);
    m_pointersDown = from - 1;
    if (m_scaling && m_pointersDown == 0)
        endScale(time, false);
}

void ChartGestureDetector::pinchBegin(QPointF local, QPointF global, Epoch time) {
    if (m_pinching)
        return;
    // Closes a drag in progress first, so its handlers get an end before the pinch sends its own
    // start.
    endScale(time, false);
    m_pinching = true;
    m_pinchScale = 1;
    m_pinchLocal = local;
    m_pinchGlobal = global;
    m_scaling = true;
    ChartGestureEvent event;
    event.globalPosition = global;
    event.localPosition = local;
    // Reported as two pointers, so handlers can treat a touchpad pinch like a two-finger one.
    event.pointerCount = 2;
    m_emit(ChartGestureKind::scaleAndPanStart, event);
}

void ChartGestureDetector::pinchUpdate(double scaleDelta, QPointF local, QPointF global, Epoch time) {
    // The first update opens the gesture itself; the event filter relies on this and never calls
    // pinchBegin.
    if (!m_pinching)
        pinchBegin(local, global, time);
    if (!std::isfinite(scaleDelta))
        return;
    // The deltas are incremental and are multiplied up: two updates of 0.1 give 1.1 * 1.1 = 1.21.
    // The floor matters because a delta of -1 would make the scale 0, and no later factor could
    // raise it again.
    m_pinchScale = std::max(0.01, m_pinchScale * (1 + scaleDelta));
    ChartGestureEvent event;
    event.globalPosition = global;
    event.localPosition = local;
    event.scale = m_pinchScale;
    event.pointerCount = 2;
    m_emit(ChartGestureKind::scaleUpdate, event);
}

// A pinch collects no samples, so it ends with zero velocity. The guard ignores an end that has no
// matching start.
void ChartGestureDetector::pinchEnd(Epoch) {
    if (!m_pinching)
        return;
    m_pinching = false;
    m_scaling = false;
    ChartGestureEvent event;
    event.pointerCount = 2;
    m_emit(ChartGestureKind::scaleAndPanEnd, event);
}

ChartGestureManager::ChartGestureManager(QWidget* surface, std::unique_ptr<ChartOneShotTimer> timer)
    : QObject(surface), m_surface(surface),
      m_detector(timer ? std::move(timer) : std::make_unique<QtOneShotTimer>(),
                 [this](ChartGestureKind kind, const ChartGestureEvent& event) { dispatch(kind, event); }) {
    if (m_surface) {
        // Without this attribute Qt doesn't deliver touch events to the widget.
        m_surface->setAttribute(Qt::WA_AcceptTouchEvents);
        m_surface->installEventFilter(this);
    }
}

// The kind isn't part of the key: an object that wants two kinds needs two operation names. A
// repeated registration keeps the first handler and its place in the order, and drops the new one.
void ChartGestureManager::registerCallback(const void* object, const char* operation, ChartGestureKind kind,
                                           Handler handler) {
    for (const Entry& entry : m_handlers)
        if (entry.object == object && entry.operation == operation)
            return;
    m_handlers.push_back(Entry{object, operation, kind, std::move(handler)});
}

void ChartGestureManager::removeCallback(const void* object, const char* operation) {
    std::erase_if(m_handlers,
                  [&](const Entry& entry) { return entry.object == object && entry.operation == operation; });
}

// Because of the copy, a handler added during delivery first hears the next event, while one
// removed during delivery still gets the current event.
void ChartGestureManager::dispatch(ChartGestureKind kind, const ChartGestureEvent& event) {
    // A handler may remove handlers: deliver to a snapshot.
    const std::vector<Entry> snapshot = m_handlers;
    for (const Entry& entry : snapshot)
        if (entry.kind == kind)
            entry.handler(event);
}

// Returning true consumes the event, so the widget's own handlers don't see it. Other buttons,
// hover moves and unrelated events return false and pass through.
bool ChartGestureManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_surface)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->source() != Qt::MouseEventNotSynthesized)
            return false; // touch already handled as touch
        const auto time = static_cast<Epoch>(mouse->timestamp());
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            m_detector.pointerDown(0, mouse->position(), mouse->globalPosition(), ChartPointerKind::mouse, time);
        else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            m_detector.pointerMove(0, mouse->position(), mouse->globalPosition(), time);
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            m_detector.pointerUp(0, mouse->position(), mouse->globalPosition(), ChartPointerKind::mouse, time);
        else
            return false;
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const auto time = static_cast<Epoch>(touch->timestamp());
        for (const QEventPoint& point : touch->points()) {
            const int id = point.id() + 1; // 0 is the mouse
            // A cancel applies to every point of the event, whatever its state.
            if (event->type() == QEvent::TouchCancel) {
                m_detector.pointerCancel(id, time);
                continue;
            }
            switch (point.state()) {
            case QEventPoint::Pressed:
                m_detector.pointerDown(id, point.position(), point.globalPosition(), ChartPointerKind::touch, time);
                break;
            case QEventPoint::Updated:
                m_detector.pointerMove(id, point.position(), point.globalPosition(), time);
                break;
            case QEventPoint::Released:
                m_detector.pointerUp(id, point.position(), point.globalPosition(), ChartPointerKind::touch, time);
                break;
            // Stationary points are skipped; they would add samples and updates without any
            // movement.
            default:
                break;
            }
        }
        // Qt sends the rest of a touch sequence only if its begin event was accepted.
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        const auto time = static_cast<Epoch>(gesture->timestamp());
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            m_detector.pinchUpdate(gesture->value(), gesture->position(), gesture->globalPosition(), time);
            return true;
        case Qt::EndNativeGesture:
            m_detector.pinchEnd(time);
            return true;
        // The begin gesture also ends up here, as the first zoom starts the pinch.
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

QtOneShotTimer::QtOneShotTimer() : m_timer(std::make_unique<QTimer>()) {
    m_timer->setSingleShot(true);
    // Capturing this is sound because the timer belongs to this object and takes the connection
    // with it when destroyed.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (m_fire)
            m_fire();
    });
}

// Defined here, where QTimer is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
QtOneShotTimer::~QtOneShotTimer() = default;

// Starting again while running replaces the callback and restarts the interval.
void QtOneShotTimer::start(int ms, std::function<void()> fire) {
    m_fire = std::move(fire);
    m_timer->start(ms);
}

void QtOneShotTimer::cancel() {
    // The callback stays stored but isn't called until the next start, which replaces it.
    m_timer->stop();
}

} // namespace brakenvale::chart
