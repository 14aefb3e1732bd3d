// The journeys' watch of the UI thread: it fails a journey for the program's own stretch of work
// or of sleep on a lock over the budget, and leaves out the harness's looks at the window while it
// waits and the time a busy machine kept the thread off its core.
#include "tests/journeys/journey_stall_watch.h"

#include "tests/support/run_task.h"

#include <gtest/gtest-spi.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <sched.h>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kBudgetNs = 50'000'000;

qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The instrumented build is many times slower than the shipped one, and the watch does not judge
// it: its failures are not looked for there.
#ifdef BRAKENVALE_SANITIZED
#define BV_SKIP_UNJUDGED_BUILD() GTEST_SKIP() << "the watch does not judge the sanitized build"
#else
#define BV_SKIP_UNJUDGED_BUILD() static_cast<void>(0)
#endif

// Keeps the thread on its core for `ns` of its own time, however busy the machine is.
void workFor(qint64 ns) {
    const qint64 start = threadCpuNs();
    while (threadCpuNs() - start < ns) {
    }
}

TEST(JourneyStallWatchTest, FailsForTheProgramsWorkOverTheBudgetAndNotForTheHarnesssLooks) {
    BV_SKIP_UNJUDGED_BUILD();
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

// A watch of a 50 ms budget for its waits as well as its work.
struct TightWatch : JourneyStallWatch {
    TightWatch() {
        setBusyLimit(kBudgetNs);
        setWaitLimit(kBudgetNs);
    }
};

// Runs `handler` from the event loop, and the loop on until the beat it held up is served.
void handleOnce(const std::function<void()>& handler) {
    bool done = false;
    QTimer::singleShot(0, [&] {
        handler();
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    waitUntil([] { return false; }, 100ms);
}

TEST(JourneyStallWatchTest, FailsForAWaitOnALockAnotherThreadHolds) {
    BV_SKIP_UNJUDGED_BUILD();
    // A worker holds the lock three budgets; the UI thread asks for it meanwhile and sleeps.
    EXPECT_NONFATAL_FAILURE(
        {
            TightWatch watch;
            handleOnce([] {
                std::mutex lock;
                std::atomic<bool> held = false;
                std::thread worker([&] {
                    const std::lock_guard guard(lock);
                    held = true;
                    std::this_thread::sleep_for(std::chrono::nanoseconds(3 * kBudgetNs));
                });
                while (!held) {
                }
                { const std::lock_guard guard(lock); }
                worker.join();
            });
        },
        "asleep by its own call");
}

// The sandbox shares the UI thread here, where a real server runs elsewhere: what its connections
// read and write is its own work, while the same work on the program's connection is the program's.
TEST(JourneyStallWatchTest, LeavesOutTheServersConnectionsAndNotTheProgramsOwn) {
    BV_SKIP_UNJUDGED_BUILD();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The server's side of a connection works three budgets as a request comes in.
    const auto serveARequest = [&] {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
        const std::unique_ptr<QTcpSocket> served(server.nextPendingConnection());
        bool read = false;
        QObject::connect(served.get(), &QTcpSocket::readyRead, [&] {
            workFor(3 * kBudgetNs);
            served->readAll();
            read = true;
        });
        client.write("GET / HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return read; }));
        waitUntil([] { return false; }, 100ms);
    };
    {
        TightWatch watch;
        watch.leaveOutConnectionsOn(server.serverPort());
        serveARequest();
        EXPECT_LT(watch.longestOwnNs(), kBudgetNs);
    }
    EXPECT_NONFATAL_FAILURE(
        {
            TightWatch watch;
            serveARequest();
        },
        "served its event loop");
}

TEST(JourneyStallWatchTest, LeavesOutTheTimeAnotherTaskHeldTheCore) {
    // Two spinning threads share the UI thread's one core: the UI thread's 40 ms of work takes
    // some three times as long by the clock, the rest of it spent ready to run.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::atomic<bool> spinning = true;
    const auto spin = [&] {
        sched_setaffinity(0, sizeof one, &one);
        while (spinning) {
        }
    };
    std::thread rivals[] = {std::thread(spin), std::thread(spin)};
    qint64 wallNs = 0;
    {
        TightWatch watch;
        handleOnce([&] {
            QElapsedTimer clock;
            clock.start();
            workFor(40'000'000);
            wallNs = clock.nsecsElapsed();
        });
    }
    spinning = false;
    for (std::thread& rival : rivals)
        rival.join();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_GT(wallNs, 40'000'000 + kBudgetNs) << "the rivals never took the core";
}

TEST(JourneyStallWatchTest, ReportsTheLongestStretchOfTheProgramsWorkUnderTheBudget) {
    BV_SKIP_UNJUDGED_BUILD();
    TightWatch watch;
    handleOnce([] { workFor(10'000'000); });
    handleOnce([] { workFor(30'000'000); });
    handleOnce([] { workFor(10'000'000); });
    // The 30 ms stretch, less at most a beat's worth of it served before the beat fell due.
    EXPECT_GE(watch.longestOwnNs(), 30'000'000 - qint64(JourneyStallWatch::kBeatMs) * 1'000'000);
    EXPECT_LT(watch.longestOwnNs(), kBudgetNs);
    EXPECT_TRUE(watch.longestOwnWhere().startsWith(QStringLiteral("handling event")))
        << watch.longestOwnWhere().toStdString();
}

// A journey reads where its frames went: each step's own longest stretch, and every stretch past a
// frame in the step it fell in, not in the step before or after.
TEST(JourneyStallWatchTest, KeepsEachStepsLongestStretchAndEveryStretchPastAFrame) {
    BV_SKIP_UNJUDGED_BUILD();
    TightWatch watch;
    handleOnce([] { workFor(5'000'000); });
    watch.beginStep(QStringLiteral("long"));
    handleOnce([] { workFor(45'000'000); });
    watch.beginStep(QStringLiteral("short"));
    handleOnce([] { workFor(5'000'000); });

    const std::vector<JourneyStallWatch::Step>& steps = watch.steps();
    ASSERT_EQ(steps.size(), 3U);
    EXPECT_EQ(steps[0].name, QStringLiteral("start"));
    EXPECT_LT(steps[0].longestOwnNs, JourneyStallWatch::kFrameNs);
    // The 45 ms stretch, less at most a beat's worth served before the beat fell due.
    EXPECT_GE(steps[1].longestOwnNs, 45'000'000 - qint64(JourneyStallWatch::kBeatMs) * 1'000'000);
    EXPECT_TRUE(steps[1].where.startsWith(QStringLiteral("handling event"))) << steps[1].where.toStdString();
    EXPECT_LT(steps[2].longestOwnNs, JourneyStallWatch::kFrameNs);
    ASSERT_FALSE(watch.slicesOverAFrame().empty());
    for (const JourneyStallWatch::Slice& slice : watch.slicesOverAFrame())
        EXPECT_EQ(slice.step, QStringLiteral("long")) << slice.ownNs;
}

} // namespace
} // namespace brakenvale::test
