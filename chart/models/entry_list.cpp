/*
 * Makes each changed list by copying the receiver, which shares its storage, and editing the copy;
 * PersistentArray separates the two on write, so the receiver keeps its entries.
 */
#include "chart/models/entry_list.h"

namespace brakenvale::chart {

template <class T>
EntryList<T> EntryList<T>::appended(const T& entry) const {
    EntryList out = *this;
    out.m_items.pushBack(entry);
    return out;
}

template <class T>
EntryList<T> EntryList<T>::withLastReplaced(const T& entry) const {
    // An empty list has no last entry and size() - 1 would wrap around, so the entry is appended.
    if (empty())
        return appended(entry);
    EntryList out = *this;
    out.m_items.set(size() - 1, entry);
    return out;
}

template <class T>
EntryList<T> EntryList<T>::withTailFrom(std::size_t keep, std::span<const T> tail) const {
    EntryList out = *this;
    out.m_items.truncate(keep);
    for (const T& entry : tail)
        out.m_items.pushBack(entry);
    return out;
}

template <class T>
std::vector<T> EntryList<T>::toVector() const {
    std::vector<T> out;
    m_items.appendTo(out);
    return out;
}

template class EntryList<Tick>;
template class EntryList<Candle>;

} // namespace brakenvale::chart
