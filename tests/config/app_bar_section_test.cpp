/*
 * Tests the section that joins the rail's tabs and inputs to navigation, by opening it as a page
 * of a Navigator in a real window, with fakes for the settings gates, the session and its actions.
 * A test sets session.current, then pushes a route whose builder asks pageFor for the page. From
 * there it drives the section or the session and reads the outcome from the rail's inputs, the
 * navigator, the list of open pages and the window's context.
 */
#include "config/shell/app_bar_section.h"

#include "config/top_bar/app_bar_tabs.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/router/navigator.h"
#include "core/widgets/desktop/common/window_context.h"
#include "features/home/presentation/desktop/desktop_home_page.h"
#include "tests/config/fake_shell_gates.h"
#include "tests/config/fake_shell_session.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

struct SectionFixture : ::testing::Test {
    QWidget window;
    Navigator navigator{&window};
    DesktopOpenPages pages;
    test::FakeShellGates gates{test::allAdminSettings()};
    test::FakeShellSession session;
    test::FakeSessionActions actions;
    QList<int> ownerCalls;
    // Builds the page for the next push; while it is empty a route gives a bare widget. Navigation
    // started by a section under test therefore lands on a page that adds no tabs or open-page
    // entries of its own.
    std::function<QWidget*(QWidget*)> pageFor;

    SectionFixture() {
        window.resize(1200, 760);
        (new QVBoxLayout(&window))->addWidget(navigator.view());
        RouteTable routes;
        for (const char* name : {"/home", "/market-watch", "/dashboard", "/tools", "/trades", "/report"}) {
            // pageFor is read when a route is built, not when it is added, so one table serves the
            // whole test.
            routes.add(QString::fromLatin1(name), [this](const RouteInfo&, Navigator&, QWidget* parent) {
                return pageFor ? pageFor(parent) : new QWidget(parent);
            });
        }
        navigator.setRoutes(std::move(routes));
        window.show();
    }
    // Hands out pointers to the fixture's own fakes, so a later change to gates or session reaches
    // a section that is already open.
    ShellServices services() {
        ShellServices s;
        s.navigator = &navigator;
        s.openPages = &pages;
        s.gates = &gates;
        s.session = &session;
        s.rail.actions = &actions;
        return s;
    }
    // Opens a section on the route and returns it, or null if the push built no page through
    // pageFor. The lambda refers to locals of this call, so pageFor has to be cleared before
    // returning; that works because the push builds the page before it returns. An onTabSelected
    // given by the caller is replaced by the one that fills ownerCalls.
    AppBarSection* open(const QString& route, AppBarSectionInputs in) {
        AppBarSection* made = nullptr;
        pageFor = [&](QWidget* parent) {
            in.onTabSelected = [this](int i) { ownerCalls << i; };
            made = new AppBarSection(services(), in, nullptr, parent);
            return made;
        };
        navigator.pushNamedAndRemoveAll(route);
        pageFor = nullptr;
        QCoreApplication::processEvents();
        return made;
    }
    static ShellSessionView signedIn(const QString& role) {
        // The id carries a space on both sides, and the rail has to show it as 42.
        return {.signedIn = true, .userName = QStringLiteral("ravi"), .role = role, .userId = QStringLiteral(" 42 ")};
    }
};

// The input's Admin would give eight tabs under these gates; the session's CLIENT wins and gives
// five: Market Watch, Dashboard, View, Report and Tools.
TEST_F(SectionFixture, SessionRoleOverridesTheInputAndSettingsRebuildTheTabs) {
    session.current = signedIn(QStringLiteral("CLIENT"));
    AppBarSectionInputs in;
    in.userRole = QStringLiteral("Admin");
    AppBarSection* section = open("/report", in);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->tabs().size(), 5);
    EXPECT_EQ(section->rail()->inputs().shownUserName, "ravi");
    EXPECT_EQ(section->rail()->inputs().shownUserId, QStringLiteral("42"));
    const int builds = section->tabBuilds();
    Q_EMIT session.changed(); // nothing that shapes the tabs changed
    EXPECT_EQ(section->tabBuilds(), builds);

    // No signal is emitted here, so set() has to announce the change itself, unlike the plain
    // assignment to current above.
    session.set(signedIn(QStringLiteral("Admin")));
    EXPECT_EQ(section->tabs().size(), 8);
    // Without this setting Operations goes: eight tabs become seven and Surveillance moves from
    // index 7 to 6. The static look-up has to give the same place under the same gates.
    gates.settings.remove("operation_allowed");
    gates.rev = 2; // the settings loaded again
    Q_EMIT session.changed();
    ASSERT_EQ(section->tabs().size(), 7);
    EXPECT_EQ(section->tabs().at(6).label, "Surveillance");
    EXPECT_EQ(AppBarTabs::surveillanceTabIndexForRole("Admin", gates), 6);
}

// The gates still grant the admin settings, but settings add no tab without a role. Index 9 lies
// past the last tab and has to answer false, as a tab without a menu does.
TEST_F(SectionFixture, WithoutASessionShowsDemoNameAndTwoTabs) {
    AppBarSection* section = open("/report", {});
    EXPECT_EQ(section->rail()->inputs().shownUserName, "DEMO02");
    EXPECT_EQ(section->tabs().size(), 2);
    EXPECT_FALSE(section->hasDropdown(0));
    EXPECT_FALSE(section->hasDropdown(9));
}

