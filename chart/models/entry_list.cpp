#include "chart/models/entry_list.h"

#include <algorithm>

namespace brakenvale::chart {

template <class T>
EntryList<T>::EntryList() : m_store(std::make_shared<const Store>()) {}

template <class T>
EntryList<T>::EntryList(std::vector<T> entries) {
    auto store = std::make_shared<Store>();
    m_size = entries.size();
    for (std::size_t at = 0; at < entries.size(); at += kChunkSize) {
        const std::size_t end = std::min(entries.size(), at + kChunkSize);
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(kChunkSize);
        chunk->insert(chunk->end(), std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(at)),
                      std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(end)));
        store->chunks.push_back(std::move(chunk));
    }
    m_store = std::move(store);
}

template <class T>
EntryList<T> EntryList<T>::appended(const T& entry) const {
    auto store = std::make_shared<Store>(*m_store);
    if (m_size % kChunkSize == 0) {
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(kChunkSize);
        chunk->push_back(entry);
        store->chunks.push_back(std::move(chunk));
    } else {
        auto chunk = std::make_shared<Chunk>(*store->chunks.back());
        chunk->push_back(entry);
        store->chunks.back() = std::move(chunk);
    }
    EntryList out;
    out.m_store = std::move(store);
    out.m_size = m_size + 1;
    return out;
}

template <class T>
EntryList<T> EntryList<T>::withLastReplaced(const T& entry) const {
    if (m_size == 0)
        return appended(entry);
    auto store = std::make_shared<Store>(*m_store);
    auto chunk = std::make_shared<Chunk>(*store->chunks.back());
    chunk->back() = entry;
    store->chunks.back() = std::move(chunk);
    EntryList out;
    out.m_store = std::move(store);
    out.m_size = m_size;
    return out;
}

template <class T>
EntryList<T> EntryList<T>::withTailFrom(std::size_t keep, const std::vector<T>& tail) const {
    keep = std::min(keep, m_size);
    auto store = std::make_shared<Store>();
    const std::size_t sharedChunks = keep / kChunkSize;
    store->chunks.assign(m_store->chunks.begin(), m_store->chunks.begin() + static_cast<std::ptrdiff_t>(sharedChunks));
    std::shared_ptr<Chunk> open;
    if (keep % kChunkSize != 0) {
        // Room for a whole chunk first: the kept entries are copied once, never moved again.
        const Chunk& partial = *m_store->chunks[sharedChunks];
        open = std::make_shared<Chunk>();
        open->reserve(kChunkSize);
        open->insert(open->end(), partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(keep % kChunkSize));
    }
    for (const T& entry : tail) {
        if (!open) {
            open = std::make_shared<Chunk>();
            open->reserve(kChunkSize);
        }
        open->push_back(entry);
        if (open->size() == kChunkSize)
            store->chunks.push_back(std::move(open));
    }
    if (open && !open->empty())
        store->chunks.push_back(std::move(open));
    EntryList out;
    out.m_store = std::move(store);
    out.m_size = keep + tail.size();
    return out;
}

template <class T>
std::vector<T> EntryList<T>::toVector() const {
    std::vector<T> out;
    out.reserve(m_size);
    for (const auto& chunk : m_store->chunks)
        out.insert(out.end(), chunk->begin(), chunk->end());
    return out;
}

template class EntryList<Tick>;
template class EntryList<Candle>;

} // namespace brakenvale::chart
