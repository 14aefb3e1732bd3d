#include "core/socket/qt_live_session_sources.h"
#include "tests/support/run_task.h"

#include <QNetworkInformation>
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

} // namespace
} // namespace brakenvale
