#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace brakenvale {

// Asks the system to back `size` bytes at `at` (a stretch of whole huge pages) with huge pages
// where it can; nothing where it cannot.
void adviseHugePages(void* at, std::size_t size);

// Records by number in blocks of 64 that never move, so a record stays put as more are added:
// an owner keeps pointers into it, or reaches a record through a small index of blocks that
// stays in the cache. A few thousand records lie in blocks of their own; past them the blocks
// are cut from stretches of 2 MB that the system may back with huge pages, since a reader
// going through records all over 100,000 of them otherwise waits on the translation of nearly
// every record's address as well as on its memory. Each record is made by T() alone (a block is
// not zeroed first) and lives until `clear` or the end of the records.
template <typename T>
class StableBlocks {
public:
    static constexpr std::size_t kBlock = 64;

    StableBlocks() = default;
    StableBlocks(const StableBlocks&) = delete;
    StableBlocks& operator=(const StableBlocks&) = delete;
    ~StableBlocks() { clear(); }

    std::size_t size() const { return m_size; }
    T& operator[](std::size_t at) { return (*m_blocks[at / kBlock])[at % kBlock]; }
    const T& operator[](std::size_t at) const { return (*m_blocks[at / kBlock])[at % kBlock]; }
    // The next record, as T() made it.
    T& add() {
        if (m_size == m_blocks.size() * kBlock)
            m_blocks.push_back(newBlock());
        return (*this)[m_size++];
    }
    void reserve(std::size_t count) { m_blocks.reserve(count / kBlock + 1); }
    void clear() {
        for (std::size_t at = 0; at < m_blocks.size(); ++at) {
            m_blocks[at]->~Block();
            if (at < kOwnBlocks)
                ::operator delete(m_blocks[at], std::align_val_t(alignof(Block)));
        }
        m_blocks.clear();
        m_stretches.clear();
        m_stretchUsed = kBlocksPerStretch;
        m_size = 0;
    }

private:
    using Block = std::array<T, kBlock>;
    static constexpr std::size_t kOwnBlocks = 32; // 2,048 records before the shared stretches
    static constexpr std::size_t kStretch = std::size_t(2) << 20;
    static constexpr std::size_t kBlocksPerStretch = kStretch / sizeof(Block);
    static_assert(kBlocksPerStretch > 0 && alignof(Block) <= kStretch);

    struct StretchDelete {
        void operator()(void* at) const { ::operator delete(at, std::align_val_t(kStretch)); }
    };

    Block* newBlock() {
        if (m_blocks.size() < kOwnBlocks)
            return new (::operator new(sizeof(Block), std::align_val_t(alignof(Block)))) Block;
        if (m_stretchUsed == kBlocksPerStretch) {
            void* stretch = ::operator new(kStretch, std::align_val_t(kStretch));
            adviseHugePages(stretch, kStretch);
            m_stretches.emplace_back(stretch);
            m_stretchUsed = 0;
        }
        void* at = static_cast<char*>(m_stretches.back().get()) + m_stretchUsed++ * sizeof(Block);
        return new (at) Block;
    }

    std::vector<Block*> m_blocks;
    std::vector<std::unique_ptr<void, StretchDelete>> m_stretches;
    std::size_t m_stretchUsed = kBlocksPerStretch; // blocks cut from the newest stretch
    std::size_t m_size = 0;
};

} // namespace brakenvale
