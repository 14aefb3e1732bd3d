#pragma once

// Work over a list side by side on the threads of the program's worker pool (`workerPool`), the
// calling thread among them, that may be called from a pool thread and within itself (a branch's
// long list mapped again inside the map of the branches). A helper is only taken on a thread that
// is free at that moment, never queued behind busy ones, and the caller works through the list
// itself: no thread ever waits on work that has no thread to run it, however few threads the pool
// has. (Qt's blocking map queues its work and waits, which on a pool of two threads with both
// waiting never ends.)
#include "core/utils/worker_pool.h"

#include <QList>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <type_traits>

namespace brakenvale {

// Calls `each(i)` once for every index below `count`, returning when every call has returned.
template <class Each>
void forEachSideBySide(qsizetype count, Each&& each, QThreadPool* pool = workerPool()) {
    if (count <= 0)
        return;
    std::atomic<qsizetype> next{0};
    const auto work = [&next, &each, count] {
        for (qsizetype i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            each(i);
    };
    // Held by every helper, so that a helper's release never touches a semaphore already gone.
    const auto finished = std::make_shared<QSemaphore>();
    int helpers = 0;
    const qsizetype wanted = std::min<qsizetype>(count - 1, pool->maxThreadCount());
    while (helpers < wanted && pool->tryStart([&work, finished] {
        work();
        finished->release();
    }))
        ++helpers;
    work();
    finished->acquire(helpers);
}

// `map` of every item, in the items' order.
template <class Item, class Map>
auto mappedSideBySide(const QList<Item>& items, Map&& map, QThreadPool* pool = workerPool())
    -> QList<std::decay_t<std::invoke_result_t<Map&, const Item&>>> {
    QList<std::decay_t<std::invoke_result_t<Map&, const Item&>>> out(items.size());
    auto* slots = out.data();
    const Item* from = items.constData();
    forEachSideBySide(
        items.size(), [slots, from, &map](qsizetype i) { slots[i] = map(from[i]); }, pool);
    return out;
}

} // namespace brakenvale