TEST_F(SectionFixture, TabChoiceRegistersReplacesThenTellsTheOwner) {
    session.current = signedIn(QStringLiteral("Master"));
    // A Master's tabs put Report at 4 and Dashboard at 1.
    AppBarSection* section = open("/report", {.selectedIndex = 4});
    section->chooseTab(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.topRoute()->name, "/dashboard");
    // A depth of 1 shows that the dashboard replaced the report page instead of lying on top of
    // it.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(pages.pages().last(), (DesktopOpenPage{"/dashboard", "Dashboard"}));
    EXPECT_EQ(ownerCalls, QList<int>{1});
}

TEST_F(SectionFixture, MenuEntryMarksItselfAndNavigates) {
    session.current = signedIn(QStringLiteral("CLIENT"));
    AppBarSection* section = open("/report", {.selectedIndex = 2});
    const auto& items = *section->tabs().at(2).items;
    ASSERT_EQ(items.first().label, "Trades");
    // The callback is copied because the navigation it starts can remove the page whose tabs hold
    // the original.
    const std::function<void()> tap = items.first().onTap;
    tap();
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.topRoute()->name, "/trades");
    EXPECT_EQ(pages.activeRoute(), QStringLiteral("/trades"));
}

TEST_F(SectionFixture, MarketWatchWithoutTitleAppearsInTheStripAndShowsFilters) {
    // Switched off first, so the true read below has to come from opening the section.
    WindowContext::of(&window)->setHeaderFiltersVisible(false);
    AppBarSection* section = open("/market-watch", {.selectedIndex = 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(pages.pages(), (QList<DesktopOpenPage>{{"/market-watch", "Market Watch"}}));
    EXPECT_TRUE(WindowContext::of(&window)->headerFiltersVisible());
    EXPECT_TRUE(section->rail()->inputs().showNotificationButton);
    EXPECT_TRUE(section->rail()->inputs().showReloadButton);
}

TEST_F(SectionFixture, HomePageShowsTheLauncherThenReplacesItselfWithTheMarketWatch) {
    session.current = signedIn(QStringLiteral("Admin"));
    DesktopHomePage* home = nullptr;
    pageFor = [&](QWidget* parent) {
        home = new DesktopHomePage(services(), parent);
        return home;
    };
    navigator.pushNamedAndRemoveAll("/home");
    pageFor = nullptr;
    ASSERT_NE(home, nullptr);
    AppBarSection* section = home->section();
    // These checks run before the event loop does, while the home page is still on top. Its
    // section must not be used after the wait below, which ends once the home page has been
    // replaced.
    EXPECT_EQ(section->rail()->inputs().selectedIndex, -1);
    EXPECT_FALSE(section->rail()->inputs().showNotificationButton);
    EXPECT_FALSE(section->rail()->inputs().showReloadButton);
    EXPECT_EQ(section->ticker(), nullptr);
    EXPECT_NE(section->body()->objectName(), "app_bar_section_empty_body");
    EXPECT_TRUE(test::waitUntil([&] { return navigator.topRoute()->name == "/market-watch"; }));
    EXPECT_EQ(navigator.depth(), 1);
    // The market watch reached here is a bare widget with no section to turn the filters on,
    // unlike in the test before.
    EXPECT_FALSE(WindowContext::of(&window)->headerFiltersVisible());
}

TEST_F(SectionFixture, MarketWatchTabHostsTheTickerWhileItTakesSpace) {
    std::function<void(bool)> report;
    int built = 0;
    QList<bool> heard;
    ShellServices withTicker = services();
    // Keeps the visibility callback, so the test can report in the ticker's place.
    withTicker.tickerBuilder = [&](QWidget* parent, std::function<void(bool)> onVisibility) -> QWidget* {
        ++built;
        report = std::move(onVisibility);
        return new QWidget(parent);
    };
    AppBarSection* section = nullptr;
    pageFor = [&](QWidget* parent) {
        AppBarSectionInputs in;
        in.selectedIndex = 0;
        in.onTickerVisibilityChanged = [&](bool v) { heard << v; };
        section = new AppBarSection(withTicker, in, nullptr, parent);
        return section;
    };
    navigator.pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
    pageFor = nullptr;
    QCoreApplication::processEvents();
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->ticker(), nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(section->ticker()->isVisible());
    ASSERT_TRUE(report);
    report(false); // an empty selection or a failed load
    EXPECT_FALSE(section->ticker()->isVisible());
    report(true);
    EXPECT_TRUE(section->ticker()->isVisible());
    // The first showing is not reported to the owner; the two reports arrive in order.
    EXPECT_EQ(heard, (QList<bool>{false, true}));
    // The owner can hide it as well.
    AppBarSectionInputs hidden;
    // The index is repeated so that the market watch stays selected and tickerVisible alone
    // accounts for the hidden ticker.
    hidden.selectedIndex = 0;
    hidden.tickerVisible = false;
    section->setInputs(hidden);
    EXPECT_FALSE(section->ticker()->isVisible());
}

} // namespace
} // namespace brakenvale
