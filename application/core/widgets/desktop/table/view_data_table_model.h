#pragma once

#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_table_column.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brakenvale {

// The table's model: the rows of a TableRowSource in display order (sorted or as given) over
// the active columns in the user's order. Cells are built once and kept; a live update
// rebuilds the cells of the rows it names, and only cells that differ are reported, as
// exact dataChanged spans, once per frame. A new rows list is explicit: a new generation
// resets the model; the same generation is the same list.
class ViewDataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    explicit ViewDataTableModel(QObject* parent = nullptr);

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

    // Live changes of rows (indexes in the screen's order) whose values changed in place.
    void updateRows(const QList<int>& sourceRows);
    // Reports the pending changed cells now (the frame timer calls this).
    void flushPendingChanges();
    void setFrameInterval(std::chrono::milliseconds interval) { m_frame.setInterval(interval); }

    int sourceRow(int displayRow) const;
    int displayRowOfKey(const QString& key) const; // -1 when none
    QString rowKey(int displayRow) const;
    const CellContent& cellAt(int displayRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuildOrder();
    void clearCache();
    std::vector<CellContent>& cachedRow(int sourceRow) const;

    QList<ViewTableColumn> m_columns;
    std::shared_ptr<const TableRowSource> m_rows;
    quint64 m_generation = 0;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
    std::vector<int> m_order;     // display row -> source row; empty: as given
    std::vector<int> m_displayOf; // source row -> display row (only when sorted)
    mutable std::vector<std::unique_ptr<std::vector<CellContent>>> m_cache; // by source row
    std::map<int, std::vector<char>> m_dirty; // display row -> changed columns, until the frame
    QTimer m_frame;
};

} // namespace brakenvale
