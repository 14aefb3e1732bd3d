#pragma once

#include "core/state/live_row_place.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/desktop/table/table_row_source.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brakenvale {

struct LiveReadMemory;

// A read of rows sent while a keyed live list is shown (a next page, a quiet resync of the first
// page). Its reply may have been read by the server before live changes that reach the list
// ahead of it; while the read is open the list remembers which keys changed live, and the
// read's rows leave those keys as the live path set them. Closed when destroyed.
class LiveRead {
public:
    LiveRead() = default;
    ~LiveRead();
    LiveRead(LiveRead&& other) noexcept;
    LiveRead& operator=(LiveRead&& other) noexcept;
    LiveRead(const LiveRead&) = delete;
    LiveRead& operator=(const LiveRead&) = delete;

    bool isOpen() const;
    // Whether a live change of `key` (an upsert or a removal) arrived after the read was opened.
    bool changedSince(const QString& key) const;
    void close();

private:
    friend class LiveTableRowsBase;
    LiveRead(std::weak_ptr<LiveReadMemory> memory, quint64 mark) : m_memory(std::move(memory)), m_mark(mark) {}
    bool belongsTo(const std::shared_ptr<LiveReadMemory>& memory) const;

    std::weak_ptr<LiveReadMemory> m_memory;
    quint64 m_mark = 0;
};

// The untyped part of a keyed live list: key -> slot, free slots, arrival order and the
// model it reports to. Its operations run on the UI thread, like the model's.
class LiveTableRowsBase : public TableRowSource {
public:
    ~LiveTableRowsBase() override;

    int rowCount() const override { return int(m_arrival.size()); }
    int slotOfKey(const QString& key) const override { return m_slotOf.value(key, -1); }
    qint64 arrivalOrder(int slot) const override { return m_arrival[std::size_t(slot)]; }
    void attachModel(ViewDataTableModel* model, bool attached) const override;

    // Number of rows held (shown or filtered out).
    int size() const { return int(m_slotOf.size()); }
    // Makes room in the key index for `count` rows at once, when it has less: a list known to
    // run to tens of thousands of rows is then not laid out again as a later page comes.
    void expectRows(int count);
    bool contains(const QString& key) const { return m_slotOf.contains(key); }

    // Puts the rows in the order of `keys`: an unsorted table shows them so (rows not named
    // follow in their former order; unknown keys are skipped). The model reports one moved row
    // as a row move and anything else as one layout change; rows added later come where their
    // place puts them.
    void arrange(const QStringList& keys);
    // The same by the rows' slots, for a caller that knows them: each must be a held row's (one out
    // of range is skipped).
    void arrangeSlots(const std::vector<int>& slots);

    // Opens a read of rows (see LiveRead): from now until it closes, live changes are remembered
    // by key. The memory lasts while any read is open, so an older reply never brings back a
    // removed row nor overwrites a newer live one.
    LiveRead openRead();
    // Whether `read` was opened on these rows and is still open.
    bool isReadOf(const LiveRead& read) const { return read.belongsTo(m_reads); }

protected:
    // A live change of `key` (an upsert or a removal), remembered while a read is open.
    void noteLiveChange(const QString& key);
    bool readsOpen() const;
    // Counts every key that came or went: a set of rows staged against one count is taken in
    // only while it holds.
    quint64 keyChanges() const { return m_keyChanges; }
    // The slot the `n`-th new key of a staged set will take (the free slots first, as claimSlot
    // takes them, then those after the last).
    int stagedNewSlot(std::size_t n) const;
    // Takes in a staged set's new keys at the slots stagedNewSlot gave them (`fresh`, in that
    // order) and lets go of the held keys it did not name (`kept` by slot), telling the model of
    // those going; the rows' storage is the caller's.
    void takeStagedKeys(const std::vector<std::pair<QString, int>>& fresh, const std::vector<char>& kept);
    void reserveSlots(int count);
    // The slot of `key`, claimed anew (`isNew`) when the key is unknown; a new key's row comes
    // after every row held, or before them for a live row placed first.
    int claimSlot(const QString& key, bool& isNew, LiveRowPlace place = LiveRowPlace::last);
    // Forgets `key`; returns its slot (-1 when unknown) after telling the model.
    int releaseSlot(const QString& key);
    void rowsArrived(const std::vector<int>& slots, bool asPage);
    void rowsChanged(const std::vector<int>& slots);
    void filterChanged();

private:
    QHash<QString, int> m_slotOf;
    std::vector<qint64> m_arrival; // by slot
    std::vector<int> m_free;
    qint64 m_nextArrival = 0;
    qint64 m_firstArrival = -1; // the next arrival of a row placed first, counting down
    quint64 m_keyChanges = 0;
    mutable QPointer<ViewDataTableModel> m_model;
    std::shared_ptr<LiveReadMemory> m_reads;
};

