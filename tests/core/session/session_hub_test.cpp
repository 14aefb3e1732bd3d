/*
 * Checks how the hub runs the steps of a sign-out and how it tells subscribers about the session.
 * Subscriptions are tied to an owner object and end with it. Sign-out steps run by their place in
 * the sequence, each waiting step held to a time limit, and a sign-out asked for during a run
 * joins that run. Publishing a session compares it with the one before to decide what news to
 * send. Most tests write to a string log and compare its order; gates, timers the test starts
 * itself, hold a step open for as long as a test needs.
 */
#include "core/session/session_hub.h"

#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// A step that waits until its gate fires (a timer started by the test); it never fires unless
// the test opens it, which is how a hanging step is made.
QCoro::Task<> waitForHubGate(QPointer<QTimer> gate, QStringList* log, QString name) {
    // The log is a raw pointer written to again after the wait, so it must outlive the step, even
    // when the run has moved on without it.
    log->append(name + " start");
    // A gate already deleted reads as null here, and the step then ends without waiting.
    if (gate) {
        auto fired = brakenvale::test::SignalOnce(gate.data(), &QTimer::timeout);
        co_await fired;
    }
    log->append(name + " end");
}

// With a zero interval the gate fires once, on a pass of the event loop after start(); until then
// a step waiting on it stays suspended.
QTimer* newHubGate(QObject* parent) {
    auto* gate = new QTimer(parent);
    gate->setSingleShot(true);
    gate->setInterval(0);
    return gate;
}

// Id and name are the same text, so two users with one id can differ only in role.
SignedInSession hubUser(const char* id, const char* role = "client") {
    return SignedInSession{
        .userId = QString::fromLatin1(id), .userName = QString::fromLatin1(id), .role = QString::fromLatin1(role)};
}

TEST(SessionHub, StepsRunByTheirPlaceThenInSubscriptionOrderWithinTheRangeAsked) {
    SessionHub hub;
    QObject owner;
    QStringList log;
    auto note = [&log](const char* text) { return [&log, text] { log << QString::fromLatin1(text); }; };
    // Subscribed out of order on purpose: the logs below match only if the hub sorts by step, and
    // "pages 2" shows that equal steps keep the order of subscription.
    hub.onSigningOut(&owner, SignOutStep::triggerSettings, note("trigger settings"));
    hub.onSigningOut(&owner, SignOutStep::pages, note("pages"));
    hub.onSigningOut(&owner, SignOutStep::tradesCache, note("trades"));
    hub.onSigningOut(&owner, SignOutStep::chartSession, note("chart"));
    hub.onSigningOut(&owner, SignOutStep::userFilter, note("user filter"));
    hub.onSigningOut(&owner, SignOutStep::exchangeFilter, note("exchange filter"));
    hub.onSigningOut(&owner, SignOutStep::pages, note("pages 2"));

    // The end of the range is left out. This run stops before kFirstAfterSignedOutState and the
    // next one starts there, so the three runs cover the seven subscriptions once each: 3, 2 and
    // 2.
    ASSERT_TRUE(runTask(hub.runSigningOut(SignOutStep::chartSession, kFirstAfterSignedOutState)));
    EXPECT_EQ(log, QStringList({"chart", "exchange filter", "user filter"}));
    log.clear();
    ASSERT_TRUE(runTask(hub.runSigningOut(kFirstAfterSignedOutState, kFirstSessionCache)));
    EXPECT_EQ(log, QStringList({"pages", "pages 2"}));
    log.clear();
    // Without an end the run goes on to the last step.
    ASSERT_TRUE(runTask(hub.runSigningOut(kFirstSessionCache)));
    EXPECT_EQ(log, QStringList({"trades", "trigger settings"}));
    EXPECT_FALSE(hub.signingOut());
}

TEST(SessionHub, AStepThatHangsIsBoundedAndTheNextStepsStillRun) {
    SessionHub hub;
    QObject owner;
    QStringList log;
    QTimer* never = newHubGate(&owner);
    hub.onSigningOut(
        &owner, SignOutStep::streams, [never, &log] { return waitForHubGate(never, &log, "hangs"); }, 30ms);
    hub.onSigningOut(&owner, SignOutStep::tradesCache, [&log] { log << "trades"; });
    QElapsedTimer clock;
    clock.start();
    // Ended by the step's bound: the gate never opens meanwhile.
    ASSERT_TRUE(runTask(hub.runSigningOut(SignOutStep::streams), 30s));
    EXPECT_EQ(log, QStringList({"hangs start", "trades"}));
    // Slightly under the 30 ms limit, since a timer may fire a little early.
    EXPECT_GE(clock.elapsed(), 25);
    // The hanging step finishes in the background when it can; nothing runs twice.
    never->start();
    // The third entry is the late "hangs end"; a step run twice would have put something else
    // there.
    ASSERT_TRUE(waitUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log.last(), "hangs end");
}

