/*
 * Checks when the access token is refreshed, what is stored from the reply and when the session
 * ends. The tests put tokens and expiry texts into the store, move the clock through `now` and
 * script the refresh route, then read the outcome from the store, the scheduled time and the
 * number of refresh requests the sandbox saw. Two intervals run through them: a token is due 120
 * seconds before it expires, and a refresh that brings no later token is followed by a wait of 30.
 */
#include "tests/core/request/request_test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using sandbox::TestBody;

class TokenRefreshTest : public RequestLayerFixture {
protected:
    TokenRefreshService& refresh() { return layer().tokenRefresh(); }
};

TEST_F(TokenRefreshTest, TheRefreshIsScheduled120SecondsBeforeTheEarlierExpiry) {
    struct Case {
        const char* name;
        std::optional<int> storedIn;
        std::optional<int> claimIn;
        std::optional<int> dueIn;
    };
    // The times are seconds from now. With a stored expiry at 600 and a claim at 300 the earlier
    // one counts, and 300 - 120 gives 180; a single expiry at 600 gives 480. With neither, nothing
    // is scheduled.
    const QList<Case> cases{
        {"both, claim earlier", 600, 300, 180},
        {"both, stored earlier", 300, 600, 180},
        {"stored only", 600, std::nullopt, 480},
        {"claim only", std::nullopt, 600, 480},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // "opaque" is no JWT, so it has no "exp" claim to read and only the stored text can give
        // an expiry.
        signInHolding(c.claimIn ? makeJwt(QJsonObject{{"exp", double(now.addSecs(*c.claimIn).toSecsSinceEpoch())}})
                                : QStringLiteral("opaque"));
        // signInHolding has stored an expiry an hour ahead; it is taken out so that the cases
        // without a stored one really have none.
        store.remove(SessionKeys::tokenExpiresAt);
        if (c.storedIn)
            store.set(SessionKeys::tokenExpiresAt, now.addSecs(*c.storedIn).toString(Qt::ISODate));
        refresh().scheduleNextRefresh();
        const auto due = refresh().scheduledRefreshDue();
        ASSERT_EQ(due.has_value(), c.dueIn.has_value()) << c.name;
        if (due) {
            EXPECT_EQ(now.secsTo(*due), *c.dueIn) << c.name;
        }
    }
    refresh().cancelScheduledRefresh();
    EXPECT_FALSE(refresh().scheduledRefreshDue());
}

TEST_F(TokenRefreshTest, ATokenDueWithin120SecondsIsRefreshedBeforeTheRequest) {
    // With 100 seconds left the token is within the 120 and is refreshed once; with 130 it is
    // still outside and goes out unchanged.
    for (const auto& [secondsLeft, refreshes] : {std::pair{100, 1}, std::pair{130, 0}}) {
        // The captured requests are cleared so that the refresh count and the first health request
        // belong to this round alone.
        server().clearCaptured();
        signInHolding(QStringLiteral("current"));
        store.set(SessionKeys::tokenExpiresAt, now.addSecs(secondsLeft).toString(Qt::ISODate));
        runTask(api().getApi(url("/api/v1/health")));
        EXPECT_EQ(controls().refreshRequestCount(), refreshes) << secondsLeft;
        const QString held = store.read(SessionKeys::authToken).value_or(QString());
        EXPECT_EQ(held == u"current", !refreshes);
        // The request has to carry whatever the store holds afterwards, which after a refresh is
        // the new token.
        EXPECT_EQ(controls().captured("/api/v1/health")[0].header("authorization"), QStringLiteral("Bearer ") + held);
    }
}

TEST_F(TokenRefreshTest, RepliesAreStoredInFullOrAsAPartialPayload) {
    signIn();
    const QString signedInRefresh = store.read(SessionKeys::refreshToken).value_or(QString());
    const QString jwt = makeJwt(QJsonObject{{"sub", "42"}, {"role", "MASTER"}, {"profile_id", 7}});
    // The reply says success is false, yet its data holds an access token, and that is enough for
    // it to be taken in as a partial payload. The user id differs between data and token on
    // purpose, to show which is kept.
    server().script("POST", sandbox::TestControls::kRefreshPath,
                    sandbox::SandboxReply::json(QJsonObject{
                        {"success", false}, {"data", QJsonObject{{"access_token", jwt}, {"user_id", "5"}}}}),
                    1);
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), true);
    EXPECT_EQ(store.read(SessionKeys::authToken), jwt);
    EXPECT_EQ(store.read(SessionKeys::userId), QStringLiteral("42")); // the claim wins
    EXPECT_EQ(store.read(SessionKeys::userRole), QStringLiteral("MASTER"));
    // The claim is the number 7, and it is stored as text.
    EXPECT_EQ(store.read(SessionKeys::profileId), QStringLiteral("7"));
    // The reply brought no refresh token, so the one from the sign-in must stay: overwriting it
    // would leave the next refresh with nothing to send.
    EXPECT_EQ(store.read(SessionKeys::refreshToken), signedInRefresh);

    // A full reply without a refresh token falls back to the partial payload.
    controls().refreshReply(QStringLiteral("new-access"), QString(), 1);
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), true);
    EXPECT_EQ(store.read(SessionKeys::authToken), QStringLiteral("new-access"));
    EXPECT_EQ(store.read(SessionKeys::refreshToken), signedInRefresh);

    controls().answer("POST", sandbox::TestControls::kRefreshPath, 200, TestBody::json,
                      R"({"success":false,"message":"nope","data":{}})", 1);
    // Without a token in its data the reply counts as a failed refresh, and so does the unreadable
    // one that follows.
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), false);
    controls().answer("POST", sandbox::TestControls::kRefreshPath, 200, TestBody::invalidJson, {}, 1);
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), false);
    // Neither failure ends the session; a refusal with 401 does, as a later test shows.
    EXPECT_TRUE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)));
}

