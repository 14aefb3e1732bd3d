#include "core/widgets/desktop/table/view_data_table_model.h"

#include "core/utils/soft_assert.h"

#include <QThread>

#include <algorithm>

namespace brakenvale {

bool sortValueLess(const SortValue& a, const SortValue& b) {
    if (a.index() != b.index())
        return a.index() < b.index();
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else
                return x < std::get<T>(b);
        },
        a);
}

ViewDataTableModel::ViewDataTableModel(QObject* parent) : QAbstractTableModel(parent) {
    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrameInterval);
    connect(&m_frame, &QTimer::timeout, this, &ViewDataTableModel::flushPendingChanges);
}

void ViewDataTableModel::setColumns(const QList<ViewTableColumn>& columns) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (columns.size() == m_columns.size()) {
        bool sameOrder = true;
        for (int i = 0; i < columns.size() && sameOrder; ++i)
            sameOrder = columns[i].id == m_columns[i].id;
        if (sameOrder) {
            const bool changed = columns != m_columns;
            m_columns = columns;
            if (changed) {
                clearCache();
                if (rowCount() > 0 && columnCount() > 0)
                    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            }
            return;
        }
        // One column moved: find it and report a move, which keeps the view's state.
        for (int from = 0; from < m_columns.size(); ++from) {
            for (int to = 0; to < columns.size(); ++to) {
                if (from == to)
                    continue;
                QList<ViewTableColumn> moved = m_columns;
                moved.move(from, to);
                if (!std::equal(moved.begin(), moved.end(), columns.begin(),
                                [](const auto& a, const auto& b) { return a.id == b.id; }))
                    continue;
                const int destination = to > from ? to + 1 : to;
                beginMoveColumns({}, from, from, {}, destination);
                m_columns = columns;
                clearCache();
                m_dirty.clear();
                endMoveColumns();
                return;
            }
        }
    }
    beginResetModel();
    m_columns = columns;
    clearCache();
    m_dirty.clear();
    endResetModel();
}

bool ViewDataTableModel::setRows(std::shared_ptr<const TableRowSource> rows, quint64 generation) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    const bool newList = !m_rows || generation != m_generation;
    if (!newList && rows == m_rows)
        return false;
    beginResetModel();
    m_rows = std::move(rows);
    m_generation = generation;
    clearCache();
    m_dirty.clear();
    rebuildOrder();
    endResetModel();
    return newList;
}

void ViewDataTableModel::setSort(std::optional<QString> columnId, bool ascending) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (columnId == m_sortColumn && ascending == m_sortAscending)
        return;
    beginResetModel();
    m_sortColumn = std::move(columnId);
    m_sortAscending = ascending;
    m_dirty.clear();
    rebuildOrder();
    endResetModel();
}

void ViewDataTableModel::rebuildOrder() {
    m_order.clear();
    m_displayOf.clear();
    if (!m_rows || !m_sortColumn || !m_rows->hasSortValue())
        return;
    const int n = m_rows->rowCount();
    std::vector<SortValue> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[std::size_t(i)] = m_rows->sortValue(i, *m_sortColumn);
    m_order.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        m_order[std::size_t(i)] = i;
    const bool asc = m_sortAscending;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        return asc ? sortValueLess(values[std::size_t(a)], values[std::size_t(b)])
                   : sortValueLess(values[std::size_t(b)], values[std::size_t(a)]);
    });
    m_displayOf.resize(std::size_t(n));
    for (int d = 0; d < n; ++d)
        m_displayOf[std::size_t(m_order[std::size_t(d)])] = d;
}

void ViewDataTableModel::clearCache() {
    m_cache.clear();
    if (m_rows)
        m_cache.resize(std::size_t(m_rows->rowCount()));
}

std::vector<CellContent>& ViewDataTableModel::cachedRow(int source) const {
    auto& slot = m_cache[std::size_t(source)];
    if (!slot) {
        slot = std::make_unique<std::vector<CellContent>>();
        slot->reserve(std::size_t(m_columns.size()));
        for (const auto& column : m_columns)
            slot->push_back(m_rows->cell(source, column));
    }
    return *slot;
}

void ViewDataTableModel::updateRows(const QList<int>& sourceRows) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (!m_rows)
        return;
    const int n = m_rows->rowCount();
    for (int source : sourceRows) {
        if (source < 0 || source >= n || source >= int(m_cache.size()))
            continue;
        auto& slot = m_cache[std::size_t(source)];
        if (!slot)
            continue; // never shown: it is built fresh when it is painted
        const int display = m_order.empty() ? source : m_displayOf[std::size_t(source)];
        auto& cells = *slot;
        for (int c = 0; c < m_columns.size(); ++c) {
            CellContent next = m_rows->cell(source, m_columns[c]);
            if (next == cells[std::size_t(c)])
                continue;
            cells[std::size_t(c)] = std::move(next);
            auto& mark = m_dirty[display];
            if (mark.empty())
                mark.assign(std::size_t(m_columns.size()), 0);
            mark[std::size_t(c)] = 1;
        }
    }
    if (!m_dirty.empty() && !m_frame.isActive())
        m_frame.start();
}

void ViewDataTableModel::flushPendingChanges() {
    m_frame.stop();
    auto dirty = std::move(m_dirty);
    m_dirty.clear();
    const QList<int> roles{Qt::DisplayRole};
    for (const auto& [row, marks] : dirty) {
        int c = 0;
        const int count = int(marks.size());
        while (c < count) {
            if (!marks[std::size_t(c)]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < count && marks[std::size_t(c)])
                ++c;
            Q_EMIT dataChanged(index(row, start), index(row, c - 1), roles);
        }
    }
}

int ViewDataTableModel::sourceRow(int displayRow) const {
    return m_order.empty() ? displayRow : m_order[std::size_t(displayRow)];
}

int ViewDataTableModel::displayRowOfKey(const QString& key) const {
    if (!m_rows)
        return -1;
    for (int d = 0; d < rowCount(); ++d) {
        if (m_rows->rowKey(sourceRow(d)) == key)
            return d;
    }
    return -1;
}

QString ViewDataTableModel::rowKey(int displayRow) const {
    return m_rows ? m_rows->rowKey(sourceRow(displayRow)) : QString();
}

const CellContent& ViewDataTableModel::cellAt(int displayRow, int column) const {
    return cachedRow(sourceRow(displayRow))[std::size_t(column)];
}

int ViewDataTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_rows ? 0 : m_rows->rowCount();
}

int ViewDataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ViewDataTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    return cellAt(index.row(), index.column()).displayText();
}

QVariant ViewDataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].label;
}

} // namespace brakenvale
