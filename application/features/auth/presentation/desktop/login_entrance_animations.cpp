/*
 * Runs one linear timeline from 0 to 1 and turns it into a staggered fade and rise of the wrapped
 * blocks. Each step stores the progress and emits ticked(), on which a wrapper reads the value of
 * its own interval and hands an opacity and an offset to its graphics effect. The effect changes
 * the drawing and not the layout. The last tick, at 1, comes before finished(), on which the
 * wrappers drop their effects.
 */
#include "features/auth/presentation/desktop/login_entrance_animations.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace brakenvale {
namespace {

struct Span {
    double start;
    double end;
    QEasingCurve::Type curve;
};

// The intervals overlap, so a block starts before the one ahead of it has ended: over 1400 ms the
// title runs from 168 ms (0.12) to 588 ms (0.42), and the server block joins at 308 ms (0.22).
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
    // The order matters: the tick at exactly 1 brings the blocks to full opacity and offset 0
    // before finished() makes them drop their effects.
    connect(m_controller, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        Q_EMIT ticked();
        Q_EMIT finished();
    });
}

// Does nothing while the timeline runs or once it has reached 1, so repeated calls neither restart
// nor replay the entrance.
void LoginEntranceAnimations::play() {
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
    // The title at 0.27 gives (0.27 - 0.12) / 0.30 = 0.5, which OutCubic turns into 1 - 0.5^3 =
    // 0.875. The logo's OutElastic can pass 1 on its way.
    return QEasingCurve(span.curve).valueForProgress((progress - span.start) / (span.end - span.start));
}

// Draws the block with the entrance's opacity, lowered by the entrance's offset. Its drawing
// reaches below the block by up to the full rise, over the spacing under it.
class LoginEntranceEffect : public QGraphicsEffect {
public:
    explicit LoginEntranceEffect(QObject* parent) : QGraphicsEffect(parent) {}

    double opacity() const { return m_opacity; }
    void set(double opacity, double offset) {
        if (opacity == m_opacity && offset == m_offset)
            return;
        m_opacity = opacity;
        m_offset = offset;
        update();
    }
    // Rounds the rise of 4.8 up to 5 pixels of extra room at the bottom, without which the lowered
    // drawing could be cut off.
    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.adjusted(0, 0, 0, std::ceil(LoginStaggerEntrance::kRise));
    }

protected:
    void draw(QPainter* painter) override {
        if (m_opacity <= 0)
            return;
        QPoint origin;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(QPointF(origin) + QPointF(0, m_offset), pixmap);
        painter->restore();
    }

private:
    double m_opacity = 1;
    double m_offset = 0;
};

LoginStaggerEntrance::LoginStaggerEntrance(LoginEntranceAnimations* animations,
                                           LoginEntranceAnimations::Interval interval, QWidget* child, QWidget* parent)
    : QWidget(parent), m_animations(animations), m_interval(interval) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_effect = new LoginEntranceEffect(this);
    setGraphicsEffect(m_effect);
    if (m_animations) {
        connect(m_animations, &LoginEntranceAnimations::ticked, this, &LoginStaggerEntrance::apply);
        connect(m_animations, &LoginEntranceAnimations::finished, this, [this] {
            // In place for good: drop the effect so the block draws directly.
            setGraphicsEffect(nullptr);
            // setGraphicsEffect(nullptr) has deleted the effect, so the pointer must be cleared;
            // opacity() then reports 1.
            m_effect = nullptr;
        });
    }
    // Applied at once, so that with the timeline still at 0 the block is invisible from its first
    // paint; with no timeline it is in place.
    apply();
}

double LoginStaggerEntrance::opacity() const {
    return m_effect ? m_effect->opacity() : 1.0;
}

void LoginStaggerEntrance::apply() {
    const double a = m_animations ? m_animations->value(m_interval) : 1.0;
    // Cuts off the overshoot of the elastic curve, then eases a second time: a value of 0.875
    // gives t = 1 - 0.125^3 = 0.998 and an offset of about 0.01 pixels.
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(a, 0.0, 1.0));
    m_offset = (1 - t) * kRise;
    if (m_effect)
        m_effect->set(t, m_offset);
}

} // namespace brakenvale
