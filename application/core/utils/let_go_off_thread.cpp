#include "core/utils/let_go_off_thread.h"

#include "core/utils/freed_memory.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent>

#include <atomic>

namespace brakenvale {

namespace {

// The releases handed over and not yet done, and whether a closed screen asked for the freed
// memory to be given back: the last release of a burst gives it back, once for them all.
std::atomic<int> g_releasing{0};
std::atomic<bool> g_giveBack{false};

} // namespace

void letGoOffThreadShared(std::shared_ptr<void> held, bool thenGiveBack) {
    g_releasing.fetch_add(1);
    if (thenGiveBack)
        g_giveBack.store(true);
    [[maybe_unused]] auto released = QtConcurrent::run(workerPool(), [held = std::move(held)]() mutable {
        held.reset();
        if (g_releasing.fetch_sub(1) == 1 && g_giveBack.exchange(false))
            giveBackFreedMemory();
    });
}

} // namespace brakenvale
