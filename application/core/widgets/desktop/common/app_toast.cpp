/*
 * Shows one toast card at a time in a window and paints that card. A request goes from show
 * through the event loop to showNow, which closes the old card, sizes and places a new one, hands
 * it to the window's overlay and arms the window's timer. The shared state lives in WindowContext:
 * the current card, the chain of widgets that raised it, the timer and the notice that has to come
 * back. The card only measures, paints and reports a wish to close; showNow wires up the closing.
 */
#include "core/widgets/desktop/common/app_toast.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/failure_words.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// The upper bound is applied last, so it wins when lo is above hi, a case std::clamp does not
// allow. toastCardWidth relies on this for windows narrower than 280.
double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Width of the text at weight 700, wrapped into `room`. The height of 1e6 leaves the number of
// lines open, and the min caps a single word that is too long to wrap and so measures wider than
// the room.
double measure(const QString& text, double size, double room) {
    if (text.isEmpty())
        return 0;
    const auto style = wt::openSans({.fontSize = size, .fontWeight = 700});
    const QFontMetricsF fm(style.font);
    return std::min(room, fm.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, text).width());
}

QString badgeGlyph(ModernToastKind kind) {
    switch (kind) {
    case ModernToastKind::success: return QStringLiteral("check");
    case ModernToastKind::error: return QStringLiteral("close");
    case ModernToastKind::warning: return QStringLiteral("priority_high");
    case ModernToastKind::info: return QStringLiteral("info_outline");
    }
    return {};
}

// The shorter side decides: a window of 1000 by 500 does not count, one of 600 by 900 does.
bool isTablet(const QWidget* window) { return std::min(window->width(), window->height()) >= 600; }

// Dynamic property that keepClear sets and moveOffKeptClear looks for.
constexpr char kKeepClear[] = "toastKeepsClear";

// Moves `card` off each control marked by `AppToast::keepClear` that shows in an open dialog of
// `window`: above it, else below it, else it stays where it was put.
void moveOffKeptClear(const QWidget* window, const WindowContext& ctx, QWidget* card) {
    constexpr int gap = 8;
    // The pointers are guarded, so a dialog deleted while still listed reads as null and is
    // skipped.
    for (const QPointer<CommonDialog>& dialog : ctx.activeDialogs) {
        if (!dialog || !dialog->isVisible())
            continue;
        for (const QWidget* kept : dialog->findChildren<QWidget*>()) {
            if (!kept->property(kKeepClear).toBool() || !kept->isVisible())
                continue;
            // Mapped to window coordinates because the card is a child of the window at this point
            // and its geometry is in the same system.
            const QRect clear(kept->mapTo(window, QPoint(0, 0)), kept->size());
            // The geometry is read afresh for each control, so it includes a move made for an
            // earlier one.
            if (!card->geometry().intersects(clear))
                continue;
            // For a control at top 300 and 40 high and a card 80 high, above is 300 - 8 - 80 =
            // 212. QRect::bottom() is the last row inside, 339, so the extra 1 makes below 339 + 1
            // + 8 = 348.
            const int above = clear.top() - gap - card->height();
            const int below = clear.bottom() + 1 + gap;
            if (above >= gap)
                card->move(card->x(), above);
            else if (below + card->height() <= window->height() - gap)
                card->move(card->x(), below);
        }
    }
}

} // namespace

// The neutral tone has no kind of its own and becomes info.
ModernToastKind toastKindFor(SnackBarTone tone) {
    switch (tone) {
    case SnackBarTone::success: return ModernToastKind::success;
    case SnackBarTone::error: return ModernToastKind::error;
    case SnackBarTone::warning: return ModernToastKind::warning;
    case SnackBarTone::neutral: break;
    }
    return ModernToastKind::info;
}

