/*
 * Paints a raised button by hand in layers: glow, hard shadow, gradient face, then the spinner
 * while loading, and the label. Pressed, hovered and loading states are read from the base classes
 * at paint time. The widget is 8 taller than its face, which leaves room for the shadows and for
 * the face to sink when pressed.
 */
#include "features/auth/presentation/desktop/custom_button.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

// The sign of the amount picks the target, onAccent from zero up and shadow below zero, and its
// size is the fraction of the way there, so it should lie between -1 and 1. At -0.45, a channel of
// 0.8 moving towards 0 becomes 0.44. Alpha stays that of the source colour.
QColor mixedColor(const QColor& color, double amount) {
    const QColor target = amount >= 0 ? fixedColor(ColorRole::onAccent) : fixedColor(ColorRole::shadow);
    const double t = std::abs(amount);
    return QColor::fromRgbF(color.redF() + (target.redF() - color.redF()) * t,
                            color.greenF() + (target.greenF() - color.greenF()) * t,
                            color.blueF() + (target.blueF() - color.blueF()) * t, color.alphaF());
}

CustomButton::CustomButton(Options options, QWidget* parent)
    : ActionButtonBase(
          {.loadingText = QStringLiteral("Please Wait..."), .disableWhileLoading = true, .spinWhileLoading = true},
          parent),
      m_options(std::move(options)) {
    setText(m_options.label);
    setFixedHeight(m_options.height + 8);
    setMaximumWidth(500);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    if (!m_options.identifier.isEmpty())
        applySemantics(this, m_options.identifier,
                       m_options.semanticLabel.isEmpty() ? m_options.label : m_options.semanticLabel);
}

QSize CustomButton::sizeHint() const { return {240, m_options.height + 8}; }

void CustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A loading button is drawn raised even while it is held down.
    const bool pressed = isDown() && !isLoading();
    const QColor base = m_options.color;
    const QRectF face(0, pressed ? 3 : 0, width(), m_options.height);
    constexpr double radius = 14;

    // The hard shadow under the face, then the soft glow beneath it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(base, isHovered() ? 0.25 : 0.16));
    // Both shadows stay still while the face moves. Raised, the face is at 0 and the hard shadow
    // at 4; pressed, the face is at 3 and the shadow 1 below it, again at 4. The glow is at 7
    // either way, within the 8 spare units.
    painter.drawRoundedRect(face.translated(0, (pressed ? 1 : 4) + 3).adjusted(4, 0, -4, 0), radius, radius);
    painter.setBrush(mixedColor(base, -0.45));
    painter.drawRoundedRect(face.translated(0, pressed ? 1 : 4), radius, radius);

    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    // The face shades from its colour down, never lighter: its label reads on it as on the colour.
    fill.setColorAt(0, base);
    fill.setColorAt(0.5, mixedColor(base, isHovered() ? -0.04 : -0.1));
    fill.setColorAt(1, mixedColor(base, -0.22));
    painter.setBrush(fill);
    painter.setPen(QPen(withOpacity(fixedColor(ColorRole::onAccent), 0.18), 1));
    painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QColor textColor = m_options.textColor.value_or(fixedColor(ColorRole::onAccent));
    QFont font = this->font();
    font.setPixelSize(qRound(m_options.fontSize));
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    painter.setFont(font);
    const QString label = displayText();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(label);
    // The 16-wide spinner, a gap of 10 and the text are centred as one group. A text width of 60
    // makes 86, so drawing starts 43 left of the centre, and the text follows 26 further on.
    const double contentWidth = isLoading() ? 16 + 10 + textWidth : textWidth;
    double x = face.center().x() - contentWidth / 2;
    if (isLoading()) {
        const QRectF spinner(x, face.center().y() - 8, 16, 16);
        painter.setPen(QPen(textColor, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles counter-clockwise in sixteenths of a degree, so the negated angle
        // turns the spinner clockwise as it grows. The 270-degree span leaves a quarter open.
        painter.drawArc(spinner.adjusted(1, 1, -1, -1), -spinnerAngle() * 16, 270 * 16);
        x += 26;
    }
    const QRectF textBox(x, face.top(), textWidth + 2, face.height());
    painter.setPen(withOpacity(fixedColor(ColorRole::shadow), 0.35));
    // The label's shadow is drawn first, one unit lower, so that the label itself lies on top.
    painter.drawText(textBox.translated(0, 1), Qt::AlignVCenter | Qt::AlignLeft, label);
    painter.setPen(textColor);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, label);
    if (widget_tokens::showsFocusRing(this))
        widget_tokens::paintFocusRing(painter, face, radius, false);
}

} // namespace brakenvale
