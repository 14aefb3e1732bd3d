#pragma once

#include "chart/models/chart_models.h"
#include "chart/models/persistent_array.h"

#include <cstddef>
#include <span>
#include <vector>

namespace brakenvale::chart {

// An immutable list of entries (ticks or candles) that successive lists share. Appending an entry
// or replacing the last one copies only the list's open tail (a few dozen entries), never the
// history, so a live tick costs the same whatever the length. Entries are never modified once
// handed over; every "change" makes a new list, and no list sees the changes that made another.
template <class T>
class EntryList {
public:
    EntryList() = default;
    explicit EntryList(const std::vector<T>& entries) : m_items(entries) {}

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T& operator[](std::size_t index) const { return m_items[index]; }
    const T& front() const { return m_items[0]; }
    const T& back() const { return m_items[m_items.size() - 1]; }

    EntryList appended(const T& entry) const;
    EntryList withLastReplaced(const T& entry) const;
    // The first `keep` entries (at most size()) followed by `tail`: what comes before `keep` is shared.
    EntryList withTailFrom(std::size_t keep, std::span<const T> tail) const;
    std::vector<T> toVector() const;

    // Whether both lists share storage (the same list handed on): a cheap check for "unchanged".
    bool sharesStorageWith(const EntryList& other) const { return m_items.sameStorageAs(other.m_items); }
    // Whether the first `count` entries of both lists are the same entries; cheap for a list handed
    // on from the other (only the open tail is compared).
    bool samePrefixAs(const EntryList& other, std::size_t count) const {
        return m_items.samePrefixAs(other.m_items, count, [](const T& a, const T& b) { return a.isSame(b); });
    }

private:
    PersistentArray<T, kEntryLeafSize, kEntrySlack> m_items;
};

extern template class PersistentArray<Tick, kEntryLeafSize, kEntrySlack>;
extern template class PersistentArray<Candle, kEntryLeafSize, kEntrySlack>;
extern template class EntryList<Tick>;
extern template class EntryList<Candle>;

using TickList = EntryList<Tick>;
using CandleList = EntryList<Candle>;

} // namespace brakenvale::chart
