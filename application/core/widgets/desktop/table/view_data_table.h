#pragma once

#include "core/widgets/desktop/table/column_state.h"
#include "core/widgets/desktop/table/paging_triggers.h"
#include "core/widgets/desktop/table/table_row_source.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTableView;

namespace brakenvale {

class ViewDataTableModel;
class ViewTableDelegate;
class ViewTableHeader;
class ThemeFollower;
class ThemePalette;

// A replacement for the table's card: fill, border and corner radius.
struct TableDecoration {
    QColor color{};
    QColor borderColor{};
    double borderWidth = 1;
    double radius = 12;
    bool operator==(const TableDecoration&) const = default;
};

// What a screen gives the table besides its rows. Callbacks receive the row's slot: its index
// in the screen's order for TableRows, its slot for LiveTableRows (`row(slot)` resolves both).
struct ViewDataTableOptions {
    QList<ViewTableColumn> columns{};
    bool forceDark = false; // dark even when the window's theme is light
    QString emptyMessage = QStringLiteral("No data found");
    // Replaces the default empty state (the empty-data picture over `emptyMessage`); taken over.
    QWidget* emptyContent = nullptr;
    // Height of the empty state when the table is shrink-wrapped.
    double emptyStateHeight = 280;
    double rowHeight = 36;
    // Every row `rowHeight` tall: the view keeps no state per row, so that adding or removing a
    // row costs the same however long the list. A screen that sizes or hides rows one by one
    // through the view's vertical header turns it off.
    bool uniformRowHeights = true;
    std::optional<double> headerHeight{};
    std::optional<double> headerFontSize{};
    double cellFontSize = 13;
    bool stretchColumns = true;
    bool fillAvailableWidth = false; // the card at least as wide as the view
    // As tall as its rows (no vertical scrolling: the page around it scrolls); no paging.
    bool shrinkWrap = false;
    // The card at the top left of the space instead of top centre.
    bool alignTopLeft = false;
    // Replaces the card's look.
    std::optional<TableDecoration> decoration{};
    bool showRowDividers = true;
    // Off: a press neither selects, tints nor taps a row (rows of editors and tick boxes, where a
    // tint would read as a tick); a link or a cell with a tap of its own still takes its press.
    bool enableRowInteraction = true;
    double loadMoreDistance = table_paging::kLoadMoreDistance;
    std::optional<int> prefetchRows{};
    bool autoFitColumns = false;
    QHash<QString, QString> fitExtraTexts{};
    std::optional<QString> selectedRowKey{};
    std::optional<QString> initialSortColumn{}; // in the direction of `sortAscending`
    // External sorting: the screen sorts; overrides internal sorting.
    std::function<void(const QString& columnId, bool ascending)> onSort;
    std::optional<QString> sortColumn{};
    bool sortAscending = true;
    // Columns at their displayed widths, in the user's order.
    std::function<QWidget*(const QList<ViewTableColumn>& columns)> footerBuilder;
    std::function<void(int row)> onRowTap;
    // Also the menu key (Shift+F10) on the selected row.
    std::function<void(int row)> onRowSecondaryTap;
    // Also Enter on the selected row.
    std::function<void(int row)> onRowDoubleTap;
    std::function<void()> onLoadMore;
    // A header dropped on another: the screen reorders its columns (and hands them back with
    // setColumns) instead of the table reordering them itself.
    std::function<void(const QString& dragged, const QString& target)> onColumnDrop;
};

// The one data table of every list: a QTableView over ViewDataTableModel painted by one
// delegate, under a header of our own and over an optional footer, both following the
// horizontal scroll. Owns only view state: column order and widths, internal sort,
// selection, hover and the paging triggers.
class ViewDataTable : public QWidget {
    Q_OBJECT
public:
    explicit ViewDataTable(ViewDataTableOptions options, QWidget* parent = nullptr);
    ~ViewDataTable() override;

    // Shows or hides the theme's focus ring round the card: the table shows it itself while Tab
    // has brought the keyboard to it; a holder that takes the keyboard for the table shows it so.
    void setFocusFrameShown(bool shown);

