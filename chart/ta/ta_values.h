#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace brakenvale::chart::ta {

// The mark of a value that was never computed (or was invalidated): +∞. A computed value that is
// undefined is NaN; a computed infinity is kept as NaN, so +∞ always means "not computed".
inline constexpr double kNotComputed = std::numeric_limits<double>::infinity();

// The cached values of one indicator, one per input index, in contiguous chunks that copies share.
// Copying costs the pointer of the full chunks plus the open tail (fewer than kChunk values), so a
// series that takes over its predecessor's results pays O(1) whatever the history; writing into a
// shared full chunk copies that chunk only. Indices at or past size() read as not computed.
class TaValues {
public:
    static constexpr std::size_t kChunk = 128;

    std::size_t size() const { return m_size; }
    double at(std::size_t index) const {
        if (index >= m_size)
            return kNotComputed;
        const std::size_t full = m_fullCount * kChunk;
        if (index < full)
            return (*(*m_full)[index / kChunk])[index % kChunk];
        return m_tail[index - full];
    }
    // Stores a value, growing the list with not-computed marks up to the index when needed.
    void set(std::size_t index, double value) {
        // The common case, inline: the next value of a forward pass, inside the open tail.
        if (index == m_size && m_tail.size() + 1 < kChunk && value != kNotComputed && value != -kNotComputed) {
            m_tail.push_back(value);
            ++m_size;
            return;
        }
        setSlow(index, value);
    }
    // Marks a stored value as not computed (nothing happens past the end).
    void markNotComputed(std::size_t index) {
        if (index < m_size)
            write(index, kNotComputed);
    }
    // Drops every value at or past `count`.
    void truncate(std::size_t count);

private:
    using Chunk = std::array<double, kChunk>;
    using Table = std::vector<std::shared_ptr<Chunk>>;

    void setSlow(std::size_t index, double value);
    void pushBack(double value);
    void write(std::size_t index, double value);
    Table& ownTable();

    // Full chunks: shared with copies; a chunk or the table is cloned before a write while shared.
    std::shared_ptr<Table> m_full;
    std::size_t m_fullCount = 0;
    std::vector<double> m_tail;
    std::size_t m_size = 0;
};

} // namespace brakenvale::chart::ta
