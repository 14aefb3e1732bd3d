#include "core/utils/string_slot_index.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace brakenvale {
namespace {

// Texts added in random order, some more than once, with look-ups of texts held and not held
// along the way: the index answers as a QHash kept beside it through every growth, after a
// reserve and after a clear, whether a look-up works out the key's hash or is given it. Enough texts for the entries to
// collide and to grow many times.
TEST(StringSlotIndex, AnswersAsAHashThroughGrowthReserveAndClear) {
    std::mt19937 rng(5);
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved);
        StringSlotIndex index;
        QStringList keys; // by slot, as an owner keeps them
        QHash<QString, int> expected;
        const auto keyOf = [&](int slot) -> const QString& { return keys[slot]; };
        if (reserved)
            index.reserve(5000);
        for (int step = 0; step < 20000; ++step) {
            const QString key = QStringLiteral("K%1").arg(rng() % 6000);
            if (rng() % 3 == 0) {
                ASSERT_EQ(index.find(key, keyOf), expected.value(key, -1)) << key.toStdString();
                ASSERT_EQ(index.find(key, StringSlotIndex::hashOf(key), keyOf), expected.value(key, -1));
                continue;
            }
            bool added = false;
            const int slot = index.findOrAdd(key, int(keys.size()), keyOf, &added);
            ASSERT_EQ(added, !expected.contains(key)) << key.toStdString();
            if (added) {
                keys.append(key);
                expected.insert(key, slot);
            }
            ASSERT_EQ(slot, expected.value(key));
        }
        EXPECT_EQ(index.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            ASSERT_EQ(index.find(it.key(), keyOf), it.value());
        EXPECT_EQ(index.find(QStringLiteral("absent"), keyOf), -1);
        index.clear();
        EXPECT_TRUE(index.isEmpty());
        EXPECT_EQ(index.find(QStringLiteral("K1"), keyOf), -1);
        EXPECT_EQ(index.findOrAdd(QStringLiteral("K1"), 7, keyOf), 7);
    }
}

} // namespace
} // namespace brakenvale
