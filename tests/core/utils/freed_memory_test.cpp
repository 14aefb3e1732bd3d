#include "core/utils/freed_memory.h"
#include "core/utils/worker_pool.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <vector>

// The tests read glibc's allocator; under AddressSanitizer another allocator stands in for it.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define BRAKENVALE_GLIBC_HEAP 1
#include <malloc.h>
#include <unistd.h>
#endif

namespace brakenvale {
namespace {

// A closed screen frees hundreds of thousands of small blocks at once. Set up as the program
// starts, the allocator merges each as it is freed: none waits in the "fast" lists, whose merging
// all at once came later, inside the UI thread's next large allocation (tens of ms).
TEST(FreedMemoryTest, SmallBlocksFreedWaitInNoFastList) {
#if !defined(BRAKENVALE_GLIBC_HEAP)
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

// The UI thread's heap changes its mappings (which waits for every other thread's change of them)
// rarely: grown for many blocks at once, and not shrunk as blocks at its top are freed, only by a
// give-back. By default each of these blocks grew the heap and each free shrank it again.
TEST(FreedMemoryTest, TheUiThreadsHeapGrowsForManyBlocksAtOnceAndKeepsItsFreedTop) {
#if !defined(BRAKENVALE_GLIBC_HEAP)
    GTEST_SKIP() << "the allocator set-up is glibc's";
#else
    if (!qEnvironmentVariableIsEmpty("MALLOC_TOP_PAD_") || !qEnvironmentVariableIsEmpty("MALLOC_TRIM_THRESHOLD_"))
        GTEST_SKIP() << "the environment sets the heap's steps";
    setUpAllocator();
    // Below the size mapped on its own, so that each lies at the heap's top; 16 MB in all.
    constexpr std::size_t kBlock = 512 * 1024;
    std::vector<void*> blocks;
    int grown = 0;
    for (int i = 0; i < 32; ++i) {
        const void* end = sbrk(0);
        blocks.push_back(std::malloc(kBlock));
        grown += sbrk(0) != end ? 1 : 0;
    }
    EXPECT_LE(grown, 2);
    int shrunk = 0;
    while (!blocks.empty()) {
        const void* end = sbrk(0);
        std::free(blocks.back());
        blocks.pop_back();
        shrunk += sbrk(0) != end ? 1 : 0;
    }
    EXPECT_EQ(shrunk, 0);
    const void* end = sbrk(0);
    giveBackFreedMemory();
    EXPECT_LT(sbrk(0), end) << "a give-back returns the free top";
#endif
}

#if defined(BRAKENVALE_GLIBC_HEAP)
// Whether `block` lies in the UI thread's heap (glibc's main arena: a block from any other arena
// carries a mark in the size word before it).
bool inUiThreadsHeap(const void* block) {
    constexpr std::size_t kOtherArena = 0x4;
    return (static_cast<const std::size_t*>(block)[-1] & kOtherArena) == 0;
}
#endif

// Every worker of the program's pool and of Qt's shared pool (its painting's helpers), all running
// at once, allocates outside the UI thread's heap: a list a worker parses or lets go there would
// have the give-back hold the UI thread while it hands back what the list freed.
TEST(FreedMemoryTest, ThePoolsWorkersAllocateOutsideTheUiThreadsHeap) {
#if !defined(BRAKENVALE_GLIBC_HEAP)
    GTEST_SKIP() << "the allocator set-up is glibc's";
#else
    if (!qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        GTEST_SKIP() << "the environment sets the arenas";
    setUpAllocator();
    void* own = std::malloc(64);
    EXPECT_TRUE(inUiThreadsHeap(own));
    std::free(own);

    QThreadPool* pools[] = {workerPool(), QThreadPool::globalInstance()};
    int workers = 0;
    for (QThreadPool* pool : pools)
        workers += pool->maxThreadCount();
    std::latch allRunning(workers);
    std::atomic<int> inUiHeap{0};
    for (QThreadPool* pool : pools)
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&] {
                allRunning.arrive_and_wait();
                void* block = std::malloc(64);
                if (inUiThreadsHeap(block))
                    ++inUiHeap;
                std::free(block);
            });
    for (QThreadPool* pool : pools)
        pool->waitForDone();
    EXPECT_EQ(inUiHeap.load(), 0) << "of " << workers << " workers";
#endif
}

} // namespace
} // namespace brakenvale
