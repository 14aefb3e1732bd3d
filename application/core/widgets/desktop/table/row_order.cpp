/*
 * Keeps a long sequence of ints in short blocks, so that an insert or erase shifts the entries of
 * one block and the later starts instead of the whole sequence. m_starts[b] is the position of the
 * first entry of block b, the sum of the sizes before it, and every edit must restore that before
 * the next lookup. Edits find their block through blockOf, then split long blocks and join short
 * ones.
 */
#include "core/widgets/desktop/table/row_order.h"

#include <algorithm>
#include <iterator>

namespace brakenvale {

namespace {

// `count` entries from `data` as blocks of between `blockSize` and twice that (fewer when
// there are fewer entries), appended to `out`.
void appendBlocks(const int* data, int count, int blockSize, std::vector<std::vector<int>>& out) {
    // Spreads the remainder over the first blocks: 11 entries with blockSize 4 make 2 pieces, of 6
    // and 5.
    const int pieces = std::max(1, count / blockSize);
    const int base = count / pieces;
    const int extra = count % pieces;
    for (int i = 0; i < pieces; ++i) {
        const int n = base + (i < extra ? 1 : 0);
        out.emplace_back(data, data + n);
        data += n;
    }
}

} // namespace

RowOrder::RowOrder(int blockSize) : m_blockSize(std::max(blockSize, 4)) {}

// Needs at least one block and a position of 0 or more. Tries the block found last and the one
// after it before searching, which makes neighbouring lookups cheap; the bound check covers a
// remembered index that erasing has left past the end.
int RowOrder::blockOf(int position) const {
    const int blocks = int(m_starts.size());
    const int last = m_lastBlock;
    if (last < blocks && m_starts[std::size_t(last)] <= position) {
        if (last + 1 == blocks || position < m_starts[std::size_t(last) + 1])
            return last;
        if (last + 2 == blocks || position < m_starts[std::size_t(last) + 2])
            return m_lastBlock = last + 1;
    }
    // The block is the one before the first start beyond the position: with starts 0, 5, 9,
    // position 6 stops at index 2 and gives block 1.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return m_lastBlock = int(it - m_starts.begin()) - 1;
}

void RowOrder::clear() {
    m_blocks.clear();
    m_starts.clear();
    m_size = 0;
    m_lastBlock = 0;
}

void RowOrder::assign(const std::vector<int>& order) {
    clear();
    if (order.empty())
        return;
    m_blocks.reserve(order.size() / std::size_t(m_blockSize) + 1);
    appendBlocks(order.data(), int(order.size()), m_blockSize, m_blocks);
    m_size = int(order.size());
    m_starts.resize(m_blocks.size());
    restartFrom(0);
}

std::vector<int> RowOrder::toVector() const {
    std::vector<int> out;
    out.reserve(std::size_t(m_size));
    for (const auto& block : m_blocks)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

void RowOrder::restartFrom(int block) {
    for (std::size_t b = std::size_t(block); b < m_blocks.size(); ++b)
        m_starts[b] = b == 0 ? 0 : m_starts[b - 1] + int(m_blocks[b - 1].size());
}

void RowOrder::shiftStarts(int afterBlock, int by) {
    for (std::size_t b = std::size_t(afterBlock) + 1; b < m_starts.size(); ++b)
        m_starts[b] += by;
}

void RowOrder::splitIfLong(int block) {
    const auto b = std::size_t(block);
    if (int(m_blocks[b].size()) <= 2 * m_blockSize)
        return;
    // Moved out first, because the pieces are copied from it while its place in m_blocks is
    // refilled.
    const std::vector<int> whole = std::move(m_blocks[b]);
    std::vector<std::vector<int>> pieces;
    appendBlocks(whole.data(), int(whole.size()), m_blockSize, pieces);
    m_blocks[b] = std::move(pieces.front());
    m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(b) + 1, std::make_move_iterator(pieces.begin() + 1),
                    std::make_move_iterator(pieces.end()));
    m_starts.resize(m_blocks.size());
    restartFrom(block);
}

void RowOrder::joinIfShort(int block) {
    const auto b = std::size_t(block);
    const std::size_t n = m_blocks[b].size();
    // Only a block under a quarter of m_blockSize is joined: with 64, one of 15 entries is, one of
    // 16 is not.
    if (int(n) * 4 >= m_blockSize || m_blocks.size() < 2)
        return;
    // With the smaller neighbour, when both fit in one block.
    const bool hasLeft = b > 0;
    const bool hasRight = b + 1 < m_blocks.size();
    const bool left = hasLeft && (!hasRight || m_blocks[b - 1].size() <= m_blocks[b + 1].size());
    const std::size_t into = left ? b - 1 : b;
    const std::size_t from = into + 1;
    if (int(m_blocks[into].size() + m_blocks[from].size()) > 2 * m_blockSize)
        return;
    m_blocks[into].insert(m_blocks[into].end(), m_blocks[from].begin(), m_blocks[from].end());
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(from));
    // The joined block keeps the start of its left part and the later starts still hold, since no
    // entry was added or lost; only the right part's start goes.
    m_starts.erase(m_starts.begin() + std::ptrdiff_t(from));
    m_lastBlock = int(into);
}

void RowOrder::insert(int position, const int* first, int count) {
    if (count <= 0)
        return;
    if (m_blocks.empty()) {
        m_blocks.emplace_back(first, first + count);
        m_starts.assign(1, 0);
        m_size = count;
        splitIfLong(0);
        return;
    }
    int b;
    int offset;
    if (position >= m_size) {
        b = int(m_blocks.size()) - 1;
        offset = int(m_blocks.back().size());
    } else {
        b = blockOf(position);
        offset = position - m_starts[std::size_t(b)];
    }
    auto& block = m_blocks[std::size_t(b)];
    block.insert(block.begin() + offset, first, first + count);
    m_size += count;
    shiftStarts(b, count);
    // May reallocate m_blocks, so `block` must not be used after this.
    splitIfLong(b);
}

void RowOrder::erase(int position) {
    const int b = blockOf(position);
    auto& block = m_blocks[std::size_t(b)];
    block.erase(block.begin() + (position - m_starts[std::size_t(b)]));
    --m_size;
    shiftStarts(b, -1);
    // An empty block would share its start with the next one, so it is dropped here; joinIfShort
    // may leave a short block alone when its neighbour is too full.
    if (block.empty()) {
        m_blocks.erase(m_blocks.begin() + b);
        m_starts.erase(m_starts.begin() + b);
        m_lastBlock = 0;
        return;
    }
    joinIfShort(b);
}

// `to` is the position the entry has afterwards, counted with it already taken out: moving 0 to 2
// in a, b, c, d gives b, c, a, d. Within one block a rotation does this and no start changes.
void RowOrder::move(int from, int to) {
    if (from == to)
        return;
    const int b = blockOf(from);
    const int start = m_starts[std::size_t(b)];
    auto& block = m_blocks[std::size_t(b)];
    if (to >= start && to < start + int(block.size())) {
        const auto f = block.begin() + (from - start);
        const auto t = block.begin() + (to - start);
        if (to > from)
            std::rotate(f, f + 1, t + 1);
        else
            std::rotate(t, f, f + 1);
        return;
    }
    // Read before erase, which can remove the block that `block` refers to.
    const int value = block[std::size_t(from - start)];
    erase(from);
    insert(to, value);
}

} // namespace brakenvale
