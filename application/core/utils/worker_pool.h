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

// Ends the program's worker threads (its own pool's and Qt's shared pool's) while the application
// still lives, as the program ends: a thread that drew text (a PDF export) lets its fonts go to the
// font database, which goes with the application. Work already queued is still done (a file being
// written is kept); each pool is waited for at most `waitMs`, so a task that never ends keeps its
// thread and the program ends all the same. True when every worker ended within the wait.
bool endWorkerThreads(int waitMs);

} // namespace brakenvale
