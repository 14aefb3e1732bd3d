#include "core/socket/qt_live_session_sources.h"
#include "core/utils/deferred_module.h"
#include "tests/support/child_test.h"
#include "tests/support/run_task.h"

#include <QNetworkInformation>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// The platform's network information is asked for once a window has drawn (the start's first
// frame does not wait for its plugins), and what asked meanwhile hears of it then, unless it is
// gone.
TEST(NetworkInformationStart, AsksOnceAWindowHasDrawnAndTellsOnlyTheAskersStillThere) {
    bool goneHeard = false;
    bool liveHeard = false;
    auto gone = std::make_unique<QObject>();
    whenNetworkInformationLoaded(gone.get(), [&] { goneHeard = true; });
    QObject live;
    whenNetworkInformationLoaded(&live, [&] { liveHeard = true; });
    // Heard at once only where an earlier test of this process had it asked for already.
    const bool askedBefore = liveHeard;
    EXPECT_EQ(goneHeard, askedBefore);
    if (!askedBefore) {
        EXPECT_EQ(QNetworkInformation::instance(), nullptr) << "nothing is loaded before a frame";
    }
    gone.reset();

    QWidget window;
    window.resize(200, 100);
    window.show();
    EXPECT_TRUE(test::waitUntil([&] { return liveHeard; }));
    EXPECT_EQ(goneHeard, askedBefore) << "an asker gone before the backend was asked for hears nothing";

    // Once it was asked for, a new asker hears at once.
    bool laterHeard = false;
    whenNetworkInformationLoaded(&live, [&] { laterHeard = true; });
    EXPECT_TRUE(laterHeard);
}

// Runs what the event loop has queued so far, and what that queues in turn, a few rounds deep.
void runQueuedRounds() {
    bool done = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        QTimer::singleShot(0, &context, [&] { QTimer::singleShot(0, &context, [&] { done = true; }); });
    });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
}

// Held, the backend waits past a window's frame (the start-up view's) until the release, which
// loads it at once; once it was asked for, a hold changes nothing for a new asker.
TEST(NetworkInformationStart, AHoldKeepsItBackPastAFrameUntilItsRelease) {
    bool heard = false;
    QObject asker;
    holdNetworkInformation();
    whenNetworkInformationLoaded(&asker, [&] { heard = true; });
    const bool askedBefore = heard;
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    runQueuedRounds();
    if (!askedBefore) {
        EXPECT_FALSE(heard) << "a frame while held loads nothing";
        EXPECT_EQ(QNetworkInformation::instance(), nullptr);
    }
    releaseNetworkInformation();
    EXPECT_TRUE(heard) << "the release loads it at once";

    bool laterHeard = false;
    holdNetworkInformation();
    whenNetworkInformationLoaded(&asker, [&] { laterHeard = true; });
    EXPECT_TRUE(laterHeard) << "a hold after the loading keeps nothing back";
    releaseNetworkInformation();
}

// Without the network module the platform's connectivity is "other", as without a backend, before
// the information is asked for and after, with no change reported; the log says why. In a process
// of its own: this one has loaded the module already.
TEST(NetworkInformationStart, WithoutTheNetworkModuleItAnswersAsWithoutABackend) {
    const auto run = test::runChildTest(QStringLiteral("NetworkInformationChild.WithoutTheNetworkModule"),
                                        QStringLiteral("BRAKENVALE_NETWORK_INFORMATION_CHILD"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    const qsizetype at = run.output.indexOf(QStringLiteral("No network information: "));
    ASSERT_GE(at, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.mid(at, run.output.indexOf(u'\n', at) - at).contains(QStringLiteral("brakenvale_network")))
        << "the line gives the module's reason: " << run.output.toStdString();
}

TEST(NetworkInformationChild, WithoutTheNetworkModule) {
    if (qEnvironmentVariableIsEmpty("BRAKENVALE_NETWORK_INFORMATION_CHILD"))
        GTEST_SKIP() << "runs in the child process of WithoutTheNetworkModuleItAnswersAsWithoutABackend";
    QTemporaryDir noModules;
    DeferredModule::setModuleFolder(noModules.path());
    QtConnectivitySource source;
    int reports = 0;
    QObject::connect(&source, &ConnectivitySource::changed, [&reports] { ++reports; });
    EXPECT_EQ(source.current(), QList<ConnectionKind>{ConnectionKind::other});
    bool asked = false;
    whenNetworkInformationLoaded(&source, [&asked] { asked = true; });
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return asked; }));
    EXPECT_EQ(source.current(), QList<ConnectionKind>{ConnectionKind::other});
    EXPECT_EQ(currentNetworkState().available, false);
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace brakenvale
