#include "core/utils/freed_memory.h"

#include "core/utils/let_go_off_thread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brakenvale {

namespace {

// Measured at a broker's size: with two, the P&L page of 50,000 rows opened and closed ten times
// ends where it started; the default let the process grow by a hundred MB and more.
[[maybe_unused]] constexpr int kArenas = 2;
constexpr int kSettleMs = 1000;
constexpr int kLaterMs = 4000;

} // namespace

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void limitAllocatorArenas() {
#if defined(__GLIBC__)
    // The environment's choice (MALLOC_ARENA_MAX) is kept.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, kArenas);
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
