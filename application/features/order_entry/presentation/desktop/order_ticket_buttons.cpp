/*
 * Draws and drives the order ticket's two kinds of button: the checkable tabs and the bar that
 * places the order. The tabs leave checking and clicking to QAbstractButton, while the place
 * button handles its keys itself: a press only arms it, and the release emits clicked(). Its
 * setters and hover events change flags and ask for a repaint, and paintEvent() turns those flags
 * and the pressed state into colours and offsets. Colours are taken from the theme at each paint,
 * so none are stored.
 */
#include "features/order_entry/presentation/desktop/order_ticket_buttons.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/enter_presses_buttons.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace brakenvale {

OrderTabButton::OrderTabButton(const QString& text, Tone tone, QWidget* parent)
    : QAbstractButton(parent), m_tone(tone) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    answersEnterItself(this); // Enter on the ticket places the order, from any of its controls
    // A stop of the ticket's Tab order (Space selects it); a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OrderTabButton::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const bool sell = m_tone == Tone::sell;
    const QColor colour = palette.role(sell ? VisualRole::negative : VisualRole::accent);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel in from each edge leaves room for the outer half of the 2-pixel ring, which would
    // otherwise be cut off.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        // Ringed in the body text's colour: the chosen side stands out at 3:1 from the other tab,
        // whose tone its fill need not differ from so much (the dark red beside the dark blue).
        p.setPen(QPen(palette.role(VisualRole::text), 2));
        p.setBrush(palette.role(sell ? VisualRole::negativeFill : VisualRole::accentFill));
    } else {
        QColor fill = colour;
        fill.setAlphaF(0.16);
        QColor border = colour;
        border.setAlphaF(0.45);
        p.setPen(QPen(border, 1));
        // A neutral tab shares the accent of the buy side when selected, but unselected it takes
        // the raised surface instead of a tint; only its border is tinted.
        p.setBrush(m_tone == Tone::neutral ? palette.role(VisualRole::surfaceRaised) : fill);
    }
    p.drawRoundedRect(r, 6, 6);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    // A selected tab is filled with its colour and reads white in both themes.
    p.setPen(isChecked()               ? QColor(Qt::white)
             : m_tone == Tone::neutral ? palette.role(VisualRole::text)
                                       : palette.role(sell ? VisualRole::negative : VisualRole::accentText));
    p.drawText(rect(), Qt::AlignCenter, text());
    if (widget_tokens::showsFocusRing(this))
        widget_tokens::paintFocusRing(p, rect(), 7, palette);
}

OrderPlaceButton::OrderPlaceButton(QWidget* parent) : QAbstractButton(parent) {
    answersEnterItself(this); // pressed on the key's release
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OrderPlaceButton::setSell(bool sell) {
    if (sell != m_sell) {
        m_sell = sell;
        update();
    }
}

// Busy also disables the button, so neither pointer nor keys can press it again meanwhile. Ending
// busy enables it whatever its state was before, so a caller with another reason to keep it
// disabled has to disable it again afterwards.
void OrderPlaceButton::setBusy(bool busy) {
    m_busy = busy;
    setEnabled(!busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void OrderPlaceButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void OrderPlaceButton::leaveEvent(QEvent*) {
    m_hovered = false;
    // Lifts the bar even while a key is held; m_keyDown stays set, so releasing that key still
    // clicks.
    setDown(false);
    update();
}

void OrderPlaceButton::keyPressEvent(QKeyEvent* event) {
    const bool activate =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (!activate || !isEnabled()) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat()) {
        m_keyDown = true;
        setDown(true);
    }
    event->accept();
}

void OrderPlaceButton::keyReleaseEvent(QKeyEvent* event) {
    const bool activate =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (!activate || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    // Without the m_keyDown test, a release whose press went to another widget would place an
    // order, for example when Enter is pressed in a field that then hands over the focus.
    if (event->isAutoRepeat() || !m_keyDown)
        return;
    m_keyDown = false;
    setDown(false);
    Q_EMIT clicked();
}

void OrderPlaceButton::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    // The fills made for white text; a hover deepens them, so the text keeps its contrast.
    QColor colour = palette.role(m_sell ? VisualRole::negativeFill : VisualRole::accentFill);
    if (m_hovered && isEnabled())
        colour = colour.darker(110);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.55);
    const int drop = isDown() ? 3 : 0;
    // A press moves the bar down 3 pixels while its shadow stays put: in a button 48 high the bar
    // spans 1 to 43, or 4 to 46 when pressed, and the shadow starts at 1 + 4 or 4 + 1, which is 5
    // both times.
    const QRectF bar = QRectF(rect()).adjusted(2, 1 + drop, -2, -5 + drop);
    QColor shadow = palette.role(VisualRole::overlay);
    shadow.setAlphaF(0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(bar.translated(0, isDown() ? 1 : 4), 8, 8);
    QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
    shade.setColorAt(0, colour);
    shade.setColorAt(1, colour.darker(115));
    p.setBrush(shade);
    p.drawRoundedRect(bar, 8, 8);
    p.setPen(QColor(Qt::white));
    if (m_busy) {
        const QRectF ring(bar.center().x() - 9, bar.center().y() - 9, 18, 18);
        p.setPen(QPen(QColor(Qt::white), 2));
        // Qt counts arc angles in sixteenths of a degree, positive ones counter-clockwise, so this
        // arc starts at the top and runs clockwise over three quarters of the ring. The return
        // leaves out the caption and the focus ring.
        p.drawArc(ring, 90 * 16, -270 * 16);
        return;
    }
    QFont font = p.font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    const QFontMetrics metrics(font);
    p.drawText(bar.adjusted(12, 0, -12, 0), Qt::AlignCenter,
               metrics.elidedText(text(), Qt::ElideRight, int(bar.width()) - 24));
    if (widget_tokens::showsFocusRing(this))
        widget_tokens::paintFocusRing(p, bar.adjusted(-2, -1, 2, 1), 9, palette);
}

} // namespace brakenvale