QString defaultToastTitle(SnackBarTone tone) {
    switch (tone) {
    case SnackBarTone::success: return QStringLiteral("Success");
    case SnackBarTone::error: return QStringLiteral("Error");
    case SnackBarTone::warning: return QStringLiteral("Warning");
    case SnackBarTone::neutral: break;
    }
    return QStringLiteral("Notice");
}

QColor toastAccent(ModernToastKind kind) {
    switch (kind) {
    case ModernToastKind::success: return wt::toastSuccess();
    case ModernToastKind::error: return wt::toastError();
    case ModernToastKind::warning: return wt::toastWarning();
    case ModernToastKind::info: break;
    }
    return wt::toastInfo();
}

// An action label takes the title line whatever the tone. Without one, a neutral toast puts its
// message in the title line and leaves the message line empty, so "Saved" is shown once and in
// bold; the other tones put their default title above the message.
ToastTexts toastTexts(const ToastOptions& o) {
    if (!o.actionLabel.isEmpty())
        return {o.actionLabel, o.message};
    if (o.tone == SnackBarTone::neutral)
        return {o.message.isEmpty() ? QStringLiteral("Notice") : o.message, {}};
    return {defaultToastTitle(o.tone), o.message};
}

double toastCardWidth(double windowWidth, double marginLeft, double marginRight, const ToastTexts& texts,
                      bool compact) {
    // Worked example: a window of 400 with margins of 16 gives available 368, maxCard 368,
    // reserved 104 and room 264. Texts measuring at most 100 need 204, which is raised to the
    // minimum of 220; texts measuring 180 give 284.
    const double available = clampTo(windowWidth - marginLeft - marginRight, 280, windowWidth);
    const double maxCard = clampTo(available, 280, 560);
    const double reserved = 2 * 16 + 22 + 10 + 12 + 28;
    const double room = clampTo(maxCard - reserved, 72, maxCard);
    const double title = measure(texts.title, compact ? 14 : 16, room);
    const double message = measure(texts.message, compact ? 13 : 15, room);
    // The outer clamp is for very narrow windows: at a window width of 200, available is 200 while
    // maxCard is still 280, and the card comes back to 200.
    return clampTo(clampTo(reserved + std::max(title, message), 220, maxCard), 1, available);
}

// The suppression filter is asked here about the message as given, and again in showNow about the
// reworded one.
void AppToast::show(QWidget* context, ToastOptions options) {
    auto* ctx = WindowContext::of(context);
    if (options.tone == SnackBarTone::error && ctx->toastSuppression && ctx->toastSuppression(options.message))
        return;
    QPointer<QWidget> guard(context);
    // With `context` as receiver, Qt drops the call if that widget is destroyed first. The options
    // are captured by value because the parameter ends with this call.
    QTimer::singleShot(0, context, [guard, options] {
        if (guard)
            showNow(guard, options);
    });
}

