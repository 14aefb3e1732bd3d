/*
 * Runs one clock from 0 to 1 and lets each block of the sign-in page read its own slice of it.
 * Every tick stores the progress and emits ticked, on which each LoginStaggerEntrance turns its
 * slice into an opacity and a vertical offset. When the clock ends, the blocks settle once more
 * and then drop their opacity effects.
 */
#include "features/auth/desktop/login_entrance_animations.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brakenvale {
namespace {

// Start and end are fractions of the whole duration, not times: over 1000 ms the title's 0.12 to
// 0.42 runs from 120 ms to 420 ms.
struct Span {
    double start;
    double end;
    QEasingCurve::Type curve;
};

// The slices overlap, so a block starts before the one above it has settled. The footer's slice is
// the one that lasts until the clock ends.
Span spanOf(LoginEntranceAnimations::Interval interval) {
    using I = LoginEntranceAnimations::Interval;
    switch (interval) {
    case I::logo:
        return {0.0, 0.35, QEasingCurve::OutElastic};
    case I::title:
        return {0.12, 0.42, QEasingCurve::OutCubic};
    case I::server:
        return {0.22, 0.52, QEasingCurve::OutCubic};
    case I::username:
        return {0.30, 0.60, QEasingCurve::OutCubic};
    case I::password:
        return {0.38, 0.68, QEasingCurve::OutCubic};
    case I::loginBtn:
        return {0.46, 0.76, QEasingCurve::OutCubic};
    case I::footer:
        return {0.54, 1.0, QEasingCurve::OutCubic};
    }
    return {0, 1, QEasingCurve::Linear};
}

} // namespace

LoginEntranceAnimations::LoginEntranceAnimations(QObject* owner, std::chrono::milliseconds duration)
    : QObject(owner), m_controller(new QVariantAnimation(this)) {
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(int(duration.count()));
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        Q_EMIT ticked();
    });
    connect(m_controller, &QVariantAnimation::finished, this, [this] {
        // Progress is set to exactly 1 and ticked before finished goes out, so the blocks take
        // their final place while they still have their effect.
        m_progress = 1;
        Q_EMIT ticked();
        Q_EMIT finished();
    });
}

void LoginEntranceAnimations::play() {
    // Calling this again while the clock runs, or after it has reached 1, does nothing, so the
    // entrance does not replay.
    if (m_controller->state() != QAbstractAnimation::Running && m_progress < 1)
        m_controller->start();
}

std::chrono::milliseconds LoginEntranceAnimations::duration() const {
    return std::chrono::milliseconds(m_controller->duration());
}

double LoginEntranceAnimations::intervalStart(Interval interval) {
    return spanOf(interval).start;
}

double LoginEntranceAnimations::intervalEnd(Interval interval) {
    return spanOf(interval).end;
}

bool LoginEntranceAnimations::isRunning() const {
    return m_controller->state() == QAbstractAnimation::Running;
}

double LoginEntranceAnimations::value(Interval interval, double progress) {
    const Span span = spanOf(interval);
    if (progress <= span.start)
        return 0;
    if (progress >= span.end)
        return 1;
    // The progress is rescaled to the slice before easing: for the username at 0.45 it is (0.45 -
    // 0.30) / 0.30 = 0.5, which OutCubic turns into 0.875.
    return QEasingCurve(span.curve).valueForProgress((progress - span.start) / (span.end - span.start));
}

LoginStaggerEntrance::LoginStaggerEntrance(LoginEntranceAnimations* animations,
                                           LoginEntranceAnimations::Interval interval, QWidget* child, QWidget* parent)
    : QWidget(parent), m_animations(animations), m_interval(interval) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_effect);
    if (m_animations) {
        connect(m_animations, &LoginEntranceAnimations::ticked, this, &LoginStaggerEntrance::apply);
        connect(m_animations, &LoginEntranceAnimations::finished, this, [this] {
            // In place for good: drop the effect so the block draws directly.
            setGraphicsEffect(nullptr);
            // setGraphicsEffect(nullptr) deletes the effect, so the pointer must be cleared for
            // opacity() and apply(), which both test it.
            m_effect = nullptr;
        });
    }
    // Takes the clock's current state at once, so the block need not wait for a first tick.
    // Without animations it is placed fully opaque.
    apply();
}

double LoginStaggerEntrance::opacity() const {
    return m_effect ? m_effect->opacity() : 1.0;
}

void LoginStaggerEntrance::apply() {
    const double a = m_animations ? m_animations->value(m_interval) : 1.0;
    // The logo's OutElastic curve overshoots 1, hence the clamp. The value is eased a second time
    // here: the username's 0.875 becomes about 0.998.
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(a, 0.0, 1.0));
    if (m_effect)
        m_effect->setOpacity(t);
    m_offset = qRound((1 - t) * kRise);
    // Top and bottom margins trade places so the block rises without changing its height.
    layout()->setContentsMargins(0, m_offset, 0, qRound(kRise) - m_offset);
}

} // namespace brakenvale
