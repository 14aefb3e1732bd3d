#include "core/utils/lock_file_takeover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brakenvale {

namespace {

#ifdef Q_OS_UNIX
// The same file at both: the path still names the file opened as `fd`.
bool stillNamed(int fd, const QByteArray& name) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

// What a lock file says of its holder, in the lines QLockFile writes: process, program, host.
QByteArray holderText() {
    return QByteArray::number(qint64(::getpid())) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}
#endif

// What removing an abandoned lock file came to.
struct Removal {
    bool removed = false;
    bool heldByLiveOwner = false;
    int error = 0; // the system's error when the file could be neither removed nor found held
};

// Removes the lock file when no live process holds it.
Removal removeAbandoned(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Removal{true, false, 0} // gone already: the lock may be tried again
                               : Removal{false, false, errno};
    Removal removal;
    // A holder (this build's or an earlier build's QLockFile) holds flock() on its file; the lock
    // is ours to probe while we hold it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The file still at the path is the one probed (another start may have replaced it).
        if (stillNamed(fd, name)) {
            removal.removed = ::unlink(name.constData()) == 0;
            if (!removal.removed)
                removal.error = errno;
        } else {
            removal.removed = true; // replaced meanwhile: the lock is tried again and tells
        }
    } else {
        removal.heldByLiveOwner = true;
    }
    ::close(fd);
    return removal;
#else
    // Elsewhere the owner keeps its lock file open without delete sharing: removing it fails
    // while the owner lives.
    const bool removed = QFile::remove(path) || !QFileInfo::exists(path);
    return Removal{removed, !removed, 0};
#endif
}

// Why no file can be written in `folder`: a probe file is made, written and synced there, and
// removed. None found: `fallback`.
LockTakeover probeFolder(const QString& folder, const QString& fallback) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral(".brakenvale-probe-") + QUuid::createUuid().toString(QUuid::Id128)));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return lockFaultOfError(errno);
    // A block's worth: a full disk may still take a file's name, never its first block.
    const QByteArray block(4096, '\0');
    int error = 0;
    if (::write(fd, block.constData(), size_t(block.size())) != block.size() || ::fsync(fd) != 0)
        error = errno == 0 ? ENOSPC : errno;
    ::close(fd);
    ::unlink(name.constData());
    if (error != 0)
        return lockFaultOfError(error);
#else
    Q_UNUSED(folder);
#endif
    return LockTakeover{LockFault::other, fallback};
}

QString lockErrorText(QLockFile::LockError error) {
    switch (error) {
    case QLockFile::NoError:
        return QString();
    case QLockFile::LockFailedError:
        return QStringLiteral("the lock is held");
    case QLockFile::PermissionError:
        return QString::fromLocal8Bit(std::strerror(EACCES));
    case QLockFile::UnknownError:
        break;
    }
    return QStringLiteral("unknown error");
}

} // namespace

HeldLockFile::HeldLockFile(QString path) : m_path(std::move(path)) {
#ifndef Q_OS_UNIX
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // stale only when the holder's process is gone
#endif
}

HeldLockFile::~HeldLockFile() {
    unlock();
}

#ifdef Q_OS_UNIX
bool HeldLockFile::tryLock() {
    if (m_fd >= 0)
        return true;
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = errno == EEXIST                                         ? QLockFile::LockFailedError
                  : (errno == EACCES || errno == EPERM || errno == EROFS) ? QLockFile::PermissionError
                                                                          : QLockFile::UnknownError;
        return false;
    }
    // Another start removing an abandoned file may have probed this one before its lock was
    // taken, and removed it: a lock on a file no longer at the path holds nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, name)) {
        ::close(fd);
        m_error = QLockFile::LockFailedError;
        return false;
    }
    const QByteArray text = holderText();
    if (::write(fd, text.constData(), size_t(text.size())) != text.size()) {
        ::unlink(name.constData());
        ::close(fd);
        m_error = QLockFile::UnknownError; // the disk refused the text: the caller asks it why
        return false;
    }
    m_fd = fd;
    m_error = QLockFile::NoError;
    return true;
}

void HeldLockFile::unlock() {
    if (m_fd < 0)
        return;
    const QByteArray name = QFile::encodeName(m_path);
    if (stillNamed(m_fd, name))
        ::unlink(name.constData());
    ::close(std::exchange(m_fd, -1));
}

bool HeldLockFile::isLocked() const {
    return m_fd >= 0;
}
#else
bool HeldLockFile::tryLock() {
    const bool taken = m_lock->tryLock(0);
    m_error = m_lock->error();
    return taken;
}

void HeldLockFile::unlock() {
    m_lock->unlock();
}

bool HeldLockFile::isLocked() const {
    return m_lock->isLocked();
}
#endif

LockTakeover lockFaultOfError(int error) {
    const QString words = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
        return LockTakeover{LockFault::folderNotWritable, words};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return LockTakeover{LockFault::diskFull, words};
    default:
        return LockTakeover{LockFault::other, words};
    }
}

LockTakeover tryLockTakingOverAbandoned(HeldLockFile& lock) {
    if (lock.tryLock())
        return LockTakeover{};
    const QString& path = lock.path();
    const QString folder = QFileInfo(path).absolutePath();
    if (lock.error() != QLockFile::LockFailedError)
        return probeFolder(folder, lockErrorText(lock.error()));
    const Removal removal = removeAbandoned(path);
    if (removal.heldByLiveOwner)
        return LockTakeover{LockFault::heldByLiveOwner, QString()};
    if (!removal.removed)
        return removal.error != 0 ? lockFaultOfError(removal.error) : probeFolder(folder, lockErrorText(lock.error()));
    if (lock.tryLock())
        return LockTakeover{};
    // Another start took it in the gap, or the folder refuses the new file.
    if (lock.error() == QLockFile::LockFailedError)
        return LockTakeover{LockFault::heldByLiveOwner, QString()};
    return probeFolder(folder, lockErrorText(lock.error()));
}

QString lockFaultMessage(const LockTakeover& takeover, const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    switch (takeover.fault) {
    case LockFault::none:
        return QString();
    case LockFault::heldByLiveOwner:
        return QStringLiteral("Another copy of Brakenvale is using its data folder %1. Close it, or use its window.")
            .arg(shown);
    case LockFault::folderNotWritable:
        return QStringLiteral("Brakenvale cannot write to its data folder %1 (%2). Make the folder writable for your "
                              "user account and start Brakenvale again.")
            .arg(shown, takeover.cause);
    case LockFault::diskFull:
        return QStringLiteral("The disk that holds Brakenvale's data folder %1 is full (%2). Free some space on it and "
                              "start Brakenvale again.")
            .arg(shown, takeover.cause);
    case LockFault::other:
        break;
    }
    return QStringLiteral("Brakenvale cannot use its data folder %1 (%2).").arg(shown, takeover.cause);
}

} // namespace brakenvale
