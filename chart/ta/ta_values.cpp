#include "chart/ta/ta_values.h"

#include <algorithm>

namespace brakenvale::chart::ta {

TaValues::Table& TaValues::ownTable() {
    if (!m_full)
        m_full = std::make_shared<Table>();
    else if (m_full.use_count() > 1 || m_full->size() != m_fullCount)
        m_full = std::make_shared<Table>(m_full->begin(), m_full->begin() + static_cast<std::ptrdiff_t>(m_fullCount));
    return *m_full;
}

void TaValues::pushBack(double value) {
    m_tail.push_back(value);
    ++m_size;
    if (m_tail.size() < kChunk)
        return;
    auto chunk = std::make_shared<Chunk>();
    std::copy(m_tail.begin(), m_tail.end(), chunk->begin());
    ownTable().push_back(std::move(chunk));
    ++m_fullCount;
    m_tail.clear();
}

void TaValues::setSlow(std::size_t index, double value) {
    if (value == kNotComputed || value == -kNotComputed)
        value = std::numeric_limits<double>::quiet_NaN();
    while (m_size < index)
        pushBack(kNotComputed);
    if (index == m_size) {
        pushBack(value);
        return;
    }
    write(index, value);
}

void TaValues::write(std::size_t index, double value) {
    const std::size_t full = m_fullCount * kChunk;
    if (index >= full) {
        m_tail[index - full] = value;
        return;
    }
    Table& table = ownTable();
    std::shared_ptr<Chunk>& chunk = table[index / kChunk];
    if (chunk.use_count() > 1)
        chunk = std::make_shared<Chunk>(*chunk);
    (*chunk)[index % kChunk] = value;
}

void TaValues::truncate(std::size_t count) {
    if (count >= m_size)
        return;
    const std::size_t full = m_fullCount * kChunk;
    if (count >= full) {
        m_tail.resize(count - full);
    } else {
        const std::size_t keepChunks = count / kChunk;
        const Chunk& partial = *(*m_full)[keepChunks];
        m_tail.assign(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(count % kChunk));
        m_fullCount = keepChunks;
        if (m_full && m_full.use_count() == 1)
            m_full->resize(keepChunks);
    }
    m_size = count;
}

} // namespace brakenvale::chart::ta
