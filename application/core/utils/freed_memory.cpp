#include "core/utils/freed_memory.h"

#include "core/utils/let_go_off_thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brakenvale {

namespace {

// Measured at a broker's size (the window memory bench): with blocks of a MB and more mapped on
// their own, ten cycles of the P&L page of 50,000 rows or of Search User over 100,000 users end
// within a few MB of where they started; by default the process grew by tens to hundreds of MB.
[[maybe_unused]] constexpr int kMappedFromBytes = 1024 * 1024;
// An arena for each thread the program runs at once: the program's workers, Qt's shared pool (its
// painting's helpers) and the program's own threads (D-Bus, the network, the sockets' workers, the
// file writers), with room to spare.
// Past that many, a new thread shares an arena taken in turn, the UI thread's too: a worker that
// parses or lets go a list of 100,000 users there fills the UI thread's heap, and the give-back
// then holds it while it walks and hands back what the list freed (tens of ms for a few million
// blocks; the freed memory bench). With an arena of their own, the workers' lists are given back
// while the UI thread allocates on.
[[maybe_unused]] constexpr int kOwnThreads = 16;
// Small blocks freed are merged with their neighbours as they are freed, not kept apart in the
// "fast" lists: a closed screen of 50,000 rows frees hundreds of thousands of them (on a worker,
// into the UI thread's heap), and the next large block the UI thread asked for then merged them
// all first, 20 to 40 ms of the first paint after the close (and the give-back did the same while
// holding the heap the UI thread allocates from). The per-thread caches keep small blocks fast.
// The heap grows by this much more than it needs, and gives back its free top only past the
// threshold (by default 128 KB each, with the mapped size fixed): growing or shrinking a heap is a
// change of the process's mappings, which waits for every other such change, and a worker's list
// of 50,000 rows makes and drops mappings by the hundred. At a broker's size on a busy machine the
// UI thread slept 15 to 70 ms in such a call, or on the lock of a heap that a worker held through
// one (a worker freeing the UI thread's rows there shrank it). A give-back (`giveBackFreedMemory`)
// still returns every free page.
[[maybe_unused]] constexpr int kTopPadBytes = 16 * 1024 * 1024;
[[maybe_unused]] constexpr int kTrimFromBytes = 64 * 1024 * 1024;
constexpr int kSettleMs = 1000;
constexpr int kLaterMs = 4000;

} // namespace

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void setUpAllocator() {
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2 * std::max(QThread::idealThreadCount(), 1) + kOwnThreads);
    if (qEnvironmentVariableIsEmpty("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
    if (qEnvironmentVariableIsEmpty("MALLOC_TOP_PAD_"))
        mallopt(M_TOP_PAD, kTopPadBytes);
    if (qEnvironmentVariableIsEmpty("MALLOC_TRIM_THRESHOLD_"))
        mallopt(M_TRIM_THRESHOLD, kTrimFromBytes);
    if (!qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("mxfast")))
        mallopt(M_MXFAST, 0);
#endif
}

void giveBackFreedMemorySoon() {
    // A moment after the last close asks, and again a while later: what a screen lets go goes
    // in several turns (its widgets, then models deleted later, each handing its rows to the
    // pool), and the screen shown next reads its own lists meanwhile, whose passing buffers are
    // freed after the first give-back. Each is handed to the pool behind the releases still
    // there; the last of them gives the memory back.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static QPointer<QTimer> settle;
    static int left = 0;
    if (!settle) {
        settle = new QTimer(app);
        settle->setSingleShot(true);
        QObject::connect(settle, &QTimer::timeout, [] {
            letGoOffThreadShared(nullptr, true);
            if (--left > 0)
                settle->start(kLaterMs);
        });
    }
    left = 2;
    settle->start(kSettleMs);
}

} // namespace brakenvale