void AppToast::showNow(QWidget* context, ToastOptions options) {
    options.message = withPlainFailureWords(options.message);
    auto* ctx = WindowContext::of(context);
    if (options.tone == SnackBarTone::error && ctx->toastSuppression && ctx->toastSuppression(options.message))
        return;
    // Has to run before the new card is stored, since it stops the timer and removes whatever
    // currentToast points to.
    dismiss(context);
    QWidget* window = context->window();
    const QMargins margin = options.margin.value_or(
        isTablet(window) ? QMargins(16, 0, 16, 20) : QMargins(16, 56 + 8, 16, 0));
    // The margins also choose the place: a top margin with a bottom margin of exactly 0 means top
    // centre, and any other combination, all zeros included, means bottom right. The defaults thus
    // put the card at the bottom right of a tablet-sized window and at the top of a smaller one.
    const bool top = margin.top() > 0 && margin.bottom() == 0;
    const ToastTexts texts = toastTexts(options);
    const double width = toastCardWidth(window->width(), margin.left(), margin.right(), texts,
                                        options.accentColor.has_value());
    // The duration given to the card only drives its progress bar; 0 leaves the bar out. The
    // closing itself is timed by toastTimer below.
    auto* card =
        new ModernToastCard({.kind = toastKindFor(options.tone),
                             .title = texts.title,
                             .message = texts.message,
                             .accentColor = options.accentColor,
                             .duration = options.staysUntilClosed ? std::chrono::milliseconds(0) : ctx->toastDuration},
                            window);
    card->setObjectName(QStringLiteral("app_toast"));
    // The size must be final before the placing below, which reads the card's width and height.
    card->fitToWidth(qRound(width));
    // Side margins of 0 or less fall back to 16.
    const int left = margin.left() > 0 ? margin.left() : 16;
    const int right = margin.right() > 0 ? margin.right() : 16;
    if (top) {
        const int y = margin.top() > 0 ? margin.top() : 20;
        // Centres between the side margins: window 400, margins 16 and card 300 give 16 + 68 / 2 =
        // 50.
        const int x = left + (window->width() - left - right - card->width()) / 2;
        card->move(x, y);
    } else {
        const int bottom = margin.bottom() > 0 ? margin.bottom() : 20;
        card->move(window->width() - right - card->width(), window->height() - bottom - card->height());
    }
    moveOffKeptClear(window, *ctx, card);
    // Tied to the window, not to `context`: a page that raised the toast may be replaced by the
    // next navigation, and the toast must still expire and close.
    QPointer<QWidget> guard(window);
    // A notice that stays comes back once a passing toast over it has gone; closed, it is done.
    const bool stays = options.staysUntilClosed;
    // A passing toast leaves heldNotice alone, which is how the notice survives it. A second
    // staying notice replaces the first.
    if (stays)
        ctx->heldNotice = [guard, options] {
            // The replay is raised by the window itself, so a page inside the window is no longer
            // among the raisers of the returned notice.
            if (guard)
                showNow(guard, options);
        };
    const auto gone = [guard] {
        if (!guard)
            return;
        dismiss(guard);
        // The function is copied before it is called: showNow assigns heldNotice again while it
        // runs, which would otherwise replace the very function being executed.
        if (const std::function<void()> notice = WindowContext::of(guard)->heldNotice)
            notice();
    };
    QObject::connect(card, &ModernToastCard::closeRequested, card, [guard, stays, gone] {
        // Cleared before gone runs, or the notice just closed would be shown again at once.
        // Closing a passing toast skips this, so a held notice returns.
        if (stays && guard)
            WindowContext::of(guard)->heldNotice = {};
        gone();
    });
    ctx->overlay()->insert(card);
    ctx->currentToast = card;
    ctx->currentToastRaisers.clear();
    // Stored from the raiser outwards to the top; dismissRaisedWithin depends on this order.
    for (QWidget* at = context; at; at = at->parentWidget())
        ctx->currentToastRaisers.append(at);
    // The timer is shared by all toasts of the window. Dropping the old connections first keeps a
    // timeout from also running the handler of an earlier card.
    ctx->toastTimer.disconnect();
    QObject::connect(&ctx->toastTimer, &QTimer::timeout, card, gone);
    if (!options.staysUntilClosed)
        ctx->toastTimer.start(ctx->toastDuration);
    else
        ctx->toastTimer.stop();
}

// Does not bring back a held notice; callers that want it call heldNotice afterwards. currentToast
// is cleared before the removal, so code run by the removal finds no current toast.
void AppToast::dismiss(QWidget* context) {
    auto* ctx = WindowContext::of(context);
    ctx->toastTimer.stop();
    QPointer<QWidget> current = ctx->currentToast;
    ctx->currentToast.clear();
    if (current)
        ctx->overlay()->remove(current);
}

