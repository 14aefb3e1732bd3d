#include "root/shared_pool_hold.h"

#include <QThreadPool>

#include <utility>

namespace brakenvale {
namespace {

// The pool's own size while it is held; 0 when it is not.
int& heldSize() {
    static int size = 0; // one shared pool per process
    return size;
}

} // namespace

void SharedPoolHold::begin() {
    if (heldSize() > 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    heldSize() = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
}

void SharedPoolHold::end() {
    if (heldSize() <= 0)
        return;
    QThreadPool::globalInstance()->setMaxThreadCount(std::exchange(heldSize(), 0));
}

} // namespace brakenvale
