#include "core/utils/lock_file_takeover.h"

#include "tests/support/sync_counter.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace brakenvale {
namespace {

// Taking a lock at start never waits on the disk, and the lock is told apart from its text by
// both sides: this build and an earlier one that held its lock through QLockFile.
TEST(LockFileTakeover, ALockIsTakenWithoutSyncingAndIsSeenHeldByEitherBuild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("brakenvale.instance.lock"));

    // The check itself: QLockFile, the earlier build's lock, syncs its file.
    const int before = test::syncsOnThisThread();
    {
        QLockFile earlier(path);
        ASSERT_TRUE(earlier.tryLock(0));
        ASSERT_GT(test::syncsOnThisThread(), before)
            << "the sync counter sees no sync: the check would pass for anything";
        HeldLockFile later(path);
        EXPECT_EQ(tryLockTakingOverAbandoned(later).fault, LockFault::heldByLiveOwner);
        EXPECT_TRUE(QFile::exists(path));
    }

    const int beforeTaking = test::syncsOnThisThread();
    HeldLockFile held(path);
    ASSERT_TRUE(tryLockTakingOverAbandoned(held).taken());
    EXPECT_EQ(test::syncsOnThisThread(), beforeTaking);
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readLine().trimmed().toLongLong(), qint64(::getpid())) << "the file names its holder";

    QLockFile earlier(path);
    earlier.setStaleLockTime(0);
    EXPECT_FALSE(earlier.tryLock(0)) << "an earlier build sees the lock held";
    HeldLockFile again(path);
    EXPECT_EQ(tryLockTakingOverAbandoned(again).fault, LockFault::heldByLiveOwner);

    held.unlock();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(tryLockTakingOverAbandoned(again).taken()) << "an ended holder's folder is free";
}

// An ending holder removes its own file only: a file put in its place (by a person, or a start
// that took an abandoned lock over) stays, and so does the lock of whoever holds it.
TEST(LockFileTakeover, AnEndingHolderLeavesAFileThatReplacedItsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("box.lock"));
    HeldLockFile held(path);
    ASSERT_TRUE(held.tryLock());
    ASSERT_TRUE(QFile::remove(path));
    HeldLockFile next(path);
    ASSERT_TRUE(next.tryLock());
    held.unlock();
    EXPECT_TRUE(QFile::exists(path));
    HeldLockFile third(path);
    EXPECT_EQ(tryLockTakingOverAbandoned(third).fault, LockFault::heldByLiveOwner);
}

// What stands in the way of a lock file, and the words a person reads for it: each names the
// folder and says what to do.
TEST(LockFileTakeover, EachCauseIsToldApartAndNamesTheFolder) {
    struct Case {
        int error;
        LockFault fault;
        const char* says;
    };
    const Case cases[] = {
        {EROFS, LockFault::folderNotWritable, "Make the folder writable"},
        {EACCES, LockFault::folderNotWritable, "Make the folder writable"},
        {EPERM, LockFault::folderNotWritable, "Make the folder writable"},
        {ENOSPC, LockFault::diskFull, "is full"},
#ifdef EDQUOT
        {EDQUOT, LockFault::diskFull, "Free some space"},
#endif
        {EIO, LockFault::other, "cannot use its data folder"},
    };
    const QString folder = QStringLiteral("/home/ops/.local/share/Brakenvale");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const LockTakeover takeover = lockFaultOfError(c.error);
        EXPECT_EQ(takeover.fault, c.fault);
        EXPECT_FALSE(takeover.cause.isEmpty());
        const QString message = lockFaultMessage(takeover, folder);
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
        EXPECT_TRUE(message.contains(takeover.cause)) << message.toStdString();
    }
    EXPECT_TRUE(lockFaultMessage(LockTakeover{LockFault::heldByLiveOwner, {}}, folder).contains(u"Another copy"));
    EXPECT_TRUE(lockFaultMessage(LockTakeover{}, folder).isEmpty());
}

} // namespace
} // namespace brakenvale
