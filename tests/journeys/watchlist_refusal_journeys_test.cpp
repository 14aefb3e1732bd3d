// A change of the market watch that the server refuses, in the real window: the toast says the
// server's words and the row shows as the server holds it, also after signing in again.
#include "tests/journeys/role_journey.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using WatchlistRefusalJourney = RoleJourney;

TEST_P(WatchlistRefusalJourney, AnUndoneDeleteThatTheServerRefusesIsShownRefusedAndStaysUndone) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(waitForMarketRow(kGold));
    waitForStill();
    // The All tab's watchlist on the server, as the market watch read it.
    QString symbols;
    const QRegularExpression path(QStringLiteral("^/api/v1/users/me/watchlists/\\d+/symbols$"));
    for (const sandbox::SandboxRequest& request : sandbox().captured())
        if (path.match(request.path).hasMatch())
            symbols = request.path;
    ASSERT_FALSE(symbols.isEmpty());
    const auto showsGold = [&] { return findRow(marketWatchTable(), {kGold}) >= 0; };

    ASSERT_TRUE(openRowMenu(kGold));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Delete")));
    ASSERT_TRUE(waitUntil([&] { return !showsGold(); }));
    waitForStill();

    sandbox().script(QStringLiteral("POST"), symbols,
                     sandbox::SandboxReply::error(400, QStringLiteral("Unknown symbol.")), 1);
    const QString other = QStringLiteral("SILVER");
    ASSERT_TRUE(openRowMenu(other));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Undo ( Ctrl + Z )")));
    EXPECT_TRUE(waitForToast(QStringLiteral("Unknown symbol.")));
    EXPECT_TRUE(waitUntil([&] { return !showsGold(); }));
    waitForStill();
    EXPECT_FALSE(showsGold()) << "the row the server refused to hold stays away";

    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(waitForMarketRow(other));
    waitForStill();
    EXPECT_FALSE(showsGold()) << "nor does the next sign-in bring it back";
}

INSTANTIATE_TEST_SUITE_P(Client, WatchlistRefusalJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);

} // namespace
} // namespace brakenvale::test
