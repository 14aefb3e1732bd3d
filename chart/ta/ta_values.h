#pragma once

#include "chart/models/persistent_array.h"

#include <cstddef>
#include <limits>

namespace brakenvale::chart::ta {

// The mark of a value that was never computed (or was invalidated): +∞. A computed value that is
// undefined is NaN; a computed infinity is kept as NaN, so +∞ always means "not computed".
inline constexpr double kNotComputed = std::numeric_limits<double>::infinity();

// The cached values of one indicator, one per input index, in storage that copies share: a copy
// costs two reference counts whatever the history, and a write into a copy (the newest values, as
// a live tick makes them) clones a few dozen values at most. Indices at or past size() read as
// not computed.
class TaValues {
public:
    std::size_t size() const { return m_values.size(); }
    double at(std::size_t index) const { return index < m_values.size() ? m_values[index] : kNotComputed; }
    // Stores a value, growing the list with not-computed marks up to the index when needed.
    void set(std::size_t index, double value) {
        // The common case, inline: the next value of a forward pass.
        if (index == m_values.size() && value != kNotComputed && value != -kNotComputed) {
            m_values.pushBack(value);
            return;
        }
        setSlow(index, value);
    }
    // Marks a stored value as not computed (nothing happens past the end).
    void markNotComputed(std::size_t index) {
        if (index < m_values.size() && m_values[index] != kNotComputed)
            m_values.set(index, kNotComputed);
    }
    // Drops every value at or past `count`.
    void truncate(std::size_t count) { m_values.truncate(count); }

private:
    void setSlow(std::size_t index, double value);

    PersistentArray<double, kValueLeafSize, kValueSlack> m_values;
};

} // namespace brakenvale::chart::ta

namespace brakenvale::chart {
extern template class PersistentArray<double, kValueLeafSize, kValueSlack>;
} // namespace brakenvale::chart
