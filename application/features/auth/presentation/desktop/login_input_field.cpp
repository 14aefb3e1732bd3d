/*
 * Draws the compact pages' text field around a QLineEdit, which keeps the editing, the caret and
 * the text painting. One number from 0 to 1, m_blend, carries the focus look: followFocus()
 * animates it, and the box, glow, leading icon and Trailing button mix their colours by it. The
 * widget is taller than its visible box by kGlowRoom, so anything placed vertically has to count
 * from kBoxHeight, not height(). CompactAuthPalette also colours the button, header and card of
 * these pages, and paintLoginFieldIcon() draws the button's arrow.
 */
#include "features/auth/presentation/desktop/login_input_field.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/auth/presentation/desktop/auth_glyphs.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace brakenvale {
namespace {

constexpr double kRadius = 14;
constexpr double kBorder = 1.2;
constexpr int kLeadingPadding = 14;
constexpr int kIconSize = 20;
constexpr int kTrailingBox = 36;

} // namespace

QColor CompactAuthPalette::accent(const ThemePalette& palette) {
    return palette.role(VisualRole::authAccent);
}
QColor CompactAuthPalette::muted(const ThemePalette& palette) {
    return palette.color(ColorRole::mutedText);
}
QColor CompactAuthPalette::brandNavy() {
    return QColor(0x17, 0x3A, 0x5E);
}
QColor CompactAuthPalette::focusedFill(const ThemePalette& palette) {
    return palette.role(VisualRole::authFieldFocused);
}
QColor CompactAuthPalette::restingFill(const ThemePalette& palette) {
    return palette.role(VisualRole::authFieldResting);
}
QColor CompactAuthPalette::restingBorder(const ThemePalette& palette) {
    return palette.color(ColorRole::divider);
}
// The brand gradient behind white labels keeps the light theme's deep blues in both themes: the
// dark theme's brighter accent would not carry the white at 4.5:1.
QColor CompactAuthPalette::buttonBlue(int stop) {
    switch (stop) {
    case 0:
        return brandNavy();
    case 1:
        return signInColor(ColorRole::headerGradientEnd);
    default:
        return signInColor(ColorRole::accent);
    }
}
QColor CompactAuthPalette::cardSurface(const ThemePalette& palette) {
    return palette.color(ColorRole::cardSurface);
}
QColor CompactAuthPalette::text(const ThemePalette& palette) {
    return palette.color(ColorRole::primaryText);
}

