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

} // namespace brakenvale
