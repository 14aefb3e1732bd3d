/*
 * Shows a row source as a flat Qt table, filtered and sorted, and turns live changes into narrow
 * model signals. Rows are known by their slot in the source; m_slots holds what is remembered of
 * each slot, and m_order lists the shown slots from top to bottom. Places are found by binary
 * search, so m_order must agree with before(), which reads the remembered keys and arrival numbers
 * and not the source. Inserts and removals are signalled at once, while changed cells and rows
 * moved by a new sort key are collected in m_dirty and the m_shifted range until the frame timer
 * flushes them. The changing methods are to be called on the model's own thread.
 */
#include "core/widgets/desktop/table/view_data_table_model.h"

#include "core/utils/let_go_off_thread.h"
#include "core/utils/soft_assert.h"
#include "core/widgets/desktop/table/sort_order.h"

#include <QThread>

#include <algorithm>
#include <climits>

namespace brakenvale {

namespace {

// Two keys are the same when neither sorts before the other, so a change that makes no difference
// to the order moves no row.
bool sameSortValue(const SortValue& a, const SortValue& b) {
    return !sortValueLess(a, b) && !sortValueLess(b, a);
}

} // namespace

ViewDataTableModel::ViewDataTableModel(QObject* parent) : QAbstractTableModel(parent) {
    // Single shot: updateRows starts it when there is something to report, so an idle table has no
    // timer running.
    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrameInterval);
    connect(&m_frame, &QTimer::timeout, this, &ViewDataTableModel::flushPendingChanges);
}

ViewDataTableModel::~ViewDataTableModel() {
    if (m_rows)
        m_rows->attachModel(this, false);
    dropSlots();
}

// The slots are emptied; those of a long list are freed on a worker. Built cells may hold what a
// screen gave their actions, so they go here, on the UI thread: only the painted rows have any.
void ViewDataTableModel::dropSlots() {
    for (SlotState& s : m_slots)
        s.cells.reset();
    letGoOffThreadIfLong(m_slots, m_slots.size());
}

// Picks the gentlest signal that fits: changed data when the ids keep their order, a column move
// when one column changed place, and a full reset for anything else.
void ViewDataTableModel::setColumns(const QList<ViewTableColumn>& columns) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    const auto dropCells = [this] {
        for (auto& s : m_slots)
            s.cells.reset();
    };
    if (columns.size() == m_columns.size()) {
        bool sameOrder = true;
        for (int i = 0; i < columns.size() && sameOrder; ++i)
            sameOrder = columns[i].id == m_columns[i].id;
        if (sameOrder) {
            const bool changed = columns != m_columns;
            m_columns = columns;
            if (changed) {
                // Built cells are stored by column position and made from the old columns, so they
                // are thrown away. Marks in m_dirty may stay, since the count and order of columns
                // are the same here.
                dropCells();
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
                // Qt counts the destination before the column is taken out. Going from A, B, C to
                // B, C, A finds from 0 and to 2, which must be reported as destination 3; a move
                // to the left needs no such step.
                const int destination = to > from ? to + 1 : to;
                beginMoveColumns({}, from, from, {}, destination);
                m_columns = columns;
                dropCells();
                // The marks are kept by column position and would point at the wrong columns after
                // the move.
                m_dirty.clear();
                endMoveColumns();
                return;
            }
        }
    }
    beginResetModel();
    m_columns = columns;
    dropCells();
    m_dirty.clear();
    endResetModel();
}

bool ViewDataTableModel::sorted() const {
    // Set by freshOrder together with the stored keys, so it tells how m_order was really made,
    // not merely that a sort column is chosen.
    return m_bySort;
}

SortValue ViewDataTableModel::sortKeyOf(int slot) const {
    // Needs both a source and a sort column; callers ask only when sorting is in force.
    return m_rows->sortValue(slot, *m_sortColumn);
}

