/*
 * Tests the guard that lets one copy of the program run for each data folder. claim() takes a lock
 * in the folder and tells a first start, a later start and an unusable folder apart; the holder
 * then calls listen(), and a later start calls raiseRunningInstance() to make the holder emit
 * raiseRequested. Both sides mostly live in one process and share its event loop, so the holder
 * can answer while runTask waits for the later start. The case without the network module runs in
 * a child process, started by one test and carried out by another.
 */
#include "host/single_instance_guard.h"

#include "core/utils/deferred_module.h"
#include "tests/support/child_test.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "host/host.h"

namespace brakenvale::host {
namespace {

using Claim = SingleInstanceGuard::Claim;
using namespace std::chrono_literals;

TEST(SingleInstanceGuardTest, ASecondStartOnTheSameFolderRaisesTheFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This folder does not exist yet, so the first claim has to succeed without one prepared for
    // it.
    const QString folder = dir.filePath(QStringLiteral("brakenvale"));
    SingleInstanceGuard first(folder);
    int raised = 0;
    QObject::connect(&first, &SingleInstanceGuard::raiseRequested, [&raised] { ++raised; });
    ASSERT_EQ(first.claim(), Claim::primary);
    EXPECT_EQ(first.claim(), Claim::primary) << "claiming again keeps the lock";
    first.listen();
    first.listen(); // listening again keeps the socket

    // Each round is a new guard on the same folder, so the holder's socket must serve more than
    // one request.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        SingleInstanceGuard second(folder);
        ASSERT_EQ(second.claim(), Claim::alreadyRunning);
        // The optional tells whether the task finished at all, the bool inside it whether the
        // running instance was reached.
        const auto delivered = ::brakenvale::test::runTask(second.raiseRunningInstance(3s));
        ASSERT_TRUE(delivered);
        EXPECT_TRUE(*delivered);
        // The signal gets up to 2 s to follow the delivery. The count must equal the round, so in
        // round 2 a repeated signal that makes it 3 fails as surely as a lost one.
        EXPECT_TRUE(::brakenvale::test::waitUntil([&] { return raised == start; }, 2s)) << raised;
    }

    // Another folder is another instance.
    SingleInstanceGuard elsewhere(dir.filePath(QStringLiteral("other")));
    EXPECT_EQ(elsewhere.claim(), Claim::primary);
}

// The first start listens only once its first page is drawn: a later start that asks before then
// is answered once it does, within its time.
TEST(SingleInstanceGuardTest, ALaterStartAskingBeforeTheFirstListensIsAnsweredOnceItDoes) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    SingleInstanceGuard first(folder);
    ASSERT_EQ(first.claim(), Claim::primary);
    bool raised = false;
    QObject::connect(&first, &SingleInstanceGuard::raiseRequested, [&raised] { raised = true; });
    // Fires from the event loop that runTask turns below, so the request is normally under way for
    // a while before there is a socket to reach.
    QTimer::singleShot(200ms, &first, [&first] { first.listen(); });
    SingleInstanceGuard later(folder);
    ASSERT_EQ(later.claim(), Claim::alreadyRunning);
    const auto delivered = ::brakenvale::test::runTask(later.raiseRunningInstance(30s));
    ASSERT_TRUE(delivered);
    EXPECT_TRUE(*delivered);
    EXPECT_TRUE(raised);
}

TEST(SingleInstanceGuardTest, TheFolderIsFreeOnceTheHolderEndsAndALeftoverSocketIsReplaced) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    {
        // Leaving this scope destroys the guard, which must free the folder for the claim further
        // down.
        SingleInstanceGuard first(folder);
        ASSERT_EQ(first.claim(), Claim::primary);
    }
    // A crashed run leaves its socket behind.
    QFile leftover(SingleInstanceGuard::serverNameFor(folder));
    // A file can take the socket's place only where the server name is an absolute path; with any
    // other name this step is skipped.
    if (QDir::isAbsolutePath(leftover.fileName())) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    SingleInstanceGuard next(folder);
    ASSERT_EQ(next.claim(), Claim::primary);
    // Has to clear the leftover file from the name first, or the later start's request would reach
    // nobody.
    next.listen();
    bool raised = false;
    QObject::connect(&next, &SingleInstanceGuard::raiseRequested, [&raised] { raised = true; });
    SingleInstanceGuard later(folder);
    ASSERT_EQ(later.claim(), Claim::alreadyRunning);
    const auto delivered = ::brakenvale::test::runTask(later.raiseRunningInstance(3s));
    ASSERT_TRUE(delivered);
    EXPECT_TRUE(*delivered);
    EXPECT_TRUE(raised);
}

