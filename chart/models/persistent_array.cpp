/*
 * Stores a growing list as shared sealed leaves plus an open tail, copying a block only when
 * another list may still read it. Pushes fill the tail; a full one passes its oldest values to
 * sealFront, and appendLeaf records them in the spine. ownTail and ownSpine give a list a private
 * block before a write. Throughout, the tail holds m_size - m_sealedLeaves * Leaf values, and the
 * cached raw pointers must change together with the blocks they point into.
 */
#include "chart/models/persistent_array.h"

#include "chart/models/chart_models.h"

#include <algorithm>
#include <cstring>

namespace brakenvale::chart {

namespace {

constexpr std::size_t kFirstSpineCapacity = 16;

template <class T>
void copyValues(T* to, const T* from, std::size_t count) {
    // memcpy requires valid pointers even for zero bytes, so an empty copy skips it.
    if (count > 0)
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
}

} // namespace

template <class T, std::size_t Leaf, std::size_t Slack>
PersistentArray<T, Leaf, Slack>::Spine::Spine(std::size_t room)
    : capacity(room), owners(new SharedBlockRef<LeafBlock>[room]), leaves(new const T*[room]) {}

template <class T, std::size_t Leaf, std::size_t Slack>
PersistentArray<T, Leaf, Slack>::PersistentArray(const std::vector<T>& values) {
    const std::size_t count = values.size();
    if (count == 0)
        return;
    // Sealed as pushing them one by one would: the tail keeps Slack values or more.
    const std::size_t leafCount = count >= kTailCapacity ? (count - Slack) / Leaf : 0;
    // With Leaf 32 and Slack 8, 103 values seal (103 - 8) / 32 = 2 leaves and leave 39 in the
    // tail, one short of its capacity of 40.
    if (leafCount > 0) {
        m_spine = SharedBlockRef<Spine>::adopt(new Spine(std::max(kFirstSpineCapacity, leafCount * 2)));
        for (std::size_t k = 0; k < leafCount; ++k) {
            auto leaf = SharedBlockRef<LeafBlock>::adopt(new LeafBlock);
            copyValues(leaf->items(), values.data() + k * Leaf, Leaf);
            m_spine->leaves[k] = leaf->items();
            m_spine->owners[k] = std::move(leaf);
        }
        // appendLeaf compares this count with its own slot to see whether the next one is free.
        m_spine->claimed = leafCount;
        m_leaves = m_spine->leaves.get();
        m_sealedLeaves = leafCount;
    }
    auto tail = SharedBlockRef<Tail>::adopt(new Tail);
    copyValues(tail->items(), values.data() + leafCount * Leaf, count - leafCount * Leaf);
    setTail(std::move(tail));
    m_size = count;
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::setTail(SharedBlockRef<Tail> tail) {
    m_tail = std::move(tail);
    m_tailItems = m_tail ? m_tail->items() : nullptr;
}

template <class T, std::size_t Leaf, std::size_t Slack>
typename PersistentArray<T, Leaf, Slack>::Tail& PersistentArray<T, Leaf, Slack>::ownTail() {
    if (!m_tail) {
        setTail(SharedBlockRef<Tail>::adopt(new Tail));
    } else if (!m_tail.unique()) {
        auto copy = SharedBlockRef<Tail>::adopt(new Tail);
        // Slots past this list's own values may be unfilled or belong to a longer copy, so they
        // are not cloned.
        copyValues(copy->items(), m_tailItems, m_size - m_sealedLeaves * Leaf);
        setTail(std::move(copy));
    }
    return *m_tail.get();
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::pushBackSlow(const T& value) {
    // Reached when the tail is full, shared or absent. Sealing comes first because it changes the
    // slot: a tail of 40 drops to 8, and the value then goes to slot 8.
    if (m_size - m_sealedLeaves * Leaf == kTailCapacity)
        sealFront();
    ownTail().items()[m_size - m_sealedLeaves * Leaf] = value;
    ++m_size;
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::sealFront() {
    auto leaf = SharedBlockRef<LeafBlock>::adopt(new LeafBlock);
    // The oldest values must be saved before the move below overwrites the front of the tail.
    copyValues(leaf->items(), m_tailItems, Leaf);
    if (m_tail.unique()) {
        std::memmove(static_cast<void*>(m_tailItems), static_cast<const void*>(m_tailItems + Leaf), Slack * sizeof(T));
    } else {
        // Another list still reads the old tail in its old order, so the remaining values go to a
        // new block instead of being shifted.
        auto rest = SharedBlockRef<Tail>::adopt(new Tail);
        copyValues(rest->items(), m_tailItems + Leaf, Slack);
        setTail(std::move(rest));
    }
    // Until this raises the leaf count, indexes do not match the shifted tail, so nothing may read
    // values in between.
    appendLeaf(std::move(leaf));
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::dropUnseenSlots() {
    // Only with the spine unshared: slots past this list's leaves belong to no list.
    const std::size_t claimed = m_spine->claimed;
    // These leaves were sealed by longer copies that are gone, or cut off by truncate. Releasing
    // them and lowering the claim lets the slots be used again.
    for (std::size_t k = m_sealedLeaves; k < claimed; ++k)
        m_spine->owners[k].reset();
    m_spine->claimed = m_sealedLeaves;
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::ownSpine(std::size_t capacity) {
    auto spine = SharedBlockRef<Spine>::adopt(new Spine(std::max(capacity, kFirstSpineCapacity)));
    // Copies references, not values, so each leaf is now held by both spines and set will clone it
    // before writing. Without a spine the leaf count is 0 and the loop never touches the null
    // pointer.
    for (std::size_t k = 0; k < m_sealedLeaves; ++k) {
        spine->owners[k] = m_spine->owners[k];
        spine->leaves[k] = m_spine->leaves[k];
    }
    spine->claimed = m_sealedLeaves;
    m_spine = std::move(spine);
    m_leaves = m_spine->leaves.get();
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::appendLeaf(SharedBlockRef<LeafBlock> leaf) {
    const std::size_t slot = m_sealedLeaves;
    bool claimed = false;
    if (m_spine) {
        if (m_spine.unique())
            dropUnseenSlots();
        // If two copies with 3 leaves share a spine, the first to seal takes slot 3 and raises the
        // claim to 4; the second no longer matches and gets its own spine.
        claimed = slot < m_spine->capacity && m_spine->claimed == slot;
        if (claimed)
            m_spine->claimed = slot + 1;
    }
    // When slot 16 is needed in a spine of 16, the new one has max(16, 2 * 17) = 34 slots, so
    // growth rarely repeats the pointer copying.
    if (!claimed) {
        // No spine yet, no room left, or another list sealed past ours: a spine of our own.
        ownSpine(m_spine ? std::max(m_spine->capacity, 2 * (slot + 1)) : kFirstSpineCapacity);
        m_spine->claimed = slot + 1;
    }
    m_spine->leaves[slot] = leaf->items();
    m_spine->owners[slot] = std::move(leaf);
    ++m_sealedLeaves;
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::set(std::size_t index, const T& value) {
    const std::size_t sealed = m_sealedLeaves * Leaf;
    if (index >= sealed) {
        ownTail().items()[index - sealed] = value;
        return;
    }
    // A sealed value is reached through two shared levels, and both must be private before the
    // write. An unshared spine is not enough, since a leaf can also be held by another list's
    // spine.
    if (!m_spine.unique())
        ownSpine(m_spine->capacity);
    else
        dropUnseenSlots();
    SharedBlockRef<LeafBlock>& owner = m_spine->owners[index / Leaf];
    if (!owner.unique()) {
        auto copy = SharedBlockRef<LeafBlock>::adopt(new LeafBlock);
        copyValues(copy->items(), owner->items(), Leaf);
        owner = std::move(copy);
        m_spine->leaves[index / Leaf] = owner->items();
    }
    owner->items()[index % Leaf] = value;
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::truncate(std::size_t count) {
    if (count >= m_size)
        return;
    const std::size_t sealed = m_sealedLeaves * Leaf;
    if (count >= sealed) {
        // The tail stays, shared or not: a later write clones it when shared.
        m_size = count;
        return;
    }
    // Into the sealed leaves: reopen so the tail holds Slack values again where there are that many.
    const std::size_t keptLeaves = count >= kTailCapacity ? (count - Slack) / Leaf : 0;
    auto tail = SharedBlockRef<Tail>::adopt(new Tail);
    // Reads through operator[] and so needs the old leaf count and spine, which are replaced only
    // after this loop.
    for (std::size_t i = keptLeaves * Leaf; i < count; ++i)
        tail->items()[i - keptLeaves * Leaf] = (*this)[i];
    setTail(std::move(tail));
    m_sealedLeaves = keptLeaves;
    m_size = count;
    if (keptLeaves == 0) {
        m_spine.reset();
        // A spine that is still shared keeps its extra slots for the other lists; the next seal
        // here then finds the slot claimed and takes a spine of its own.
        m_leaves = nullptr;
    } else if (m_spine.unique()) {
        dropUnseenSlots();
    }
}

template <class T, std::size_t Leaf, std::size_t Slack>
void PersistentArray<T, Leaf, Slack>::appendTo(std::vector<T>& out) const {
    out.reserve(out.size() + m_size);
    for (std::size_t k = 0; k < m_sealedLeaves; ++k)
        out.insert(out.end(), m_leaves[k], m_leaves[k] + Leaf);
    out.insert(out.end(), m_tailItems, m_tailItems + (m_size - m_sealedLeaves * Leaf));
}

// The member templates are defined in this source file, so a new element type or shape needs an
// instantiation here to link.
template class PersistentArray<Tick, kEntryLeafSize, kEntrySlack>;
template class PersistentArray<Candle, kEntryLeafSize, kEntrySlack>;
template class PersistentArray<double, kValueLeafSize, kValueSlack>;

} // namespace brakenvale::chart