// A screen's rows kept by key, for lists that change while they are shown: live messages
// upsert and remove rows, pages are appended. Hand it to the table once (`setRows`, a new
// generation); afterwards every change goes through it, and the table reports exact inserts,
// removals and moves and repaints only the changed cells. Upserting the same row twice
// changes nothing, so a message that arrives more than once is harmless.
// Rows by slot in blocks of a fixed count: growing adds blocks and moves no row, and reaching a
// slot reads one small index of blocks (a deque of large rows keeps one block per row, an index
// as long as the rows, which a tick anywhere in 100,000 rows misses in the cache).
template <class Row>
class LiveRowSlots {
public:
    std::size_t size() const { return m_size; }
    void resize(std::size_t size) {
        while (m_blocks.size() * kBlock < size)
            m_blocks.push_back(std::make_unique<Block>());
        m_size = std::max(m_size, size);
    }
    std::optional<Row>& operator[](std::size_t slot) { return (*m_blocks[slot / kBlock])[slot % kBlock]; }
    const std::optional<Row>& operator[](std::size_t slot) const { return (*m_blocks[slot / kBlock])[slot % kBlock]; }
    std::optional<Row>& at(std::size_t slot) {
        check(slot);
        return (*this)[slot];
    }
    const std::optional<Row>& at(std::size_t slot) const {
        check(slot);
        return (*this)[slot];
    }
    void swap(LiveRowSlots& other) noexcept {
        m_blocks.swap(other.m_blocks);
        std::swap(m_size, other.m_size);
    }

private:
    static constexpr std::size_t kBlock = 64;
    using Block = std::array<std::optional<Row>, kBlock>;
    void check(std::size_t slot) const {
        if (slot >= m_size)
            throw std::out_of_range("live row slot");
    }
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::size_t m_size = 0;
};

template <class Row>
class LiveTableRows final : public RowsDescribedBy<LiveTableRows<Row>, LiveTableRowsBase> {
public:
    struct Functions {
        std::function<QString(const Row&)> rowKey{};
        std::function<CellContent(const Row&, const ViewTableColumn&)> cellBuilder{};
        std::function<SortValue(const Row&, const QString&)> sortValue{};     // optional
        std::function<QString(const Row&, const ViewTableColumn&)> fitText{}; // optional
        std::function<std::optional<QColor>(const Row&, int)> rowColor{};     // optional
        std::function<bool(const Row&)> filter{};                             // optional: all shown
        // Whether the row's last reported change may have changed the cell of a column
        // (optional: every cell is built again and compared).
        std::function<bool(const Row&, const ViewTableColumn&)> cellMayHaveChanged{};
        // Where a live row of a new key (`upsert`, `upsertMany`) goes; pages always go last.
        LiveRowPlace newLiveRows = LiveRowPlace::last;
    };

    LiveTableRows(std::vector<Row> rows, Functions functions) : m_fn(std::move(functions)) {
        // Room in the key index to grow by half before it is laid out again; the rows themselves
        // never move as the list grows.
        const std::size_t room = rows.size() + rows.size() / 2 + 64;
        this->reserveSlots(int(room));
        for (auto& r : rows)
            store(std::move(r));
    }
    // A long list's rows are freed on a worker, so that closing a screen of 50,000 rows does not
    // hold the UI thread.
    ~LiveTableRows() override { letGoOffThreadIfLong(m_rows, m_rows.size()); }
    LiveTableRows(const LiveTableRows&) = delete;
    LiveTableRows& operator=(const LiveTableRows&) = delete;

