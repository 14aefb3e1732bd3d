/*
 * Exercises the handler that ends a session, and the toast filter that depends on it, without a
 * server. A memory store holds the signed-in flag, a recorder counts what the handler asks of the
 * rest of the application, and a clock owned by the test stands in for waiting. An end runs from
 * beginSessionEnd() to finishSessionEnd(), with error toasts hidden in between and for a quiet
 * time around it. The tests drive these steps by hand or through handleUnauthorized() and
 * handleSessionGone().
 */
#include "tests/core/request/request_test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

// The order of the members matters: the handler is given the store, the handover and the clock, so
// these are declared before it and destroyed after it.
struct AuthHandlerTest : ::testing::Test {
    MemorySessionValueStore store;
    RecordingHandover handover;
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The third argument says whether this is a chart window's handler. The clock lambda reads the
    // member each time, so a test moves time on by changing now.
    AuthHandler handler{&store, handover, false, [this] { return now; }};
    ToastSuppression suppress{handler};
};

TEST_F(AuthHandlerTest, ErrorToastsAreHiddenDuringAndFourSecondsAfterASignOutBegins) {
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    EXPECT_FALSE(suppress(QStringLiteral("Invalid token")));  // signed in: shown
    handler.beginSessionEnd();
    EXPECT_TRUE(suppress(QStringLiteral("Failed to fetch orders.")));
    store.set(SessionKeys::isLoggedIn, QStringLiteral("false"));
    handler.finishSessionEnd();
    // The clock has stood still since the end began, so this is 3900 ms, just within the four
    // seconds; the 200 ms added below make 4100, just past them.
    now = now.addMSecs(3900);
    EXPECT_TRUE(suppress(QStringLiteral("Failed to fetch orders.")));
    now = now.addMSecs(200);
    EXPECT_FALSE(suppress(QStringLiteral("Failed to fetch orders.")));
    // The quiet time is over by now, so what the predicate hides from here on is judged by its
    // wording. Case does not matter and the phrase may stand inside a longer text.
    const auto filter = suppress.predicate();
    for (const char* noise : {"Invalid TOKEN", "Access revoked", "Unauthorized", "Missing header x", "Gone",
                              "Your SESSION has expired"})
        EXPECT_TRUE(filter(QString::fromUtf8(noise))) << noise;
    // The word session alone is not enough to hide a message.
    EXPECT_FALSE(filter(QStringLiteral("Session saved")));
    EXPECT_FALSE(filter(QStringLiteral("  ")));
}

// Why the server ended the session is told through the quiet time, once the end is done; any
// other error stays hidden, and the next session end forgets it.
TEST_F(AuthHandlerTest, TheReasonOfAnEndedSessionIsShownThroughTheQuietTime) {
    const QString reason = QStringLiteral("Your account is locked. Contact your administrator.");
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    handler.beginSessionEnd();
    handler.setSessionEndReason(reason);
    EXPECT_TRUE(suppress(reason)) << "hidden while the end runs";
    store.set(SessionKeys::isLoggedIn, QStringLiteral("false"));
    handler.finishSessionEnd();
    EXPECT_FALSE(suppress(reason));
    EXPECT_TRUE(suppress(QStringLiteral("Failed to fetch orders.")));
    // A second end with no reason set. The clock has not moved, so the quiet time still holds and
    // only the forgotten reason can explain that the message is hidden.
    handler.beginSessionEnd();
    handler.finishSessionEnd();
    EXPECT_TRUE(suppress(reason));
}

TEST_F(AuthHandlerTest, AnEndAfterSignOutOnlyLogs) {
    LogCapture log(QStringLiteral("auth"));
    runTask(handler.handleSessionGone());
    EXPECT_EQ(log.count(QStringLiteral("⚠️ Already logged out — ignoring 410 Gone")), 1);
    EXPECT_EQ(handover.cachesCleared, 0);
    // Not even a "false" flag is written when there was no session to end.
    EXPECT_TRUE(store.values().isEmpty());
}

