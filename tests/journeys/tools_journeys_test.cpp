// The information tools of the Tools menu as people meet them against the sandbox: the shortcut
// card, the notification switches (kept across a restart), About, the total volume of all
// exchanges and of one, and the placeholder pages of the tools routes.
#include "tests/journeys/journey_harness.h"

#include "core/router/market_watch_tools_dialog.h"
#include "core/router/navigator.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "root/root_view.h"
#include "sandbox/trading_engine.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QLabel>

namespace brakenvale::test {
namespace {

class ToolsJourney : public JourneyTest {
protected:
    AppSwitch* tradingSoundSwitch() { return visibleNamedAs<AppSwitch>(QStringLiteral("notifyTradingSound")); }

    // The market watch reopened with a tool to show, the way a tool asked for on another page
    // comes back to it.
    void openToolOnMarketWatch(MarketWatchToolsDialog tool) {
        auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
        ASSERT_NE(navigator, nullptr);
        navigator->pushReplacementNamed(QStringLiteral("/market-watch"), QVariant::fromValue(tool));
        settle();
    }
};

TEST_F(ToolsJourney, TheShortcutCardListsTheTradingKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("ShortCuts")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Short Cuts")));
    EXPECT_TRUE(waitForText(QStringLiteral("F1/+"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("Undo Symbol"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("CTRL + Z"), topDialog()));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_shortcuts")));
}

TEST_F(ToolsJourney, ATradingSoundSwitchedOffStaysOffAfterARestart) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Notification Settings")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Notification Settings")));
    ASSERT_TRUE(waitForText(QStringLiteral("Stay in the Loop"), topDialog()));
    ASSERT_NE(tradingSoundSwitch(), nullptr);
    EXPECT_TRUE(tradingSoundSwitch()->value()) << "every switch starts on";
    click(tradingSoundSwitch());
    ASSERT_TRUE(waitUntil([&] { return tradingSoundSwitch() && !tradingSoundSwitch()->value(); }));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_notification_settings")));

    restartProgram();
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Notification Settings")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Notification Settings")));
    ASSERT_TRUE(waitUntil([&] { return tradingSoundSwitch() != nullptr; }));
    EXPECT_FALSE(tradingSoundSwitch()->value());
    auto* marketOrder = visibleNamedAs<AppSwitch>(QStringLiteral("notifyMarketOrder"));
    ASSERT_NE(marketOrder, nullptr);
    EXPECT_TRUE(marketOrder->value());
}

TEST_F(ToolsJourney, AboutShowsTheRunningVersionAndItsPageAPlaceholder) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("About")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("About")));
    const QString version = QStringLiteral(BRAKENVALE_VERSION "+") + QString::number(BRAKENVALE_BUILD_NUMBER);
    EXPECT_TRUE(waitForText(QStringLiteral("v") + version, topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("Trading & exchange management platform"), topDialog()));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_about")));

    EXPECT_EQ(openRoute(QStringLiteral("/tools/about")), u"/tools/about");
    EXPECT_TRUE(waitForText(QStringLiteral("About Page - Coming Soon")));
    EXPECT_EQ(openRoute(QStringLiteral("/total-volume")), u"/total-volume");
    EXPECT_TRUE(waitForText(QStringLiteral("Total Volume Page - Coming Soon")));
}

TEST_F(ToolsJourney, TheTotalVolumeOfAllExchangesAndOfOne) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    sandbox::EngineOrderRequest fill;
    fill.profileId = 5; // the demo client, below the master
    fill.symbol = QStringLiteral("NIFTY");
    fill.quantity = 10;
    ASSERT_TRUE(engine->place(fill).ok()) << "a fill of this week";

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    openToolOnMarketWatch(MarketWatchToolsDialog::totalVolume);
    ASSERT_TRUE(waitForDialog(QStringLiteral("Total Volume")));
    ASSERT_TRUE(waitForText(QStringLiteral("All Total Volume"), topDialog()));
    EXPECT_TRUE(waitForNamed(QStringLiteral("totalVolumeWeek"), topDialog()));
    auto* turnover = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("totalVolumeTurnover"), topDialog()));
    ASSERT_NE(turnover, nullptr);
    EXPECT_NE(turnover->text(), u"0") << "the client's fill counts";

    QWidget* field = visibleNamed(QStringLiteral("totalVolumeExchange"), topDialog());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(chooseFromDropdown(field, QStringLiteral("MCX")));
    ASSERT_TRUE(waitForText(QStringLiteral("MCX Total Volume"), topDialog()));
    turnover = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("totalVolumeTurnover"), topDialog()));
    ASSERT_NE(turnover, nullptr);
    EXPECT_EQ(turnover->text(), u"0") << "no fill on MCX";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_total_volume")));
}

} // namespace
} // namespace brakenvale::test
