/*
 * Blocks a window with a full-size notice while a coroutine waits for it to end. show sets the
 * window's flag, mounts the dialog in the overlay and suspends; removal from the overlay clears
 * the flag and emits closed, which resumes the wait. Closing therefore has to go through the
 * overlay host. Retry closes nothing: it asks for another check and follows the checking state.
 */
#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/dialog_connectivity.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QCoroSignal>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// The constructor sets this name and findOpen searches for it; the cast there relies on no other
// overlay entry using it.
constexpr char kName[] = "no_internet_desktop_dialog";

// Tells the wait on a notice that the notice has ended.
class NoticeEnd : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Fed by both the dialog's closed and its destroyed signal, so either one ends the wait.
    void ended();
};

// The card: red strip, the offline badge panel and the texts; Retry is a child button.
class NoInternetCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints from back to front: surface, strip and side panel inside the rounded clip, then badge
    // and texts, and the outline last so that no fill covers it.
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        const QColor red = palette.role(VisualRole::negative);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel outline within the edge pixels, so it is
        // neither cut off nor blurred.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(box, 14, 14);
        p.fillPath(clip, palette.role(VisualRole::surface));
        p.setClipPath(clip);
        p.fillRect(QRectF(0, 0, width(), 3), red);
        const QRectF left(0, 3, 108, height() - 3);
        p.fillRect(left, palette.color(ColorRole::sellBadgeFill));
        // The panel is 108 wide, so the 44-wide badge runs from 54 - 22 = 32 to 76. Sitting 34
        // above the centre rather than 22 leaves room for the label below it.
        const QRectF badge(left.center().x() - 22, left.center().y() - 34, 44, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(red, 0.16));
        p.drawRoundedRect(badge, 10, 10);
        SvgIcon::paintGlyph(p, badge, QStringLiteral("wifi_off"), 22, red);
        auto offline = wt::openSans({.color = red, .fontSize = 10, .fontWeight = 800, .letterSpacing = 1.1});
        offline.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        p.setFont(offline.font);
        p.setPen(offline.color);
        p.drawText(QRectF(left.left(), badge.bottom() + 10, left.width(), 16), Qt::AlignHCenter, QStringLiteral("OFFLINE"));
        // Starts 18 past the side panel, at x 126, and subtracting 144 from the width leaves the
        // same 18 free at the right edge.
        const QRectF text(108 + 18, 3 + 18, width() - 108 - 36, height());
        const auto title = wt::openSans({.color = palette.role(VisualRole::text), .fontSize = 16, .fontWeight = 800});
        p.setFont(title.font);
        p.setPen(title.color);
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("No Internet Connection"));
        const auto body = wt::openSans({.color = palette.role(VisualRole::muted), .fontSize = 12, .fontWeight = 500});
        p.setFont(body.font);
        p.setPen(body.color);
        // The body starts one title line plus 6 below the title, so it moves with the title's font
        // metrics.
        p.drawText(text.adjusted(0, QFontMetricsF(title.font).height() + 6, 0, 0), Qt::TextWordWrap,
                   QStringLiteral("Please check your network connection and try again."));
        // The clip runs along the middle of the outline and would cut away its outer half.
        p.setClipping(false);
        p.setPen(QPen(palette.role(VisualRole::border), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 14, 14);
    }
};

// Looks in the overlay of the context's own window, so a notice in another window is not found.
// Returns null when none is mounted.
NoInternetDesktopDialog* findOpen(QWidget* context) {
    for (QWidget* entry : WindowContext::of(context)->overlay()->entries()) {
        if (entry->objectName() == QLatin1String(kName))
            return static_cast<NoInternetDesktopDialog*>(entry);
    }
    return nullptr;
}

} // namespace

