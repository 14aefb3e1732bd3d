// The books' guard against a stream message delivered twice: by sequence number, messages
// without one always pass, and the memory keeps only the latest numbers.
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/stream_sequence_deduper.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

DealStreamMessage dealNumbered(std::optional<qint64> sequenceId) {
    DealStreamMessage m;
    m.sequenceId = sequenceId;
    return m;
}

TEST(StreamSequenceDeduper, AdmitsEachNumberOnceAndEveryUnnumberedMessage) {
    StreamSequenceDeduper seen;
    EXPECT_TRUE(seen.admit(dealNumbered(7)));
    EXPECT_FALSE(seen.admit(dealNumbered(7)));
    EXPECT_TRUE(seen.admit(dealNumbered(8)));
    EXPECT_TRUE(seen.admit(dealNumbered(std::nullopt)));
    EXPECT_TRUE(seen.admit(dealNumbered(std::nullopt)));
    // An order message of the same number is the same delivery to this memory.
    OrderStreamMessage order;
    order.sequenceId = 8;
    EXPECT_FALSE(seen.admit(order));
    seen.clear();
    EXPECT_TRUE(seen.admit(dealNumbered(7)));
}

TEST(StreamSequenceDeduper, ForgetsTheOldestNumberPastItsBound) {
    StreamSequenceDeduper seen;
    const auto bound = qint64(StreamSequenceDeduper::kRemembered);
    for (qint64 seq = 1; seq <= bound; ++seq)
        ASSERT_TRUE(seen.admitSequence(seq));
    EXPECT_FALSE(seen.admitSequence(1)); // still within the bound
    EXPECT_TRUE(seen.admitSequence(bound + 1));
    EXPECT_TRUE(seen.admitSequence(1));      // the oldest went with the number past the bound
    EXPECT_FALSE(seen.admitSequence(bound)); // the newest stay
    EXPECT_FALSE(seen.admitSequence(bound + 1));
}

} // namespace
} // namespace brakenvale
