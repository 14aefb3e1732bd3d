#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

namespace brakenvale {

// One entry of the market watch's row menu.
struct MarketWatchMenuEntry {
    QString key{}; // the entry's object name is "market_watch_menu_" + key
    QString label{};
    QString badge{};
    bool enabled = true;
    bool accentIcon = false; // "Place Order"
    bool danger = false;     // "Delete": icon and label in the negative colour
    bool dividerAfter = false;
    std::function<void()> action{};
};

// A clickable entry: label and optional shortcut badge; greyed at half opacity and deaf to
// clicks while disabled; highlighted in the accent colour under the pointer and while the keys
// stand on it (then inside the theme's focus ring as well).
class MarketWatchMenuItem : public QWidget {
    Q_OBJECT
public:
    MarketWatchMenuItem(MarketWatchMenuEntry entry, QWidget* parent = nullptr);
    const MarketWatchMenuEntry& entry() const { return m_entry; }
    bool isHovered() const { return m_hovered; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current, bool ringed);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MarketWatchMenuEntry m_entry;
    bool m_hovered = false;
    bool m_current = false;
    bool m_ringed = false;
};

// The floating row menu: a rounded card of entries with dividers, 230 wide. It can be dragged
// with the primary button; `dragged` reports the movement so the page keeps its position.
// Holding the keyboard, Up and Down (Tab and Shift+Tab too) move over the enabled entries, Home
// and End go to the first and last, Enter or Space runs the current one and Escape asks to close.
class MarketWatchContextMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 480; // the height the page keeps free for it
    static constexpr int kMargin = 10;

    MarketWatchContextMenu(const QList<MarketWatchMenuEntry>& entries, QWidget* parent = nullptr);
    MarketWatchMenuItem* item(const QString& key) const;
    QStringList keys() const;
    // The entry the keys stand on (empty for none); a key of no enabled entry sets none.
    QString currentKey() const;
    void setCurrentKey(const QString& key);
    // The first enabled entry becomes the current one.
    void selectFirstEntry();

    // The menu's top-left for a pointer position, kept `kMargin` inside `area`.
    static QPoint placement(const QPoint& pointer, const QSize& area);

Q_SIGNALS:
    void dragged(const QPoint& delta);
    // Escape pressed on the menu.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setCurrent(int index, bool ringed);
    // The next enabled entry from the current one in `step`'s direction, wrapping; -1 for none.
    int enabledFrom(int from, int step) const;
    void runCurrent();

    QList<MarketWatchMenuItem*> m_items;
    int m_current = -1;
    bool m_ringed = false; // the keys moved the current entry: it wears the focus ring
    QPoint m_lastDrag;
    bool m_dragging = false;
};

} // namespace brakenvale
