/*
 * Sends calls over the main engine's restart and Windows update channels, then checks both the
 * answers and what the doubles recorded. Each test builds a HostFixture and opens the main window
 * before its first call, and goes through call(), which runs one invocation to its end. A restart
 * can answer before the relaunch and the exit have happened, so the tests that restart wait for a
 * recorded exit before they look at the starts.
 */
#include "tests/host/host_fakes.h"

#include "core/platform/platform_plugins.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brakenvale::host {
namespace {

using brakenvale::test::runTask;
using brakenvale::test::waitUntil;

// An invocation that yields no result becomes an error with a code of its own, so a call left
// unanswered fails the comparison and an empty optional is never read.
MethodResult call(PlatformMessenger& messenger, const QString& channel, const QString& method, QVariant args = {}) {
    auto result = runTask(MethodChannel(messenger, channel).invokeMethod(method, std::move(args)));
    return result ? *result : MethodResult::error(QStringLiteral("TEST_TIMEOUT"), {});
}

TEST(AppRestartChannelTest, ExitEndsTheProcessWithCodeZero) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    EXPECT_EQ(call(fixture.mainMessenger(), native_channels::appRestart(), QStringLiteral("exit")), MethodResult::success());
    // The braces make a list with the single element 0, so this checks for exactly one exit as
    // well as for its code.
    EXPECT_EQ(fixture.process->exits, std::vector<int>{0});
    EXPECT_TRUE(fixture.process->starts.empty());
}

TEST(AppRestartChannelTest, RestartHidesTheWindowThenRelaunchesWithTheSameArguments) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    // Without this the visibility check below would hold even if the restart hid nothing.
    fixture.host->mainWindow()->show();
    EXPECT_EQ(call(fixture.mainMessenger(), native_channels::appRestart(), QStringLiteral("restart")),
              MethodResult::success());
    // Checked without a wait: the window must be hidden by the time the answer arrives.
    EXPECT_FALSE(fixture.host->mainWindow()->isVisible());
    // The exit is the last step, so once it is recorded the relaunch must be in the list too.
    ASSERT_TRUE(waitUntil([&] { return !fixture.process->exits.empty(); }));
    ASSERT_EQ(fixture.process->starts.size(), 1u);
    const auto& start = fixture.process->starts.front();
    EXPECT_EQ(start.program, QStringLiteral("/opt/Brake Nvale/brakenvale"));
    EXPECT_EQ(start.arguments, (QStringList{QStringLiteral("--flag"), QStringLiteral("two words")}));
    // The folder of the executable: the double's path without its last part.
    EXPECT_EQ(start.workingDirectory, QStringLiteral("/opt/Brake Nvale"));
    EXPECT_EQ(fixture.process->exits, std::vector<int>{0});
}

TEST(AppRestartChannelTest, RestartWithoutAnExecutablePathEndsWithoutRelaunchAndOtherMethodsAreNotImplemented) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    // Cleared after the host was built, so the path has to be read when the restart runs, not when
    // the host starts.
    fixture.process->path.clear();
    EXPECT_TRUE(call(fixture.mainMessenger(), native_channels::appRestart(), QStringLiteral("reboot")).isNotImplemented());
    // Checked before the real restart below, which adds an exit of its own.
    EXPECT_TRUE(fixture.process->exits.empty());
    call(fixture.mainMessenger(), native_channels::appRestart(), QStringLiteral("restart"));
    ASSERT_TRUE(waitUntil([&] { return !fixture.process->exits.empty(); }));
    EXPECT_TRUE(fixture.process->starts.empty());
    EXPECT_EQ(fixture.process->exits, std::vector<int>{0});
}

TEST(WindowsUpdateChannelTest, AnUnpackagedProgramAnswersAsTheSystemWould) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    PlatformMessenger& main = fixture.mainMessenger();
    const QString channel = native_channels::windowsUpdate();
    // The names are present but empty. Maps compare by key and value, so an answer that left the
    // keys out would not match.
    const QVariantMap identity{{QStringLiteral("packaged"), false},
                               {QStringLiteral("familyName"), QString()},
                               {QStringLiteral("fullName"), QString()}};
    // The answer to a check is the identity with three more entries, so it starts as a copy.
    QVariantMap check = identity;
    check.insert(QStringLiteral("availability"), QStringLiteral("none"));
    check.insert(QStringLiteral("source"), QStringLiteral("none"));
    check.insert(QStringLiteral("updateReady"), false);

    EXPECT_EQ(call(main, channel, QStringLiteral("isPackaged")), MethodResult::success(false));
    EXPECT_EQ(call(main, channel, QStringLiteral("getIdentity")), MethodResult::success(identity));
    EXPECT_EQ(call(main, channel, QStringLiteral("checkForUpdate"), QVariantMap{}), MethodResult::success(check));
    // Without a package a download is answered with a plain false, not an error, even when an
    // address is given.
    EXPECT_EQ(call(main, channel, QStringLiteral("downloadUpdate"),
                   QVariantMap{{QStringLiteral("appInstallerUrl"), QStringLiteral("https://example.invalid/a.appinstaller")}}),
              MethodResult::success(false));
    EXPECT_TRUE(call(main, channel, QStringLiteral("install")).isNotImplemented());
}

// A packaged program whose system calls fail or throw on the worker.
class FailingPackages : public PackageServices {
public:
    // Atomic because the worker raises it while the test's thread reads it.
    std::atomic<int> restartsRegistered{0};
    PackageIdentity identity() override { return {true, QStringLiteral("Fam_1"), QStringLiteral("Full_1")}; }
    Result<PackageUpdateCheck> checkForUpdate() override { return ServerFailure(QStringLiteral("Access is denied.")); }
    Result<bool> downloadUpdate(const QString&) override { throw std::runtime_error("boom"); }
    void registerApplicationRestart() override { ++restartsRegistered; }
};

TEST(WindowsUpdateChannelTest, WorkerFailuresBecomeTheTwoErrorCodesAndRestartAndApplyRelaunches) {
    // The fixture gets a copy of this pointer, so the test can still read the counter after the
    // host has taken its own.
    auto packages = std::make_shared<FailingPackages>();
    test::HostFixture fixture(packages);
    ASSERT_TRUE(fixture.host->createMainWindow());
    PlatformMessenger& main = fixture.mainMessenger();
    const QString channel = native_channels::windowsUpdate();

    EXPECT_EQ(call(main, channel, QStringLiteral("isPackaged")), MethodResult::success(true));
    EXPECT_EQ(call(main, channel, QStringLiteral("checkForUpdate")),
              MethodResult::error(QStringLiteral("WINRT_ERROR"), QStringLiteral("Access is denied.")));
    // A returned failure keeps its message, as above, but a thrown exception does not: "boom" is
    // replaced by a fixed text.
    EXPECT_EQ(call(main, channel, QStringLiteral("downloadUpdate")),
              MethodResult::error(QStringLiteral("UNKNOWN_ERROR"), QStringLiteral("Windows update call failed")));

    call(main, channel, QStringLiteral("restartAndApply"));
    // The registration must be done when the answer arrives; only the relaunch is waited for.
    EXPECT_EQ(packages->restartsRegistered, 1);
    ASSERT_TRUE(waitUntil([&] { return !fixture.process->exits.empty(); }));
    EXPECT_EQ(fixture.process->starts.size(), 1u);
}

} // namespace
} // namespace brakenvale::host