void AppToast::dismissRaisedWithin(QWidget* page, const char* chromeProperty) {
    if (!page)
        return;
    auto* ctx = WindowContext::of(page);
    if (!ctx->currentToast)
        return;
    // From the raiser outwards: the page's own widgets, unless one holding the raiser is chrome.
    bool raisedThere = false;
    for (const QPointer<QWidget>& raiser : ctx->currentToastRaisers) {
        // The page is compared before the chrome property is read, so a property on the page
        // itself has no effect. A raiser deleted meanwhile is null and matches neither test.
        if (raiser == page) {
            raisedThere = true;
            break;
        }
        if (raiser && chromeProperty && raiser->property(chromeProperty).toBool())
            return;
    }
    if (!raisedThere)
        return;
    dismiss(page);
    // A staying notice raised by the page is held as well, so it is built anew here and not lost
    // with the page.
    if (const std::function<void()> notice = ctx->heldNotice)
        notice();
}

QWidget* AppToast::current(QWidget* context) { return WindowContext::of(context)->currentToast; }

void AppToast::keepClear(QWidget* widget) {
    widget->setProperty(kKeepClear, true);
}

ModernToastCard::ModernToastCard(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A first height for a width of 560, the widest toastCardWidth gives; fitToWidth replaces it
    // once the real width is known.
    const int h = heightForWidth(560);
    setMinimumHeight(h);
    resize(width(), h);
}

namespace {

// The text column of a toast card `width` wide: right of the badge, left of the close icon.
double toastTextWidth(int width) {
    // A card 300 wide leaves 300 - 60 - 38 = 202 for text; below 138 the floor of 40 applies. The
    // numbers must agree with the badge and closeRect in paintEvent, or text is measured at one
    // width and wrapped at another.
    return std::max(40.0, width - (14.0 + 34 + 12) - (8.0 + 26 + 4));
}

} // namespace

// Fonts and gaps here mirror paintEvent: a strip of 3, 10 above the title, 3 between title and
// message, 12 below. A change to one side only cuts text off or leaves a gap.
int ModernToastCard::heightForWidth(int width) const {
    const auto titleStyle = wt::openSans({.fontSize = 13.5, .fontWeight = 700});
    const auto msgStyle = wt::openSans({.fontSize = 12});
    const QRectF room(0, 0, toastTextWidth(width), 1e6);
    int h = 3 + 10 + 12;
    h += qCeil(QFontMetricsF(titleStyle.font).boundingRect(room, Qt::TextWordWrap, m_options.title).height());
    if (!m_options.message.trimmed().isEmpty()) {
        const QFontMetricsF fm(msgStyle.font);
        h += 3 + qCeil(std::min(fm.boundingRect(room, Qt::TextWordWrap, m_options.message).height(),
                                fm.lineSpacing() * 10));
    }
    // Even a one-line title leaves room for the badge: 3 + 10 + 34 + 12 = 59.
    h = std::max(h, 3 + 10 + 34 + 12);
    // Room for the progress track at the bottom edge, under the same condition that paints it.
    if (m_options.duration.count() > 0)
        h += 4;
    return h;
}

void ModernToastCard::fitToWidth(int width) {
    setFixedWidth(width);
    const int h = heightForWidth(width);
    setMinimumHeight(h);
    resize(width, h);
}

// Serves as hit area, as the place of the icon and as the right limit of the text.
QRectF ModernToastCard::closeRect() const { return {width() - 8.0 - 26, 3 + 10.0, 26, 26}; }

void ModernToastCard::mousePressEvent(QMouseEvent* e) { m_pressAt = e->position(); }

void ModernToastCard::mouseReleaseEvent(QMouseEvent* e) {
    // A tap on the close icon, or a swipe of 30 or more away from the screen's middle.
    if (closeRect().contains(e->position()) || std::abs(e->position().y() - m_pressAt.y()) >= 30)
        Q_EMIT closeRequested();
}