// Order of two slots by stored key, then by arrival number. The direction turns only the keys
// around: descending, keys 5 (arrival 2), 5 (arrival 1) and 9 show as 9, 5 (arrival 1), 5 (arrival
// 2).
bool ViewDataTableModel::before(int a, int b) const {
    const SlotState& x = m_slots[std::size_t(a)];
    const SlotState& y = m_slots[std::size_t(b)];
    if (sorted()) {
        if (sortValueLess(x.sortKey, y.sortKey))
            return m_sortAscending;
        if (sortValueLess(y.sortKey, x.sortKey))
            return !m_sortAscending;
    }
    return x.seq < y.seq;
}

int ViewDataTableModel::lowerBound(int slot) const {
    // Gives the first display row that does not go before the slot: where a shown row stands, or
    // where a hidden one would go in. The slot's key and arrival number must be set first, and
    // m_order must be sorted by the same rule.
    return m_order.partitionPoint(0, m_order.size(), [this, slot](int shown) { return before(shown, slot); });
}

void ViewDataTableModel::ensureSlots(int count) {
    // Only grows, never shrinks. Growing may move the states, so no reference into m_slots may be
    // kept across this call.
    if (int(m_slots.size()) < count)
        m_slots.resize(std::size_t(count));
}

void ViewDataTableModel::rebuildOrder() {
    m_order.assign(freshOrder());
}

// Returns the order without touching m_order, but it does renew m_bySort and the keys of the shown
// slots. The caller must then put the result in place, or lookups would search the old order by
// new keys.
std::vector<int> ViewDataTableModel::freshOrder() {
    m_bySort = m_rows && m_sortColumn && m_rows->hasSortValue();
    if (!m_rows)
        return {};
    const bool bySort = m_bySort;
    // Each shown row's key is read once; the order is made from plain keys (sort_order.h).
    std::vector<SortItem> items;
    items.reserve(m_slots.size());
    for (int s = 0; s < int(m_slots.size()); ++s) {
        SlotState& state = m_slots[std::size_t(s)];
        if (!state.shown)
            continue;
        state.sortKey = bySort ? sortKeyOf(s) : SortValue{};
        // The item points at the key inside m_slots, which must not be resized until the sort is
        // done.
        items.push_back(SortItem{&state.sortKey, state.seq, s});
    }
    // Without a sort the keys are all empty and the arrival numbers decide, always ascending
    // whatever direction was last chosen.
    return sortedItemIds(std::move(items), !bySort || m_sortAscending);
}

// Returns true only for a new list, that is the first source or another generation. A different
// source of the same generation also resets the model but returns false.
bool ViewDataTableModel::setRows(std::shared_ptr<const TableRowSource> rows, quint64 generation) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    const bool newList = !m_rows || generation != m_generation;
    if (!newList && rows == m_rows)
        return false;
    beginResetModel();
    if (m_rows)
        m_rows->attachModel(this, false);
    m_rows = std::move(rows);
    if (m_rows)
        m_rows->attachModel(this, true);
    m_generation = generation;
    dropSlots();
    // Marks and shifted rows speak of the old slots and display rows, so they must not outlive the
    // reset.
    m_dirty.clear();
    m_shiftedFirst = INT_MAX;
    m_shiftedLast = -1;
    if (m_rows) {
        const int n = m_rows->rowCount();
        // For 1000 rows this reserves 1564 slots.
        m_slots.reserve(std::size_t(n) + std::size_t(n) / 2 + 64); // live lists grow without copying
        m_slots.resize(std::size_t(n));
        for (int s = 0; s < n; ++s) {
            SlotState& state = m_slots[std::size_t(s)];
            // A slot may hold no row; hasRow is asked first so that the filter is not run on an
            // empty one.
            state.shown = m_rows->hasRow(s) && m_rows->accepts(s);
            state.seq = m_rows->arrivalOrder(s);
        }
    }
    rebuildOrder();
    endResetModel();
    return newList;
}