// A second sign-out while one runs joins it: no step starts twice, and both end together. A
// step whose owner goes while the run waits is skipped. Repeated, since the order of resumption
// is what goes wrong.
TEST(SessionHub, ASignOutDuringSigningOutJoinsTheRunAndReleasedOwnersAreSkipped) {
    // Even rounds delete the second owner during the wait; odd rounds keep it until the run is
    // over.
    for (int round = 0; round < 200; ++round) {
        SessionHub hub;
        QObject first;
        auto* second = new QObject;
        QObject third;
        QStringList log;
        QTimer* gate = newHubGate(&first);
        hub.onSigningOut(
            &first, SignOutStep::pages, [gate, &log] { return waitForHubGate(gate, &log, "pages"); }, 5s);
        hub.onSigningOut(second, SignOutStep::streams, [&log] { log << "streams"; });
        hub.onSigningOut(&third, SignOutStep::tradesCache, [&log] { log << "trades"; });

        bool firstDone = false;
        bool joinedDone = false;
        // The flag is set only once the awaited run has ended, so it tells a finished caller from
        // a waiting one.
        auto runOnce = [&hub](bool* done) -> QCoro::Task<> {
            co_await hub.runSigningOut(SignOutStep::pages);
            *done = true;
        };
        // A QCoro task starts at once, so on return the run has already logged "pages start" and
        // is waiting at the gate.
        auto a = runOnce(&firstDone);
        EXPECT_TRUE(hub.signingOut());
        // This call finds the run under way and waits for it, which is why "pages start" appears
        // once in the expected log.
        auto b = runOnce(&joinedDone);
        EXPECT_FALSE(joinedDone);
        if (round % 2 == 0)
            delete second; // released while the run waits
        // Opened only after the owner may have gone, so the hub meets the missing step on
        // resuming.
        gate->start();
        ASSERT_TRUE(waitUntil([&] { return firstDone && joinedDone; }, 5s)) << round;
        const QStringList expected = round % 2 == 0 ? QStringList({"pages start", "pages end", "trades"})
                                                    : QStringList({"pages start", "pages end", "streams", "trades"});
        EXPECT_EQ(log, expected) << round;
        EXPECT_FALSE(hub.signingOut());
        if (round % 2 == 1)
            delete second;
        // Deleting an owner drops its subscription whether it happened during the run or after it,
        // so two of the three remain in every round.
        EXPECT_EQ(hub.subscribedSteps(), 2);
    }
}

TEST(SessionHub, AHubGoneDuringASignOutReleasesWhoeverWaits) {
    for (int round = 0; round < 200; ++round) {
        // On the heap, so that it can be deleted in the middle of a run.
        auto* hub = new SessionHub;
        QObject owner;
        QStringList log;
        QTimer* never = newHubGate(&owner);
        hub->onSigningOut(
            &owner, SignOutStep::pages, [never, &log] { return waitForHubGate(never, &log, "pages"); }, 5s);
        hub->onSigningOut(&owner, SignOutStep::tradesCache, [&log] { log << "trades"; });
        bool joinedDone = false;
        auto running = hub->runSigningOut(SignOutStep::pages);
        // Captures nothing: the pointers are parameters and so are kept in the coroutine itself.
        // After the wait only the flag is touched, as the hub is gone by then.
        auto join = [](SessionHub* target, bool* done) -> QCoro::Task<> {
            co_await target->runSigningOut(SignOutStep::pages);
            *done = true;
        };
        auto joined = join(hub, &joinedDone);
        // The run is still waiting at the gate and the joined caller on the run; destroying the
        // hub has to wake that caller, or the wait below times out.
        delete hub;
        ASSERT_TRUE(waitUntil([&] { return joinedDone; }, 5s)) << round;
        // The step outlives the hub and still writes to the log, so it is let finish while the log
        // exists. Its end must not lead on to the next step.
        never->start();
        ASSERT_TRUE(waitUntil([&] { return log.contains("pages end"); }, 5s));
        EXPECT_FALSE(log.contains("trades")) << round;
    }
}

