// The market watch's watchlist tabs without a mouse: Shift+Tab from the quote table reaches them,
// the focused tab wears the focus ring, and Space or Enter chooses it.
#include "tests/journeys/role_journey.h"

#include "tests/journeys/journey_harness_support.h"
#include "tests/support/text_contrast.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using WatchlistTabKeysJourney = RoleJourney;

// Moves the keyboard with Shift+Tab (at most `presses` times) until the widget named `name` has it.
bool backtabTo(JourneyTest& journey, const QString& name, int presses = 12) {
    for (int press = 0; press < presses; ++press) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name)
            return true;
        journey.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name;
}

TEST_P(WatchlistTabKeysJourney, TheWatchlistTabsAreReachedAndChosenByKeys) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(waitForMarketRow(kGold));
    const auto showsGold = [&] { return findRow(marketWatchTable(), {kGold}) >= 0; };

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
            ASSERT_TRUE(toggle);
            click(toggle);
            settle();
            pressKey(Qt::Key_Tab); // the keyboard moves again after the click
        }
        ASSERT_TRUE(backtabTo(*this, QStringLiteral("watchlistTab_Favorites")))
            << "Shift+Tab ends on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        // The ring, read from the window's pixels: the tab with the keyboard against the same
        // tab once Shift+Tab has moved on.
        QWidget* tab = QApplication::focusWidget();
        const QRect box(tab->mapTo(&window(), QPoint(0, 0)), tab->size());
        settle();
        const QImage focused = window().grab().toImage();
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_NE(QApplication::focusWidget(), tab);
        settle();
        EXPECT_EQ(focusRingShortfall(focused, window().grab().toImage(), box), QString());
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), tab) << "Tab brings the keyboard back";
    }
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return !showsGold(); })) << "Space chooses Favorites, which holds no row yet";

    ASSERT_TRUE(backtabTo(*this, QStringLiteral("watchlistTab_All")));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil(showsGold)) << "Enter chooses All, with every row";
}

INSTANTIATE_TEST_SUITE_P(Client, WatchlistTabKeysJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);

} // namespace
} // namespace brakenvale::test
