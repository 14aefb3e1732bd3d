#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace brakenvale::chart {

// The shapes in use: candles and ticks (a leaf of a few kilobytes at most), indicator values.
inline constexpr std::size_t kEntryLeafSize = 32;
inline constexpr std::size_t kEntrySlack = 8;
inline constexpr std::size_t kValueLeafSize = 64;
inline constexpr std::size_t kValueSlack = 8;

// The reference count of a block that lists share. A plain count: a list and every copy of it
// stay on one thread (the chart's), and a locked increment and decrement per copy were a tenth of
// a live tick.
struct SharedBlockCount {
    std::size_t references = 1;
};

// An owning reference to a block with a SharedBlockCount: what std::shared_ptr does, with the count
// inside the block, so copying a list is one increment.
template <class B>
class SharedBlockRef {
public:
    SharedBlockRef() = default;
    // Takes over a block made with new (its count at 1).
    static SharedBlockRef adopt(B* block) {
        SharedBlockRef ref;
        ref.m_block = block;
        return ref;
    }
    SharedBlockRef(const SharedBlockRef& other) : m_block(other.m_block) {
        if (m_block)
            ++m_block->references;
    }
    SharedBlockRef(SharedBlockRef&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    SharedBlockRef& operator=(SharedBlockRef other) noexcept {
        B* mine = m_block;
        m_block = other.m_block;
        other.m_block = mine;
        return *this;
    }
    ~SharedBlockRef() { release(); }

    void reset() {
        release();
        m_block = nullptr;
    }
    B* get() const { return m_block; }
    B* operator->() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }
    // Whether this is the only reference (so the block may be written in place).
    bool unique() const { return m_block && m_block->references == 1; }
    bool operator==(const SharedBlockRef& other) const { return m_block == other.m_block; }

private:
    void release() {
        if (m_block && --m_block->references == 0)
            delete m_block;
    }

    B* m_block = nullptr;
};

// A list of values with value semantics whose copies share nearly all storage, for histories that
// grow at the end and change only near it (a live candle, an indicator's newest values).
//
// The values sit in sealed leaves of `Leaf` values, reached through a spine that copies share and
// only ever append to, followed by an open tail of at most Leaf + Slack values. Copying costs two
// reference counts. Writing into the tail of a list whose tail is shared clones the tail alone;
// sealing a leaf appends it to the shared spine in place when no other copy has sealed past this
// one (the others never look past their own leaf count) and clones the spine's pointers otherwise.
// A seal leaves Slack values in the tail, so the newest values are written without touching a
// leaf. Writing into a sealed leaf clones that leaf and, while shared, the spine.
//
// A list and its copies belong to one thread, as the chart's series do (its widgets' thread): the
// counts and the spine's claims are plain. A list may go to another thread whole, with no copy
// left behind. Leaves and spine slots a list can see are never written while another copy can
// see them.
template <class T, std::size_t Leaf, std::size_t Slack>
class PersistentArray {
    // Values are moved as bytes: a clone is one memcpy, and a fresh block is never filled first.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    static constexpr std::size_t kLeafSize = Leaf;
    static constexpr std::size_t kTailCapacity = Leaf + Slack;

    PersistentArray() = default;
    explicit PersistentArray(const std::vector<T>& values);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Unchecked: index < size().
    const T& operator[](std::size_t index) const {
        const std::size_t sealed = m_sealedLeaves * Leaf;
        if (index < sealed)
            return m_leaves[index / Leaf][index % Leaf];
        return m_tailItems[index - sealed];
    }

    void pushBack(const T& value) {
        const std::size_t inTail = m_size - m_sealedLeaves * Leaf;
        if (inTail < kTailCapacity && m_tail.unique()) {
            m_tailItems[inTail] = value;
            ++m_size;
            return;
        }
        pushBackSlow(value);
    }
    // Replaces the value at index < size().
    void set(std::size_t index, const T& value);
    // Drops every value at or past `count`.
    void truncate(std::size_t count);
    void appendTo(std::vector<T>& out) const;

    // Whether both lists are the same list handed on (same length, same leaves and tail).
    bool sameStorageAs(const PersistentArray& other) const {
        return m_size == other.m_size && m_sealedLeaves == other.m_sealedLeaves && m_leaves == other.m_leaves &&
               m_tail == other.m_tail;
    }

    // Whether the first `count` values (at most either size) of both lists are the same by `same`.
    // Leaves that both lists hold are the same values without a look, so a list handed on from the
    // other (appended to, its newest values replaced) compares its open tail alone.
    template <class Same>
    bool samePrefixAs(const PersistentArray& other, std::size_t count, Same same) const {
        if (count > m_size || count > other.m_size)
            return false;
        const std::size_t commonLeaves = std::min({m_sealedLeaves, other.m_sealedLeaves, count / Leaf});
        if (m_leaves != other.m_leaves) {
            for (std::size_t k = 0; k < commonLeaves; ++k) {
                if (m_leaves[k] == other.m_leaves[k])
                    continue;
                for (std::size_t j = 0; j < Leaf; ++j) {
                    if (!same(m_leaves[k][j], other.m_leaves[k][j]))
                        return false;
                }
            }
        }
        std::size_t i = commonLeaves * Leaf;
        // Both open tails after the same leaves (a list and its successor): slot against slot.
        if (m_sealedLeaves == other.m_sealedLeaves && i == m_sealedLeaves * Leaf) {
            if (m_tailItems == other.m_tailItems)
                return true;
            for (std::size_t j = 0; j < count - i; ++j) {
                if (!same(m_tailItems[j], other.m_tailItems[j]))
                    return false;
            }
            return true;
        }
        for (; i < count; ++i) {
            if (!same((*this)[i], other[i]))
                return false;
        }
        return true;
    }

private:
    // Storage for `Count` values, left unfilled when made.
    template <std::size_t Count>
    struct Block : SharedBlockCount {
        alignas(T) unsigned char bytes[sizeof(T) * Count];
        T* items() { return std::launder(reinterpret_cast<T*>(bytes)); }
    };
    using LeafBlock = Block<Leaf>;
    using Tail = Block<kTailCapacity>;
    struct Spine : SharedBlockCount {
        explicit Spine(std::size_t capacity);
        const std::size_t capacity;
        // Slots [0, claimed) are taken; a list sees only slots below its own leaf count.
        std::size_t claimed = 0;
        std::unique_ptr<SharedBlockRef<LeafBlock>[]> owners;
        // The leaves' first values, for reading without going through the owners.
        std::unique_ptr<const T*[]> leaves;
    };

    void pushBackSlow(const T& value);
    // The tail, unshared, holding this list's tail values.
    Tail& ownTail();
    void setTail(SharedBlockRef<Tail> tail);
    // The tail is full: its first Leaf values become a sealed leaf.
    void sealFront();
    void appendLeaf(SharedBlockRef<LeafBlock> leaf);
    // A spine of this list's own, holding its leaves, with room for `capacity` of them.
    void ownSpine(std::size_t capacity);
    void dropUnseenSlots();

    SharedBlockRef<Spine> m_spine;
    const T* const* m_leaves = nullptr;
    std::size_t m_sealedLeaves = 0;
    SharedBlockRef<Tail> m_tail;
    T* m_tailItems = nullptr;
    std::size_t m_size = 0;
};

} // namespace brakenvale::chart
