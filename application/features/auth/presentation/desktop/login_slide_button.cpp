#include "features/auth/presentation/desktop/login_slide_button.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/enter_presses_buttons.h"
#include "features/auth/presentation/desktop/login_input_field.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace brakenvale {
namespace {

constexpr double kInset = 8;
constexpr double kLabelGap = 16;

QColor white() {
    return fixedColor(ColorRole::onAccent);
}

// Three chevrons in a row, each brightest when its phase passes the middle of the cycle.
void paintChevrons(QPainter& painter, const QRectF& box, double value) {
    const double size = box.height();
    for (int i = 0; i < 3; ++i) {
        const QRectF cell(box.left() + i * size * 0.55, box.top(), size, size);
        QPen pen(withOpacity(white(), LoginSlideButton::chevronOpacity(value, i)), 2.2, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double x = cell.left() + size * 0.36;
        painter.drawPolyline(QList<QPointF>{
            {x, cell.top() + size * 0.26}, {x + size * 0.26, cell.center().y()}, {x, cell.bottom() - size * 0.26}});
    }
}

} // namespace

// The round thumb with its forward arrow; it never takes input itself.
class LoginSlideButton::Thumb : public QWidget {
public:
    explicit Thumb(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("login_slide_thumb"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(withOpacity(white(), 0.35), 1.5));
        painter.setBrush(withOpacity(white(), 0.22));
        painter.drawEllipse(circle);
        const double pad = circle.width() * 0.27;
        paintLoginFieldIcon(painter, circle.adjusted(pad, pad, -pad, -pad), LoginFieldIcon::forward, white());
    }
};

LoginSlideButton::Geometry LoginSlideButton::geometryFor(double width) {
    Geometry g;
    g.thumb = std::clamp(g.height - 16, 24.0, 40.0);
    g.travel = std::max(0.0, width - g.thumb - 16);
    return g;
}

double LoginSlideButton::progressFor(double offset, double travel) {
    return travel > 0 ? std::clamp(offset / travel, 0.0, 1.0) : 0.0;
}

double LoginSlideButton::labelOpacity(double progress) {
    return std::clamp(1 - 1.35 * progress, 0.0, 1.0);
}

double LoginSlideButton::chevronOpacity(double value, int index) {
    const double phase = std::fmod(value + 0.18 * index, 1.0);
    return std::clamp((1 - 2 * std::abs(phase - 0.5)) * 0.55 + 0.25, 0.2, 0.9);
}

LoginSlideButton::LoginSlideButton(const QString& label, const QString& identifier, std::function<void()> onSubmit,
                                   QWidget* parent)
    : QAbstractButton(parent), m_onSubmit(std::move(onSubmit)) {
    setText(label);
    answersEnterItself(this);
    applySemantics(this, identifier, label);
    setFixedHeight(int(kTrackHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab, never focused by a press: signing in leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    m_thumb = new Thumb(this);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(220);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownOffset = value.toDouble();
        placeThumb();
    });

    m_chevrons = new QVariantAnimation(this);
    m_chevrons->setStartValue(0.0);
    m_chevrons->setEndValue(1.0);
    m_chevrons->setDuration(kChevronPeriodMs);
    m_chevrons->setLoopCount(-1);
    connect(m_chevrons, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_chevronValue = value.toDouble();
        update();
    });
    placeThumb();
}

QSize LoginSlideButton::sizeHint() const {
    return {300, int(kTrackHeight)};
}

void LoginSlideButton::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    const bool ended = m_loading && !loading;
    m_loading = loading;
    setEnabled(!loading);
    setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (loading) {
        m_pressed = false;
        m_dragging = false;
    }
    m_thumb->setVisible(!loading);
    if (ended)
        reset();
    update();
}

void LoginSlideButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_loading) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressMoved = false;
    m_pressAt = event->position();
}

void LoginSlideButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || m_loading)
        return;
    const QPointF delta = event->position() - m_pressAt;
    if (!m_pressMoved) {
        if (std::abs(delta.x()) < QApplication::startDragDistance())
            return;
        // A horizontal drag: no longer a tap, whether or not the thumb can move.
        m_pressMoved = true;
        if (!m_submitted && travel() > 0) {
            m_dragging = true;
            m_pressOffset = m_offset;
        }
    }
    if (!m_dragging || m_submitted || travel() <= 0)
        return;
    // The thumb follows the finger from where it went down.
    m_offset = std::clamp(m_pressOffset + delta.x(), 0.0, travel());
    moveThumbTo(m_offset, false);
    update();
}

void LoginSlideButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging)
        endDrag();
    else if (!m_pressMoved && rect().contains(event->position().toPoint()))
        tap();
}

void LoginSlideButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        tap();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void LoginSlideButton::endDrag() {
    if (!m_dragging)
        return;
    m_dragging = false;
    const double length = travel();
    if (length <= 0) {
        reset();
        return;
    }
    if (m_offset >= kSnapFraction * length) {
        m_offset = length;
        moveThumbTo(m_offset, true);
        submit();
    } else {
        m_offset = 0;
        moveThumbTo(0, true);
    }
    update();
}

void LoginSlideButton::tap() {
    if (!m_submitted)
        submit();
}

void LoginSlideButton::submit() {
    if (m_submitted || m_loading)
        return;
    m_submitted = true;
    // The desktop has no haptics; nothing to pulse.
    QPointer<LoginSlideButton> self(this);
    if (m_onSubmit)
        m_onSubmit();
    if (!self)
        return;
    // After the turn, so that a loading state the action caused is seen first.
    QTimer::singleShot(0, this, [this] {
        if (!m_loading)
            reset();
    });
}

void LoginSlideButton::reset() {
    m_offset = 0;
    m_dragging = false;
    m_submitted = false;
    moveThumbTo(0, true);
    update();
}

void LoginSlideButton::moveThumbTo(double offset, bool animated) {
    m_slide->stop();
    if (!animated || !isVisible()) {
        m_shownOffset = offset;
        placeThumb();
        return;
    }
    m_slide->setStartValue(m_shownOffset);
    m_slide->setEndValue(offset);
    m_slide->start();
}

void LoginSlideButton::placeThumb() {
    const Geometry g = geometryFor(width());
    m_thumb->setGeometry(QRectF(kInset + m_shownOffset, kInset, g.thumb, g.thumb).toRect());
}

void LoginSlideButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const double length = travel();
    if (m_offset > length)
        m_offset = length;
    m_slide->stop();
    m_shownOffset = m_offset;
    placeThumb();
}

void LoginSlideButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    m_chevrons->start();
}

void LoginSlideButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    m_chevrons->stop();
}

void LoginSlideButton::paintEvent(QPaintEvent* event) {
    paintTrack();
    if (widget_tokens::showsFocusRing(this)) {
        QPainter painter(this);
        widget_tokens::paintFocusRing(painter, QRectF(rect()), height() / 2.0, ThemePalette::of(this));
    }
    Q_UNUSED(event);
}

void LoginSlideButton::paintTrack() {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometryFor(width());
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, CompactAuthPalette::accent(ThemePalette::of(this)));

    QFont font = this->font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);

    if (m_loading) {
        const QString wait = QStringLiteral("Please wait...");
        const double spinner = 18;
        const double room = track.width() - 2 * kLabelGap - spinner - 10;
        const QString shown = painter.fontMetrics().elidedText(wait, Qt::ElideRight, int(std::max(0.0, room)));
        const double rowWidth = spinner + 10 + painter.fontMetrics().horizontalAdvance(shown);
        const double left = track.center().x() - rowWidth / 2;
        const QRectF ring(left + 1.1, track.center().y() - spinner / 2 + 1.1, spinner - 2.2, spinner - 2.2);
        painter.setPen(QPen(white(), 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(ring, int(-m_chevronValue * 360 * 2 * 16), 270 * 16);
        painter.drawText(QRectF(left + spinner + 10, track.top(), rowWidth - spinner - 10, track.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        return;
    }

    // The fill and the label follow the drag offset; only the thumb slides behind it.
    const double p = progressFor(m_offset, g.travel);
    if (p > 0) {
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(QRectF(track.left(), track.top(), p * track.width(), track.height()),
                         withOpacity(white(), 0.12));
        painter.restore();
    }

    const double opacity = labelRowOpacity();
    if (opacity > 0) {
        painter.save();
        painter.setOpacity(opacity);
        const QRectF row(kLabelGap + g.thumb, track.top(), std::max(0.0, track.width() - kLabelGap - g.thumb - 16),
                         track.height());
        const double chevronHeight = 14;
        const double chevronWidth = chevronHeight * (0.55 * 2 + 1);
        const QRectF label = row.adjusted(0, 0, -(chevronWidth + 6), 0);
        painter.setPen(white());
        painter.drawText(label, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(std::max(0.0, label.width()))));
        paintChevrons(
            painter,
            QRectF(row.right() - chevronWidth, row.center().y() - chevronHeight / 2, chevronWidth, chevronHeight),
            m_chevronValue);
        painter.restore();
    }
}

} // namespace brakenvale