void ViewDataTableModel::refilter() {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (!m_rows)
        return;
    // The slots, with their built cells and arrival numbers, are kept; only which rows are shown,
    // and the order made from that, are worked out again.
    beginResetModel();
    ensureSlots(m_rows->rowCount());
    for (int s = 0; s < int(m_slots.size()); ++s)
        m_slots[std::size_t(s)].shown = m_rows->hasRow(s) && m_rows->accepts(s);
    m_dirty.clear();
    m_shiftedFirst = INT_MAX;
    m_shiftedLast = -1;
    rebuildOrder();
    endResetModel();
}

void ViewDataTableModel::setSort(std::optional<QString> columnId, bool ascending) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (columnId == m_sortColumn && ascending == m_sortAscending)
        return;
    // The new order is made aside; the view reads the old one until the layout change.
    m_sortColumn = std::move(columnId);
    m_sortAscending = ascending;
    // No column means a return to arrival order. Going through a layout change instead of a reset
    // lets persistent indexes, such as a selection, follow their rows.
    relayoutTo(freshOrder());
}

void ViewDataTableModel::insertSourceRows(const std::vector<int>& slots, bool asPage) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (!m_rows)
        return;
    const int before = rowCount();
    ensureSlots(m_rows->rowCount());
    const bool bySort = sorted();
    std::vector<int> added;
    added.reserve(slots.size());
    for (int s : slots) {
        // A row already shown is passed over: putting it in again would list its slot twice in
        // m_order.
        if (s < 0 || s >= int(m_slots.size()) || m_slots[std::size_t(s)].shown || !m_rows->hasRow(s))
            continue;
        SlotState& state = m_slots[std::size_t(s)];
        // Cells built for an earlier showing of this slot may be out of date, so they are built
        // anew when next painted.
        state.cells.reset();
        state.seq = m_rows->arrivalOrder(s);
        if (!m_rows->accepts(s))
            continue;
        state.sortKey = bySort ? sortKeyOf(s) : SortValue{};
        added.push_back(s);
    }
    // Sorted like the table itself, so neighbours in the batch land next to each other and the
    // rows go in from top to bottom. `this->` is needed because the local row count hides the
    // method before().
    std::sort(added.begin(), added.end(), [this](int a, int b) { return this->before(a, b); });
    added.erase(std::unique(added.begin(), added.end()), added.end()); // a batch may name a row twice
    // There can be no more runs than rows, so the searches that count them are spent only on a
    // batch larger than the limit.
    if (added.size() > kRunsBeforeLayout && bySort && insertionRuns(added) > kRunsBeforeLayout) {
        insertSpread(added);
        if (asPage)
            Q_EMIT rowsAppended(before, rowCount());
        return;
    }
    // In order, each run of rows that land next to each other goes in as one range; every
    // range is exact for the rows already inserted.
    std::size_t i = 0;
    while (i < added.size()) {
        // With keys 10, 20, 30 shown and 12, 15, 25 added, 12 and 15 both land at row 1 and go in
        // as rows 1 to 2. Then 25 is looked up in the grown order and goes in at row 4.
        const int at = lowerBound(added[i]);
        std::size_t j = i + 1;
        while (j < added.size() && lowerBound(added[j]) == at)
            ++j;
        beginInsertRows({}, at, at + int(j - i) - 1);
        for (std::size_t k = i; k < j; ++k)
            m_slots[std::size_t(added[k])].shown = true;
        m_order.insert(at, added.data() + i, int(j - i));
        followShiftedRows(at, int(j - i));
        endInsertRows();
        i = j;
    }
    if (asPage)
        Q_EMIT rowsAppended(before, rowCount());
}

// Counts the places at which the sorted batch would go in, without inserting. Adding 12, 15, 25 to
// 10, 20, 30 gives places 1, 1, 2 and so two runs. The batch must be sorted, or equal places would
// not be neighbours.
std::size_t ViewDataTableModel::insertionRuns(const std::vector<int>& added) const {
    std::size_t runs = 0;
    int last = -1;
    for (int s : added) {
        const int at = lowerBound(s);
        if (at != last)
            ++runs;
        last = at;
    }
    return runs;
}

