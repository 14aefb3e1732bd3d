/*
 * Paints a box with a label and turns a left click or Space into a request for the opposite value.
 * Neither input handler writes `m_value`: they emit `changed`, and the box keeps its look until
 * the owner answers with `setValue`. Sizes, colours and the enabled flag all come from
 * `m_options`, which measuring, input and painting share.
 */
#include "core/widgets/desktop/common/app_checkbox.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kCheckboxGap = 8;
}

AppCheckbox::AppCheckbox(bool value, Options options, QWidget* parent)
    : QWidget(parent), m_value(value), m_options(std::move(options)) {
    setObjectName(QStringLiteral("AppCheckbox"));
    setAccessibleName(m_options.label);
    setCursor(m_options.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Reached by Tab and toggled by Space; a click does not take the focus from a field.
    setFocusPolicy(Qt::TabFocus);
}

// Emits nothing, so an owner may call it from its `changed` handler without causing a loop.
void AppCheckbox::setValue(bool value) {
    m_value = value;
    update();
}

// QWidget's own enabled state is left alone, which is why the input handlers test
// `m_options.enabled` themselves.
void AppCheckbox::setCheckboxEnabled(bool enabled) {
    m_options.enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize AppCheckbox::sizeHint() const {
    const QFontMetricsF fm(wt::openSans({.fontSize = m_options.fontSize, .fontWeight = 500}).font);
    // Room for the label on one line: size 18, gap 8 and a text 60.2 wide give 86.2, rounded up to
    // 87, plus 1 makes 88.
    return {qCeil(m_options.size + kCheckboxGap + fm.horizontalAdvance(m_options.label)) + 1,
            qCeil(std::max(m_options.size, fm.height()))};
}

void AppCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget cancels the click.
    if (m_options.enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT changed(!m_value);
}

void AppCheckbox::keyPressEvent(QKeyEvent* event) {
    // Plain Space is consumed even while disabled, so it does not travel on to a parent.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (m_options.enabled)
            Q_EMIT changed(!m_value);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppCheckbox::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_options.size;
    // Inset by 1 because half of the 2 wide pen falls outside the rectangle: with size 18 the box
    // spans 1 to 17 and its stroke 0 to 18.
    const QRectF box(1, (height() - s) / 2 + 1, s - 2, s - 2);
    const QColor active = m_options.activeColor.value_or(palette.role(VisualRole::accent));
    p.setPen(QPen(m_value ? active : m_options.borderColor.value_or(palette.role(VisualRole::muted)), 2));
    p.setBrush(m_value ? active : Qt::transparent);
    p.drawRoundedRect(box, 4, 4);
    if (m_value)
        SvgIcon::paintGlyph(p, box, QStringLiteral("check"), s * 0.7, wt::white());
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(p, QRectF(0, box.top() - 1, s, s), 5, palette);
    const auto style = wt::openSans({.color = m_options.labelColor.value_or(palette.role(VisualRole::text)),
                                     .fontSize = m_options.fontSize,
                                     .fontWeight = 500});
    // Set only after the box, tick and focus ring are drawn, so they keep full strength.
    p.setOpacity(m_options.enabled ? 1.0 : 0.5);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(s + kCheckboxGap, 0, width() - s - kCheckboxGap, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               m_options.label);
}

} // namespace brakenvale
