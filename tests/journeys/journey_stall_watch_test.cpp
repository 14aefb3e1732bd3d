// The journeys' watch of the UI thread: it fails a journey for the program's own stretch of work
// over the budget, and leaves out the harness's looks at the window while it waits.
#include "tests/journeys/journey_stall_watch.h"

#include "tests/support/run_task.h"

#include <gtest/gtest-spi.h>

#include <QTimer>

#include <ctime>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kBudgetNs = 50'000'000;

qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Keeps the thread on its core for `ns` of its own time, however busy the machine is.
void workFor(qint64 ns) {
    const qint64 start = threadCpuNs();
    while (threadCpuNs() - start < ns) {
    }
}

TEST(JourneyStallWatchTest, FailsForTheProgramsWorkOverTheBudgetAndNotForTheHarnesssLooks) {
    // The program's work: a timer's handler holds the thread three budgets.
    EXPECT_NONFATAL_FAILURE(
        {
            JourneyStallWatch watch;
            watch.setBusyLimit(kBudgetNs);
            bool done = false;
            QTimer::singleShot(0, [&] {
                workFor(3 * kBudgetNs);
                done = true;
            });
            ASSERT_TRUE(waitUntil([&] { return done; }));
            // The beat held up by the work is served after it.
            waitUntil([] { return false; }, 100ms);
        },
        "served its event loop");

    // The harness's own look at the window takes as long, and is nobody's stall.
    JourneyStallWatch watch;
    watch.setBusyLimit(kBudgetNs);
    int looks = 0;
    EXPECT_TRUE(waitUntil([&] {
        workFor(3 * kBudgetNs);
        return ++looks == 3;
    }));
    waitUntil([] { return false; }, 100ms);
}

} // namespace
} // namespace brakenvale::test
