/*
 * Checks the home launcher's rules as plain static calls, then the built widget through clicks and
 * typed searches on children found by object name. Tabs without a menu become quick tiles that
 * report their index; tabs with entries become sections whose tiles run the entry's own action. A
 * search takes tiles away, so they are looked up afresh after it.
 */
#include "features/home/presentation/home_launcher.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Each entry writes its label through the pointer when run, so the list must outlive the launcher.
// Two plain tabs and five entries make seven pages.
QList<AppBarTab> adminLikeTabs(QStringList* picked) {
    auto entry = [picked](const char* label) {
        return MenuItemData{QString::fromUtf8(label), MenuAction::page("/x"),
                            [picked, label] { *picked << QString::fromUtf8(label); }};
    };
    return {{"Market Watch"},
            {"Dashboard"},
            {"View", QList<MenuItemData>{entry("Trades"), entry("Deals"), entry("Net Position")}},
            {"Tools", QList<MenuItemData>{entry("About"), entry("ShortCuts")}}};
}

TEST(HomeLauncher, Rules) {
    EXPECT_EQ(HomeLauncher::greeting(std::nullopt), "Welcome back");
    // A blank name greets like a missing one, and a real one is trimmed.
    EXPECT_EQ(HomeLauncher::greeting(QStringLiteral("   ")), "Welcome back");
    EXPECT_EQ(HomeLauncher::greeting(QStringLiteral(" ravi ")), "Welcome back, ravi");
    EXPECT_EQ(HomeLauncher::columnsFor(200), 1);
    EXPECT_EQ(HomeLauncher::columnsFor(410), 2);
    EXPECT_EQ(HomeLauncher::columnsFor(10000), 8);
    EXPECT_EQ(HomeLauncher::pageIcon("Inactivity Management", "settings"), "bedtime");
    EXPECT_EQ(HomeLauncher::pageIcon("Script Master", "visibility"), "description");
    EXPECT_EQ(HomeLauncher::pageIcon("Same IP Address", "radar"), "lan");
    // The second argument is the fallback, used for a title with no icon of its own.
    EXPECT_EQ(HomeLauncher::pageIcon("Zzz", "radar"), "radar");
    EXPECT_EQ(HomeLauncher::quickTileSubtitle("Dashboard"), "Account overview and reports");
    EXPECT_EQ(HomeLauncher::quickTileSubtitle("Tools"), "Open Tools");
    // Object names such as home_quick_tile_market_watch end in this form: lower case, with the
    // whole " & " turned into a single underscore.
    EXPECT_EQ(HomeLauncher::sanitized(" Profit & Loss "), "profit_loss");
}

TEST(HomeLauncher, SearchFiltersSectionsAndTilesRunTheirActions) {
    QStringList picked;
    QList<int> chosen;
    // Declared after the two lists, so the window and the launcher it owns go first and no
    // callback outlives what it writes to.
    QWidget window;
    window.resize(1200, 800);
    auto* launcher = new HomeLauncher(adminLikeTabs(&picked), [&](int i) { chosen << i; }, QStringLiteral("ravi"), &window);
    launcher->resize(1200, 800);
    window.show();
    EXPECT_EQ(launcher->findChild<QLabel*>("home_page_count")->text(),
              "Choose a page to open — 7 available. Use Home or Esc to come back.");

    QTest::mouseClick(launcher->findChild<QWidget*>("home_quick_tile_dashboard"), Qt::LeftButton);
    // Dashboard is the second tab, so its index is 1.
    EXPECT_EQ(chosen, (QList<int>{1}));
    QTest::mouseClick(launcher->findChild<QWidget*>("home_page_tile_deals"), Qt::LeftButton);
    EXPECT_EQ(picked, (QStringList{"Deals"}));

    auto* search = launcher->findChild<QLineEdit*>("home_search");
    // Spaces and case are ignored. The query matches the section's title, so all three entries
    // stay although none of them contains "view".
    search->setText(QStringLiteral("  VIEW "));
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher->findChild<QLabel*>("home_section_count_view")->text(), "3") << "a matching title lists all";
    EXPECT_EQ(launcher->findChild<QWidget*>("home_section_tools"), nullptr);
    EXPECT_EQ(launcher->findChild<QWidget*>("home_quick_tile_market_watch"), nullptr);

    search->setText(QStringLiteral("cut"));
    QCoreApplication::processEvents();
    // Here only ShortCuts matches and the title Tools does not, so one of the two entries is left.
    EXPECT_EQ(launcher->findChild<QLabel*>("home_section_count_tools")->text(), "1");

    search->setText(QStringLiteral(" nothing "));
    QCoreApplication::processEvents();
    // The message quotes the text as typed, outer spaces included, though matching trims it.
    EXPECT_EQ(launcher->findChild<QLabel*>("home_no_match")->text(), "No pages match \" nothing \"");
}

TEST(HomeLauncher, EmptyTabListCountsZero) {
    QWidget window;
    // With no tabs there is no tile to call the empty callback, and the no-match line appears even
    // without a search.
    auto* launcher = new HomeLauncher({}, {}, std::nullopt, &window);
    EXPECT_EQ(launcher->findChild<QLabel*>("home_page_count")->text(),
              "Choose a page to open — 0 available. Use Home or Esc to come back.");
    EXPECT_EQ(launcher->findChild<QLabel*>("home_no_match")->text(), "No pages match \"\"");
}

} // namespace
} // namespace brakenvale