void paintLoginFieldIcon(QPainter& painter, const QRectF& box, LoginFieldIcon icon, const QColor& color) {
    // These four icons are shared glyphs and return at once. The others leave this switch and are
    // drawn from lines by the second one.
    switch (icon) {
    case LoginFieldIcon::person:
        paintAuthGlyph(painter, box, AuthGlyph::profile, color);
        return;
    case LoginFieldIcon::server:
        paintAuthGlyph(painter, box, AuthGlyph::server, color);
        return;
    case LoginFieldIcon::eyeOpen:
        paintAuthGlyph(painter, box, AuthGlyph::eyeOpen, color);
        return;
    case LoginFieldIcon::eyeClosed:
        paintAuthGlyph(painter, box, AuthGlyph::eyeClosed, color);
        return;
    default:
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    // The largest centred square of the box becomes a unit square, so the shapes below are written
    // in fractions: in an icon of 20 pixels, at(0.5, 0.22) is 10 across and 4.4 down.
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    painter.setPen(QPen(color, std::max(1.2, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    const auto rect = [&](double x, double y, double w, double h) { return QRectF(at(x, y), QSizeF(w * s, h * s)); };
    switch (icon) {
    case LoginFieldIcon::lock:
        painter.drawRoundedRect(rect(0.2, 0.44, 0.6, 0.44), s * 0.08, s * 0.08);
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse. It ends at y 0.4, the middle of its box, and the two short lines carry it down
        // to the body at 0.44.
        painter.drawArc(rect(0.32, 0.14, 0.36, 0.52), 0, 180 * 16);
        painter.drawLine(at(0.32, 0.4), at(0.32, 0.44));
        painter.drawLine(at(0.68, 0.4), at(0.68, 0.44));
        painter.drawPoint(at(0.5, 0.66));
        break;
    case LoginFieldIcon::unfold:
        painter.drawPolyline(QList<QPointF>{at(0.32, 0.4), at(0.5, 0.22), at(0.68, 0.4)});
        painter.drawPolyline(QList<QPointF>{at(0.32, 0.6), at(0.5, 0.78), at(0.68, 0.6)});
        break;
    case LoginFieldIcon::badge:
        painter.drawRoundedRect(rect(0.12, 0.22, 0.76, 0.56), s * 0.08, s * 0.08);
        painter.drawEllipse(rect(0.22, 0.36, 0.18, 0.18));
        painter.drawLine(at(0.5, 0.42), at(0.78, 0.42));
        painter.drawLine(at(0.5, 0.58), at(0.7, 0.58));
        painter.drawLine(at(0.2, 0.66), at(0.42, 0.66));
        break;
    case LoginFieldIcon::email:
        painter.drawRoundedRect(rect(0.12, 0.24, 0.76, 0.52), s * 0.06, s * 0.06);
        painter.drawPolyline(QList<QPointF>{at(0.14, 0.28), at(0.5, 0.54), at(0.86, 0.28)});
        break;
    case LoginFieldIcon::phone:
        painter.drawRoundedRect(rect(0.3, 0.1, 0.4, 0.8), s * 0.08, s * 0.08);
        painter.drawLine(at(0.44, 0.8), at(0.56, 0.8));
        break;
    case LoginFieldIcon::bolt: {
        QPainterPath bolt;
        bolt.moveTo(at(0.56, 0.08));
        bolt.lineTo(at(0.24, 0.56));
        bolt.lineTo(at(0.48, 0.56));
        bolt.lineTo(at(0.42, 0.92));
        bolt.lineTo(at(0.76, 0.42));
        bolt.lineTo(at(0.52, 0.42));
        bolt.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(bolt);
        break;
    }
    case LoginFieldIcon::forward:
    case LoginFieldIcon::back: {
        // The back arrow is the forward one mirrored about x = 0.5: the tip goes from 0.8 to 0.2
        // and the wing from 0.56 to 0.44.
        const bool forward = icon == LoginFieldIcon::forward;
        const double tip = forward ? 0.8 : 0.2;
        const double tail = forward ? 0.2 : 0.8;
        const double wing = forward ? 0.56 : 0.44;
        painter.drawLine(at(tail, 0.5), at(tip, 0.5));
        painter.drawPolyline(QList<QPointF>{at(wing, 0.24), at(tip, 0.5), at(wing, 0.76)});
        break;
    }
    default:
        break;
    }
    painter.restore();
}

// The trailing icon: centred in a 36 by 36 box, a button only when it has an action.
class LoginInputField::Trailing : public QAbstractButton {
public:
    Trailing(LoginFieldIcon icon, bool tappable, LoginInputField* owner)
        : QAbstractButton(owner), m_owner(owner), m_icon(icon) {
        setFixedSize(kTrailingBox, kTrailingBox);
        // The field keeps the keyboard focus when the icon is clicked, so typing can go on and the
        // focus look does not fade.
        setFocusPolicy(Qt::NoFocus);
        setCursor(tappable ? Qt::PointingHandCursor : Qt::IBeamCursor);
        // Without an action, clicks fall through to the line edit behind, hence the text cursor.
        // tappable() reads this attribute back, so it is the one record of that choice.
        setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
    }
    void setIcon(LoginFieldIcon icon) {
        m_icon = icon;
        update();
    }
    bool tappable() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ThemePalette theme = ThemePalette::of(this);
        // The colour depends on the owner's blend, so the owner has to repaint this button
        // whenever the blend moves.
        const QColor color = widget_tokens::mix(CompactAuthPalette::muted(theme), CompactAuthPalette::accent(theme),
                                                m_owner->focusBlend());
        paintLoginFieldIcon(painter, QRectF(rect()).adjusted(8, 8, -8, -8), m_icon, color);
    }

private:
    LoginInputField* m_owner;
    LoginFieldIcon m_icon;
};

LoginInputField::LoginInputField(Options options, QWidget* parent) : QLineEdit(parent), m_options(std::move(options)) {
    setPlaceholderText(m_options.hint);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The extra strip below the box is room for the focus glow, which would otherwise be cut off
    // at the box edge.
    setFixedHeight(kBoxHeight + kGlowRoom);
    // Obscured characters are shown as "•"; the box and its border are painted below.
    setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; lineedit-password-character: 8226; }"));
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setObscure(m_options.obscure);
    if (!m_options.identifier.isEmpty())
        applySemantics(this, m_options.identifier, m_options.label.isEmpty() ? m_options.hint : m_options.label);

    if (m_options.trailingIcon) {
        m_trailing = new Trailing(*m_options.trailingIcon, bool(m_options.onTrailing), this);
        if (!m_options.identifier.isEmpty())
            m_trailing->setObjectName(m_options.identifier + QStringLiteral("_trailing"));
        if (m_options.onTrailing)
            connect(m_trailing, &QAbstractButton::clicked, this, [this] { m_options.onTrailing(); });
    }
    // On the left 14 + 20 + 10 = 44 clears the leading icon, on the right 36 + 8 = 44 the trailing
    // box. The bottom margin leaves out the glow strip, so the text is centred in the visible box.
    setTextMargins(kLeadingPadding + kIconSize + 10, 0, m_trailing ? kTrailingBox + 8 : 12, kGlowRoom);

    // Formatters first, so that the change action sees the text they kept.
    if (!m_options.formatters.isEmpty())
        bindInputFormatters(this, m_options.formatters);
    // textEdited reports user edits only, so text set by code does not call onChanged. text() is
    // read afresh because the signal's argument can still hold the text from before the
    // formatters.
    if (m_options.onChanged)
        connect(this, &QLineEdit::textEdited, this, [this] { m_options.onChanged(text()); });
    if (m_options.onSubmitted)
        connect(this, &QLineEdit::returnPressed, this, [this] { m_options.onSubmitted(); });

    m_blendAnimation = new QVariantAnimation(this);
    m_blendAnimation->setDuration(200);
    m_blendAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_blendAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_blend = value.toDouble();
        update();
        if (m_trailing)
            m_trailing->update();
    });
    applyColors();
}

