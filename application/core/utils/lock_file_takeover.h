#pragma once

#include <QLockFile>
#include <QString>

namespace brakenvale {

// Takes `lock` (a lock file whose stale time is 0: a slow live owner is never taken over) and,
// when it is held, takes over a lock file whose owner is gone. QLockFile sees a dead owner only
// when the file names it: a file left empty or torn by a kill between its creation and its write
// would stop every later start. A live owner keeps a native lock on its file for as long as it
// holds it, so a file that no one holds natively is abandoned, whatever it says. False when a
// live owner holds it (the lock's error is then LockFailedError) or the lock cannot be taken.
bool tryLockTakingOverAbandoned(QLockFile& lock, const QString& path);

} // namespace brakenvale
