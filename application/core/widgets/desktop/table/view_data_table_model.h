#pragma once

#include "core/widgets/desktop/table/row_order.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_table_column.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTimer>

#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brakenvale {

// The table's model: the rows of a TableRowSource in display order (sorted or as given) over
// the active columns in the user's order. Rows are kept by slot; the display order is the
// slots sorted by their precomputed sort key, ties (and an unsorted table) by arrival order,
// so the place of any row is a binary search away. The order is kept in blocks (RowOrder):
// a live insert or removal costs the same at ten million rows as at a hundred thousand.
//
// Changes and the signals they give:
// - a new rows list (another generation): a reset, the only one;
// - a row inserted or removed by a live change: exact beginInsertRows / beginRemoveRows
//   ranges in the current sort and filter order;
// - a row whose sort value changed moves to its new place; the rows between its old and new
//   place are reported as changed, with the changed cells, once per frame;
// - a page appended: one insert range at the end of an unsorted table, one per run of
//   neighbouring rows in a sorted one, or, when the page lands in many places, one range at
//   the end and a layout change that merges it into place;
// - changed cells: exact dataChanged spans, once per frame;
// - a new sort: a layout change (persistent indexes follow their rows).
class ViewDataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    explicit ViewDataTableModel(QObject* parent = nullptr);
    ~ViewDataTableModel() override;

    // The active columns. A move of one column is reported as a column move, anything else
    // as a reset.
    void setColumns(const QList<ViewTableColumn>& columns);
    const QList<ViewTableColumn>& columns() const { return m_columns; }

    // A rows list of `generation`. Returns whether it was a new list (another generation).
    bool setRows(std::shared_ptr<const TableRowSource> rows, quint64 generation);
    const TableRowSource* rows() const { return m_rows.get(); }
    quint64 generation() const { return m_generation; }

    // Internal sort by a column (nothing: the screen's order). Re-applied on each new list.
    void setSort(std::optional<QString> columnId, bool ascending);

    // Live changes of rows (slots) whose values changed in place. A row whose sort value
    // changed moves to its new place; one that no longer passes the filter leaves.
    void updateRows(const QList<int>& sourceRows);
    // Rows the source has just added (new slots), in arrival order.
    // `asPage`: they are a page the screen loaded (the table re-arms its paging).
    void insertSourceRows(const std::vector<int>& slots, bool asPage = false);
    // A row the source is about to drop; its slot is still readable during the call.
    void removeSourceRow(int slot);
    // The source's filter changed: the shown rows are chosen again (a new list, so a reset).
    void refilter();
    // The source gave its rows another arrival order (LiveTableRows::arrange): one row that
    // moved is reported as a row move, any other change as one layout change; no reset.
    void rearrange();

    // Every row's cells built again (their builders read live values, such as prices, that
    // changed outside the rows): the cells that differ are reported with the next frame.
    void refreshAllRows();

    // Reports the pending changed cells now (the frame timer calls this).
    void flushPendingChanges();
    void setFrameInterval(std::chrono::milliseconds interval) { m_frame.setInterval(interval); }

    int sourceRow(int displayRow) const;
    int displayRowOfSlot(int slot) const;          // -1 when not shown
    int displayRowOfKey(const QString& key) const; // -1 when none
    QString rowKey(int displayRow) const;
    const CellContent& cellAt(int displayRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // Rows were added at once (a page or a batch), `before` rows shown before, `after` now.
    void rowsAppended(int before, int after);

private:
    struct SlotState {
        qint64 seq = 0; // arrival order
        SortValue sortKey{};
        bool shown = false;
        mutable std::unique_ptr<std::vector<CellContent>> cells{}; // built when first painted
    };

    void dropSlots();
    bool sorted() const;
    bool before(int a, int b) const; // display order of two slots
    int lowerBound(int slot) const;  // display place of `slot` in the current order
    void rebuildOrder();
    std::vector<int> freshOrder(); // the shown slots in the current sort, keys read again
    void ensureSlots(int count);
    SortValue sortKeyOf(int slot) const;
    void markChangedCells(int slot);
    void removeAt(int displayRow);
    void followShiftedRows(int at, int count); // rows inserted (count > 0) or one removed (-1) at `at`
    std::size_t insertionRuns(const std::vector<int>& added) const;
    void insertSpread(const std::vector<int>& added);
    // The shown slots by their arrival order.
    std::vector<int> slotsByArrival(const std::vector<int>& shown) const;
    // Makes `order` the display order in one layout change; persistent indexes follow their rows.
    void relayoutTo(const std::vector<int>& order);

    // Beyond this many separate places, a batch goes in through a layout change.
    static constexpr std::size_t kRunsBeforeLayout = 8;

    QList<ViewTableColumn> m_columns;
    std::shared_ptr<const TableRowSource> m_rows;
    quint64 m_generation = 0;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
    bool m_bySort = false;                    // a sort column the rows can be sorted by
    std::vector<SlotState> m_slots;           // by source slot
    RowOrder m_order;                         // display row -> slot
    std::map<int, std::vector<char>> m_dirty; // slot -> changed columns, until the frame
    int m_shiftedFirst = INT_MAX;             // display rows that show other rows since the last frame
    int m_shiftedLast = -1;
    QTimer m_frame;
};

} // namespace brakenvale
