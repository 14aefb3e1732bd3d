#pragma once

#include "core/widgets/desktop/table/column_state.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

// The table's own header: gradient band, upper-cased multi-line labels, sort icons, resize
// handles and the long-press reorder rule. Reads the column state it is given; reports
// sort clicks, resizes and drops through callbacks. Follows the table's horizontal offset.
// A Tab stop after the rows: Left and Right move the keyboard's column (ringed while Tab brought
// the keyboard here, and scrolled into view), and Space or Enter does what a click on its label
// does (sorts by it, the other way on a second press; a header of its own, a box, is tapped).
class ViewTableHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 150;

    struct Callbacks {
        std::function<void(const QString& id)> sortClicked;
        std::function<void(const QString& id, double dx)> resized;
        std::function<void(const QString& dragged, const QString& target)> dropped;
        std::function<void(bool resizing)> resizingChanged;
        // The keyboard's column moved: the table scrolls it into view.
        std::function<void(int index)> keyColumnMoved;
    };

    ViewTableHeader(const ColumnState& state, Callbacks callbacks, QWidget* parent = nullptr);

    void setGeometryInputs(double scale, double height, std::optional<double> fontSize, bool dark);
    void setSort(std::optional<QString> column, bool ascending);
    void setOffset(int x);
    void setLongPressDelay(int ms) { m_longPress.setInterval(ms); }

    std::optional<QString> resizingColumnId() const { return m_resizing; }
    std::optional<QString> dropTargetColumnId() const { return m_dropTarget; }
    std::optional<QString> draggedColumnId() const { return m_dragged; }
    // The column under x (widget coordinates), and whether x is on its resize handle.
    std::optional<int> columnAt(double x, bool* onHandle = nullptr) const;
    // The index of the column the keyboard is on (the first until an arrow moves it), or none
    // without columns.
    std::optional<int> keyColumn() const;
    // Where column `index` is drawn, in the header's coordinates.
    QRectF columnRect(int index) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    double leftOf(int column) const;
    void paintCell(QPainter& p, int column, const QRectF& cell);

    const ColumnState& m_state;
    Callbacks m_cb;
    double m_scale = 1;
    double m_height = 38;
    std::optional<double> m_fontSize;
    bool m_dark = false;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
    int m_offset = 0;
    QTimer m_longPress;
    std::optional<QString> m_pressed;
    std::optional<QString> m_resizing;
    std::optional<QString> m_dragged;
    std::optional<QString> m_dropTarget;
    std::optional<QString> m_keyColumn; // by id: it stays on its column when columns move
    double m_lastX = 0;
    double m_grabDx = 0; // where the cell was grabbed, from its left edge
    double m_dragX = 0;
};

} // namespace brakenvale