    // Inserts a row of a new key or replaces the row of a known one.
    void upsert(Row row) {
        this->noteLiveChange(m_fn.rowKey(row));
        bool isNew = false;
        const int slot = store(std::move(row), &isNew, m_fn.newLiveRows);
        if (isNew)
            this->rowsArrived({slot}, false);
        else
            this->rowsChanged({slot});
    }
    // Removes the row of `key`; false when there was none.
    bool remove(const QString& key) {
        this->noteLiveChange(key);
        const int slot = this->releaseSlot(key);
        if (slot < 0)
            return false;
        m_rows[std::size_t(slot)].reset();
        m_present[std::size_t(slot)] = 0;
        return true;
    }
    // A batch of live changes (a frame's worth of ticks): known keys replaced and reported to
    // the model at once, new keys inserted together; unlike a page it does not re-arm paging.
    // The rows' slots, in the order of `rows`, so that the caller needs no look-up by key.
    std::vector<int> upsertMany(std::vector<Row> rows) {
        for (const Row& r : rows)
            this->noteLiveChange(m_fn.rowKey(r));
        std::vector<int> slots;
        slots.reserve(rows.size());
        storeBatch(std::move(rows), false, m_fn.newLiveRows, &slots);
        return slots;
    }
    // A whole new set of rows made aside while the rows held stay as they are and shown (a list of
    // 100,000 rows built again a share per turn of the event loop), then taken in at once by
    // `takeStaged`: a row of a held key keeps the key's slot, a new key takes a slot set aside for
    // it, and the held keys the set does not name go. Only one key's row is kept: a key staged
    // again replaces its row.
    class Staged {
    public:
        Staged() = default;
        Staged(Staged&&) noexcept = default;
        Staged& operator=(Staged&&) noexcept = default;
        Staged(const Staged&) = delete;
        Staged& operator=(const Staged&) = delete;
        ~Staged() { letGoOffThreadIfLong(m_rows, m_rows.size()); }

        // The slot `key`'s row will have once the set is taken in: the key's own while it is
        // held (`held`: the row held there is what the new one replaces), else one set aside.
        int slotFor(const QString& key, bool* held = nullptr) {
            const int heldAt = m_of->slotOfKey(key);
            if (held)
                *held = heldAt >= 0;
            int slot = heldAt;
            if (heldAt >= 0) {
                const std::size_t at = std::size_t(heldAt);
                if (at >= m_kept.size())
                    m_kept.resize(at + 1, 0);
                if (!m_kept[at])
                    m_keptSlots.push_back(heldAt);
                m_kept[at] = 1;
            } else if (const auto it = m_freshSlot.constFind(key); it != m_freshSlot.constEnd()) {
                slot = *it;
            } else {
                slot = m_of->stagedNewSlot(m_fresh.size());
                m_fresh.emplace_back(key, slot);
                m_freshSlot.insert(key, slot);
            }
            if (std::size_t(slot) >= m_rows.size()) {
                m_rows.resize(std::size_t(slot) + 1);
                m_present.resize(m_rows.size(), 0);
            }
            return slot;
        }
        // Stages `row` in `slot`, as slotFor gave it for the row's key.
        void put(int slot, Row row) {
            m_rows.at(std::size_t(slot)) = std::move(row);
            m_present[std::size_t(slot)] = 1;
        }
        // The row staged in `slot`; null when none.
        const Row* staged(int slot) const {
            return slot >= 0 && std::size_t(slot) < m_present.size() && m_present[std::size_t(slot)]
                       ? &*m_rows[std::size_t(slot)]
                       : nullptr;
        }
        Row* stagedRow(int slot) { return const_cast<Row*>(std::as_const(*this).staged(slot)); }
        bool isFor(const LiveTableRows& rows) const { return m_of == &rows; }

