/*
 * Paints a rounded, tinted strip around a label whose message and tone the caller sets. Setting a
 * message stores the tone, mirrors it in a dynamic property, fills the label and reveals the
 * widget; clearing empties the label and hides it again. The text colour is put into the label's
 * palette by restyle(), while the band's colour is looked up afresh on each paint.
 */
#include "features/settlement/presentation/desktop/wizard_inline_message.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace brakenvale {

namespace {

// The tones borrow the toasts' colours, so a warning here reads as a warning there.
QColor inlineToneColor(WizardMessageTone tone) {
    switch (tone) {
    case WizardMessageTone::success:
        return toastAccent(toastKindFor(SnackBarTone::success));
    case WizardMessageTone::warning:
        return toastAccent(toastKindFor(SnackBarTone::warning));
    case WizardMessageTone::error:
        return toastAccent(toastKindFor(SnackBarTone::error));
    case WizardMessageTone::info:
        // Info leaves the switch and shares the final return, which also serves a value outside
        // the enum.
        break;
    }
    return toastAccent(ModernToastKind::info);
}

const char* inlineToneName(WizardMessageTone tone) {
    switch (tone) {
    case WizardMessageTone::success:
        return "success";
    case WizardMessageTone::warning:
        return "warning";
    case WizardMessageTone::error:
        return "error";
    case WizardMessageTone::info:
        break;
    }
    return "info";
}

} // namespace

WizardInlineMessage::WizardInlineMessage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wizardInlineMessage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("wizardInlineMessageText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    m_theme = new ThemeFollower(this, [this] { restyle(); });
    // Hidden until the first message, so the strip takes no room in a layout that has nothing to
    // tell.
    setVisible(false);
    restyle();
}

// This two-argument show() hides QWidget::show() by C++ name lookup, so visibility is switched
// through setVisible() here.
void WizardInlineMessage::show(const QString& message, WizardMessageTone tone) {
    m_tone = tone;
    setProperty("tone", QString::fromLatin1(inlineToneName(tone)));
    m_text->setText(message);
    m_text->setAccessibleName(message);
    restyle();
    setVisible(true);
}

// The tone and its property keep their last value; only the text and the visibility change.
void WizardInlineMessage::clear() {
    m_text->clear();
    setVisible(false);
}

// isVisible() is also false while a parent is hidden, so the second test still returns a message
// set on a page not yet shown.
QString WizardInlineMessage::text() const {
    return isVisible() || !m_text->text().isEmpty() ? m_text->text() : QString();
}

void WizardInlineMessage::restyle() {
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, ThemePalette::of(this).color(ColorRole::primaryText));
    m_text->setPalette(palette);
    update();
}

void WizardInlineMessage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = inlineToneColor(m_tone);
    QPainterPath band;
    // A pen 1 wide is centred on its path: inset by 0.5, the border of a 100 wide strip runs from
    // 0.5 to 99.5 and its stroke covers 0 to 100 without being cut at the edge.
    band.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(band, withOpacity(tone, 0.12));
    p.setPen(QPen(tone, 1));
    p.drawPath(band);
}

} // namespace brakenvale
