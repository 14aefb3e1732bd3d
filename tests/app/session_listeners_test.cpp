/*
 * Checks which session changes count as a sign-in or a sign-out, which steps each sets off and in
 * what order, and how the root view handles its page and layers. The listeners act through
 * callbacks, so the tests observe them by what those callbacks record. A remembered user id
 * carries over from one change to the next, which makes the order of calls within a test matter.
 * The root view is built with empty dependencies and has to work without them.
 */
#include "root/root_view.h"
#include "root/session_listeners.h"

#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

using namespace brakenvale;
using Status = SessionSnapshot::Status;

namespace {

// Only a logged-in snapshot carries a user id; the other two leave it empty.
SessionSnapshot in(const char* user) { return {Status::loggedIn, QString::fromLatin1(user)}; }
SessionSnapshot out() { return {Status::unauthenticated, {}}; }
SessionSnapshot other() { return {Status::other, {}}; }

// Records what the listeners did, in order.
struct Recorder {
    QStringList calls;
    // The callbacks hold a pointer to this recorder, so it must outlive the listeners and stay
    // where it is; the test declares it first for that.
    SessionListenerSteps steps() {
        SessionListenerSteps s;
        s.restoreDraft = [this](const SessionSnapshot& session) { calls << QStringLiteral("restore:") + session.userId; };
        s.releaseDraft = [this] { calls << QStringLiteral("release"); };
        // Sign-in and sign-out note the same word, so only the calls around a "reset" tell which
        // of them ran.
        s.onSignIn = {[this](const SessionSnapshot&) { calls << QStringLiteral("reset"); }};
        s.onSignOut = {[this] { calls << QStringLiteral("reset"); }};
        s.connectLiveSession = [this] { calls << QStringLiteral("connect"); };
        s.disconnectLiveSession = [this] { calls << QStringLiteral("disconnect"); };
        s.closeChartWindows = [this] { calls << QStringLiteral("closeCharts"); };
        return s;
    }
};

} // namespace

TEST(SessionListeners, FiringTable) {
    struct Case {
        const char* name;
        SessionSnapshot previous;
        SessionSnapshot next;
        bool signIn;
        bool signOut;
    };
    // A sign-in is a change to logged in with a user who was not logged in just before; a sign-out
    // is a change from logged in to unauthenticated. A to B is therefore one sign-in with no
    // sign-out, and A to a failure is neither, so a passing error does not tear the session down.
    const Case cases[] = {
        {"first sign-in", other(), in("A"), true, false},
        {"same user again (token refresh)", in("A"), in("A"), false, false},
        {"account switch", in("A"), in("B"), true, false},
        {"after a required password change", {Status::other, {}}, in("A"), true, false},
        {"logged in to failure", in("A"), other(), false, false},
        {"logged in to unauthenticated", in("A"), out(), false, true},
        {"unauthenticated to unauthenticated", out(), out(), false, false},
        {"starting to unauthenticated", other(), out(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSignIn(c.previous, c.next), c.signIn);
        EXPECT_EQ(isSignOut(c.previous, c.next), c.signOut);
    }
}

TEST(SessionListeners, StepsInOrderAndTheDraftFollowsTheAccount) {
    Recorder recorder;
    SessionListeners listeners(recorder.steps());
    listeners.onSessionChanged(other(), in("A"));
    EXPECT_EQ(recorder.calls, QStringList({"restore:A", "reset", "connect"}));
    recorder.calls.clear();

    // A is still remembered and B differs, so the draft is released where a first sign-in would
    // restore one. No disconnect comes before the new connect.
    listeners.onSessionChanged(in("A"), in("B"));
    EXPECT_EQ(recorder.calls, QStringList({"release", "reset", "connect"}));
    EXPECT_EQ(listeners.rememberedUserId(), QStringLiteral("B"));
    recorder.calls.clear();

    listeners.onSessionChanged(in("B"), out());
    EXPECT_EQ(recorder.calls, QStringList({"release", "reset", "disconnect", "closeCharts"}));
    // Were B still remembered, the sign-in of C below would be taken for an account switch and
    // release the draft instead of restoring it.
    EXPECT_FALSE(listeners.rememberedUserId());
    recorder.calls.clear();

    // A sign-in after a sign-out counts as a first one: the stored draft is restored.
    listeners.onSessionChanged(out(), in("C"));
    EXPECT_EQ(recorder.calls.first(), QStringLiteral("restore:C"));
}

TEST(SessionListeners, RestorerIsGivenTheSignedInSession) {
    // The restorer reads the session the listener hands it, not a session state of its own:
    // a fresh holder would still be starting and would never restore.
    std::optional<SessionSnapshot> seen;
    // The other steps stay unset, so the listeners must cope with missing ones.
    SessionListenerSteps steps;
    steps.restoreDraft = [&](const SessionSnapshot& session) { seen = session; };
    SessionListeners listeners(steps);
    // With A remembered beforehand, the sign-in of A matches and restores; another id here would
    // make it an account switch.
    listeners.rememberInitial(in("A"));
    listeners.onSessionChanged(other(), in("A"));
    // Stops the test if the step never ran, since the lines below dereference the optional.
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->status, Status::loggedIn);
    EXPECT_EQ(seen->userId, QStringLiteral("A"));
}

TEST(RootView, StartPageLayersAndNavigator) {
    RootView root(RootView::Dependencies{});
    root.resize(800, 600);
    EXPECT_EQ(root.currentPage()->objectName(), QStringLiteral("start_page"));
    QWidget* toasts = root.layer(FrameLayer::toasts);
    EXPECT_TRUE(toasts->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* banner = new QWidget;
    // The banner has no parent until this call; from then on the layer is its parent and deletes
    // it, as Qt parents do.
    root.setLayerContent(FrameLayer::updateBanner, banner);
    // A layer holding a banner has to receive clicks, while the toast layer lets them through to
    // the page below.
    EXPECT_FALSE(root.layer(FrameLayer::updateBanner)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(banner->parentWidget(), root.layer(FrameLayer::updateBanner));
    auto* navigator = new QWidget;
    root.setNavigator(navigator);
    EXPECT_EQ(root.currentPage(), navigator);
    // Without a live session service the listeners still run.
    root.onSessionChanged(other(), in("A"));
    // No expectation follows: getting through both changes without a crash is the check.
    root.onSessionChanged(in("A"), out());
}

// The start page's title wears its large face whenever the page is seen, though a start that
// replaces the page unseen never prepares that face.
TEST(RootView, TheStartPageTitleIsLargeOnceShown) {
    RootView root(RootView::Dependencies{});
    root.resize(800, 600);
    auto* title = root.findChild<QLabel*>(QStringLiteral("start_page_title"));
    ASSERT_NE(title, nullptr);
    root.show();
    // QFontInfo reports the font really matched on this machine, where QFont would only repeat
    // what was requested.
    const QFontInfo shown(title->font());
    EXPECT_EQ(shown.pixelSize(), 28);
    // A lower bound, because the matched family may offer only a heavier weight.
    EXPECT_GE(shown.weight(), int(QFont::DemiBold));
    EXPECT_GE(title->sizeHint().height(), 28) << "the layout follows the large face";
}