    private:
        friend class LiveTableRows;
        const LiveTableRows* m_of = nullptr;
        quint64 m_keyChanges = 0;
        LiveRowSlots<Row> m_rows{};
        std::vector<char> m_present{};
        std::vector<char> m_kept{}; // by slot, the held keys staged
        std::vector<int> m_keptSlots{};
        std::vector<std::pair<QString, int>> m_fresh{};
        QHash<QString, int> m_freshSlot{};
    };
    // A set to stage against the keys held now.
    Staged stage() const {
        Staged staged;
        staged.m_of = this;
        staged.m_keyChanges = this->keyChanges();
        staged.m_kept.assign(std::size_t(this->rowCount()), 0);
        return staged;
    }
    // Takes in `staged` as the whole list: its rows replace the held ones, the model is told of
    // the rows that changed, came and went (no reset). False, and nothing changed, when it was
    // staged on other rows or a key came or went since it was begun.
    bool takeStaged(Staged staged) {
        if (staged.m_of != this || staged.m_keyChanges != this->keyChanges())
            return false;
        if (this->readsOpen()) {
            for (const int slot : staged.m_keptSlots)
                this->noteLiveChange(m_fn.rowKey(*staged.m_rows[std::size_t(slot)]));
            for (const auto& fresh : staged.m_fresh)
                this->noteLiveChange(fresh.first);
        }
        // The held rows stay readable while the model is told of those going.
        staged.m_kept.resize(std::size_t(this->rowCount()), 0);
        this->takeStagedKeys(staged.m_fresh, staged.m_kept);
        m_rows.swap(staged.m_rows);
        m_present.swap(staged.m_present);
        m_present.resize(std::max(m_present.size(), std::size_t(this->rowCount())), 0);
        m_rows.resize(m_present.size());
        std::vector<int> fresh;
        fresh.reserve(staged.m_fresh.size());
        for (const auto& f : staged.m_fresh)
            fresh.push_back(f.second);
        if (!staged.m_keptSlots.empty())
            this->rowsChanged(staged.m_keptSlots);
        if (!fresh.empty())
            this->rowsArrived(fresh, false);
        return true; // the rows replaced go with `staged`, on a worker when many
    }
    // A page of rows (or any batch): new keys are inserted together, known ones replaced.
    void appendPage(std::vector<Row> rows) { storeBatch(std::move(rows), true); }
    // The rows of `read` (opened on these rows): those whose keys changed live since it opened
    // are left out, the others stored as a page (`asPage`) or as a live batch. Closes the read.
    void takeRead(LiveRead& read, std::vector<Row> rows, bool asPage) {
        if (this->isReadOf(read)) {
            std::erase_if(rows, [&](const Row& r) { return read.changedSince(m_fn.rowKey(r)); });
        }
        read.close();
        storeBatch(std::move(rows), asPage);
    }
    // Another filter: the shown rows are chosen again.
    void setFilter(std::function<bool(const Row&)> filter) {
        m_fn.filter = std::move(filter);
        this->filterChanged();
    }

    // The row in `slot` for a change in place that keeps its key (a tick on a row that is already
    // shown); report the changed slots with `changed`, once for a whole batch.
    Row& edit(int slot) { return *m_rows.at(std::size_t(slot)); }
    void changed(const std::vector<int>& slots) { this->rowsChanged(slots); }

    const Row* find(const QString& key) const {
        const int slot = this->slotOfKey(key);
        return slot >= 0 ? &*m_rows[std::size_t(slot)] : nullptr;
    }
    const Row& row(int slot) const { return *m_rows.at(std::size_t(slot)); }
    const Functions& functions() const { return m_fn; }

    bool hasRow(int slot) const override { return m_present[std::size_t(slot)] != 0; }
    bool accepts(int slot) const override { return !m_fn.filter || m_fn.filter(row(slot)); }
    bool cellMayHaveChanged(int slot, const ViewTableColumn& c) const override {
        return !m_fn.cellMayHaveChanged || m_fn.cellMayHaveChanged(row(slot), c);
    }

private:
    void storeBatch(std::vector<Row> rows, bool asPage, LiveRowPlace place = LiveRowPlace::last,
                    std::vector<int>* slots = nullptr) {
        std::vector<int> fresh, changed;
        for (auto& r : rows) {
            bool isNew = false;
            const int slot = store(std::move(r), &isNew, place);
            (isNew ? fresh : changed).push_back(slot);
            if (slots)
                slots->push_back(slot);
        }
        if (!changed.empty())
            this->rowsChanged(changed);
        if (asPage || !fresh.empty())
            this->rowsArrived(fresh, asPage);
    }
    int store(Row row, bool* isNew = nullptr, LiveRowPlace place = LiveRowPlace::last) {
        bool fresh = false;
        const int slot = this->claimSlot(m_fn.rowKey(row), fresh, place);
        if (std::size_t(slot) >= m_rows.size()) {
            m_rows.resize(std::size_t(slot) + 1);
            m_present.resize(m_rows.size(), 0);
        }
        m_rows[std::size_t(slot)] = std::move(row);
        m_present[std::size_t(slot)] = 1;
        if (isNew)
            *isNew = fresh;
        return slot;
    }

    // By slot. Growing adds blocks and moves no row, so that a list growing by live rows never
    // copies all of them in one frame; a row's address stays while its key does.
    LiveRowSlots<Row> m_rows;
    // By slot, whether it holds a row: the model asks on every change, and a row's own record
    // spans many cache lines (a list of 100,000 rows is read by ticks all over it).
    std::vector<char> m_present;
    Functions m_fn;
};

} // namespace brakenvale
