#include "config/top_bar/header_clock.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace brakenvale {
namespace wt = widget_tokens;

HeaderClock::HeaderClock(Clock clock, QWidget* parent)
    : BackdropWidget(parent), m_clock(std::move(clock)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("nav_header_clock"));
    setFixedHeight(38);
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    m_text = HeaderClockText::at(m_clock());
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &HeaderClock::tick);
    m_timer->start();
}

void HeaderClock::tick() {
    m_text = HeaderClockText::at(m_clock());
    setToolTip(m_text.time + QStringLiteral(" ") + m_text.date);
    keepBackdrop();
    update();
}

void HeaderClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!backdrop().isNull())
        painter.drawPixmap(QPoint(0, 0), backdrop());
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    const QColor accent = palette.role(VisualRole::accent);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, 10, 10);
    painter.fillPath(card, palette.role(VisualRole::surfaceRaised));
    const QRectF badge(box.left() + 6, box.top() + 6, box.height() - 12, box.height() - 12);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 7, 7);
    QColor tint = accent;
    tint.setAlphaF(0.16f);
    painter.fillPath(badgePath, tint);
    SvgIcon::paintGlyph(painter, badge, QStringLiteral("schedule"), 16, accent);

    const QRectF lines(badge.right() + 8, box.top() + 2, box.right() - badge.right() - 12, box.height() - 4);
    QFont timeFont = font();
    timeFont.setPixelSize(13);
    timeFont.setBold(true);
    painter.setFont(timeFont);
    painter.setPen(palette.role(VisualRole::text));
    // Equal-width figures keep the text from jumping each second: every digit sits centred in
    // a cell as wide as the widest digit.
    const QFontMetricsF metrics(timeFont);
    double digitWidth = 0;
    for (char d = '0'; d <= '9'; ++d)
        digitWidth = std::max(digitWidth, metrics.horizontalAdvance(QChar::fromLatin1(d)));
    double x = lines.left();
    const QRectF timeRow(lines.left(), lines.top(), lines.width(), lines.height() * 0.56);
    for (const QChar c : m_text.time) {
        const double w = c.isDigit() ? digitWidth : metrics.horizontalAdvance(c);
        painter.drawText(QRectF(x, timeRow.top(), w, timeRow.height()), Qt::AlignHCenter | Qt::AlignBottom, QString(c));
        x += w;
    }
    QFont dateFont = font();
    dateFont.setPixelSize(9);
    painter.setFont(dateFont);
    painter.setPen(palette.role(VisualRole::muted));
    painter.drawText(QRectF(lines.left(), lines.top() + lines.height() * 0.56, lines.width(), lines.height() * 0.44),
                     Qt::AlignLeft | Qt::AlignTop, m_text.date);
}

namespace {

constexpr int kPulseCycleMs = 1600;
// A slow fade: the halo moves on every sixth beat (about 3.5 frames a second), enough for a pulse
// of 1.6 s to read as one; at fewer frames a cycle its sizes come up out of order and it no longer
// reads as a pulse.
constexpr int kPulseEveryBeats = 6;
// The halo's cycle in steps of 50 ms, each drawn once over the backdrop and copied after.
constexpr int kPulseSteps = kPulseCycleMs / 50;

} // namespace

PulsingDot::PulsingDot(QColor color, QColor border, bool pulsing, QWidget* parent)
    : BackdropWidget(parent), m_frames(kPulseEveryBeats, [this] { frame(); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setLook(std::move(color), std::move(border), pulsing);
}

void PulsingDot::setLook(QColor color, QColor border, bool pulsing) {
    if (color != m_color || border != m_border || pulsing != m_pulsing)
        m_pictures.clear();
    m_color = std::move(color);
    m_border = std::move(border);
    if (pulsing && !m_pulsing)
        m_cycle.start();
    m_pulsing = pulsing;
    syncFrames();
    update();
}

bool PulsingDot::isPulsing() const {
    return m_pulsing;
}

int PulsingDot::frameIntervalMs() const {
    return m_frames.intervalMs();
}

bool PulsingDot::isAnimating() const {
    return m_frames.isActive();
}

void PulsingDot::syncFrames() {
    const bool run = m_pulsing && isVisible() && !window()->isMinimized();
    if (run)
        m_frames.start();
    else
        m_frames.stop();
}

int PulsingDot::step() const {
    return m_cycle.isValid() ? int(m_cycle.elapsed() % kPulseCycleMs) * kPulseSteps / kPulseCycleMs : 0;
}

void PulsingDot::showEvent(QShowEvent* event) {
    BackdropWidget::showEvent(event);
    syncFrames();
}

void PulsingDot::hideEvent(QHideEvent* event) {
    BackdropWidget::hideEvent(event);
    m_frames.stop();
}

void PulsingDot::frame() {
    if (window()->isMinimized()) {
        m_frames.stop(); // the show event starts it again
        return;
    }
    keepBackdrop();
    AnimationBeat::paint(*this); // on the beat's own pass, with the ticker strip's frame
}

void PulsingDot::draw(QPainter& painter, int step) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    constexpr double kDot = 11;
    if (isPulsing()) {
        const double t = double(step) / kPulseSteps;
        QColor halo = m_color;
        halo.setAlphaF(static_cast<float>((1 - t) * 0.45));
        const double r = kDot / 2 * (1 + 1.2 * t);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, r, r);
    }
    painter.setPen(QPen(m_border, 2));
    painter.setBrush(m_color);
    painter.drawEllipse(centre, kDot / 2 - 1, kDot / 2 - 1);
}

void PulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int at = isPulsing() ? step() : 0;
    if (backdrop().isNull()) {
        draw(painter, at);
        return;
    }
    // Over its backdrop each step of the cycle is drawn once, and copied on its later frames.
    if (m_pictures.size() != kPulseSteps)
        m_pictures = QList<QPixmap>(kPulseSteps);
    QPixmap& picture = m_pictures[at];
    if (picture.isNull()) {
        picture = backdrop();
        QPainter onto(&picture);
        draw(onto, at);
    }
    painter.drawPixmap(QPoint(0, 0), picture);
}

} // namespace brakenvale
