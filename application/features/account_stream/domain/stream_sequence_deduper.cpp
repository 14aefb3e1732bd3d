/*
 * Admits a sequence number only if it is not among those remembered, with a set for the lookup and
 * a queue for the order of arrival; both hold the same numbers.
 */
#include "features/account_stream/domain/stream_sequence_deduper.h"

namespace brakenvale {

bool StreamSequenceDeduper::admitSequence(std::optional<qint64> sequenceId) {
    if (!sequenceId)
        return true;
    const qint64 seq = *sequenceId;
    if (m_seen.contains(seq))
        return false;
    m_seen.insert(seq);
    m_order.push_back(seq);
    // The 4097th number pushes out the oldest, which would be admitted again if it came back.
    if (m_order.size() > kRemembered) {
        m_seen.remove(m_order.front());
        m_order.pop_front();
    }
    return true;
}

void StreamSequenceDeduper::clear() {
    m_seen.clear();
    m_order.clear();
}

} // namespace brakenvale