    // A rows list; a new `generation` is a new list (re-sort, paging reset, content fit). A
    // LiveTableRows handed here reports its later upserts, removals and pages itself.
    void setRows(std::shared_ptr<const TableRowSource> rows, quint64 generation);
    // Live changes of rows in place: only changed cells repaint, once per frame.
    void updateRows(const QList<int>& sourceRows);
    void setColumns(const QList<ViewTableColumn>& columns);
    // Drops the widths the user dragged: every column back at its declared (or fitted) width.
    void resetColumnWidths();
    void setOnLoadMore(std::function<void()> onLoadMore);
    void setExternalSort(std::optional<QString> column, bool ascending);
    // Forces the dark palette (or stops forcing it); otherwise the table follows the theme
    // controller of its window.
    void setDark(bool dark);
    // The dark palette when forced, else the theme of the window the table is in.
    ThemePalette themePalette() const;

    const ColumnState& columnState() const { return m_columns; }
    double scale() const { return m_scale; }
    std::optional<QString> selectedKey() const { return m_selectedKey; }
    const table_paging::PagingFlags& pagingFlags() const { return m_paging; }
    std::optional<QString> activeSortColumn() const;
    bool activeSortAscending() const;

    ViewDataTableModel& model() { return *m_model; }
    QTableView& view() { return *m_view; }
    ViewTableHeader& header() { return *m_header; }
    QWidget* footer() const { return m_footer; }
    QWidget* emptyState() const { return m_empty; }
    // The card as drawn: as wide as the columns (or the view with `fillAvailableWidth`).
    QRectF cardRect() const { return m_card; }

    QSize sizeHint() const override;

    // Header actions, as the header reports them.
    void headerClicked(const QString& columnId);
    void reorderColumns(const QString& dragged, const QString& target);
    void resizeColumn(const QString& id, double dx);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    double viewportWidth() const;
    void relayout();
    void placeParts();
    int shrinkWrapHeight() const;
    int borderInset() const;
    void updateEmptyState();
    void applyContentFit();
    void applyWidths();
    void rebuildFooter();
    void moveSelection(int delta);
    void scrollHorizontal(int delta);
    // Scrolls sideways the least that shows column `index` (its left edge when it is wider).
    void showColumn(int index);
    // Runs `action` with the selected row, as a key asks; false (the key left to others) when
    // there is no action or no selected row shown.
    bool actOnSelectedRow(const std::function<void(int row)>& action, QKeyEvent* e);
    void onVerticalScroll();
    void scheduleAutoLoadCheck();
    table_paging::ScrollGeometry geometry() const;
    bool internalSorting() const;
    void rowClicked(int displayRow, Qt::MouseButton button, bool doubleClick, const QPoint& pos);
    // A press on a link, or on a cell with a tap of its own, goes to that cell: true when one took it.
    bool tapCell(const QPoint& pos);
    // The column of the keyboard's cell on the selected row: the one the arrows chose, else the
    // row's first cell with a tap of its own, else the first; -1 without a selected row shown.
    int keyboardColumn() const;
    QModelIndex keyboardCell() const;
    // The parts of that cell the keyboard stops on, in the cell's coordinates (at least one).
    QList<QRectF> keyboardParts(const QModelIndex& index, QSizeF cell) const;
    QSizeF cellSize(const QModelIndex& index) const;
    // To the next part of the keyboard's cell, or on to the next cell, `delta` (+1, -1) sideways.
    void moveKeyboardColumn(int delta);
    // What a click on the keyboard's cell does when that cell has a tap of its own: true when it had.
    bool tapKeyboardCell(QKeyEvent* e);
    bool dark() const; // the flag of the painters of the header and the cells

    ViewDataTableOptions m_options;
    ColumnState m_columns;
    std::unique_ptr<ViewDataTableModel> m_model;
    ViewTableDelegate* m_delegate = nullptr;
    ViewTableHeader* m_header = nullptr;
    QTableView* m_view = nullptr;
    QWidget* m_footerBox = nullptr;
    QWidget* m_footer = nullptr;
    QWidget* m_empty = nullptr;
    QRectF m_card;
    double m_scale = 1;
    int m_hovered = -1;
    std::optional<QString> m_selectedKey;
    // Where a row's tap took the keyboard (a dialog the row opened), until the next press.
    QPointer<QWidget> m_focusAfterTap;
    std::optional<int> m_keyColumn;
    int m_keyPart = 0;
    bool m_keyboardCellShown = false; // the keys moved in the table since its last press
    // The theme's focus ring round the card, over the header and rows, while Tab has brought the
    // keyboard to the table.
    QWidget* m_focusFrame = nullptr;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
    table_paging::PagingFlags m_paging;
    int m_lastRowCount = 0;
    bool m_resizing = false;
    ThemeFollower* m_theme = nullptr;
};

} // namespace brakenvale