QAbstractButton* LoginInputField::trailingButton() const {
    // Null both without a trailing icon and for one that is mere decoration.
    return m_trailing && m_trailing->tappable() ? m_trailing : nullptr;
}

void LoginInputField::setObscure(bool obscure) {
    m_options.obscure = obscure;
    setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    // Read after setEchoMode(), which adjusts the hints itself; a copy taken earlier would undo
    // that when written back.
    Qt::InputMethodHints hints = inputMethodHints();
    const Qt::InputMethodHints secret = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    setInputMethodHints(obscure ? (hints | secret) : (hints & ~secret));
}

void LoginInputField::toggleObscure() {
    setObscure(!m_options.obscure);
    // The icon shows the new state: revealing hidden text makes m_options.obscure false and the
    // eye open. setObscure() alone leaves the icon as it was.
    setTrailingIcon(m_options.obscure ? LoginFieldIcon::eyeClosed : LoginFieldIcon::eyeOpen);
}

void LoginInputField::setTrailingIcon(LoginFieldIcon icon) {
    if (m_trailing)
        m_trailing->setIcon(icon);
}

QSize LoginInputField::sizeHint() const {
    return {280, kBoxHeight + kGlowRoom};
}
QSize LoginInputField::minimumSizeHint() const {
    return {120, kBoxHeight + kGlowRoom};
}

