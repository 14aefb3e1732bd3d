/*
 * Checks a profit-and-loss figure that only master sessions see, using fakes for the session, the
 * quotes and the report. The widget asks the report to load after the first frame, subscribes to
 * the symbols that arrive, and rereads the net amount on each quote tick. A change of session
 * gives up the held symbols, resets the report and loads again if the new session is a logged-in
 * master. The fakes count calls, so the expected numbers grow through a test.
 */
#include "core/widgets/desktop/common/admin_our_net_widget.h"

#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"
#include "tests/core/widgets/desktop/common/live_pnl_fakes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

// The widget puts its first load off to the event loop; without this pass ensureCalls would still
// be 0.
void afterFirstFrame() {
    QCoreApplication::processEvents();
}

TEST(AdminOurNetWidget, MasterSessionsByRoleName) {
    struct Case {
        PnlSession session;
        bool master;
    } const cases[] = {
        {signedIn("u1", "MASTER"), true},
        {signedIn("u1", "master"), true},
        {signedIn("u1", " Master "), true},
        {signedIn("u1", "Master", PnlSessionStatus::mustChangePassword), true},
        {signedIn("u1", "BROKER"), false},
        {signedIn("u1", "ADMIN"), false},
        {signedIn("u1", "client"), false},
        {signedOut(), false},
        {{.status = PnlSessionStatus::loggedIn, .hasUser = false, .userId = {}, .role = "MASTER"}, false},
    };
    // The role is compared without regard to case or surrounding spaces, so " Master " counts. The
    // role alone is not enough: the last case is logged in with role MASTER but has no user, and
    // is refused. A session that must still change its password does count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session.role.value_or("none").toStdString());
        EXPECT_EQ(AdminOurNetWidget::isMasterSession(c.session), c.master);
    }
}

TEST(AdminOurNetWidget, LoadsOnceForALoggedInMasterAndFollowsTicks) {
    FakeSession session;
    session.value = signedIn("m1", "MASTER");
    FakeQuotes quotes;
    FakeReport report;
    AdminOurNetWidget widget(&session, &quotes, &report);
    EXPECT_EQ(report.ensureCalls, 0); // after the first frame
    afterFirstFrame();
    EXPECT_EQ(report.ensureCalls, 1);
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : ..."));

    report.arrive({"GOLD", "SILVER"}, -1500.5);
    EXPECT_EQ(quotes.subscribed, QList<QStringList>({{"GOLD", "SILVER"}}));
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : -1,500.50"));
    // Only the fake's amount changes here, with no new arrival; the tick alone makes the widget
    // read it again.
    report.ourNet = 250;
    quotes.tick();
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : +250.00"));
    report.arrive({"GOLD", "SILVER"}, 250); // same symbols: nothing sent again
    EXPECT_EQ(quotes.subscribed.size(), 1);
}

TEST(AdminOurNetWidget, EmptyReportShowsZeroAndOtherRolesShowNothing) {
    FakeSession session;
    session.value = signedIn("m1", "MASTER");
    FakeQuotes quotes;
    FakeReport report;
    AdminOurNetWidget widget(&session, &quotes, &report);
    report.arrive({}, 0);
    // Zero carries no sign, unlike +250.00 and -1,500.50. An empty report still replaces the "..."
    // placeholder.
    EXPECT_EQ(widget.figure()->text(), QStringLiteral("P/L : 0.00"));
    EXPECT_FALSE(widget.figure()->isHidden());

    FakeSession broker;
    broker.value = signedIn("b1", "BROKER");
    FakeReport untouched;
    AdminOurNetWidget hidden(&broker, &quotes, &untouched);
    afterFirstFrame();
    EXPECT_TRUE(hidden.figure()->isHidden());
    EXPECT_EQ(untouched.ensureCalls, 0);

    FakeSession pending;
    pending.value = signedIn("m2", "MASTER", PnlSessionStatus::mustChangePassword);
    // Showing and loading have separate conditions: a master who must change the password sees the
    // figure, but no load is asked for. The report fake is shared with the broker's widget, so its
    // count of 0 covers both.
    AdminOurNetWidget shownNotLoaded(&pending, &quotes, &untouched);
    afterFirstFrame();
    EXPECT_FALSE(shownNotLoaded.figure()->isHidden());
    EXPECT_EQ(untouched.ensureCalls, 0);
}

TEST(AdminOurNetWidget, SessionChangesReleaseResetAndReload) {
    FakeSession session;
    session.value = signedIn("m1", "MASTER");
    FakeQuotes quotes;
    FakeReport report;
    AdminOurNetWidget widget(&session, &quotes, &report);
    afterFirstFrame();
    report.arrive({"GOLD"}, 10);

    session.set(signedIn("m1", "Master")); // role spelling alone: nothing happens
    EXPECT_EQ(report.resets, 0);
    EXPECT_EQ(widget.heldSymbols(), QStringList{"GOLD"});

    session.set(signedOut());
    EXPECT_EQ(quotes.released, QList<QStringList>({{"GOLD"}}));
    EXPECT_TRUE(widget.heldSymbols().isEmpty());
    EXPECT_EQ(report.resets, 1);
    session.set(signedIn("m1", "MASTER")); // the same user again loads again
    // Each real session change resets once, signing out and signing in alike, hence 2. The reload
    // runs inside set(), with no frame in between; only the first load is deferred.
    EXPECT_EQ(report.resets, 2);
    EXPECT_EQ(report.ensureCalls, 2);

    report.arrive({"CRUDE"}, 5);
    quotes.closed = true;
    session.set(signedIn("m9", "MASTER")); // another master: closed market watch, no release
    // The count stays at the one release from signing out. With the market watch closed the held
    // CRUDE is dropped from the widget without a release call.
    EXPECT_EQ(quotes.released.size(), 1);
    EXPECT_TRUE(widget.heldSymbols().isEmpty());
    EXPECT_EQ(report.ensureCalls, 3);
}

} // namespace
} // namespace brakenvale
