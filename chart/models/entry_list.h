#pragma once

#include "chart/models/chart_models.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace brakenvale::chart {

// An immutable list of entries (ticks or candles) held in contiguous chunks that successive lists
// share. Appending an entry or replacing the last one copies only the last chunk, never the list,
// so a live tick costs a few kilobytes whatever the history. Entries are never modified once
// handed over; every "change" makes a new list.
template <class T>
class EntryList {
public:
    static constexpr std::size_t kChunkSize = 2048;

    EntryList();
    explicit EntryList(std::vector<T> entries);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T& operator[](std::size_t index) const { return (*m_store->chunks[index / kChunkSize])[index % kChunkSize]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[m_size - 1]; }

    EntryList appended(const T& entry) const;
    EntryList withLastReplaced(const T& entry) const;
    // The first `keep` entries (at most size()) followed by `tail`: the chunks before `keep` are shared.
    EntryList withTailFrom(std::size_t keep, const std::vector<T>& tail) const;
    std::vector<T> toVector() const;

    // Whether both lists share storage (the same list handed on): a cheap check for "unchanged".
    bool sharesStorageWith(const EntryList& other) const { return m_store == other.m_store; }

private:
    using Chunk = std::vector<T>;
    struct Store {
        std::vector<std::shared_ptr<const Chunk>> chunks;
    };
    std::shared_ptr<const Store> m_store;
    std::size_t m_size = 0;
};

extern template class EntryList<Tick>;
extern template class EntryList<Candle>;

using TickList = EntryList<Tick>;
using CandleList = EntryList<Candle>;

} // namespace brakenvale::chart
