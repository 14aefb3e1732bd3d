#pragma once

#include <cstddef>
#include <vector>

namespace brakenvale {

// A table's display order (display row -> slot) kept in blocks of a few thousand entries, with
// the place where each block starts. Reading a row is a search over the block starts; an insert
// or a removal moves at most one block's entries and shifts the starts after it, so their cost
// does not grow with the table the way a single vector's does (a removal near the top of ten
// million rows would move 40 MB).
//
// Blocks are never empty and never hold more than twice the block size; a block that shrinks
// to a quarter of it joins a neighbour when both fit in one.
class RowOrder {
public:
    static constexpr int kBlockSize = 2048;

    explicit RowOrder(int blockSize = kBlockSize);

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    int at(int position) const {
        // Reads mostly go through rows in order: the block of the last read first.
        const auto b = std::size_t(m_lastBlock);
        if (b < m_starts.size()) {
            const int offset = position - m_starts[b];
            if (offset >= 0 && offset < int(m_blocks[b].size()))
                return m_blocks[b][std::size_t(offset)];
        }
        const auto found = std::size_t(blockOf(position));
        return m_blocks[found][std::size_t(position - m_starts[found])];
    }
    int operator[](int position) const { return at(position); }

    void clear();
    void assign(const std::vector<int>& order);
    std::vector<int> toVector() const;

    // `count` entries from `first` inserted before `position` (size() appends).
    void insert(int position, const int* first, int count);
    void insert(int position, int value) { insert(position, &value, 1); }
    void erase(int position);
    // The entry at `from` moves to `to`; the ones between shift by one towards `from`.
    void move(int from, int to);

    // The first position in [first, last) whose entry fails `pred`, the entries of that range
    // passing it before failing it (as std::partition_point).
    template <class Pred>
    int partitionPoint(int first, int last, Pred pred) const {
        if (first >= last)
            return first;
        // The first block of the range whose last entry fails, then the place in that block.
        int lo = blockOf(first);
        int hi = blockOf(last - 1);
        while (lo < hi) {
            const int middle = lo + (hi - lo) / 2;
            if (pred(m_blocks[std::size_t(middle)].back()))
                lo = middle + 1;
            else
                hi = middle;
        }
        m_lastBlock = lo;
        const auto& block = m_blocks[std::size_t(lo)];
        const int start = m_starts[std::size_t(lo)];
        const int* data = block.data();
        const int* from = data + (first > start ? first - start : 0);
        const int* to = data + (last - start < int(block.size()) ? last - start : int(block.size()));
        int count = int(to - from);
        while (count > 0) {
            const int half = count / 2;
            if (pred(from[half])) {
                from += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return start + int(from - data);
    }

    template <class F>
    void forEach(F f) const {
        for (const auto& block : m_blocks)
            for (int slot : block)
                f(slot);
    }

private:
    int blockOf(int position) const; // the block holding `position` (< size())
    void shiftStarts(int afterBlock, int by);
    void splitIfLong(int block);
    void joinIfShort(int block);
    void restartFrom(int block);

    int m_blockSize;
    int m_size = 0;
    std::vector<std::vector<int>> m_blocks;
    std::vector<int> m_starts;   // by block: the display row of its first entry
    mutable int m_lastBlock = 0; // reads go through rows in order: the last block found first
};

} // namespace brakenvale