TEST(SessionHub, SignInsSwitchesChangesAndSignOutsReachSubscribersUntilTheirOwnerGoes) {
    SessionHub hub;
    QStringList log;
    auto* owner = new QObject;
    hub.onSignedIn(owner, [&log](const SignedInSession& session) { log << "in " + session.userId; });
    hub.onSignedOut(owner, [&log] { log << "out"; });
    hub.onChanged(owner, [&log] { log << "changed"; });

    hub.publish(hubUser("u1"));
    hub.publish(hubUser("u1", "master")); // same user, new role: a change, not a sign-in
    hub.publish(hubUser("u2"));           // a switch of account
    hub.publish(hubUser("u2"));           // nothing new
    hub.publish(std::nullopt);
    // Sign-in and sign-out news comes before "changed". The switch from u1 to u2 gives "in u2"
    // with no "out", and publishing the same u2 again gives nothing.
    EXPECT_EQ(log, QStringList({"in u1", "changed", "changed", "in u2", "changed", "out", "changed"}));
    ASSERT_FALSE(hub.current());

    // One deletion ends all three kinds of subscription, so the sign-in and sign-out below reach
    // nobody.
    delete owner;
    log.clear();
    hub.publish(hubUser("u3"));
    hub.publish(std::nullopt);
    EXPECT_TRUE(log.isEmpty());
}

// The step held for the first sign-in runs once, before anyone hears of it, so that what it
// subscribes hears it too; a sign-out, a transition to anything but signed in and a change of
// the same session run nothing.
TEST(SessionHub, TheStepBeforeASignInRunsOnceBeforeTheSignInIsTold) {
    struct Case {
        const char* name;
        std::function<void(SessionHub&)> tell;
    };
    const SessionSnapshot out{SessionSnapshot::Status::unauthenticated, {}};
    const SessionSnapshot in{SessionSnapshot::Status::loggedIn, QStringLiteral("u1")};
    const QList<Case> cases{
        {"a sign-in", [](SessionHub& hub) { hub.publish(hubUser("u1")); }},
        {"a transition to signed in", [out, in](SessionHub& hub) { hub.publishTransition(out, in); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHub hub;
        QObject owner;
        QStringList log;
        int runs = 0;
        hub.runBeforeSignIn([&] {
            ++runs;
            // Subscribing from inside the step is the point: these listeners must still hear the
            // very sign-in that triggered it.
            hub.onSignedIn(&owner, [&log](const SignedInSession& session) { log << "in " + session.userId; });
            hub.onTransition(
                &owner, [&log](const SessionSnapshot&, const SessionSnapshot& next) { log << "now " + next.userId; });
        });
        // Neither a missing session nor a move to unauthenticated uses the step up; it stays held
        // for the first real sign-in.
        hub.publish(std::nullopt);
        hub.publishTransition({}, out);
        EXPECT_EQ(runs, 0) << "nothing signed in yet";
        c.tell(hub);
        EXPECT_EQ(runs, 1);
        // Both listeners exist by now but only one hears: publish leads to "in u1" and
        // publishTransition to "now u1".
        EXPECT_EQ(log.size(), 1) << log.join(u", ").toStdString();
        // More sign-ins follow by both routes, and the step must not run again for either of them.
        hub.publish(hubUser("u1", "master"));
        hub.publish(std::nullopt);
        hub.publish(hubUser("u2"));
        hub.publishTransition(out, in);
        EXPECT_EQ(runs, 1) << "once";
    }
}

TEST(SessionHub, AListenerThatPublishesAgainStopsTheStaleNews) {
    SessionHub hub;
    QObject owner;
    QStringList log;
    hub.onSignedIn(&owner, [&](const SignedInSession& session) {
        log << "in " + session.userId;
        // This publishes from inside a publish. The inner call delivers all its news first; when
        // the outer one resumes, its session is no longer current and it must stop.
        if (session.userId == "u1")
            hub.publish(std::nullopt); // e.g. the session was refused meanwhile
    });
    // Reads the hub when the news arrives, so the log shows which session was current at that
    // moment.
    hub.onChanged(&owner,
                  [&] { log << QStringLiteral("changed ") + (hub.current() ? hub.current()->userId : "none"); });
    hub.publish(hubUser("u1"));
    // The sign-out's news ran; the stale sign-in's "changed" did not.
    EXPECT_EQ(log, QStringList({"in u1", "changed none"}));
}

TEST(SessionHub, SignOutRequestsReachTheHolderWhichAnswers) {
    SessionHub hub;
    // With nobody subscribed to answer, a request is refused.
    EXPECT_FALSE(hub.requestSignOut());
    QObject holder;
    bool active = false;
    QList<SignOutRequest> asked;
    // What the holder returns becomes the answer to whoever asked.
    hub.onSignOutRequested(&holder, [&](SignOutRequest request, const QString&) {
        asked << request;
        return request == SignOutRequest::always || active;
    });
    // Accepted while active is still false, so a request without an argument counts as
    // SignOutRequest::always.
    EXPECT_TRUE(hub.requestSignOut());
    EXPECT_FALSE(hub.requestSignOut(SignOutRequest::whileActive));
    active = true;
    EXPECT_TRUE(hub.requestSignOut(SignOutRequest::whileActive));
    // A refused request reached the holder too; only the one made before it subscribed is absent.
    EXPECT_EQ(asked.size(), 3);
}

} // namespace
} // namespace brakenvale::test