// Many rows spread over a sorted order: one exact insert range at the end, then a layout
// change that merges them into place (persistent indexes follow their rows). Two signals
// instead of one insert per place.
void ViewDataTableModel::insertSpread(const std::vector<int>& added) {
    const int n = rowCount();
    beginInsertRows({}, n, n + int(added.size()) - 1);
    for (int s : added)
        m_slots[std::size_t(s)].shown = true;
    m_order.insert(n, added.data(), int(added.size()));
    endInsertRows();
    std::vector<int> merged = m_order.toVector();
    // Both parts are already sorted, the old rows before n and the added ones from n on, which is
    // what a merge requires; it spares a full sort.
    std::inplace_merge(merged.begin(), merged.begin() + n, merged.end(), [this](int a, int b) { return before(a, b); });
    relayoutTo(std::move(merged));
}

// Replaces the order by another arrangement of the same shown slots. Each persistent index is
// remembered by its slot and then pointed at that slot's new display row.
void ViewDataTableModel::relayoutTo(const std::vector<int>& order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> persistentSlots;
    persistentSlots.reserve(std::size_t(persistent.size()));
    // Must be read before m_order is replaced, as the row numbers of the old indexes mean nothing
    // in the new order.
    for (const QModelIndex& i : persistent)
        persistentSlots.push_back(m_order[i.row()]);
    m_order.assign(order);
    if (!persistent.isEmpty()) {
        // The order turned inside out: for order 2, 0, 1 slot 0 is at display row 1, so an index
        // on slot 0 moves there. It is built only when there are indexes to move.
        std::vector<int> displayOf(m_slots.size(), -1);
        for (int d = 0; d < int(order.size()); ++d)
            displayOf[std::size_t(order[std::size_t(d)])] = d;
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (int i = 0; i < persistent.size(); ++i)
            moved << index(displayOf[std::size_t(persistentSlots[std::size_t(i)])], persistent[i].column());
        changePersistentIndexList(persistent, moved);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> ViewDataTableModel::slotsByArrival(const std::vector<int>& shown) const {
    std::vector<int> next;
    next.reserve(shown.size());
    if (shown.empty())
        return next;
    // An arrangement numbers the rows 0, 1, 2 ... in its order: where the numbers lie close
    // together, each row is put straight at its number's place, with no sort of 100,000 rows.
    qint64 low = m_slots[std::size_t(shown.front())].seq;
    qint64 high = low;
    for (const int s : shown) {
        low = std::min(low, m_slots[std::size_t(s)].seq);
        high = std::max(high, m_slots[std::size_t(s)].seq);
    }
    // The limit keeps the helper array to at most twice as many places as there are rows. Slots 7,
    // 8, 9 with numbers 4, 2, 5 fill four places as 8, -1, 7, 9, which gives the order 8, 7, 9.
    if (high - low < 2 * qint64(shown.size())) {
        std::vector<int> at(std::size_t(high - low + 1), -1);
        bool unique = true;
        for (const int s : shown) {
            int& place = at[std::size_t(m_slots[std::size_t(s)].seq - low)];
            // A place already taken means two rows share a number; one would be lost here, so the
            // sort below does the work instead.
            unique = unique && place < 0;
            place = s;
        }
        if (unique) {
            for (const int s : at)
                if (s >= 0)
                    next.push_back(s);
            return next;
        }
    }
    // Otherwise the numbers are sorted beside their slots, not through each slot's state; rows of
    // one number keep the order they had.
    std::vector<std::pair<qint64, int>> bySeq;
    bySeq.reserve(shown.size());
    for (const int s : shown)
        bySeq.emplace_back(m_slots[std::size_t(s)].seq, s);
    std::stable_sort(bySeq.begin(), bySeq.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [seq, s] : bySeq)
        next.push_back(s);
    return next;
}

// Takes over new arrival numbers from the source and reports the smallest change that explains the
// new order. Under a sort the numbers settle only rows with equal keys.
void ViewDataTableModel::rearrange() {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (!m_rows)
        return;
    const std::vector<int> shown = m_order.toVector();
    for (int s : shown)
        m_slots[std::size_t(s)].seq = m_rows->arrivalOrder(s);
    std::vector<int> next;
    if (sorted()) {
        next = shown;
        std::stable_sort(next.begin(), next.end(), [this](int a, int b) { return before(a, b); });
    } else {
        next = slotsByArrival(shown);
    }
    // Besides saving work, this keeps the two loops below in range: they have no bounds check and
    // stop only because the lists differ somewhere. It also covers an empty table.
    if (next == shown)
        return;
    int first = 0;
    while (shown[std::size_t(first)] == next[std::size_t(first)])
        ++first;
    int last = int(shown.size()) - 1;
    while (shown[std::size_t(last)] == next[std::size_t(last)])
        --last;
    const auto o = shown.begin();
    const auto x = next.begin();
    // One row went down from `first` to `last`, the rows between moving up by one.
    if (next[std::size_t(last)] == shown[std::size_t(first)] && std::equal(o + first + 1, o + last + 1, x + first)) {
        // From A, B, C, D to A, C, D, B first is 1 and last is 3. Qt wants the row before which B
        // lands, counted before the move, hence last + 1 = 4.
        beginMoveRows({}, first, first, {}, last + 1);
        m_order.move(first, last);
        endMoveRows();
        return;
    }
    // One row went up from `last` to `first`.
    if (next[std::size_t(first)] == shown[std::size_t(last)] && std::equal(o + first, o + last, x + first + 1)) {
        // From A, B, C, D to A, D, B, C row 3 moves to before row 1; going up, the destination
        // needs no correction.
        beginMoveRows({}, last, last, {}, first);
        m_order.move(last, first);
        endMoveRows();
        return;
    }
    relayoutTo(next);
}

void ViewDataTableModel::removeAt(int displayRow) {
    // Read first, since after the erase this display row belongs to another slot.
    const int slot = m_order[displayRow];
    beginRemoveRows({}, displayRow, displayRow);
    m_order.erase(displayRow);
    followShiftedRows(displayRow, -1);
    SlotState& state = m_slots[std::size_t(slot)];
    state.shown = false;
    state.cells.reset();
    state.sortKey = SortValue{};
    // A hidden row has no cell to repaint, and if it comes back its cells are built afresh.
    m_dirty.erase(slot);
    endRemoveRows();
}

// The rows that show other rows since the last frame are display rows: an insert or a removal
// before or among them moves them, so the frame reports the rows they have become.
void ViewDataTableModel::followShiftedRows(int at, int count) {
    // An empty range, or a change below it, needs nothing. With rows 3 to 6 marked, two rows
    // inserted at 1 make it 5 to 8 and two at 4 make it 3 to 8; a removal at 1 makes it 2 to 5 and
    // one at 4 makes it 3 to 5. Removals come one row at a time.
    if (m_shiftedLast < 0 || at > m_shiftedLast)
        return;
    if (count < 0 && at >= m_shiftedFirst) {
        --m_shiftedLast; // one of them left
    } else {
        if (at <= m_shiftedFirst)
            m_shiftedFirst += count;
        m_shiftedLast += count;
    }
    if (m_shiftedLast < m_shiftedFirst) {
        m_shiftedFirst = INT_MAX;
        m_shiftedLast = -1;
    }
}

void ViewDataTableModel::removeSourceRow(int slot) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (slot < 0 || slot >= int(m_slots.size()) || !m_slots[std::size_t(slot)].shown)
        return;
    // The search uses the remembered key and arrival number, so the row is found even when the
    // source has already changed or dropped it.
    const int at = lowerBound(slot);
    BV_SOFT_ASSERT(at < m_order.size() && m_order[at] == slot, "table order lost a row");
    removeAt(at);
}

// Rebuilds only the cells the source says may have changed and marks those that really differ. The
// new content is stored at once; the signal waits for the frame.
void ViewDataTableModel::markChangedCells(int slot) {
    auto& holder = m_slots[std::size_t(slot)].cells;
    if (!holder)
        return; // never shown: it is built fresh when it is painted
    auto& cells = *holder;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_rows->cellMayHaveChanged(slot, m_columns[c]))
            continue;
        CellContent next = m_rows->cell(slot, m_columns[c]);
        if (next == cells[std::size_t(c)])
            continue;
        cells[std::size_t(c)] = std::move(next);
        // Kept by slot and not by display row, so the mark stays with its row if that row moves
        // before the frame.
        auto& mark = m_dirty[slot];
        if (mark.empty())
            mark.assign(std::size_t(m_columns.size()), 0);
        mark[std::size_t(c)] = 1;
    }
}