TEST_F(AuthHandlerTest, ALiveSessionHolderTakesTheSignOutAndKeepsTheFlagsUntilItFinishes) {
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    // With a live holder the handler passes the sign-out on and leaves clearing the caches to it,
    // so the end stays open after the call returns.
    handover.holderAlive = true;
    bool cancelled = false;
    handler.setCancelScheduledRefresh([&] { cancelled = true; });
    runTask(handler.handleUnauthorized());
    EXPECT_EQ(handover.handedOver, 1);
    EXPECT_EQ(handover.cachesCleared, 0);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(handler.sessionEndInProgress() && handler.logoutInProgress());
    EXPECT_TRUE(suppress(QStringLiteral("Failed to fetch orders.")));
    // A second 401 during the open end must not hand the sign-out over again.
    runTask(handler.handleUnauthorized());
    EXPECT_EQ(handover.handedOver, 1);
    // The test takes the holder's part here; until this call the flags would stay set.
    handler.finishSessionEnd();
    EXPECT_FALSE(handler.sessionEndRunning());
}

TEST_F(AuthHandlerTest, ALocalEndClearsTheSessionAndReturnsToSignIn) {
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    runTask(handler.handleUnauthorized());
    // The flag is set to false and not removed.
    EXPECT_EQ(store.read(SessionKeys::isLoggedIn), QStringLiteral("false"));
    EXPECT_EQ(handover.cachesCleared, 1);
    EXPECT_EQ(handover.navigatedToSignIn, 1);
    EXPECT_FALSE(handler.sessionEndRunning());
}

TEST_F(AuthHandlerTest, APageWithoutPermissionMovesToTheMarketWatchAfterTheNextFrame) {
    struct Case {
        const char* name;
        bool signedInWithUser;
        bool sessionEnding;
        bool pageClosedFirst;
        bool moved;
    };
    for (const Case c : {Case{"signed in", true, false, false, true}, Case{"no signed-in user", false, false, false, false},
                         Case{"session ending", true, true, false, false},
                         Case{"page closed first", true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        handover.movedToMarketWatch.clear();
        handover.signedInWithUser = c.signedInWithUser;
        if (c.sessionEnding)
            handler.beginSessionEnd();
        auto page = std::make_unique<QObject>();
        // Kept for comparing addresses later; it must not be dereferenced, as the page may be gone
        // by then.
        QObject* pageAddress = page.get();
        handler.scheduleMarketWatchIfLoggedInWithoutPermission(page.get());
        EXPECT_TRUE(handover.movedToMarketWatch.isEmpty()); // not before the next frame
        // The redirect is already queued when the page goes, so it has to notice this and not use
        // the pointer.
        if (c.pageClosedFirst)
            page.reset();
        // A frame queued after the redirect's: once it has run, so has the redirect.
        bool laterFrame = false;
        QTimer::singleShot(0, [&laterFrame] { laterFrame = true; });
        ASSERT_TRUE(waitUntil([&] { return laterFrame; }));
        EXPECT_EQ(!handover.movedToMarketWatch.isEmpty(), c.moved);
        if (c.moved) {
            ASSERT_EQ(handover.movedToMarketWatch.size(), 1);
            EXPECT_EQ(handover.movedToMarketWatch.first(), pageAddress);
        }
        // Closes the end that one case opens, which would otherwise block the redirect in the case
        // after it.
        handler.finishSessionEnd();
    }
}

// The same call that clears a main window's session does no more than log here, because a chart
// window shares the stored session with the main one.
TEST(AuthHandlerChartTest, AChartWindowNeverEndsTheMainSession) {
    MemorySessionValueStore store;
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    RecordingHandover handover;
    AuthHandler handler(&store, handover, true);
    LogCapture log(QStringLiteral("auth"));
    runTask(handler.handleUnauthorized());
    EXPECT_EQ(log.count(QStringLiteral("Chart engine 401 Unauthorized — leaving main session intact")), 1);
    EXPECT_EQ(store.read(SessionKeys::isLoggedIn), QStringLiteral("true"));
}

} // namespace
} // namespace brakenvale::test
