#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"

#include "core/themes/theme_palette.h"

#include <QEnterEvent>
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
    explicit MenuDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(ThemePalette::of(this).role(VisualRole::border), 1));
        p.drawLine(QPointF(10, 4.5), QPointF(width() - 10, 4.5));
    }
};

} // namespace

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
    if (!m_entry.enabled)
        p.setOpacity(0.5);
    const bool highlighted = m_hovered && m_entry.enabled;
    if (highlighted) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
        p.fillPath(path, palette.role(VisualRole::surfaceRaised));
    }
    QColor labelColor = palette.role(VisualRole::text);
    QColor iconColor = palette.role(VisualRole::muted);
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
        p.setFont(font);
        p.setPen(labelColor);
        right = int(badge.left()) - 6;
    }
    p.drawText(QRect(34, 0, right - 34, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               m_entry.label);
}

void MarketWatchMenuItem::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void MarketWatchMenuItem::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

void MarketWatchMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_entry.enabled || !rect().contains(event->position().toPoint()))
        return;
    if (m_entry.action)
        m_entry.action();
}

MarketWatchContextMenu::MarketWatchContextMenu(const QList<MarketWatchMenuEntry>& entries, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("market_watch_context_menu"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    for (const MarketWatchMenuEntry& entry : entries) {
        auto* item = new MarketWatchMenuItem(entry, this);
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

QPoint MarketWatchContextMenu::placement(const QPoint& pointer, const QSize& area) {
    const int maxLeft = std::max(kMargin, area.width() - kWidth - kMargin);
    const int maxTop = std::max(kMargin, area.height() - kHeight - kMargin);
    return {std::clamp(pointer.x(), kMargin, maxLeft), std::clamp(pointer.y(), kMargin, maxTop)};
}

void MarketWatchContextMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = ThemePalette::of(this);
    QPainterPath path;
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
        m_lastDrag = mouse->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::LeftButton) {
            const QPoint now = mouse->globalPosition().toPoint();
            const QPoint delta = now - m_lastDrag;
            m_lastDrag = now;
            if (!delta.isNull())
                Q_EMIT dragged(delta);
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace brakenvale