void ViewDataTableModel::refreshAllRows() {
    if (!m_rows)
        return;
    QList<int> all;
    const int n = std::min(m_rows->rowCount(), int(m_slots.size()));
    all.reserve(n);
    // Only rows now shown are asked again: one that no longer passes the filter leaves, but a
    // hidden one that would now pass is not brought in.
    for (int slot = 0; slot < n; ++slot)
        if (m_slots[std::size_t(slot)].shown)
            all.append(slot);
    updateRows(all);
}

void ViewDataTableModel::updateRows(const QList<int>& sourceRows) {
    BV_SOFT_ASSERT(thread() == QThread::currentThread(), "table model changed off its thread");
    if (!m_rows)
        return;
    const int n = m_rows->rowCount();
    const bool bySort = sorted();
    std::vector<int> arrived;
    // A live batch's rows lie all over the slots: each slot's state is asked for a few rows
    // ahead, so that their fetches overlap.
    constexpr qsizetype kAhead = 8;
    for (qsizetype i = 0; i < sourceRows.size(); ++i) {
        if (i + kAhead < sourceRows.size()) {
            const int next = sourceRows[i + kAhead];
            // The number comes straight from the caller, so it is checked before it is used as an
            // index, just as in the loop proper.
            if (next >= 0 && next < int(m_slots.size()))
                __builtin_prefetch(&m_slots[std::size_t(next)]);
        }
        const int slot = sourceRows[i];
        if (slot < 0 || slot >= n || slot >= int(m_slots.size()))
            continue;
        SlotState& state = m_slots[std::size_t(slot)];
        const bool passes = m_rows->hasRow(slot) && m_rows->accepts(slot);
        if (!state.shown) {
            if (passes)
                arrived.push_back(slot);
            continue;
        }
        if (!passes) {
            removeSourceRow(slot);
            continue;
        }
        if (bySort) {
            SortValue next = sortKeyOf(slot);
            if (!sameSortValue(next, state.sortKey)) {
                // The old place must be looked up before the new key is stored; afterwards the row
                // stands out of order and a search across it could go wrong.
                const int from = lowerBound(slot);
                state.sortKey = std::move(next);
                const int last = m_order.size() - 1;
                const auto goesBefore = [this, slot](int shown) { return before(shown, slot); };
                int to = from;
                // Only the side the row moves to is searched, leaving out the row itself. With
                // keys 10, 20, 30, 40, changing 10 to 35 finds 3 among the rows after it, less one
                // for the place it leaves, so row 2. Changing 40 to 15 finds row 1 directly.
                if (from < last && before(m_order[from + 1], slot))
                    to = m_order.partitionPoint(from + 1, m_order.size(), goesBefore) - 1;
                else if (from > 0 && before(slot, m_order[from - 1]))
                    to = m_order.partitionPoint(0, from, goesBefore);
                if (to != from) {
                    // The rows from the old place to the new one now show other rows: they are
                    // reported as changed at the frame. A row move would cost the view's row
                    // bookkeeping time in proportion to all rows, on every tick.
                    m_order.move(from, to);
                    m_shiftedFirst = std::min(m_shiftedFirst, std::min(from, to));
                    m_shiftedLast = std::max(m_shiftedLast, std::max(from, to));
                }
            }
        }
        markChangedCells(slot);
    }
    if (!arrived.empty())
        insertSourceRows(arrived);
    // A running timer is left alone: restarting it on each update would let a steady stream put
    // the frame off without end.
    if ((!m_dirty.empty() || m_shiftedLast >= 0) && !m_frame.isActive())
        m_frame.start();
}

