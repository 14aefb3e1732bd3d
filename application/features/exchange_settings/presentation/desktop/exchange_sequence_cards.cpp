/*
 * Draws the cards by hand in one widget and turns mouse and keys into three signals: dropped,
 * checkToggled and switchToggled. The geometry helpers (cardRect, checkRect, switchRect, cardAt)
 * serve both painting and hit testing, so a change of layout has to go through them and through
 * paintEvent. A mouse press sets m_pressed, enough movement sets m_dragY, and the release decides
 * between a tap and a drop. The widget changes no card itself: the owner answers a signal with
 * setCards(), which ends a press under way but keeps the keyboard's card, since that is remembered
 * by id.
 */
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brakenvale::exchange_settings {

namespace {

constexpr int kEscCardHeight = 44;
constexpr int kEscCardGap = 6;
constexpr int kEscDragStart = 6; // pixels of movement before a press becomes a drag

void paintCardCheckbox(QPainter& p, const QRectF& box, bool checked, const ThemePalette& palette) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is taken off each side so that the 1.5 pixel outline stays inside the box. The
    // check mark's points are fractions of this inner square and scale with it.
    const QRectF inner = box.adjusted(1, 1, -1, -1);
    p.setPen(checked ? Qt::NoPen : QPen(palette.role(VisualRole::mutedText), 1.5));
    p.setBrush(checked ? QBrush(palette.role(VisualRole::accentFill)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(inner, 4, 4);
    if (checked) {
        QPainterPath mark;
        mark.moveTo(inner.left() + 0.2 * inner.width(), inner.top() + 0.53 * inner.height());
        mark.lineTo(inner.left() + 0.42 * inner.width(), inner.top() + 0.75 * inner.height());
        mark.lineTo(inner.left() + 0.82 * inner.width(), inner.top() + 0.28 * inner.height());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette.role(VisualRole::surface), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(mark);
    }
    p.restore();
}

} // namespace

void paintExchangeSettingsSwitch(QPainter& p, const QRectF& area, bool on, bool enabled, const ThemePalette& palette) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        p.setOpacity(0.45);
    const double radius = area.height() / 2;
    QPainterPath track;
    track.addRoundedRect(area, radius, radius);
    p.fillPath(track, palette.role(on ? VisualRole::accentFill : VisualRole::border));
    // The knob leaves two pixels around it. In a 40 by 22 area it is 18 wide and starts 2 from the
    // left when off, or 40 - 2 - 18 = 20 from the left when on.
    const double thumb = area.height() - 4;
    const QRectF knob(on ? area.right() - 2 - thumb : area.left() + 2, area.top() + 2, thumb, thumb);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.role(VisualRole::surface));
    p.drawEllipse(knob);
    p.restore();
}

ExchangeSequenceCards::ExchangeSequenceCards(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("exchangeSequenceCards"));
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    setFocusPolicy(Qt::TabFocus);
    PressedByKeys::markActsOnPress(this);
}

void ExchangeSequenceCards::setCards(QList<Card> cards, bool draggable) {
    m_cards = std::move(cards);
    m_draggable = draggable;
    // m_pressed is an index into the old list and could point at another card, or past the end, in
    // the new one. A drag under way therefore ends here without a report.
    m_pressed.reset();
    m_dragY.reset();
    updateGeometry();
    setMinimumHeight(sizeHint().height());
    update();
}

// The gaps lie only between cards: three cards need 3 * 44 + 2 * 6 = 144 pixels, and an empty list
// needs none.
QSize ExchangeSequenceCards::sizeHint() const {
    const int n = int(m_cards.size());
    return {400, n == 0 ? 0 : n * kEscCardHeight + (n - 1) * kEscCardGap};
}

QRect ExchangeSequenceCards::cardRect(int index) const {
    return {0, index * (kEscCardHeight + kEscCardGap), width(), kEscCardHeight};
}

QRect ExchangeSequenceCards::checkRect(int index) const {
    const QRect card = cardRect(index);
    return {card.left() + 10, card.center().y() - 9, 18, 18};
}

// QRect::right() is the last pixel inside, so in a 400 wide card it is 399 and the switch starts
// at 399 - 52 = 347. paintEvent works out the same place for the switch it draws.
QRect ExchangeSequenceCards::switchRect(int index) const {
    const QRect card = cardRect(index);
    return {card.right() - 12 - 40, card.center().y() - 11, 40, 22};
}

// The gap under a card counts as part of it: y 47 gives 47 / 50 = 0, the first card. Positions
// above or below the list are clamped to the first or last card, so a drop outside still lands; -1
// comes back only for an empty list.
int ExchangeSequenceCards::cardAt(int y) const {
    if (m_cards.isEmpty())
        return -1;
    const int index = y / (kEscCardHeight + kEscCardGap);
    return std::clamp(index, 0, int(m_cards.size()) - 1);
}

