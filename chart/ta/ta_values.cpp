/*
 * Takes the writes that set() does not append inline: infinities, overwrites and writes past the
 * end.
 */
#include "chart/ta/ta_values.h"

namespace brakenvale::chart::ta {

void TaValues::setSlow(std::size_t index, double value) {
    if (value == kNotComputed || value == -kNotComputed)
        value = std::numeric_limits<double>::quiet_NaN();
    // Size 3, index 5: marks fill slots 3 and 4.
    while (m_values.size() < index)
        m_values.pushBack(kNotComputed);
    if (index == m_values.size())
        m_values.pushBack(value);
    else
        m_values.set(index, value);
}

} // namespace brakenvale::chart::ta