NoInternetDesktopDialog::NoInternetDesktopDialog(QWidget* window, DialogConnectivity* connectivity)
    : QWidget(window), m_connectivity(connectivity) {
    setObjectName(QLatin1String(kName));
    setFocusPolicy(Qt::StrongFocus);
    m_card = new NoInternetCard(this);
    m_card->setObjectName(QStringLiteral("no_internet_card"));
    m_card->setFixedHeight(150);
    const ThemePalette palette = ThemePalette::of(window);
    // A child of the card, so its position is relative to the card and it draws above the card's
    // painting.
    m_retry = new CustomActionButton({.text = QStringLiteral("Retry"),
                                      .width = 112,
                                      .height = 34,
                                      .color = palette.role(VisualRole::accent),
                                      .textColor = wt::white(),
                                      .borderRadius = 8,
                                      .fontSize = 12,
                                      .loadingText = QStringLiteral("Checking..."),
                                      .semanticsId = QStringLiteral("no_internet_retry_desktop")},
                                     m_card);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        // The pointer is guarded because the connectivity object may be gone before the dialog; a
        // click during a running check asks for nothing more.
        if (m_connectivity && !m_connectivity->isChecking())
            m_connectivity->requestRecheck();
    });
    if (m_connectivity)
        connect(m_connectivity, &DialogConnectivity::checkingChanged, this, &NoInternetDesktopDialog::refreshRetry);
    // A check may already be running when the notice opens, and no signal would announce it.
    refreshRetry();
}

void NoInternetDesktopDialog::refreshRetry() {
    m_retry->setLoading(m_connectivity && m_connectivity->isChecking());
}

// The context is read before the wait begins and not after it, so that widget may be deleted while
// the notice is up.
QCoro::Task<> NoInternetDesktopDialog::show(QWidget* context, DialogConnectivity* connectivity) {
    QPointer<WindowContext> ctx = WindowContext::of(context);
    // The flag is tested and set with no suspension between, so a second call for the same window
    // returns at once instead of stacking another notice.
    if (!ctx || ctx->noInternetShowing)
        co_return;
    ctx->noInternetShowing = true;
    QPointer<NoInternetDesktopDialog> dialog = new NoInternetDesktopDialog(context->window(), connectivity);
    // The host reports the removal of any entry, hence the comparison. Using the dialog as the
    // receiver drops this connection when the dialog is deleted.
    connect(ctx->overlay(), &OverlayHost::entryRemoved, dialog, [ctx, d = dialog.data()](QWidget* entry) {
        if (entry != d)
            return;
        if (ctx)
            ctx->noInternetShowing = false;
        Q_EMIT d->closed();
    });
    // Mounted as a full-window entry, it follows the window's size, and each resize centres the
    // card again.
    ctx->overlay()->insert(dialog, true);
    // Takes the keyboard from the page, so key presses arrive at the handler that swallows them.
    dialog->setFocus();
    // The wait ends at the close, and also when the dialog goes without one reaching the wait
    // (its window closed first, or it was deleted before the queued close came): a relay that
    // this frame owns, not the dialog, carries either to it.
    NoticeEnd ended;
    // Both connections are made before the wait starts, so an end cannot slip by unheard. They
    // vanish with the relay, so the destruction that follows a normal close reaches nothing.
    connect(dialog, &NoInternetDesktopDialog::closed, &ended, &NoticeEnd::ended);
    connect(dialog, &QObject::destroyed, &ended, &NoticeEnd::ended);
    co_await qCoro(&ended, &NoticeEnd::ended);
}

// Removes through the host rather than deleting, since the removal signal is what clears the flag
// and ends the wait.
void NoInternetDesktopDialog::dismiss(QWidget* context) {
    if (auto* dialog = findOpen(context))
        WindowContext::of(context)->overlay()->remove(dialog);
}

bool NoInternetDesktopDialog::isShowing(QWidget* context) { return WindowContext::of(context)->noInternetShowing; }

void NoInternetDesktopDialog::resizeEvent(QResizeEvent*) {
    // Leaves 24 at each side of a narrow window: 400 wide gives a card of 352. Below 48 the result
    // is negative and becomes 0.
    const int w = std::min(460, width() - 48);
    m_card->setFixedWidth(std::max(0, w));
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    // Placed last because it depends on the card's new width. On a 460 by 150 card a 112 by 34
    // button lands at 330, 100.
    m_retry->move(m_card->width() - 18 - m_retry->width(), m_card->height() - 16 - m_retry->height());
}

void NoInternetDesktopDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemePalette::of(this).role(VisualRole::overlay));
}

// Neither Escape nor a click on the barrier closes the notice.
void NoInternetDesktopDialog::keyPressEvent(QKeyEvent* event) { event->accept(); }
// Accepting the press stops it here; an ignored one would go on to the parent window.
void NoInternetDesktopDialog::mousePressEvent(QMouseEvent* event) { event->accept(); }

} // namespace brakenvale

#include "no_internet_desktop_dialog.moc"