void ExchangeSequenceCards::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto paintCard = [&](const Card& card, QRect rect, bool lifted) {
        const bool chosen = card.checked.value_or(false);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, palette.role(lifted || chosen ? VisualRole::surfaceRaised : VisualRole::surface));
        p.setPen(QPen(palette.role(lifted || chosen ? VisualRole::accent : VisualRole::border), lifted ? 1.5 : 1));
        p.drawPath(path);
        // The left edge of what follows. A checkbox pushes the badge 28 pixels along, 18 for the
        // box and 10 for the space after it.
        int left = rect.left() + 12;
        if (card.checked) {
            QRectF box(left, rect.center().y() - 9, 18, 18);
            paintCardCheckbox(p, box, chosen, palette);
            left += 28;
        }
        const QRect badge(left, rect.center().y() - 12, 34, 24);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 6, 6);
        p.fillPath(badgePath, palette.role(VisualRole::chosenRowFill));
        QFont bold = font();
        bold.setPixelSize(12);
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette.role(VisualRole::accentText));
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("%1").arg(card.number, 2, 10, QLatin1Char('0')));
        QFont name = font();
        name.setPixelSize(13);
        name.setWeight(QFont::DemiBold);
        p.setFont(name);
        p.setPen(palette.role(VisualRole::text));
        const QRect text(badge.right() + 12, rect.top(), rect.right() - badge.right() - 24, rect.height());
        QFont small = font();
        small.setPixelSize(11);
        // A card without a switch puts the time at the right end of the same line and is finished
        // here; the code below may read switchOn without testing it.
        if (!card.switchOn) {
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, card.name);
            p.setFont(small);
            p.setPen(palette.role(VisualRole::mutedText));
            p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, card.updatedOn);
            return;
        }
        // A symbol: the update time under the name, and the switch at the end.
        p.drawText(text.adjusted(0, 4, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom, card.name);
        p.setFont(small);
        p.setPen(palette.role(VisualRole::mutedText));
        p.drawText(text.adjusted(0, text.height() / 2 + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   card.updatedOn.isEmpty() ? QStringLiteral("-") : card.updatedOn);
        QRect toggle(rect.right() - 52, rect.center().y() - 11, 40, 22);
        p.setPen(palette.role(VisualRole::text));
        p.drawText(QRect(toggle.left() - 80, rect.top(), 72, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Watchlist"));
        paintExchangeSettingsSwitch(p, toggle, *card.switchOn, card.switchEnabled, palette);
    };
    for (int i = 0; i < m_cards.size(); ++i)
        if (!(m_dragY && m_pressed == i))
            paintCard(m_cards.at(i), cardRect(i), false);
    if (m_dragY && m_pressed) {
        // The dragged card follows the pointer, above the others.
        QRect rect = cardRect(*m_pressed);
        // The card is centred on the pointer but kept inside the widget. The inner max keeps the
        // upper limit from falling below 0 in a widget lower than one card, as std::clamp needs
        // its limits in order.
        rect.moveTop(std::clamp(*m_dragY - kEscCardHeight / 2, 0, std::max(0, height() - kEscCardHeight)));
        paintCard(m_cards.at(*m_pressed), rect, true);
    }
    const int ringed = keyCard();
    if (ringed >= 0 && !m_dragY && widget_tokens::showsFocusRing(this)) {
        // Around the checkbox or switch the keys press, else around the card they move.
        const Card& card = m_cards.at(ringed);
        if (card.checked && keyPartOf(card) == KeyPart::checkbox)
            widget_tokens::paintFocusRing(p, QRectF(checkRect(ringed)).adjusted(-1, -1, 1, 1), 5, palette);
        else if (card.switchOn)
            widget_tokens::paintFocusRing(p, QRectF(switchRect(ringed)).adjusted(-2, -2, 2, 2), 13, palette);
        else
            widget_tokens::paintFocusRing(p, QRectF(cardRect(ringed)), 8, palette);
    }
}

// Looks the remembered id up afresh, so the ring follows its card through a new order. When no id
// is set yet, or its card is gone, the first card takes the ring.
int ExchangeSequenceCards::keyCard() const {
    if (m_cards.isEmpty())
        return -1;
    for (int i = 0; m_keyId && i < m_cards.size(); ++i)
        if (m_cards.at(i).id == *m_keyId)
            return i;
    return 0;
}

// A card with just one of the two controls has that one, whatever m_keyPart says. A card with
// neither also gives watchlist, so callers test checked and switchOn before they act on the
// answer.
ExchangeSequenceCards::KeyPart ExchangeSequenceCards::keyPartOf(const Card& card) const {
    if (!card.checked)
        return KeyPart::watchlist;
    if (!card.switchOn)
        return KeyPart::checkbox;
    return m_keyPart;
}

void ExchangeSequenceCards::keyPressEvent(QKeyEvent* event) {
    // Keys from the number pad carry their own modifier; dropping it lets the pad's Enter count as
    // a plain key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int at = keyCard();
    const int key = event->key();
    if (at < 0 || (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const Card& card = m_cards.at(at);
    const bool control = modifiers == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        event->accept();
        const int target = std::clamp(at + (key == Qt::Key_Down ? 1 : -1), 0, int(m_cards.size()) - 1);
        // Fixed before the early return, so that a ring which stood on the first card by default
        // is tied to that card's id from now on.
        m_keyId = card.id;
        if (target == at) {
            return;
        }
        if (!control) {
            m_keyId = m_cards.at(target).id;
            update();
            return;
        }
        // The card keeps the ring in its new place, as the list reports a drop.
        if (m_draggable)
            Q_EMIT dropped(at, target > at ? target + 1 : target);
        update();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // There is something to choose between only when the card has both controls. Otherwise the
        // key goes to QWidget, which may pass it on to the parent.
        if (control || !card.checked || !card.switchOn)
            break;
        event->accept();
        m_keyId = card.id;
        m_keyPart = key == Qt::Key_Right ? KeyPart::watchlist : KeyPart::checkbox;
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (control)
            break;
        event->accept();
        // A held key presses once; its repeats are accepted and dropped, or the control would flip
        // back and forth.
        if (event->isAutoRepeat())
            return;
        m_keyId = card.id;
        const qint64 id = card.id;
        if (card.checked && keyPartOf(card) == KeyPart::checkbox)
            Q_EMIT checkToggled(id);
        else if (card.switchOn && card.switchEnabled)
            Q_EMIT switchToggled(id, !*card.switchOn);
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// The ring is painted by paintEvent and depends on focus, so gaining or losing focus needs a
// repaint.
void ExchangeSequenceCards::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ExchangeSequenceCards::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// A press of any button first forgets the earlier one, so pressing another button during a drag
// calls the drag off.
void ExchangeSequenceCards::mousePressEvent(QMouseEvent* event) {
    m_pressed.reset();
    m_dragY.reset();
    if (event->button() != Qt::LeftButton || m_cards.isEmpty())
        return QWidget::mousePressEvent(event);
    const int y = event->position().toPoint().y();
    // The layout may make the widget taller than its cards. The empty space below them is ruled
    // out here, because cardAt() would clamp it to the last card.
    if (y < 0 || y >= sizeHint().height())
        return;
    m_pressed = cardAt(y);
    m_pressY = y;
}

void ExchangeSequenceCards::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !m_draggable)
        return QWidget::mouseMoveEvent(event);
    const int y = event->position().toPoint().y();
    // The threshold counts only until the drag has begun. After a press at y 100, 105 is still a
    // tap and 106 starts the drag, which then goes on even if the pointer comes back to 100.
    if (!m_dragY && std::abs(y - m_pressY) < kEscDragStart)
        return;
    m_dragY = y;
    setCursor(Qt::ClosedHandCursor);
    update();
}

void ExchangeSequenceCards::mouseReleaseEvent(QMouseEvent* event) {
    // The press is copied and cleared before a signal goes out, because a slot may call setCards()
    // and replace the list and its indexes.
    const std::optional<int> pressed = m_pressed;
    const bool dragged = m_dragY.has_value();
    m_pressed.reset();
    m_dragY.reset();
    unsetCursor();
    update();
    if (!pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (!dragged) {
        // A tap: the card's checkbox or switch, when it has them (the whole front and end zones).
        const Card& card = m_cards.at(*pressed);
        // While dragging is off, a press can wander to another card without becoming a drag;
        // released there it counts for neither card.
        if (cardAt(at.y()) != *pressed)
            return;
        // The zones reach beyond the drawn controls: in a 400 wide card, x below 35 is the
        // checkbox and x above 339 the switch. A tap between them reports nothing.
        if (card.checked && at.x() < checkRect(*pressed).right() + 8)
            Q_EMIT checkToggled(card.id);
        else if (card.switchOn && card.switchEnabled && at.x() > switchRect(*pressed).left() - 8)
            Q_EMIT switchToggled(card.id, !*card.switchOn);
        return;
    }
    const int target = cardAt(at.y());
    if (target < 0 || target == *pressed)
        return;
    // Pressing card 0 and releasing on card 2 reports (0, 3), which the owner reads as place 2
    // once the card is taken out. Moving card 2 up to 0 reports (2, 0).
    Q_EMIT dropped(*pressed, target > *pressed ? target + 1 : target);
}

} // namespace brakenvale::exchange_settings
