// The give-back of freed memory after a big screen closes, against a thread that stands in for
// the UI thread: the allocator set up as the program's start sets it, a closed screen's N small
// blocks (built on the UI thread, or on the shared pool's workers as a reply's parse builds them)
// are let go on a worker, which then gives the freed memory back (`giveBackFreedMemory`), while
// the stand-in allocates and frees a handful of small blocks every millisecond.
// `ui_longest_wait_ms` is the stand-in's longest round of those allocations during the give-back
// (its wait for the allocator's lock, from the let-go to the give-back's end); `give_back_ms` the
// give-back's own time and `give_back_again_ms` that of a second one straight after, which finds
// the same free lists with no pages left in them (the walk and its calls to the system, less the
// teardown of the pages: a profile puts nine tenths of the first in the system's teardown);
// `rss_given_back_mb` what the process's resident memory fell by. Fails when the stand-in did not
// run during the give-back or nothing was given back.
#include "core/utils/freed_memory.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A closed screen's rows: small blocks of a few sizes, one in 128 of them kept on (what other
// screens still share), so that the freed ones lie in runs of a few pages between blocks in use.
struct ScreenBlocks {
    std::vector<void*> freed;
    std::vector<void*> kept;
};

void build(ScreenBlocks& blocks, std::size_t count) {
    static constexpr std::size_t kSizes[] = {24, 40, 56, 72, 104};
    blocks.freed.reserve(count);
    blocks.kept.reserve(count / 128 + 1);
    for (std::size_t i = 0; i < count; ++i) {
        void* block = std::malloc(kSizes[i % std::size(kSizes)]);
        static_cast<char*>(block)[0] = char(i);
        (i % 128 == 127 ? blocks.kept : blocks.freed).push_back(block);
    }
}

void release(std::vector<void*>& blocks) {
    for (void* block : blocks)
        std::free(block);
    blocks = {};
}

// One of the UI thread's rounds: a few dozen small blocks of several sizes, more than the
// thread's own cache holds, so that the round goes to its heap.
double uiRound() {
    static constexpr std::size_t kSizes[] = {32, 48, 80, 128, 200, 320, 1024, 4096};
    void* blocks[64];
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        blocks[i] = std::malloc(kSizes[i % std::size(kSizes)]);
        static_cast<char*>(blocks[i])[0] = 1;
    }
    for (void* block : blocks)
        std::free(block);
    return msSince(start);
}

// range(0): the blocks the closed screen held; range(1): 0 when the UI thread built them, 1 when
// the pool's workers did (in eight shares, as parallel parses do).
void BM_GiveBackFreedMemory(benchmark::State& state) {
    static const bool setUp = [] {
        brakenvale::setUpAllocator(); // as the program's start does, before any thread
        return true;
    }();
    (void)setUp;
    const auto count = std::size_t(state.range(0));
    const bool onWorkers = state.range(1) == 1;
    constexpr int kShares = 8;
    for (auto _ : state) {
        std::vector<ScreenBlocks> shares(kShares);
        if (onWorkers)
            QtConcurrent::blockingMap(shares, [count](ScreenBlocks& share) { build(share, count / kShares); });
        else
            for (ScreenBlocks& share : shares)
                build(share, count / kShares);
        const double before = residentMb();

        std::atomic<bool> done{false};
        double giveBackMs = 0, againMs = 0;
        auto closed = QtConcurrent::run([&] {
            for (ScreenBlocks& share : shares)
                release(share.freed);
            const Clock::time_point start = Clock::now();
            brakenvale::giveBackFreedMemory();
            giveBackMs = msSince(start);
            done.store(true);
            const Clock::time_point again = Clock::now();
            brakenvale::giveBackFreedMemory();
            againMs = msSince(again);
        });
        double longest = 0;
        int rounds = 0;
        while (!done.load()) {
            longest = std::max(longest, uiRound());
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double givenBack = before - residentMb();
        closed.waitForFinished();
        for (ScreenBlocks& share : shares)
            release(share.kept);
        brakenvale::giveBackFreedMemory();

        if (rounds < 2) {
            state.SkipWithError("the UI thread's stand-in did not run during the give-back");
            return;
        }
        if (givenBack < double(count) * 16 / (1024.0 * 1024.0)) {
            state.SkipWithError("the give-back handed nothing back to the system");
            return;
        }
        state.counters["ui_longest_wait_ms"] = longest;
        state.counters["give_back_ms"] = giveBackMs;
        state.counters["give_back_again_ms"] = againMs;
        state.counters["rss_given_back_mb"] = givenBack;
        state.counters["ui_rounds"] = rounds;
    }
}
BENCHMARK(BM_GiveBackFreedMemory)
    ->ArgsProduct({{2'000'000, 5'000'000}, {0, 1}})
    ->ArgNames({"blocks", "on_workers"})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
