#include "core/utils/lock_file_takeover.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace brakenvale {
namespace {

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
