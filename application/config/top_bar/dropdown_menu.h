#pragma once

#include "core/navigation/app_bar_tab.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace brakenvale {

// One row of a pop-out menu ("nav_menu_" + label): a dot, the label on at most two lines; accent
// looks when selected or highlighted. The pointer moving over the row and leaving it report
// through `hoverChanged`; a row that merely appears under a resting pointer reports nothing,
// so a menu opens with nothing highlighted.
class DropdownMenuItem : public QWidget {
    Q_OBJECT

public:
    DropdownMenuItem(QString label, bool selected, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;

Q_SIGNALS:
    void hoverChanged(bool inside);
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    bool m_selected;
    bool m_highlighted = false;
};

// The pop-out menu of a rail tab, mounted as a full-window overlay entry ("nav_dropdown_menu"):
// a 300-wide panel with the title, the number of entries and one row per entry. A click
// outside the panel, Escape and the choice of an entry call the close action; a chosen entry's
// action runs after it. Arrow Down and Up move the highlight with wrap-around (from none, Down
// gives the first and Up the second-to-last); Enter runs the highlighted entry, or does
// nothing when none is. The pointer leaving the panel keeps the last highlight.
class DropdownMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 300;
    static constexpr double kEdge = 12;

    DropdownMenu(QString title, QList<MenuItemData> entries, std::function<void()> close, std::optional<QString> chosen,
                 double maxHeight, QWidget* parent = nullptr);

    int highlightedIndex() const { return m_highlighted; }
    const QList<DropdownMenuItem*>& rows() const { return m_rows; }
    QWidget* panel() const { return m_panel; }

    // Places the panel for a tab anchored at `anchor` (window coordinates) in the window.
    void placeFor(const QPointF& anchor);
    // The panel's box: a 300-wide column from the anchor's x, 12 below the top to 12 above the
    // bottom, the panel aligned in it by where the anchor sits in the window's height.
    static QRectF placement(const QPointF& anchor, const QSizeF& window, double panelHeight);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void highlight(int index);
    void choose(int index);

    QList<MenuItemData> m_entries;
    std::function<void()> m_close;
    double m_maxHeight;
    int m_highlighted = -1;
    QWidget* m_panel;
    QList<DropdownMenuItem*> m_rows;
    QPointF m_anchor;
    bool m_placed = false;
};

} // namespace brakenvale
