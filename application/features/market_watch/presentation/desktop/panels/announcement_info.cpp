/*
 * Shows messages as one line of text that scrolls left beside a painted horn icon, pausing after
 * each round. setMessages joins the messages and starts or stops the timer, each tick calls
 * advance to move the offset or use up the pause, and paintEvent draws copies of the line from
 * that offset. advance and paintEvent must compute the same round length, or the jump back to
 * offset 0 would show.
 */
#include "features/market_watch/presentation/desktop/panels/announcement_popup.h"

#include "core/themes/theme_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace brakenvale {

namespace {

constexpr double kTickerSpeed = 42;    // logical pixels per second
constexpr int kTickerPauseMs = 2000;   // after each round
constexpr double kTickerGap = 80;      // between repetitions
constexpr double kTickerStartPad = 12; // before the first character
constexpr double kTickerFade = 0.03;   // of the width, at both ends
constexpr int kTickerFrameMs = 16;
// The icon spans x 6 to 30, which leaves 6 pixels before the text lane.
constexpr int kTickerIconRoom = 36;

} // namespace

class AnnouncementInfo::Impl {
public:
    QString text;
    double offset = 0; // how far the line has moved left
    int pauseLeft = 0; // ms of the pause still to run
    QTimer timer;
};

QString AnnouncementInfo::joinMessages(const QList<MessageEntity>& messages) {
    QStringList parts;
    for (const MessageEntity& m : messages)
        parts.append(m.title + QStringLiteral(" - ") + m.body);
    return parts.join(QStringLiteral("     •     "));
}

AnnouncementInfo::AnnouncementInfo(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    setObjectName(QStringLiteral("AnnouncementInfo"));
    d->timer.setInterval(kTickerFrameMs);
    // The nominal interval is passed, not the measured time, so a late tick slows the scroll
    // instead of making it jump.
    connect(&d->timer, &QTimer::timeout, this, [this] { advance(kTickerFrameMs); });
    setVisible(false);
}

AnnouncementInfo::~AnnouncementInfo() = default;

void AnnouncementInfo::setMessages(const QList<MessageEntity>& messages) {
    const QString next = joinMessages(messages);
    // Receiving the same messages again must not throw the scroll back to its start.
    if (next == d->text)
        return;
    d->text = next;
    d->offset = 0; // a new text starts its scroll again
    d->pauseLeft = 0;
    setVisible(!next.isEmpty());
    if (next.isEmpty())
        d->timer.stop();
    else
        d->timer.start();
    // The size hints switch between 0 and 30 pixels of height with the text, so the layout has to
    // ask again.
    updateGeometry();
    update();
}

QString AnnouncementInfo::text() const {
    return d->text;
}

QSize AnnouncementInfo::sizeHint() const {
    return d->text.isEmpty() ? QSize(0, 0) : QSize(400, 30);
}

QSize AnnouncementInfo::minimumSizeHint() const {
    return d->text.isEmpty() ? QSize(0, 0) : QSize(100, 30);
}

double AnnouncementInfo::offset() const {
    return d->offset;
}

void AnnouncementInfo::advance(int ms) {
    if (d->text.isEmpty())
        return;
    // A pause takes whole ticks: 2000 ms at 16 ms is 125 ticks without movement or repaint.
    if (d->pauseLeft > 0) {
        d->pauseLeft = std::max(0, d->pauseLeft - ms);
        return;
    }
    const double round = fontMetrics().horizontalAdvance(d->text) + kTickerGap;
    d->offset += kTickerSpeed * ms / 1000.0;
    // After a full round the next copy stands where the first one began, so going back to 0 is not
    // visible. A text 420 pixels wide has a round of 500.
    if (d->offset >= round) {
        d->offset = 0;
        d->pauseLeft = kTickerPauseMs;
    }
    update();
}

void AnnouncementInfo::paintEvent(QPaintEvent*) {
    if (d->text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    const QColor red = palette.role(VisualRole::negative);
    QColor wash = red;
    wash.setAlphaF(0.12);
    const QRectF icon(6, (height() - 24) / 2.0, 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(icon, 6, 6);
    p.setPen(QPen(red, 1.6));
    p.setBrush(Qt::NoBrush);
    QPolygonF horn;
    horn << QPointF(icon.left() + 6, icon.top() + 10) << QPointF(icon.right() - 6, icon.top() + 6)
         << QPointF(icon.right() - 6, icon.bottom() - 6) << QPointF(icon.left() + 6, icon.bottom() - 10);
    p.drawPolygon(horn);

    const QRect lane(kTickerIconRoom, 0, width() - kTickerIconRoom, height());
    p.save();
    // Text that has scrolled left would otherwise be drawn over the icon; restore lifts the clip
    // before the fades are painted.
    p.setClipRect(lane);
    p.setPen(palette.role(VisualRole::text));
    const double round = fontMetrics().horizontalAdvance(d->text) + kTickerGap;
    // Copies are drawn until the lane is full. At width 400, round 500 and offset 200 they start
    // at x = -152 and 348. The gap keeps round above 0 so that the loop ends.
    for (double x = lane.left() + kTickerStartPad - d->offset; x < lane.right(); x += round)
        p.drawText(QRectF(x, 0, round, height()), Qt::AlignVCenter | Qt::AlignLeft, d->text);
    p.restore();
    // Both ends fade into the background.
    const double fade = std::max(1.0, lane.width() * kTickerFade);
    const QColor back = palette.role(VisualRole::surface);
    // The same colour at zero alpha, so only the opacity changes across the strip. The fades go
    // over the text and must be painted after it; at width 400 each is 364 * 0.03 = 10.92 pixels
    // wide, just less than the start pad.
    QColor clear = back;
    clear.setAlpha(0);
    QLinearGradient leftFade(lane.left(), 0, lane.left() + fade, 0);
    leftFade.setColorAt(0, back);
    leftFade.setColorAt(1, clear);
    p.fillRect(QRectF(lane.left(), 0, fade, height()), leftFade);
    QLinearGradient rightFade(lane.right() - fade, 0, lane.right(), 0);
    rightFade.setColorAt(0, clear);
    rightFade.setColorAt(1, back);
    p.fillRect(QRectF(lane.right() - fade, 0, fade, height()), rightFade);
}

} // namespace brakenvale