void ModernToastCard::paintEvent(QPaintEvent*) {
    const ThemePalette palette = m_options.dark ? ThemePalette(*m_options.dark) : ThemePalette::of(this);
    const QColor accent = m_options.accentColor.value_or(toastAccent(m_options.kind));
    // The bar's clock starts at the first paint, with -1 meaning not yet painted, so the bar
    // starts full. Nothing here closes the card when it runs out.
    if (m_shownAtMs < 0)
        m_shownAtMs = QDateTime::currentMSecsSinceEpoch();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the outline of width 1 falls inside the widget and on whole
    // pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 14, 14);
    QLinearGradient bg(box.topLeft(), box.bottomLeft());
    bg.setColorAt(0, palette.role(VisualRole::toastTop));
    bg.setColorAt(1, palette.role(VisualRole::toastBottom));
    p.fillPath(clip, bg);
    p.setClipPath(clip);
    QLinearGradient strip(box.topLeft(), box.topRight());
    strip.setColorAt(0, accent);
    strip.setColorAt(1, withOpacity(accent, 0.2));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), 3), strip);
    const QRectF badge(14, 3 + 10, 34, 34);
    QLinearGradient bgBadge(badge.topLeft(), badge.bottomLeft());
    bgBadge.setColorAt(0, wt::mix(accent, wt::white(), 0.28));
    bgBadge.setColorAt(0.5, accent);
    bgBadge.setColorAt(1, wt::mix(accent, wt::black(), 0.18));
    p.setPen(Qt::NoPen);
    p.setBrush(bgBadge);
    p.drawEllipse(badge);
    SvgIcon::paintGlyph(p, badge, badgeGlyph(m_options.kind), 18, wt::white());
    const QColor titleColor = palette.role(VisualRole::text);
    const QColor msgColor = palette.role(VisualRole::muted);
    const double textLeft = badge.right() + 12;
    const double textRight = closeRect().left() - 4;
    const auto titleStyle = wt::openSans({.color = titleColor, .fontSize = 13.5, .fontWeight = 700});
    p.setFont(titleStyle.font);
    p.setPen(titleStyle.color);
    const QRectF titleRect(textLeft, 3 + 10, textRight - textLeft, height());
    // The measured bottom of the wrapped title is where the message starts, so a title of two
    // lines pushes it down.
    const QRectF titleUsed = p.boundingRect(titleRect, Qt::TextWordWrap, m_options.title);
    p.drawText(titleRect, Qt::TextWordWrap, m_options.title);
    if (!m_options.message.trimmed().isEmpty()) {
        const auto msgStyle = wt::openSans({.color = msgColor, .fontSize = 12});
        p.setFont(msgStyle.font);
        p.setPen(msgStyle.color);
        p.drawText(QRectF(textLeft, titleUsed.bottom() + 3, textRight - textLeft, height()),
                   Qt::TextWordWrap, m_options.message);
    }
    SvgIcon::paintGlyph(p, closeRect(), QStringLiteral("close"), 18, msgColor);
    if (m_options.duration.count() > 0) {
        const QRectF track(0, height() - 4, width(), 4);
        p.fillRect(track, palette.role(VisualRole::toastTrack));
        const double elapsed = double(QDateTime::currentMSecsSinceEpoch() - m_shownAtMs);
        // With a duration of 4000, 1000 ms after the first paint gives 0.75. The clamp covers
        // paints after the end and a system clock set back.
        const double fraction = std::clamp(1.0 - elapsed / double(m_options.duration.count()), 0.0, 1.0);
        QLinearGradient fill(track.topLeft(), track.topRight());
        fill.setColorAt(0, wt::mix(accent, wt::white(), 0.3));
        fill.setColorAt(1, accent);
        p.fillRect(QRectF(track.left(), track.top(), track.width() * fraction, 4), fill);
        // Each paint asks for the next one 100 ms later; at 0 the chain ends and an expired bar
        // causes no more repaints.
        if (fraction > 0)
            QTimer::singleShot(100, this, qOverload<>(&QWidget::update));
    }
    // The clip kept the strip and the track inside the rounded corners; left on, it would cut the
    // outer half of the outline.
    p.setClipping(false);
    p.setPen(QPen(palette.role(VisualRole::toastOutline), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 14, 14);
}

} // namespace brakenvale
