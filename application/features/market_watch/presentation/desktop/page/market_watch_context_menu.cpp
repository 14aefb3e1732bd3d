/*
 * Shows a context menu built from a list of entries, with items that paint themselves and a menu
 * that handles keys, focus and dragging. The menu owns the current index; each change goes through
 * its setCurrent, which tells every item whether it is current and ringed. Keys run the current
 * entry through runCurrent, while a mouse click runs the action from the item itself. Dismissal
 * and dragging are only signalled, so the owner has to close or move the menu.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {

namespace {

constexpr int kItemHeight = 34;

class MenuDivider final : public QWidget {
public:
    // The line is drawn at 4.5, the middle of this fixed height of 9; change the two together.
    explicit MenuDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(ThemePalette::of(this).role(VisualRole::border), 1));
        p.drawLine(QPointF(10, 4.5), QPointF(width() - 10, 4.5));
    }
};

} // namespace

// The entry is moved into m_entry first, so the body has to read the member and not the parameter.
MarketWatchMenuItem::MarketWatchMenuItem(MarketWatchMenuEntry entry, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("market_watch_menu_") + m_entry.key);
    setAccessibleName(m_entry.label);
    setFixedHeight(kItemHeight);
    setMouseTracking(true);
    setCursor(m_entry.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize MarketWatchMenuItem::sizeHint() const {
    return {MarketWatchContextMenu::kWidth, kItemHeight};
}

void MarketWatchMenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    // The opacity applies to everything painted after it, which dims the mark, badge and label of
    // a disabled entry together.
    if (!m_entry.enabled)
        p.setOpacity(0.5);
    const bool highlighted = (m_hovered || m_current) && m_entry.enabled;
    const QRectF face = QRectF(rect()).adjusted(4, 1, -4, -1);
    if (highlighted) {
        QPainterPath path;
        path.addRoundedRect(face, 6, 6);
        p.fillPath(path, palette.role(VisualRole::surfaceRaised));
    }
    QColor labelColor = palette.role(VisualRole::text);
    QColor iconColor = palette.role(VisualRole::muted);
    // A dangerous entry keeps the negative colour even when highlighted; only its background shows
    // the highlight.
    if (m_entry.danger) {
        labelColor = iconColor = palette.role(VisualRole::negative);
    } else {
        if (m_entry.accentIcon)
            iconColor = palette.role(VisualRole::accent);
        if (highlighted)
            labelColor = iconColor = palette.role(VisualRole::accent);
    }
    // The entry's mark: a small rounded square in the icon colour.
    p.setPen(Qt::NoPen);
    p.setBrush(iconColor);
    p.drawRoundedRect(QRectF(14, height() / 2.0 - 5, 10, 10), 3, 3);
    QFont font = this->font();
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(labelColor);
    // The right edge of the label, moved left when there is a badge. In an item 240 wide, a badge
    // text of 20 gives a box of 32 from 196 to 228; the label then ends at 190 and has 190 - 34 =
    // 156 to draw in.
    int right = width() - 12;
    if (!m_entry.badge.isEmpty()) {
        QFont small = font;
        small.setPixelSize(11);
        const int w = QFontMetrics(small).horizontalAdvance(m_entry.badge) + 12;
        const QRectF badge(right - w, height() / 2.0 - 10, w, 20);
        p.setFont(small);
        p.setPen(QPen(palette.role(VisualRole::border), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(badge, 4, 4);
        p.setPen(palette.role(VisualRole::muted));
        p.drawText(badge, Qt::AlignCenter, m_entry.badge);
        // Puts back the label's font and pen, which the badge changed.
        p.setFont(font);
        p.setPen(labelColor);
        right = int(badge.left()) - 6;
    }
    p.drawText(QRect(34, 0, right - 34, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               m_entry.label);
    if (m_current && m_ringed && m_entry.enabled) {
        p.setOpacity(1);
        widget_tokens::paintFocusRing(p, face, 6, palette);
    }
}

void MarketWatchMenuItem::setCurrent(bool current, bool ringed) {
    // The menu calls this on every item at each change, so the check spares a repaint to those
    // that stay the same.
    if (m_current == current && m_ringed == ringed)
        return;
    m_current = current;
    m_ringed = ringed;
    update();
}

void MarketWatchMenuItem::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void MarketWatchMenuItem::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// The release must fall inside the item, so moving the pointer off it before letting go cancels
// the click.
void MarketWatchMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_entry.enabled || !rect().contains(event->position().toPoint()))
        return;
    if (m_entry.action)
        m_entry.action();
}

MarketWatchContextMenu::MarketWatchContextMenu(const QList<MarketWatchMenuEntry>& entries, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("market_watch_context_menu"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    for (const MarketWatchMenuEntry& entry : entries) {
        auto* item = new MarketWatchMenuItem(entry, this);
        // The menu watches its items' mouse events, because a press on an item would otherwise not
        // tell it that a drag has begun.
        item->installEventFilter(this);
        m_items.append(item);
        column->addWidget(item);
        if (entry.dividerAfter)
            column->addWidget(new MenuDivider(this));
    }
    adjustSize();
}

MarketWatchMenuItem* MarketWatchContextMenu::item(const QString& key) const {
    for (MarketWatchMenuItem* item : m_items)
        if (item->entry().key == key)
            return item;
    return nullptr;
}

QStringList MarketWatchContextMenu::keys() const {
    QStringList out;
    for (MarketWatchMenuItem* item : m_items)
        out.append(item->entry().key);
    return out;
}

QString MarketWatchContextMenu::currentKey() const {
    return m_current >= 0 ? m_items[m_current]->entry().key : QString();
}

// An unknown or disabled key clears the selection instead of keeping the old one.
void MarketWatchContextMenu::setCurrentKey(const QString& key) {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i]->entry().key == key && m_items[i]->entry().enabled) {
            setCurrent(i, true);
            return;
        }
    setCurrent(-1, false);
}

void MarketWatchContextMenu::selectFirstEntry() {
    setCurrent(enabledFrom(-1, 1), true);
}

// Keeps the wish for a ring in m_ringed but shows it only while the menu has focus. An index of -1
// matches no item and so clears them all.
void MarketWatchContextMenu::setCurrent(int index, bool ringed) {
    m_current = index;
    m_ringed = ringed && index >= 0;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setCurrent(i == index, m_ringed && hasFocus());
}

// Finds the next enabled entry in the direction of step, going round at the ends. From -1 it
// starts just outside the list: with 4 entries, step 1 tries 0 first and step -1 tries 3. The last
// try comes back to the starting entry, so a sole enabled one stays current. It gives -1 when none
// is enabled, and an empty list never reaches the division by n.
int MarketWatchContextMenu::enabledFrom(int from, int step) const {
    const int n = int(m_items.size());
    const int base = from >= 0 ? from : (step > 0 ? -1 : n);
    for (int i = 1; i <= n; ++i) {
        // The added n corrects a negative remainder: from 0 with step -1 and 4 entries, -1 % 4 is
        // -1, and (-1 + 4) % 4 is 3.
        const int at = ((base + step * i) % n + n) % n;
        if (m_items[at]->entry().enabled)
            return at;
    }
    return -1;
}

void MarketWatchContextMenu::runCurrent() {
    if (m_current < 0 || !m_items[m_current]->entry().enabled)
        return;
    // Copied first: the action closes the menu.
    const std::function<void()> action = m_items[m_current]->entry().action;
    if (action)
        action();
}

void MarketWatchContextMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        setCurrent(enabledFrom(m_current, 1), true);
        break;
    case Qt::Key_Up:
        setCurrent(enabledFrom(m_current, -1), true);
        break;
    case Qt::Key_Home:
        setCurrent(enabledFrom(-1, 1), true);
        break;
    case Qt::Key_End:
        setCurrent(enabledFrom(-1, -1), true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down must not run the action again, though the repeats are still
        // accepted.
        if (!event->isAutoRepeat())
            runCurrent();
        break;
    case Qt::Key_Escape:
        Q_EMIT dismissRequested();
        break;
    default:
        // The page's own keys (F1, F5 …) act on the selected row as they do with the table.
        event->ignore();
        return;
    }
    event->accept();
}

bool MarketWatchContextMenu::focusNextPrevChild(bool next) {
    // Tab goes round the entries: the keyboard stays in the open menu.
    setCurrent(enabledFrom(m_current, next ? 1 : -1), true);
    // True tells Qt that Tab has been dealt with, so focus does not move on.
    return true;
}

void MarketWatchContextMenu::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    // Sends out the same selection again, because the ring depends on hasFocus, which has just
    // changed; focusOutEvent does this to hide it.
    setCurrent(m_current, m_ringed);
}

void MarketWatchContextMenu::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    setCurrent(m_current, m_ringed);
}

QPoint MarketWatchContextMenu::placement(const QPoint& pointer, const QSize& area) {
    // The outer max keeps the upper bound from falling below kMargin, which std::clamp requires.
    // In an area too small for the menu, it therefore sits at the margin and runs over the far
    // edge.
    const int maxLeft = std::max(kMargin, area.width() - kWidth - kMargin);
    const int maxTop = std::max(kMargin, area.height() - kHeight - kMargin);
    return {std::clamp(pointer.x(), kMargin, maxLeft), std::clamp(pointer.y(), kMargin, maxTop)};
}

void MarketWatchContextMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel border on whole pixels, so it stays inside the
    // widget and its straight sides look sharp.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, palette.role(VisualRole::surface));
    p.setPen(QPen(palette.role(VisualRole::border), 1));
    p.drawPath(path);
}

bool MarketWatchContextMenu::eventFilter(QObject* watched, QEvent* event) {
    // Dragging with the primary button alone moves the menu, wherever on it the press was.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragging = mouse->buttons() == Qt::LeftButton;
        // Global coordinates are needed because the menu may move under the pointer, which would
        // shift local ones.
        m_lastDrag = mouse->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::LeftButton) {
            const QPoint now = mouse->globalPosition().toPoint();
            const QPoint delta = now - m_lastDrag;
            // Each signal carries the step since the last move, not the whole distance: x going
            // 100, 104, 110 sends 4 and then 6.
            m_lastDrag = now;
            if (!delta.isNull())
                Q_EMIT dragged(delta);
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
    }
    // The mouse events are watched but not consumed, so the items still get their releases and can
    // run their actions.
    return QFrame::eventFilter(watched, event);
}

} // namespace brakenvale
