#include "core/utils/let_go_off_thread.h"

#include "core/utils/freed_memory.h"
#include "core/utils/worker_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <utility>
#include <vector>

namespace brakenvale {

namespace {

// The releases handed over and not yet done, and whether a closed screen asked for the freed
// memory to be given back: the last release of a burst gives it back, once for them all.
std::atomic<int> g_releasing{0};
std::atomic<bool> g_giveBack{false};

// Handed over on the UI thread in its current turn, and not yet given to the pool.
std::vector<std::shared_ptr<void>>& handedThisTurn() {
    static std::vector<std::shared_ptr<void>> held; // the UI thread's alone
    return held;
}

void release(std::shared_ptr<void> held) {
    [[maybe_unused]] auto released = QtConcurrent::run(workerPool(), [held = std::move(held)]() mutable {
        held.reset();
        if (g_releasing.fetch_sub(1) == 1 && g_giveBack.exchange(false))
            giveBackFreedMemory();
    });
}

} // namespace

void letGoOffThreadShared(std::shared_ptr<void> held, bool thenGiveBack) {
    g_releasing.fetch_add(1);
    if (thenGiveBack)
        g_giveBack.store(true);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || QCoreApplication::closingDown()) {
        release(std::move(held));
        return;
    }
    // The UI thread hands its lists over most often while it takes the rest of a screen down in
    // the same turn, freeing into the heap those lists came from; a worker freeing there at the
    // same time makes both wait on the heap's lock by turns (each wait a sleep and a wake of the
    // other thread). The workers start on them at the next turn.
    std::vector<std::shared_ptr<void>>& handed = handedThisTurn();
    handed.push_back(std::move(held));
    if (handed.size() == 1) {
        QTimer::singleShot(0, app, [] {
            for (std::shared_ptr<void>& each : std::exchange(handedThisTurn(), {}))
                release(std::move(each));
        });
    }
}

} // namespace brakenvale