TEST(SingleInstanceGuardTest, AnEmptyLockFileLeftByAKillNeverStopsTheNextStart) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // An empty lock file names no owner to look up, and claim() must still take the folder over.
    QFile left(QDir(folder).filePath(QStringLiteral("brakenvale.instance.lock")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    SingleInstanceGuard next(folder);
    ASSERT_EQ(next.claim(), Claim::primary) << next.error().toStdString();
    // The takeover must leave a working lock behind, or this start would become primary as well.
    SingleInstanceGuard later(folder);
    EXPECT_EQ(later.claim(), Claim::alreadyRunning) << "the live holder keeps it";
}

TEST(SingleInstanceGuardTest, AnUnreachableInstanceOrAnUnusableFolderIsReportedPlainly) {
    QTemporaryDir dir;
    // The folder's place is taken by a file.
    QFile blocker(dir.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path of a file is passed as the folder, so no lock file can be created inside it.
    SingleInstanceGuard blocked(blocker.fileName());
    EXPECT_EQ(blocked.claim(), Claim::unavailable);
    EXPECT_TRUE(blocked.error().contains(blocker.fileName())) << blocked.error().toStdString();

    // Nobody listens: the raise request gives up within its time.
    SingleInstanceGuard nobody(dir.filePath(QStringLiteral("quiet")));
    // No claim comes first here: a raise request needs no lock, and with nobody to reach it ends
    // in false and not in an endless wait.
    const auto delivered = ::brakenvale::test::runTask(nobody.raiseRunningInstance(150ms));
    ASSERT_TRUE(delivered);
    EXPECT_FALSE(*delivered);
}

// A read-only data folder is no other copy running, whether a lock file was left in it or not:
// the start goes on and says which folder and why, where it ended in silence before.
TEST(SingleInstanceGuardTest, AReadOnlyFolderIsToldByItsCauseNotAsAnotherCopyRunning) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The order matters: the lock file written in the second round stays in the folder, so the
    // round without one has to come first.
    for (const bool leftover : {false, true}) {
        SCOPED_TRACE(leftover ? "a lock left behind" : "no lock");
        if (leftover) {
            // Goes out of scope at the end of this block, so its contents are written and the file
            // closed before the folder turns read-only.
            QFile left(QDir(folder).filePath(QStringLiteral("brakenvale.instance.lock")));
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write("999999\nbrakenvale\nhost");
        }
        // Lives for one round only, as the second round has to write its lock file into the same
        // folder.
        const ::brakenvale::test::ReadOnlyFolder readOnly(folder);
        SingleInstanceGuard start(folder);
        EXPECT_EQ(start.claim(), Claim::unavailable);
        EXPECT_TRUE(start.error().contains(QDir::toNativeSeparators(folder))) << start.error().toStdString();
        EXPECT_TRUE(start.error().contains(QStringLiteral("cannot write to its data folder")))
            << start.error().toStdString();
    }
}

// Without the network module the first start keeps its lock and runs on without its socket, and a
// later start is told that nobody answers, each saying why; neither crashes. In a process of its
// own: this one has loaded the module already.
TEST(SingleInstanceGuardTest, WithoutTheNetworkModuleBothStartsRunOnAndSayWhy) {
    // Both strings must match the test below: its full name, and the variable without which it
    // skips itself.
    const auto run = ::brakenvale::test::runChildTest(
        QStringLiteral("SingleInstanceGuardChild.WithoutTheNetworkModule"), QStringLiteral("BRAKENVALE_GUARD_CHILD"));
    const QString& output = run.output;
    EXPECT_TRUE(run.passed) << output.toStdString();
    for (const QString& line : {QStringLiteral("Later starts cannot reach this instance: "),
                                QStringLiteral("The running instance cannot be reached: ")}) {
        const qsizetype at = output.indexOf(line);
        // Stops here when the message is missing, since mid() below needs a real position.
        ASSERT_GE(at, 0) << output.toStdString();
        // Looks only at the text from the message to the next line break: with the message at 10
        // and the break at 60, those are 50 characters. A module name elsewhere in the output does
        // not count.
        EXPECT_TRUE(output.mid(at, output.indexOf(u'\n', at) - at).contains(QStringLiteral("brakenvale_network")))
            << "the line gives the module's reason: " << output.toStdString();
    }
}

TEST(SingleInstanceGuardChild, WithoutTheNetworkModule) {
    // In an ordinary run the variable is empty and the test skips, which keeps the module folder
    // set below from affecting the other tests in the process.
    if (qEnvironmentVariableIsEmpty("BRAKENVALE_GUARD_CHILD"))
        GTEST_SKIP() << "runs in the child process of WithoutTheNetworkModuleBothStartsRunOnAndSayWhy";
    QTemporaryDir noModules;
    // An empty folder, so the network module cannot be found. It must be set before listen(), the
    // first step here that needs the module.
    DeferredModule::setModuleFolder(noModules.path());
    QTemporaryDir dir;
    SingleInstanceGuard first(dir.path());
    ASSERT_EQ(first.claim(), Claim::primary);
    first.listen();
    // Without the module listen() returns normally but leaves no socket file under the server's
    // name.
    EXPECT_FALSE(QFileInfo::exists(SingleInstanceGuard::serverNameFor(dir.path())));
    SingleInstanceGuard later(dir.path());
    ASSERT_EQ(later.claim(), Claim::alreadyRunning) << "the lock needs no network";
    const auto delivered = ::brakenvale::test::runTask(later.raiseRunningInstance(3s));
    ASSERT_TRUE(delivered);
    // A missing module ends the request in the same way as an instance that does not listen:
    // finished, with false.
    EXPECT_FALSE(*delivered);
}

TEST(SingleInstanceGuardTest, BringingToFrontShowsAHiddenOrMinimisedWindow) {
    QWidget hidden;
    bringToFront(hidden);
    EXPECT_TRUE(hidden.isVisible());
    QWidget minimised;
    minimised.showMinimized();
    bringToFront(minimised);
    EXPECT_TRUE(minimised.isVisible());
    // This check shows that the window was restored, since Qt counts a minimised window as visible
    // too.
    EXPECT_FALSE(minimised.isMinimized());
}

} // namespace
} // namespace brakenvale::host
