/*
 * Paints a whole pill button by hand on top of ActionButtonBase, which is told here to block the
 * action while loading. The constructor fixes the height, and paintEvent() derives the look from
 * the current rect in layers: gradient, pressed wash, badge, label, focus ring. Later layers cover
 * earlier ones, so their order matters.
 */
#include "features/auth/presentation/desktop/login_gradient_button.h"

#include "core/widgets/desktop/common/widget_tokens.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "features/auth/presentation/desktop/login_input_field.h"

#include <QLinearGradient>
#include <QPainter>

namespace brakenvale {
namespace {

constexpr double kGradientRadius = 28;
constexpr double kBadge = 34;

} // namespace

LoginGradientButton::LoginGradientButton(const QString& label, const QString& identifier, QWidget* parent)
    // Without an action while loading; the look stays that of the button.
    : ActionButtonBase({.loadingText = QStringLiteral("Please wait..."), .disableWhileLoading = true}, parent) {
    setText(label);
    applySemantics(this, identifier, label);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize LoginGradientButton::sizeHint() const {
    return {280, kHeight};
}

void LoginGradientButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, CompactAuthPalette::buttonBlue(0));
    fill.setColorAt(0.55, CompactAuthPalette::buttonBlue(1));
    fill.setColorAt(1, CompactAuthPalette::buttonBlue(2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // At the fixed height of 50 this gives min(28, 25) = 25, so the ends are full half circles.
    const double radius = std::min(kGradientRadius, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);
    const QColor white = fixedColor(ColorRole::onAccent);
    if (isDown()) {
        // The touch ripple, settled: a light wash over the whole pill.
        painter.setBrush(withOpacity(white, 0.14));
        painter.drawRoundedRect(box, radius, radius);
    }

    // The badge ends 8 pixels before the right edge: at width 280 it spans x 238 to 272, and the
    // arrow gets the inner 18 by 18.
    const QRectF badge(box.right() - 8 - kBadge, box.center().y() - kBadge / 2, kBadge, kBadge);
    painter.setBrush(withOpacity(white, 0.2));
    painter.drawEllipse(badge);
    paintLoginFieldIcon(painter, badge.adjusted(8, 8, -8, -8), LoginFieldIcon::forward, white);

    QFont font = this->font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(white);
    // Both sides give up 50 pixels although the badge is only on the right, so the label stays
    // centred on the button. Width 280 leaves 180 for text before it is elided.
    const QRectF textBox = box.adjusted(kBadge + 16, 0, -(kBadge + 16), 0);
    painter.drawText(textBox, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(displayText(), Qt::ElideRight, int(textBox.width())));
    if (widget_tokens::showsFocusRing(this))
        widget_tokens::paintFocusRing(painter, box, radius, false);
}

} // namespace brakenvale
