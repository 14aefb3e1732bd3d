#include "core/utils/stable_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using brakenvale::StableBlocks;

// A record that counts its makings and endings, and whose default value shows T() made it.
struct Counted {
    static inline int alive = 0;
    int value = -1;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// Past the blocks of their own into the shared stretches, and over more than one stretch: each
// record is made as T() makes it, keeps its value and its address as more come, and ends at clear.
TEST(StableBlocks, RecordsStayPutAndEndWithTheirBlocks) {
    const std::size_t count = StableBlocks<Counted>::kBlock * 32 + (std::size_t(4) << 20) / sizeof(Counted) + 7;
    {
        StableBlocks<Counted> records;
        std::vector<const Counted*> at;
        for (std::size_t i = 0; i < count; ++i) {
            Counted& made = records.add();
            ASSERT_EQ(made.value, -1) << i;
            made.value = int(i);
            at.push_back(&made);
        }
        ASSERT_EQ(records.size(), count);
        EXPECT_EQ(Counted::alive, int((count + 63) / 64 * 64)); // whole blocks are made
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(&records[i], at[i]) << i;
            ASSERT_EQ(records[i].value, int(i)) << i;
        }
        records.clear();
        EXPECT_EQ(Counted::alive, 0);
        EXPECT_EQ(records.size(), 0u);
        records.add().value = 3; // usable again after a clear
        EXPECT_EQ(records[0].value, 3);
    }
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
