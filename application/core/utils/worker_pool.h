#pragma once

class QThreadPool;

namespace brakenvale {

// The pool the program's own work runs on (a broker's replies parsed, its trees merged and shaped,
// its lists let go of, files encoded and written), as many threads as cores, apart from Qt's
// shared pool (`QThreadPool::globalInstance()`). Qt's painting hands the parts of a large
// translucent or gradient fill and of a smooth scaling to the shared pool and waits for them on the
// UI thread: with the program's work filling that pool, a paint slept until some of it was done
// (on two cores, 100 ms and more). Work handed to Qt's shared pool instead waits behind nothing of
// the program's. Never null while the program runs.
QThreadPool* workerPool();

} // namespace brakenvale
