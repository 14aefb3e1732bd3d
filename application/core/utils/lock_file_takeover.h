#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace brakenvale {

// A lock file held for as long as this object holds it, as QLockFile holds one, but taken
// without waiting on the disk: QLockFile syncs the new file to disk, which on a busy disk keeps
// the taking thread (at start, the UI thread) for milliseconds. Nothing of the lock needs its
// bytes on disk: the holder keeps a native lock (flock) on the file, which the system ends with
// the process, and a reader of the file (a person, or an earlier build's QLockFile) reads what it
// names through the system's cache. The file names the holder as QLockFile's does (its process,
// program and host), so an earlier build sees a live holder either way.
// The file is removed while still held, and only when it is still this holder's file, so an
// ending holder never removes the lock of a start that took the folder over meanwhile.
class HeldLockFile {
public:
    explicit HeldLockFile(QString path);
    ~HeldLockFile();
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;

    // One attempt, no waiting: creates the file and takes its native lock. LockFailedError when
    // a file is there (held or abandoned: see tryLockTakingOverAbandoned), PermissionError when
    // the folder refuses it, UnknownError for any other cause.
    bool tryLock();
    void unlock();
    bool isLocked() const;
    QLockFile::LockError error() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QLockFile::LockError m_error = QLockFile::NoError;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::unique_ptr<QLockFile> m_lock{};
#endif
};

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

// Takes `lock` (a slow live owner is never taken over) and, when it is held, takes over a lock
// file whose owner is gone. A file left empty or torn by a kill between its creation and its
// write names no owner, so the file's text cannot tell a dead owner; but a live owner keeps a
// native lock on its file for as long as it holds it, so a file that no one holds natively is
// abandoned, whatever it says. An abandoned
// file that cannot be removed (a read-only folder), or a lock that cannot be written, is told by
// what stands in the way, never as a live owner.
LockTakeover tryLockTakingOverAbandoned(HeldLockFile& lock);

// The fault of a system error number met writing a file: not writable, disk full or other.
LockTakeover lockFaultOfError(int error);

// In words a person can act on, naming the folder: why Brakenvale cannot use `folder`.
QString lockFaultMessage(const LockTakeover& takeover, const QString& folder);

} // namespace brakenvale
