/*
 * Assigns each row key a slot, keeps arrival numbers that order the rows, and passes changes on to
 * the attached model if there is one. Freed slots are reused from the end of a free list, and
 * staged loads depend on that same order to predict slots before they are taken. Alongside this,
 * an open read marks a point in the count of live changes, so its holder can tell which keys
 * changed after the read began. The reads hold only weak pointers to that record, so they may
 * outlive the rows.
 */
#include "core/widgets/desktop/table/live_table_rows.h"

#include "core/widgets/desktop/table/view_data_table_model.h"

#include <algorithm>

namespace brakenvale {

// The keys changed live while reads are open, each with the number of its last change; a read
// is the count of changes when it opened. Shared with the reads, which may outlive the rows.
struct LiveReadMemory {
    // Never reset, not even when the last read closes, so a later change always has a higher
    // number than any earlier mark.
    quint64 changes = 0;
    // Ordered, so the first entry is the oldest open read. Reads opened with no change between
    // them share a mark, hence the count.
    std::map<quint64, int> open; // read marks -> reads opened at that mark
    QHash<QString, quint64> changedAt;
};

LiveRead::~LiveRead() {
    close();
}

// The source is left without a memory, so its destructor closes nothing and the read is counted
// once.
LiveRead::LiveRead(LiveRead&& other) noexcept : m_memory(std::exchange(other.m_memory, {})), m_mark(other.m_mark) {}

LiveRead& LiveRead::operator=(LiveRead&& other) noexcept {
    // Without this test a self-assignment would close the very read it is meant to keep.
    if (this != &other) {
        close();
        m_memory = std::exchange(other.m_memory, {});
        m_mark = other.m_mark;
    }
    return *this;
}

bool LiveRead::isOpen() const {
    return !m_memory.expired();
}

bool LiveRead::changedSince(const QString& key) const {
    const std::shared_ptr<LiveReadMemory> memory = m_memory.lock();
    if (!memory)
        return false;
    const auto it = memory->changedAt.constFind(key);
    // Strictly greater: for a read with mark 5, change 5 happened before it opened and change 6
    // after.
    return it != memory->changedAt.constEnd() && *it > m_mark;
}

void LiveRead::close() {
    // The pointer is emptied first, so a second close, or the destructor after an explicit close,
    // does nothing.
    const std::shared_ptr<LiveReadMemory> memory = std::exchange(m_memory, {}).lock();
    if (!memory)
        return;
    const auto it = memory->open.find(m_mark);
    if (it != memory->open.end() && --it->second <= 0)
        memory->open.erase(it);
    if (memory->open.empty()) {
        memory->changedAt.clear(); // no read left that could predate them
        return;
    }
    // Changes no open read predates are of no use any more.
    const quint64 oldest = memory->open.begin()->first;
    // With reads open at marks 3 and 7, closing the one at 3 makes 7 the oldest, and changes
    // numbered up to 7 are dropped.
    for (auto change = memory->changedAt.begin(); change != memory->changedAt.end();) {
        if (*change <= oldest)
            change = memory->changedAt.erase(change);
        else
            ++change;
    }
}

bool LiveRead::belongsTo(const std::shared_ptr<LiveReadMemory>& memory) const {
    return memory && !m_memory.expired() && m_memory.lock() == memory;
}

LiveTableRowsBase::~LiveTableRowsBase() {
    letGoOffThreadIfLong(m_slotOf, std::size_t(m_slotOf.size()));
}

LiveRead LiveTableRowsBase::openRead() {
    if (!m_reads)
        m_reads = std::make_shared<LiveReadMemory>();
    const quint64 mark = m_reads->changes;
    ++m_reads->open[mark];
    return LiveRead(m_reads, mark);
}

// With no read open, nothing is recorded and the count stands still, so live updates cost no
// memory then.
void LiveTableRowsBase::noteLiveChange(const QString& key) {
    if (!m_reads || m_reads->open.empty())
        return;
    m_reads->changedAt.insert(key, ++m_reads->changes);
}

bool LiveTableRowsBase::readsOpen() const {
    return m_reads && !m_reads->open.empty();
}

// The slot the n-th new key will get, without taking it. With free slots 4 and 7 and 10 slots in
// all, n = 0, 1, 2 give 7, 4, 10. The free list must not change between these calls and
// `takeStagedKeys`.
int LiveTableRowsBase::stagedNewSlot(std::size_t n) const {
    if (n < m_free.size())
        return m_free[m_free.size() - 1 - n];
    return int(m_arrival.size() + (n - m_free.size()));
}

// `fresh` pairs each new key with its slot from `stagedNewSlot`, counted from 0 without gaps;
// `kept` is indexed by slot and marks the held rows that stay. Held keys in neither are released
// at the end.
void LiveTableRowsBase::takeStagedKeys(const std::vector<std::pair<QString, int>>& fresh,
                                       const std::vector<char>& kept) {
    // The free slots the new keys take are the last ones, before those the keys going free.
    const std::size_t freeTaken = std::min(fresh.size(), m_free.size());
    const std::size_t freeBefore = m_free.size();
    for (const auto& [key, slot] : fresh) {
        if (std::size_t(slot) >= m_arrival.size())
            m_arrival.resize(std::size_t(slot) + 1, 0);
        m_arrival[std::size_t(slot)] = m_nextArrival++;
        m_slotOf.insert(key, slot);
    }
    // Has to precede the releases below: they append to the same list, and a later cut would
    // remove the newly freed slots instead of the taken ones.
    m_free.resize(freeBefore - freeTaken);
    ++m_keyChanges;
    std::size_t keptCount = 0;
    for (const char k : kept)
        keptCount += k ? 1 : 0;
    if (keptCount + fresh.size() == std::size_t(m_slotOf.size()))
        return; // every held key is staged: none goes
    std::vector<char> isFresh(m_arrival.size(), 0);
    for (const auto& f : fresh)
        isFresh[std::size_t(f.second)] = 1;
    // Collected first, because `releaseSlot` erases from the map this loop walks. A slot past the
    // end of `kept` counts as not kept.
    QStringList going;
    for (auto it = m_slotOf.cbegin(); it != m_slotOf.cend(); ++it) {
        const std::size_t slot = std::size_t(*it);
        if (!isFresh[slot] && (slot >= kept.size() || !kept[slot]))
            going.push_back(it.key());
    }
    for (const QString& key : std::as_const(going))
        releaseSlot(key);
}

// Detaching works only for the model currently attached, so an old model letting go late does not
// cut off its successor.
void LiveTableRowsBase::attachModel(ViewDataTableModel* model, bool attached) const {
    if (attached)
        m_model = model;
    else if (m_model == model)
        m_model = nullptr;
}

void LiveTableRowsBase::reserveSlots(int count) {
    m_slotOf.reserve(count);
    m_arrival.reserve(std::size_t(count));
}

// For 1000 rows the room is 1000 + 62 + 64 = 1126. Capacity is only ever raised here.
void LiveTableRowsBase::expectRows(int count) {
    // A little over the count, for the rows that come live while the pages are read.
    const int room = count + count / 16 + 64;
    if (count > 0 && room > m_slotOf.capacity())
        reserveSlots(room);
}

int LiveTableRowsBase::claimSlot(const QString& key, bool& isNew, LiveRowPlace place) {
    const auto it = m_slotOf.constFind(key);
    if (it != m_slotOf.constEnd()) {
        isNew = false;
        return *it;
    }
    isNew = true;
    int slot;
    if (!m_free.empty()) {
        // Taken from the back, the same order `stagedNewSlot` predicts.
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int(m_arrival.size());
        m_arrival.push_back(0);
    }
    // Rows placed first count downwards and the others upwards, so both ends can grow without
    // renumbering existing rows.
    m_arrival[std::size_t(slot)] = place == LiveRowPlace::first ? m_firstArrival-- : m_nextArrival++;
    m_slotOf.insert(key, slot);
    ++m_keyChanges;
    return slot;
}

int LiveTableRowsBase::releaseSlot(const QString& key) {
    const auto it = m_slotOf.find(key);
    if (it == m_slotOf.end())
        return -1;
    const int slot = *it;
    // The model is told while the key still holds the slot, before the slot joins the free list
    // and can go to another row.
    if (m_model)
        m_model->removeSourceRow(slot);
    m_slotOf.erase(it);
    m_free.push_back(slot);
    ++m_keyChanges;
    return slot;
}

void LiveTableRowsBase::rowsArrived(const std::vector<int>& slots, bool asPage) {
    if (m_model)
        m_model->insertSourceRows(slots, asPage);
}

void LiveTableRowsBase::rowsChanged(const std::vector<int>& slots) {
    if (!m_model)
        return;
    QList<int> list;
    list.reserve(qsizetype(slots.size()));
    for (int s : slots)
        list << s;
    m_model->updateRows(list);
}

void LiveTableRowsBase::arrange(const QStringList& keys) {
    std::vector<int> slots;
    slots.reserve(std::size_t(keys.size()));
    // An unknown key becomes -1, which `arrangeSlots` skips.
    for (const QString& key : keys)
        slots.push_back(m_slotOf.value(key, -1));
    arrangeSlots(slots);
}

// Renumbers arrivals from 0 in the given order. For slots 4, -1, 2, 4 the result is 4 -> 0 and 2
// -> 1: invalid slots are skipped and a repeated one keeps its first place.
void LiveTableRowsBase::arrangeSlots(const std::vector<int>& slots) {
    std::vector<char> named(m_arrival.size(), 0);
    qint64 next = 0;
    for (const int slot : slots) {
        if (slot < 0 || std::size_t(slot) >= named.size() || named[std::size_t(slot)])
            continue;
        named[std::size_t(slot)] = 1;
        m_arrival[std::size_t(slot)] = next++;
    }
    // The rows not named keep their order after the named ones (none when every row is named).
    std::vector<int> rest;
    for (auto it = m_slotOf.cbegin(); qsizetype(next) < m_slotOf.size() && it != m_slotOf.cend(); ++it) {
        if (!named[std::size_t(*it)])
            rest.push_back(*it);
    }
    // The map's order is arbitrary, so the old arrival numbers decide. They are still intact for
    // these rows, since only named ones have been renumbered; sorting must therefore finish before
    // the next loop.
    std::sort(rest.begin(), rest.end(),
              [this](int a, int b) { return m_arrival[std::size_t(a)] < m_arrival[std::size_t(b)]; });
    for (const int slot : rest)
        m_arrival[std::size_t(slot)] = next++;
    // The next appended row follows the last number, and the next row placed first gets -1, ahead
    // of 0.
    m_nextArrival = next;
    m_firstArrival = -1;
    if (m_model)
        m_model->rearrange();
}

// Leaves slots and arrival numbers alone; only the model is asked to filter again.
void LiveTableRowsBase::filterChanged() {
    if (m_model)
        m_model->refilter();
}

} // namespace brakenvale
