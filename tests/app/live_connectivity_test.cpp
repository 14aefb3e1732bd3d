#include "root/live_connectivity.h"

#include "core/widgets/desktop/common/failure_words.h"

#include "tests/support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace brakenvale {
namespace {

using Live = SocketConnectionState;
using Seen = ConnectivityStatus;

struct SignInStep {
    bool signedIn;
};
using LiveStep = std::variant<SignInStep, Live>;

struct LiveCase {
    const char* name;
    std::vector<LiveStep> steps;
    std::vector<Seen> seen; // the status after each step
};

// What the rail's dot and the no-internet notice read while the session's connections come and go.
TEST(LiveConnectivityStates, FollowTheSessionsConnectionsAndClearWhenTheyReturn) {
    const LiveCase cases[] = {
        {"signed out, the connection means nothing", {Live::connected, Live::offline}, {Seen::unknown, Seen::unknown}},
        {"a sign-in shows no notice while it connects",
         {SignInStep{true}, Live::connecting, Live::offline, Live::connected},
         {Seen::unknown, Seen::unknown, Seen::unknown, Seen::online}},
        {"a drop after the first connection is offline until it is back",
         {SignInStep{true}, Live::connected, Live::offline, Live::connecting, Live::connected},
         {Seen::unknown, Seen::online, Seen::offline, Seen::offline, Seen::online}},
        {"signed in over a standing connection is online at once",
         {Live::connected, SignInStep{true}},
         {Seen::unknown, Seen::online}},
        {"a sign-out while offline clears the notice",
         {SignInStep{true}, Live::connected, Live::offline, SignInStep{false}},
         {Seen::unknown, Seen::online, Seen::offline, Seen::unknown}},
        {"the next session starts unknown again, not offline from the last",
         {SignInStep{true}, Live::connected, Live::offline, SignInStep{false}, SignInStep{true}, Live::connecting},
         {Seen::unknown, Seen::online, Seen::offline, Seen::unknown, Seen::unknown, Seen::unknown}},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        LiveConnectivity source({}, nullptr, std::chrono::milliseconds(0));
        ASSERT_EQ(c.steps.size(), c.seen.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (const auto* sign = std::get_if<SignInStep>(&c.steps[i]))
                source.setSignedIn(sign->signedIn);
            else
                source.setConnectionState(std::get<Live>(c.steps[i]));
            EXPECT_EQ(source.state().status, c.seen[i]) << "after step " << i;
        }
    }
}

TEST(LiveConnectivityStates, ARecheckReconnectsOnceAndEndsWithTheNextConnectionState) {
    int reconnects = 0;
    LiveConnectivity source([&] { ++reconnects; }, nullptr, std::chrono::milliseconds(0));
    QSignalSpy changes(&source, &ConnectivityStateSource::stateChanged);
    source.setSignedIn(true);
    source.setConnectionState(Live::connected);
    source.setConnectionState(Live::offline);
    changes.clear();

    source.requestRecheck();
    source.requestRecheck(); // a second press while checking asks nothing more
    EXPECT_EQ(reconnects, 1);
    EXPECT_TRUE(source.state().checking);
    EXPECT_EQ(source.state().status, Seen::offline);
    EXPECT_EQ(changes.size(), 1);

    source.setConnectionState(Live::connected);
    EXPECT_FALSE(source.state().checking);
    EXPECT_EQ(source.state().status, Seen::online);

    // The same state again is not news.
    changes.clear();
    source.setConnectionState(Live::connected);
    EXPECT_EQ(changes.size(), 0);
}

// A quiet stream reconnected at once, or a blip, is waited out: no offline reading, so no
// notice; a drop that lasts reads offline once the grace is over, and a return clears it.
TEST(LiveConnectivityStates, ADropIsWaitedOutBeforeItReadsOffline) {
    LiveConnectivity source({}, nullptr, std::chrono::milliseconds(30));
    QSignalSpy changes(&source, &ConnectivityStateSource::stateChanged);
    source.setSignedIn(true);
    source.setConnectionState(Live::connected);
    for (int blip = 0; blip < 200; ++blip) {
        source.setConnectionState(Live::reconnecting);
        ASSERT_TRUE(source.offlinePending());
        ASSERT_EQ(source.state().status, Seen::online);
        source.setConnectionState(Live::connected);
        ASSERT_FALSE(source.offlinePending());
    }
    for (const QVariantList& change : changes)
        EXPECT_NE(change.at(0).value<ConnectivityState>().status, Seen::offline);

    source.setConnectionState(Live::reconnecting);
    source.setConnectionState(Live::offline); // a second state of the same drop keeps its wait
    EXPECT_TRUE(test::waitUntil([&] { return source.state().status == Seen::offline; }));
    EXPECT_FALSE(source.offlinePending());
    source.setConnectionState(Live::connected);
    EXPECT_EQ(source.state().status, Seen::online);

    source.setConnectionState(Live::offline);
    source.setSignedIn(false); // a sign-out during the wait ends it
    EXPECT_FALSE(source.offlinePending());
    EXPECT_EQ(source.state().status, Seen::unknown);
}

TEST(LiveConnectivityStates, TheDialogsViewReadsTheSameCheckingFlag) {
    LiveConnectivity source({}, nullptr, std::chrono::milliseconds(0));
    LiveDialogConnectivity dialog(source);
    QSignalSpy checking(&dialog, &DialogConnectivity::checkingChanged);
    source.setSignedIn(true);
    source.setConnectionState(Live::connected);
    source.setConnectionState(Live::offline);
    dialog.requestRecheck();
    EXPECT_TRUE(dialog.isChecking());
    source.setConnectionState(Live::connected);
    EXPECT_FALSE(dialog.isChecking());
    EXPECT_GE(checking.size(), 2);
}

// A transport failure has no status; the message says what happened instead of "(0)".
TEST(PlainFailureWords, AStatusZeroBecomesWordsAndOtherTextStays) {
    const QString words = QString::fromUtf8(kUnreachableServerWords);
    const struct {
        const char* in;
        QString out;
    } cases[] = {
        {"Failed to load servers (0)", QStringLiteral("Failed to load servers") + words},
        {"Failed to load servers (0).", QStringLiteral("Failed to load servers") + words},
        {"Sign-in failed: ( 0 ) ", QStringLiteral("Sign-in failed") + words},
        {"(0)", QStringLiteral("The server could not be reached. Check the connection and try again.")},
        {"Failed to load servers (500)", QStringLiteral("Failed to load servers (500)")},
        {"Wrong password (10) tries left", QStringLiteral("Wrong password (10) tries left")},
        {"Code (0) in the middle stays", QStringLiteral("Code (0) in the middle stays")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const QString out = withPlainFailureWords(QString::fromUtf8(c.in));
        EXPECT_EQ(out, c.out);
    }
    EXPECT_TRUE(words.startsWith(QStringLiteral(": ")));
}

} // namespace
} // namespace brakenvale
