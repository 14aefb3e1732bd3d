#include "core/utils/freed_memory.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brakenvale {
namespace {

// A closed screen frees hundreds of thousands of small blocks at once. Set up as the program
// starts, the allocator merges each as it is freed: none waits in the "fast" lists, whose merging
// all at once came later, inside the UI thread's next large allocation (tens of ms).
TEST(FreedMemoryTest, SmallBlocksFreedWaitInNoFastList) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the allocator set-up is glibc's";
#else
    if (qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("mxfast")))
        GTEST_SKIP() << "the environment sets the fast lists";
    setUpAllocator();
    std::vector<void*> blocks(20'000);
    for (void*& block : blocks)
        block = std::malloc(48);
    const std::size_t before = mallinfo2().fsmblks;
    // Every other one, so that no freed block lies beside another.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        std::free(blocks[i]);
    const std::size_t held = mallinfo2().fsmblks;
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        std::free(blocks[i]);
    EXPECT_LE(held, before);
#endif
}

} // namespace
} // namespace brakenvale
