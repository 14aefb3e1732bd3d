/*
 * Paints a sliding on/off switch and turns clicks and Space into requests for the opposite value.
 * Input never changes m_value itself: the owner hears `changed` and calls setValue, which
 * repaints. Until then the knob stays where it was.
 */
#include "core/widgets/desktop/common/app_switch.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

AppSwitch::AppSwitch(bool value, Options options, QWidget* parent)
    : QWidget(parent), m_value(value), m_options(options) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // A field of its form like any other: Tab reaches it and Space flips it.
    setFocusPolicy(Qt::StrongFocus);
}

// Emits nothing, so an owner can call it from its own `changed` handler without starting a loop.
void AppSwitch::setValue(bool value) {
    m_value = value;
    update();
}

// An unset colour and navy both mean the theme's accent, so a caller that passes navy still
// follows the theme. Another colour is used as given.
QColor AppSwitch::activeColor() const {
    const ThemePalette palette = ThemePalette::of(this);
    if (!m_options.activeColor || *m_options.activeColor == wt::navy())
        return palette.role(VisualRole::accent);
    return *m_options.activeColor;
}

QSize AppSwitch::sizeHint() const {
    return {qCeil(m_options.width), qCeil(m_options.height)};
}

void AppSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the switch cancels the click.
    if (m_enabled && rect().contains(event->position().toPoint()))
        Q_EMIT changed(!m_value);
}

void AppSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (m_enabled)
            Q_EMIT changed(!m_value);
        // Space is consumed even while the switch is off limits through m_enabled, so it does not
        // travel on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppSwitch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void AppSwitch::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void AppSwitch::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, m_options.width, m_options.height);
    p.setPen(Qt::NoPen);
    p.setBrush(m_value ? activeColor() : m_options.inactiveColor.value_or(palette.role(VisualRole::border)));
    p.drawRoundedRect(track, m_options.height / 2, m_options.height / 2);
    const double d = m_options.thumbSize;
    // With the default sizes the knob sits at 2 when off and at 44 - 2 - 20 = 22 when on, a margin
    // of 2 at either end.
    const double x = m_value ? track.right() - 2 - d : 2;
    const QRectF knob(x, (m_options.height - d) / 2, d, d);
    p.setBrush(withOpacity(wt::black(), 0.1));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(wt::white());
    p.drawEllipse(knob);
    if (hasFocus() && wt::showsFocusRing(this))
        wt::paintFocusRing(p, track, m_options.height / 2, palette);
}

} // namespace brakenvale