// The server's refresh token serves once: each refresh keeps the one its answer brought, so the
// next refresh is taken in and the session goes on.
TEST_F(TokenRefreshTest, EachRefreshKeepsTheRefreshTokenThatReplacesTheUsedOne) {
    signIn();
    QString used = store.read(SessionKeys::refreshToken).value_or(QString());
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(runTask(refresh().refreshAccessToken()), true) << round;
        const QString kept = store.read(SessionKeys::refreshToken).value_or(QString());
        EXPECT_NE(kept, used) << round;
        used = kept;
    }
    EXPECT_TRUE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)));
}

TEST_F(TokenRefreshTest, ARefusedRefreshOrAnExpiredRefreshTokenEndsTheSession) {
    signIn();
    controls().answer("POST", sandbox::TestControls::kRefreshPath, 401, TestBody::json, {}, 1);
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), false);
    EXPECT_FALSE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)));

    // The refusal ended the session, so the second half needs a sign-in of its own.
    signIn();
    // One second past its expiry the refresh token is of no more use, and a plain request is
    // enough to find that out.
    store.set(SessionKeys::refreshTokenExpiresAt, now.addSecs(-1).toString(Qt::ISODate));
    runTask(api().getApi(url("/api/v1/health")));
    EXPECT_FALSE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)));
    // Both counts run over the two halves. The one refresh request is the refused one, so the
    // expired token was never sent; the caches were cleared once for each session end.
    EXPECT_EQ(controls().refreshRequestCount(), 1);
    EXPECT_EQ(handover.cachesCleared, 2);
}

// A token as the server issues it: "iat" and "exp" on the server's clock.
QString serverToken(const QDateTime& issuedAt, int lifetimeSecs) {
    return makeJwt(QJsonObject{{"iat", double(issuedAt.toSecsSinceEpoch())},
                               {"exp", double(issuedAt.addSecs(lifetimeSecs).toSecsSinceEpoch())}});
}

// A full reply, with success, both tokens and an expiry, as opposed to the partial ones above.
sandbox::SandboxReply refreshReplyWith(const QString& accessToken, const QDateTime& expiresAt) {
    return sandbox::SandboxReply::json(
        QJsonObject{{"success", true},
                    {"data", QJsonObject{{"access_token", accessToken},
                                         {"refresh_token", sandbox::sandboxRefreshTokenFor("admin")},
                                         {"expires_at", expiresAt.toString(Qt::ISODate)}}}});
}

TEST_F(TokenRefreshTest, AMachineClockAheadOfTheServersSchedulesOnTheServersClock) {
    for (const int aheadSecs : {0, 20 * 60, 3 * 3600}) {
        SCOPED_TRACE(aheadSecs);
        server().clearCaptured();
        // At 20 minutes ahead, a token of 15 minutes already looks 5 minutes expired on the
        // machine's clock, and at 3 hours long expired. Compared with that clock it would be
        // refreshed again and again.
        const QDateTime serverTime = now.addSecs(-aheadSecs);
        signIn();
        AuthTokenValues values;
        values.accessToken = serverToken(serverTime, 15 * 60);
        values.refreshToken = sandbox::sandboxRefreshTokenFor("admin");
        values.accessExpiresAt = serverTime.addSecs(15 * 60).toString(Qt::ISODate);
        runTask(refresh().persistAuthTokens(values));
        // The "iat" claim tells the server's time at issue, and storing the token is enough to
        // learn from it how far the clocks are apart.
        EXPECT_EQ(refresh().serverNow(), serverTime);
        // In the last round this lies two hours in the machine's past, and still the refresh token
        // must not count as expired below.
        store.set(SessionKeys::refreshTokenExpiresAt, serverTime.addSecs(3600).toString(Qt::ISODate));

        refresh().scheduleNextRefresh();
        const auto due = refresh().scheduledRefreshDue();
        ASSERT_TRUE(due.has_value());
        // The due time is given on the machine's clock, so in each round it lies 15 - 2 = 13
        // minutes from `now`, however far the clocks are apart.
        EXPECT_EQ(now.secsTo(*due), 13 * 60); // 120 s before the expiry, on the server's clock
        // Requests find the token fresh too.
        runTask(api().getApi(url("/api/v1/health")));
        EXPECT_EQ(controls().refreshRequestCount(), 0);
        EXPECT_FALSE(refresh().isStoredRefreshTokenExpired());
    }
}

