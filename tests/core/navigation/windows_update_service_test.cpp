/*
 * Drives the update service with a recording updater, a fake process and a scripted platform
 * channel, so no feed is fetched and no program ends. Initializing asks the channel whether the
 * install is packaged; an unpackaged one with a release host and an updater gets its feed,
 * interval, listener and first check. After that a test plays the updater's part by calling the
 * stored listener itself.
 */
#include "core/platform/platform_messenger.h"
#include "core/platform/process_control.h"
#include "core/platform/windows_update_service.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Exiting is only recorded, so control returns to the caller and the test can read the exit code
// afterwards.
struct FakeProcess : ProcessControl {
    QString executablePath() const override { return {}; }
    QStringList arguments() const override { return {}; }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return true; }
    void exitProcess(int code) override { exits << code; }
    QList<int> exits;
};

// The listener stays empty until the service sets it, so it also shows whether the updater was set
// up at all.
struct FakeUpdater : AppcastUpdater {
    void setListener(std::function<void(const AppcastEvent&)> l) override { listener = std::move(l); }
    void setFeedUrl(const QString& url) override { feed = url; }
    void setCheckIntervalSeconds(int seconds) override { interval = seconds; }
    void checkUpdateInBackground() override { ++checks; }
    std::function<void(const AppcastEvent&)> listener;
    QString feed;
    int interval = 0;
    int checks = 0;
};

// The counter is a pointer because the handler copies what it captures; a plain int would be
// counted in the copy. It has to live as long as calls can arrive. Unknown methods are counted
// too.
void answerPackaged(PlatformMessenger& messenger, int* calls, bool packaged) {
    messenger.setMethodHandler("com.brakenvale/windows_update", [=](const MethodCall& call, MethodReply reply) {
        ++*calls;
        if (call.method == "isPackaged")
            reply.success(packaged);
        else
            reply.notImplemented();
    });
}

TEST(WindowsUpdateService, FeedTakesExactlyOneSlashBeforeTheAppcast) {
    EXPECT_EQ(WindowsUpdateService::normalizedReleaseHost("https://rel.example//"), "https://rel.example");
    // A host of slashes alone comes out empty and is then treated as no host.
    EXPECT_EQ(WindowsUpdateService::normalizedReleaseHost("///"), "");
}

TEST(WindowsUpdateService, UnpackagedInstallSetsUpTheUpdaterOnce) {
    PlatformMessenger messenger;
    FakeProcess process;
    FakeUpdater updater;
    int calls = 0;
    answerPackaged(messenger, &calls, false);
    WindowsUpdateService service(messenger, &updater, process, "https://rel.example//");
    ASSERT_TRUE(test::runTask(service.initialize()));
    // The second call must neither ask the channel again nor start another check, which the two
    // counts of 1 below show.
    ASSERT_TRUE(test::runTask(service.initialize()));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updater.feed, "https://rel.example/appcast.xml");
    // In seconds, so the updater looks once an hour.
    EXPECT_EQ(updater.interval, 3600);
    EXPECT_EQ(updater.checks, 1);

    updater.listener({.type = "update-downloaded", .version = "2.1.0", .displayVersion = "2.1"});
    EXPECT_TRUE(service.updateReady());
    service.dismissBanner();
    EXPECT_FALSE(service.updateReady());
    // An error after the banner was dismissed must not bring it back.
    updater.listener({.type = "error", .error = "feed unreachable"});
    EXPECT_FALSE(service.updateReady());
    updater.listener({.type = "update-downloaded"});
    EXPECT_TRUE(service.updateReady()) << "a later download offers the restart again";
    updater.listener({.type = "before-quit-for-update"});
    // The updater is about to replace the program, so the service ends the process, with code 0
    // for a normal exit.
    EXPECT_EQ(process.exits, (QList<int>{0}));
}

// The expected calls show the order of the tests inside initialize: without a usable host the
// channel is not asked at all, while a packaged install and a missing updater each still cost one
// call. In none of the cases is the updater touched.
TEST(WindowsUpdateService, SkippedWithoutHostForPackagesAndWithoutAFrontEnd) {
    struct Case {
        const char* name;
        QString host;
        bool packaged;
        bool withUpdater;
        int expectedCalls;
    };
    const Case cases[] = {
        {"no host: no channel call", "", false, true, 0},
        {"only slashes", "//", false, true, 0},
        {"packaged", "https://rel.example", true, true, 1},
        {"no front end on this platform", "https://rel.example", false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformMessenger messenger;
        FakeProcess process;
        FakeUpdater updater;
        int calls = 0;
        answerPackaged(messenger, &calls, c.packaged);
        WindowsUpdateService service(messenger, c.withUpdater ? &updater : nullptr, process, c.host);
        ASSERT_TRUE(test::runTask(service.initialize()));
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(updater.checks, 0);
        EXPECT_FALSE(updater.listener);
    }
}

TEST(WindowsUpdateService, MissingChannelOrErrorCountsAsNotPackaged) {
    PlatformMessenger messenger;
    FakeProcess process;
    WindowsUpdateService service(messenger, nullptr, process, "https://rel.example");
    // No handler is registered yet. The task's result is an optional, and an empty one does not
    // equal false, so this also shows that the call finished and did not hang.
    EXPECT_EQ(test::runTask(service.isPackaged()), false);
    messenger.setMethodHandler("com.brakenvale/windows_update",
                               [](const MethodCall&, MethodReply reply) { reply.error("BROKEN", "no"); });
    EXPECT_EQ(test::runTask(service.isPackaged()), false);
}

} // namespace
} // namespace brakenvale
