#include "core/utils/lock_file_takeover.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brakenvale {

namespace {

// Removes the lock file when no live process holds it.
bool removeAbandoned(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // gone already: the lock may be tried again
    bool removed = false;
    // QLockFile's owner holds flock() on its file; the lock is ours to probe while we hold it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat opened {};
        struct stat named {};
        // The file still at the path is the one probed (another start may have replaced it).
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
#else
    // Elsewhere the owner keeps its lock file open without delete sharing: removing it fails
    // while the owner lives.
    return QFile::remove(path) || !QFileInfo::exists(path);
#endif
}

} // namespace

bool tryLockTakingOverAbandoned(QLockFile& lock, const QString& path) {
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !removeAbandoned(path))
        return false;
    return lock.tryLock(0);
}

} // namespace brakenvale
