#pragma once

#include <QSet>
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <optional>

namespace brakenvale {

// Remembers the sequence numbers of the stream messages a book applied, so that a message
// delivered twice is applied once. Messages without a number always pass. Memory is bounded:
// past `kRemembered` numbers the oldest is forgotten first.
class StreamSequenceDeduper {
public:
    static constexpr std::size_t kRemembered = 4096;

    // True when the message is new (and remembers it); any message with a `sequenceId`.
    template <class Message>
    bool admit(const Message& message) {
        return admitSequence(message.sequenceId);
    }
    bool admitSequence(std::optional<qint64> sequenceId);
    void clear();

private:
    QSet<qint64> m_seen;
    std::deque<qint64> m_order;
};

} // namespace brakenvale