ThemePalette LoginInputField::themePalette() const {
    return ThemePalette::of(this);
}

void LoginInputField::applyColors() {
    const ThemePalette theme = themePalette();
    // QLineEdit paints text and placeholder from the widget's palette, so the theme colours have
    // to be copied into it. The box and icons look theirs up at each paint.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, theme.color(ColorRole::transparent));
    palette.setColor(QPalette::Text, CompactAuthPalette::text(theme));
    palette.setColor(QPalette::PlaceholderText, CompactAuthPalette::muted(theme));
    setPalette(palette);
}

void LoginInputField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The theme is looked up from the widget, so a new parent can mean other colours.
    // applyColors() can itself cause a PaletteChange, so answering that event here as well would
    // risk a loop.
    if (event->type() == QEvent::ParentChange)
        applyColors();
}

void LoginInputField::followFocus(bool focused) {
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_blendAnimation->stop();
    // Starts from the current blend, not from an end: focus lost at 0.4 fades from 0.4 to 0
    // without a jump, still over the full 200 ms.
    m_blendAnimation->setStartValue(m_blend);
    m_blendAnimation->setEndValue(focused ? 1.0 : 0.0);
    m_blendAnimation->start();
}

void LoginInputField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    followFocus(true);
}

void LoginInputField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    followFocus(false);
}

void LoginInputField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // Centred in the box height, not the widget height. At width 280 the button starts at 238, 2
    // pixels after the text area ends at 236.
    if (m_trailing)
        m_trailing->move(width() - kTrailingBox - 6, (kBoxHeight - kTrailingBox) / 2);
}

void LoginInputField::paintEvent(QPaintEvent* event) {
    {
        // This painter has its own block because it must end before QLineEdit::paintEvent() opens
        // another on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette theme = themePalette();
        const double t = m_blend;
        const QColor accent = CompactAuthPalette::accent(theme);
        // Inset by half the border, 0.6, because a pen is centred on its path and its outer half
        // would be clipped at the widget edge.
        const QRectF box(kBorder / 2, kBorder / 2, width() - kBorder, kBoxHeight - kBorder);
        if (t > 0) {
            // The glow: the accent at 10 %, four pixels down, spread over about 14.
            painter.setPen(Qt::NoPen);
            // Four stacked translucent shapes imitate a blur. spread goes 1.5, 3.1, 4.7, 6.3 while
            // the opacity at full focus falls from about 0.067 to 0.022. The lowest edge ends 4 +
            // 6.3 = 10.3 pixels below the box.
            for (int ring = 0; ring < 4; ++ring) {
                const double spread = 1.5 + ring * 1.6;
                painter.setBrush(withOpacity(accent, 0.10 * t / (ring + 1.5)));
                painter.drawRoundedRect(box.translated(0, 4).adjusted(spread - 4, -spread, 4 - spread, spread),
                                        kRadius + spread, kRadius + spread);
            }
        }
        painter.setBrush(
            widget_tokens::mix(CompactAuthPalette::restingFill(theme), CompactAuthPalette::focusedFill(theme), t));
        painter.setPen(
            QPen(widget_tokens::mix(CompactAuthPalette::restingBorder(theme), withOpacity(accent, 0.55), t), kBorder));
        painter.drawRoundedRect(box, kRadius, kRadius);
        const QColor icon = widget_tokens::mix(CompactAuthPalette::muted(theme), accent, t);
        paintLoginFieldIcon(painter, QRectF(kLeadingPadding, (kBoxHeight - kIconSize) / 2.0, kIconSize, kIconSize),
                            m_options.icon, icon);
    }
    // Comes last, so text and caret land on top of the box. The transparent background in the
    // style sheet is what keeps the box visible under them.
    QLineEdit::paintEvent(event);
}

} // namespace brakenvale
