/*
 * Runs a SocketBootstrap against the sandbox server and checks which outside events bring the
 * market socket back. The fixture owns the services, the manager that points to them, and the
 * sources of network, lifecycle and focus signals. A typical test logs in, drops the market
 * socket, emits a signal and looks whether the socket returns within a limit. The clock is a
 * fixture member moved by hand, so the focus debounce is tested without waiting for it.
 */
#include "core/socket/socket_bootstrap.h"

#include "core/socket/socket_keys.h"
#include "core/socket/socket_manager.h"
#include "tests/core/socket/socket_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include "sandbox/market_stream.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using sandbox::SandboxServer;
using Kind = ConnectionKind;

// Tests set the starting kinds in now and emit changed themselves; emitting does not update now.
class FakeConnectivity : public ConnectivitySource {
public:
    QList<ConnectionKind> current() const override { return now; }
    QList<ConnectionKind> now;
};

class SocketBootstrapTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::MarketStream::of(server())->setTicking(false);
        market = makeService(QStringLiteral("market"), streamUrl(server(), SandboxServer::kMarketStreamPath));
        account = makeService(QStringLiteral("stream"), streamUrl(server(), SandboxServer::kAccountStreamPath));
        SocketManagerOptions options;
        options.connection = fastConnectionOptions();
        options.connection.watchdogInterval = std::chrono::minutes(10); // only the reconnectors reconnect here
        manager =
            std::make_unique<SocketManager>(QList<std::pair<QString, WSService*>>{{SocketKeys::priceFeed, market.get()},
                                                                                  {SocketKeys::orders, account.get()}},
                                            options);
    }
    void TearDown() override {
        // The manager holds plain pointers to both services, so it has to go before them, and the
        // server they talk to goes last.
        manager.reset();
        market.reset();
        account.reset();
        SandboxFixture::TearDown();
    }
    // The bootstrap refers to the manager and the sources of this fixture, so tests keep it as a
    // local that ends before TearDown. The clock function reads now at each call and therefore
    // follows later changes.
    std::unique_ptr<SocketBootstrap> makeBootstrap(bool chartWindow) {
        return std::make_unique<SocketBootstrap>(*manager, SocketBootstrap::Sources{&connectivity, &lifecycle, &wake},
                                                 chartWindow, [this] { return now; });
    }
    // Whether the market comes back within `limit`; when it does, also waits until the attempt
    // that brought it back has seen its outcome, so that the next step starts from quiet.
    bool marketComesBack(std::chrono::milliseconds limit) {
        if (!waitUntil([&] { return market->isConnected(); }, limit))
            return false;
        ManagedSocketConnection* feed = manager->connection(SocketKeys::priceFeed);
        // A connection that does not exist counts as quiet. The limit applies to each wait
        // separately, so a call can take up to twice as long.
        waitUntil([&] { return !feed || !feed->isConnecting(); }, limit);
        return true;
    }
    // Drops the market socket and waits until the service noticed, without letting it reconnect.
    void loseMarket() { ASSERT_TRUE(runTask(market->disconnect())); }

    FakeConnectivity connectivity;
    LifecycleSource lifecycle;
    WindowWakeSource wake;
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<WSService> market, account;
    std::unique_ptr<SocketManager> manager;
};

TEST_F(SocketBootstrapTest, LoginStartsTheSessionAndLogoutEndsIt) {
    auto bootstrap = makeBootstrap(false);
    ASSERT_TRUE(runTask(bootstrap->onLogin()));
    ASSERT_TRUE(runTask(bootstrap->onLogin()));
    EXPECT_TRUE(bootstrap->isInstalled());
    EXPECT_TRUE(market->isConnected() && account->isConnected());
    ASSERT_TRUE(runTask(bootstrap->onLogout()));
    EXPECT_FALSE(market->isConnected() || account->isConnected());
    EXPECT_FALSE(manager->isSessionActive());

    // With a list of keys the session covers just those, so the account socket closed by the
    // logout stays closed.
    ASSERT_TRUE(runTask(bootstrap->onLogin({SocketKeys::priceFeed})));
    EXPECT_TRUE(market->isConnected());
    EXPECT_FALSE(account->isConnected());
}

TEST_F(SocketBootstrapTest, WindowWakeIsDebouncedForThreeSecondsAndAbsentInChartWindows) {
    auto bootstrap = makeBootstrap(false);
    ASSERT_TRUE(runTask(bootstrap->onLogin()));
    const auto reconnectsAfterFocus = [&](std::chrono::milliseconds advance) {
        loseMarket();
        now += advance;
        Q_EMIT wake.focused();
        return marketComesBack(std::chrono::milliseconds(300));
    };
    // The focus at 0 s reconnects, the one at 1 s falls into the debounce, and the one at 3 s
    // reconnects again. The ignored focus must not restart the window: counted from 1 s, the last
    // one would be only 2 s later and be ignored too.
    EXPECT_TRUE(reconnectsAfterFocus(std::chrono::seconds(0)));
    EXPECT_FALSE(reconnectsAfterFocus(std::chrono::seconds(1)));
    EXPECT_TRUE(reconnectsAfterFocus(std::chrono::seconds(2))); // 3 s after the first

    auto chart = makeBootstrap(true);
    chart->install();
    EXPECT_FALSE(chart->wakeReconnector().isStarted());
}

TEST_F(SocketBootstrapTest, NetworkChangesReconnectButGoingOfflineOnlyLogs) {
    struct Step {
        QList<Kind> kinds;
        bool reconnects;
    };
    connectivity.now = {Kind::wifi};
    auto bootstrap = makeBootstrap(false);
    ASSERT_TRUE(runTask(bootstrap->onLogin()));
    // The steps build on one another, so their order matters: vpn joining wifi is a change, the
    // same set again is not, losing the network has nothing to reconnect to, and ethernet after
    // that is a change again.
    const Step steps[] = {
        {{Kind::wifi, Kind::vpn}, true},
        {{Kind::wifi, Kind::vpn}, false},
        {{Kind::none}, false},
        {{Kind::ethernet}, true},
    };
    for (const Step& step : steps) {
        // After a step without a reconnect the socket is already down, so the disconnect must
        // succeed on a closed service as well.
        loseMarket();
        Q_EMIT connectivity.changed(step.kinds);
        EXPECT_EQ(marketComesBack(std::chrono::milliseconds(300)), step.reconnects);
    }
}

TEST_F(SocketBootstrapTest, BackgroundPausesHeartbeatsAndForegroundReconnects) {
    auto bootstrap = makeBootstrap(false);
    ASSERT_TRUE(runTask(bootstrap->onLogin()));
    loseMarket();
    Q_EMIT lifecycle.stateChanged(AppLifecycleState::hidden);
    Q_EMIT lifecycle.stateChanged(AppLifecycleState::inactive);
    // Neither hidden nor inactive may bring the socket back; that is left to resumed below.
    EXPECT_FALSE(waitUntil([&] { return market->isConnected(); }, std::chrono::milliseconds(200)));
    Q_EMIT lifecycle.stateChanged(AppLifecycleState::paused);
    Q_EMIT lifecycle.stateChanged(AppLifecycleState::resumed);
    EXPECT_TRUE(marketComesBack(std::chrono::milliseconds(1000)));
}

} // namespace
} // namespace brakenvale::test