TEST_F(TokenRefreshTest, ARefreshThatBringsNoLaterTokenWaitsAtLeastThirtySeconds) {
    // The server keeps answering with a token that is already due: expiring 60 s after issue.
    const QString dueToken = serverToken(now, 60);
    // No count is given here, unlike in the other scripted replies, because the same answer has to
    // serve both refreshes of this test.
    server().script("POST", sandbox::TestControls::kRefreshPath, refreshReplyWith(dueToken, now.addSecs(60)));
    signInHolding(dueToken);
    store.set(SessionKeys::tokenExpiresAt, now.addSecs(60).toString(Qt::ISODate));
    refresh().scheduleNextRefresh(); // due already: refreshes at once
    // The request is counted when the sandbox gets it, before the layer has dealt with the answer,
    // so the wait also lasts until no refresh is in flight.
    ASSERT_TRUE(waitUntil([&] { return controls().refreshRequestCount() == 1 && !refresh().refreshInFlight(); }));
    // A second refresh started straight after the first would show during these rounds of the
    // event loop.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(controls().refreshRequestCount(), 1);
    const auto due = refresh().scheduledRefreshDue();
    ASSERT_TRUE(due.has_value());
    // The token expires in 60 seconds and is due already, so the wait and not the expiry sets the
    // time. `now` stands still during the test, which makes the 30 exact.
    EXPECT_EQ(now.secsTo(*due), 30);
    // A request in that interval goes out with the token held (it is still valid).
    runTask(api().getApi(url("/api/v1/health")));
    // The token is within the 120 seconds here too, but the wait holds for requests as well as for
    // the timer.
    EXPECT_EQ(controls().refreshRequestCount(), 1);
    EXPECT_EQ(controls().captured("/api/v1/health").last().header("authorization"), "Bearer " + dueToken);

    // Once the interval has passed, the next refresh is due at once again.
    now = now.addSecs(31);
    // 31 seconds have passed, one more than the wait, and the token is still due.
    refresh().scheduleNextRefresh();
    ASSERT_TRUE(waitUntil([&] { return controls().refreshRequestCount() == 2 && !refresh().refreshInFlight(); }));
    // The second answer brought nothing later either, so a new wait of 30 seconds starts from the
    // moved clock.
    EXPECT_EQ(now.secsTo(*refresh().scheduledRefreshDue()), 30);
}

TEST_F(TokenRefreshTest, TheServersTimeIsReadFromAnHttpDate) {
    EXPECT_EQ(TokenRefreshService::parseHttpDate(QStringLiteral("Tue, 15 Dec 2026 10:04:54 GMT")),
              QDateTime(QDate(2026, 12, 15), QTime(10, 4, 54), Qt::UTC));
    // Text that is no HTTP date, the empty one included, gives no time at all instead of an
    // invalid one.
    EXPECT_FALSE(TokenRefreshService::parseHttpDate(QStringLiteral("yesterday")));
    EXPECT_FALSE(TokenRefreshService::parseHttpDate(QString()));
}

TEST_F(TokenRefreshTest, NothingRefreshesInAChartEngineOrWhileASessionEndRuns) {
    signInHolding(QStringLiteral("null"));
    // From here to finishSessionEnd a session end is running, and neither a direct refresh nor the
    // building of headers over a "null" token may send one.
    layer().authHandler().beginSessionEnd();
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), false);
    runTask(layer().headers().header());
    layer().authHandler().finishSessionEnd();

    chartEngine = true;
    // The layer is told at its making whether it serves a chart engine, so the flag takes effect
    // with the rebuild.
    build();
    signInHolding(QStringLiteral("null"));
    EXPECT_EQ(runTask(refresh().refreshAccessToken()), false);
    refresh().scheduleNextRefresh();
    // Scheduling does nothing in a chart engine, although the stored expiry an hour ahead would
    // otherwise give a due time.
    EXPECT_FALSE(refresh().scheduledRefreshDue());
    // The count covers the session end and the chart engine together, so the false results above
    // came without a request being sent.
    EXPECT_EQ(controls().refreshRequestCount(), 0);
}

} // namespace
} // namespace brakenvale::test
