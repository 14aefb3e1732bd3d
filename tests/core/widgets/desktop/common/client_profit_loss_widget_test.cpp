/*
 * Drives a profit and loss widget with hand-operated fakes for the session, the quotes and the
 * positions, and reads back its text, loads and subscriptions. A test that needs the widget puts
 * the session in place first, then runs the event loop before it looks at the loads. From there
 * positions.emitState() and positions.fail() stand for the answers to a load, and quotes.tick()
 * makes the widget read positions.total again while positions are held. The fakes are declared
 * before the widget that points to them, so they are destroyed after it.
 */
#include "core/widgets/desktop/common/client_profit_loss_widget.h"

#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"
#include "tests/core/widgets/desktop/common/live_pnl_fakes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Kind = NetPositionsSnapshot::Kind;

NetPositionsSnapshot loaded(QList<PnlPosition> positions, bool loading = false) {
    return {.kind = Kind::loaded, .isLoading = loading, .positions = std::move(positions)};
}

TEST(ClientProfitLossWidget, RetryDelaysGrowAndAreCapped) {
    const PnlRetryPolicy policy{.initial = 1000ms, .factor = 2, .max = 30000ms};
    // Attempt 5 would ask for 1000 * 2^5 = 32000 ms and is held at 30000. Attempt 40 checks that
    // the cap still holds when the uncapped product is far larger.
    const std::pair<int, std::chrono::milliseconds> cases[] = {{0, 1000ms},  {1, 2000ms},  {2, 4000ms},
                                                               {4, 16000ms}, {5, 30000ms}, {40, 30000ms}};
    for (const auto& [attempt, delay] : cases)
        EXPECT_EQ(policy.delayFor(attempt), delay) << attempt;
}

TEST(ClientProfitLossWidget, AFailingLoadIsAskedAgainAfterGrowingPauses) {
    FakeSession session;
    session.value = signedIn("c1", "Client");
    FakeQuotes quotes;
    FakePositions positions;
    ClientProfitLossWidget widget(&session, &quotes, &positions, {.initial = 5ms, .factor = 2, .max = 20ms});
    QCoreApplication::processEvents();
    ASSERT_EQ(positions.loads, QList<bool>{true});
    EXPECT_TRUE(widget.loadRequested());

    const std::chrono::milliseconds expected[] = {5ms, 10ms, 20ms, 20ms};
    // Pass i starts with i + 1 loads: the failure must add none, and the retry then brings the
    // count to i + 2. The fourth pause would be 40 ms uncapped, so it repeats 20 ms.
    for (int i = 0; i < 4; ++i) {
        positions.fail();
        EXPECT_EQ(positions.loads.size(), i + 1) << "no load at once on an error";
        EXPECT_EQ(widget.pendingRetry(), expected[i]);
        EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : ..."));
        ASSERT_TRUE(waitUntil([&] { return positions.loads.size() == i + 2; }));
    }
    positions.emitState(loaded({}));
    positions.fail(); // a success starts the pauses over
    EXPECT_EQ(widget.pendingRetry(), 5ms);
    session.set(signedOut()); // and so does the end of the session, with no retry left behind
    EXPECT_EQ(widget.pendingRetry(), std::nullopt);
}

TEST(ClientProfitLossWidget, ShowsTheLiveTotalAndRedrawsOnlyWhenTheCentsChange) {
    FakeSession session;
    session.value = signedIn("c1", "client");
    FakeQuotes quotes;
    FakePositions positions;
    ClientProfitLossWidget widget(&session, &quotes, &positions);
    QCoreApplication::processEvents();
    positions.total = 99.5;
    positions.emitState(loaded({}, true)); // loading with nothing yet
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : ..."));
    // The blank third name of the first position and the empty second name of the other are left
    // out of the subscription.
    positions.emitState(loaded({{"GOLD", "Gold Mini", " "}, {"SILVER", "", "Silver"}}));
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : +99.50"));
    // Names compare trimmed and lower-cased: "Silver" is "SILVER" again.
    EXPECT_EQ(quotes.subscribed, QList<QStringList>({{"GOLD", "Gold Mini", "SILVER"}}));
    EXPECT_FALSE(widget.loadRequested());

    // Still 99.50 to the cent, so the widget keeps the 99.5 it took before instead of the new raw
    // value.
    positions.total = 99.501;
    quotes.tick();
    EXPECT_EQ(*widget.figure()->figure(), 99.5);
    positions.total = -12.25;
    quotes.tick();
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : -12.25"));
    // The redraw follows the figure as written, rounded half away from zero from its decimal
    // value: 1.005 reads 1.01, and 1.0049 after it reads 1.00.
    positions.total = 1.005;
    // The double nearest to 1.005 lies just below it, so rounding the binary value would give
    // 1.00.
    quotes.tick();
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : +1.01"));
    positions.total = 1.0049;
    quotes.tick();
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : +1.00"));
    // A figure that rounds to nothing takes no sign: never "-0.00".
    for (const double nothing : {-0.004, 0.004}) {
        positions.total = nothing;
        quotes.tick();
        EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : 0.00")) << nothing;
        // Back to a non-zero figure, so that the next near-zero total has to cause a redraw of its
        // own.
        positions.total = -12.25;
        quotes.tick();
    }

    // Without positions: realised less brokerage, not moved by ticks.
    positions.total = -40;
    positions.emitState(loaded({}));
    positions.total = -41;
    quotes.tick();
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : -40.00"));
    // The emptied list gave up the symbols held since the first positions came.
    EXPECT_EQ(quotes.released.size(), 1);
}

TEST(ClientProfitLossWidget, SessionChangesResetAndLoadAgain) {
    FakeSession session;
    session.value = signedIn("c1", "CLIENT");
    FakeQuotes quotes;
    FakePositions positions;
    ClientProfitLossWidget widget(&session, &quotes, &positions);
    QCoreApplication::processEvents();
    positions.emitState(loaded({{"GOLD", "", ""}}));
    ASSERT_EQ(positions.loads.size(), 1);

    session.set(signedOut());
    ASSERT_EQ(quotes.released.size(), 1); // one release of everything held
    EXPECT_TRUE(quotes.released[0].contains("GOLD"));
    EXPECT_TRUE(widget.heldSymbols().isEmpty());
    EXPECT_EQ(positions.resets, 1);
    EXPECT_EQ(positions.loads.size(), 1);  // signed out: nothing loads
    session.set(signedIn("c1", "CLIENT")); // the same user again
    EXPECT_EQ(positions.resets, 2);
    EXPECT_EQ(positions.loads.size(), 2);
    session.set(signedIn("c1", "CLIENT")); // no change: nothing
    EXPECT_EQ(positions.resets, 2);
    EXPECT_EQ(positions.loads.size(), 2);

    FakeSession broker;
    broker.value = signedIn("b1", "Broker", PnlSessionStatus::mustChangePassword);
    FakePositions untouched;
    // This widget has its own session and positions but shares quotes with the first one, so its
    // loads are counted apart.
    ClientProfitLossWidget idle(&broker, &quotes, &untouched);
    QCoreApplication::processEvents();
    EXPECT_TRUE(untouched.loads.isEmpty());
    // The role matches in upper, lower or mixed case, as the sessions above show, but a leading
    // space is not trimmed.
    EXPECT_FALSE(ClientProfitLossWidget::isClientSession(signedIn("b1", " client")));
}

} // namespace
} // namespace brakenvale
