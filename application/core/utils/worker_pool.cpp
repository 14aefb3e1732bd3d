#include "core/utils/worker_pool.h"

#include <QThreadPool>

namespace brakenvale {

namespace {

// Ended (waiting for the work still on it) as the program ends, as Qt's shared pool is.
Q_GLOBAL_STATIC(QThreadPool, g_workers)

} // namespace

QThreadPool* workerPool() {
    return g_workers();
}

bool endWorkerThreads(int waitMs) {
    const bool ownEnded = workerPool()->waitForDone(waitMs);
    const bool sharedEnded = QThreadPool::globalInstance()->waitForDone(waitMs);
    return ownEnded && sharedEnded;
}

} // namespace brakenvale