void ViewDataTableModel::flushPendingChanges() {
    // Stops a frame still waiting when this is called directly, as its changes go out now.
    m_frame.stop();
    if (m_shiftedLast >= 0) {
        // Held to the rows that exist now; in an empty table both ends become -1 and nothing is
        // sent.
        const int first = std::min(m_shiftedFirst, rowCount() - 1);
        const int last = std::min(m_shiftedLast, rowCount() - 1);
        m_shiftedFirst = INT_MAX;
        m_shiftedLast = -1;
        if (first >= 0 && last >= first && columnCount() > 0)
            Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
    }
    // Taken out before any signal, so that changes made by a receiver gather for the next frame
    // and do not disturb this loop. `rows` points into `dirty`, which must live until the end.
    auto dirty = std::move(m_dirty);
    m_dirty.clear();
    std::vector<std::pair<int, const std::vector<char>*>> rows;
    rows.reserve(dirty.size());
    for (const auto& [slot, marks] : dirty) {
        // Slots become display rows only now, after any moves since they were marked; a row no
        // longer shown gives -1 and is left out.
        const int row = displayRowOfSlot(slot);
        if (row >= 0)
            rows.emplace_back(row, &marks);
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const QList<int> roles{Qt::DisplayRole};
    for (const auto& [row, marksPtr] : rows) {
        const auto& marks = *marksPtr;
        int c = 0;
        const int count = std::min(int(marks.size()), columnCount());
        while (c < count) {
            if (!marks[std::size_t(c)]) {
                ++c;
                continue;
            }
            // Marked neighbours go out as one range: marks 0, 1, 1, 0, 1 give columns 1 to 2 and
            // then column 4.
            const int start = c;
            while (c < count && marks[std::size_t(c)])
                ++c;
            Q_EMIT dataChanged(index(row, start), index(row, c - 1), roles);
        }
    }
}

int ViewDataTableModel::sourceRow(int displayRow) const {
    // There is no range check, so the display row must be one that exists now.
    return m_order[displayRow];
}

int ViewDataTableModel::displayRowOfSlot(int slot) const {
    if (slot < 0 || slot >= int(m_slots.size()) || !m_slots[std::size_t(slot)].shown)
        return -1;
    const int at = lowerBound(slot);
    // The row found is compared with the slot, so a failed search yields -1 and never another
    // row's number.
    return at < m_order.size() && m_order[at] == slot ? at : -1;
}

int ViewDataTableModel::displayRowOfKey(const QString& key) const {
    if (!m_rows)
        return -1;
    const int slot = m_rows->slotOfKey(key);
    if (slot >= 0)
        return displayRowOfSlot(slot);
    // -1 ends the search at once. Any lower number leads to the scan below, which compares the key
    // of each shown row and so takes time in proportion to them.
    if (slot == -1)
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

// The first read of a row builds its cells for all columns and keeps them, even though the method
// is const. The reference lasts only until those cells are dropped or changed, so it should not be
// held across a change to the model.
const CellContent& ViewDataTableModel::cellAt(int displayRow, int column) const {
    const int slot = sourceRow(displayRow);
    auto& holder = m_slots[std::size_t(slot)].cells;
    if (!holder) {
        holder = std::make_unique<std::vector<CellContent>>();
        holder->reserve(std::size_t(m_columns.size()));
        for (const auto& c : m_columns)
            holder->push_back(m_rows->cell(slot, c));
    }
    return (*holder)[std::size_t(column)];
}

int ViewDataTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: Qt asks with a valid parent to learn about child rows, and a cell has none.
    return parent.isValid() ? 0 : m_order.size();
}

int ViewDataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ViewDataTableModel::data(const QModelIndex& index, int role) const {
    // Refuses indexes that are invalid, out of range or from another model before cellAt, which
    // checks nothing itself.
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
