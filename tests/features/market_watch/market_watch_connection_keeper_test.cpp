// The connection keeper: what restarts the live connections, how often, and for whom.
#include "features/market_watch/presentation/desktop/page/market_watch_connection_keeper.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class FakeConnectivity final : public ConnectivityStateSource {
public:
    ConnectivityState current;
    ConnectivityState state() const override { return current; }
    void requestRecheck() override {}
    void move(ConnectivityStatus status) {
        current.status = status;
        Q_EMIT stateChanged(current);
    }
};

struct KeeperRig {
    explicit KeeperRig(bool mainWindow = true) {
        MarketWatchConnectionKeeper::Hooks hooks;
        hooks.signedIn = [this] { return signedIn; };
        hooks.ensureSockets = [this] { calls.append("sockets"); };
        if (mainWindow)
            hooks.ensureMarketWatch = [this] { calls.append("ensure"); };
        hooks.startPrices = [this](bool force) { calls.append(force ? "start forced" : "start"); };
        hooks.pricesConnected = [this] { return pricesUp; };
        hooks.nowUs = [this] { return nowUs; };
        keeper = std::make_unique<MarketWatchConnectionKeeper>(hooks, &connectivity);
    }
    FakeConnectivity connectivity;
    std::unique_ptr<MarketWatchConnectionKeeper> keeper;
    QStringList calls;
    bool signedIn = true;
    bool pricesUp = false;
    qint64 nowUs = 10'000'000;
};

TEST(MarketWatchConnectionKeeper, RestartsOnceInThreeSecondsAndOnlyWhileSignedIn) {
    KeeperRig rig;
    rig.keeper->onApplicationResumed();
    EXPECT_EQ(rig.calls, (QStringList{"sockets", "ensure", "start forced"}));
    // A regained connection right after the resume: nothing more.
    rig.nowUs += 2'999'999;
    rig.connectivity.move(ConnectivityStatus::online);
    EXPECT_EQ(rig.keeper->restarts(), 1);
    // Exactly 3 s later is enough; the price connection is up, so no force.
    rig.nowUs += 1;
    rig.pricesUp = true;
    rig.connectivity.move(ConnectivityStatus::offline);
    rig.connectivity.move(ConnectivityStatus::online);
    EXPECT_EQ(rig.calls.mid(3), (QStringList{"sockets", "ensure", "start"}));
    // Online to online is no regain.
    rig.nowUs += 10'000'000;
    rig.connectivity.move(ConnectivityStatus::online);
    EXPECT_EQ(rig.keeper->restarts(), 2);

    // Not signed in (or asked to change the password): the sockets stay as they are.
    rig.signedIn = false;
    rig.keeper->onApplicationResumed();
    EXPECT_EQ(rig.keeper->restarts(), 2);
    // The host's wake-up starts the prices without throttle or session test.
    rig.keeper->onNativeBackgroundWake();
    rig.keeper->onNativeBackgroundWake();
    EXPECT_EQ(rig.calls.mid(6), (QStringList{"start", "start"}));
}

TEST(MarketWatchConnectionKeeper, AChartWindowNeverLoadsTheMarketWatch) {
    KeeperRig rig(false);
    rig.connectivity.move(ConnectivityStatus::online); // unknown to online counts as regained
    EXPECT_EQ(rig.calls, (QStringList{"sockets", "start forced"}));
}

} // namespace
} // namespace brakenvale
