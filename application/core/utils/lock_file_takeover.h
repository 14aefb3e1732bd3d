#pragma once

#include <QLockFile>
#include <QString>

namespace brakenvale {

// Why a folder's lock file was not taken.
enum class LockFault {
    none,              // taken
    heldByLiveOwner,   // another live process holds it
    folderNotWritable, // the folder is read-only or this user may not write there
    diskFull,          // the disk (or this user's quota) has no room for a file
    other,             // something else; `cause` holds the system's words
};

// What became of an attempt to take a lock file.
struct LockTakeover {
    LockFault fault = LockFault::none;
    QString cause{}; // the system's words for the fault ("Read-only file system"), empty when taken

    bool taken() const { return fault == LockFault::none; }
};

// Takes `lock` (a lock file whose stale time is 0: a slow live owner is never taken over) and,
// when it is held, takes over a lock file whose owner is gone. QLockFile sees a dead owner only
// when the file names it: a file left empty or torn by a kill between its creation and its write
// would stop every later start. A live owner keeps a native lock on its file for as long as it
// holds it, so a file that no one holds natively is abandoned, whatever it says. An abandoned
// file that cannot be removed (a read-only folder), or a lock that cannot be written, is told by
// what stands in the way, never as a live owner.
LockTakeover tryLockTakingOverAbandoned(QLockFile& lock, const QString& path);

// The fault of a system error number met writing a file: not writable, disk full or other.
LockTakeover lockFaultOfError(int error);

// In words a person can act on, naming the folder: why Brakenvale cannot use `folder`.
QString lockFaultMessage(const LockTakeover& takeover, const QString& folder);

} // namespace brakenvale
