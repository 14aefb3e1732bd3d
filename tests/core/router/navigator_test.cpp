/*
 * Drives the Navigator's stack of named routes and the helpers built on it. A push, replacement or
 * pop changes the stack and emits a signal at once, while the widgets of pages left behind are
 * destroyed later from the event loop; QPointers follow that delay. On top of this, the tests
 * cover clearing the stack, opening market watch tools through a launcher, and replacing a route
 * from a widget inside its page. Pages are plain labels, so mostly the stack's names are compared.
 */
#include "core/router/desktop_navigation.h"
#include "core/router/market_watch_tools_dialog_launcher.h"
#include "core/router/navigator.h"
#include "tests/support/run_task.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// Builds a table in which each page is a label showing its own route name, so a page can be told
// by its text.
RouteTable plainRoutes(const QStringList& names) {
    RouteTable table;
    for (const auto& name : names) {
        table.add(name, [](const RouteInfo& route, Navigator&, QWidget* parent) {
            return new QLabel(route.name, parent);
        });
    }
    return table;
}

// Lists the stack from the bottom up; the last name is the route on top.
QStringList names(const Navigator& navigator) {
    QStringList out;
    for (const auto& route : navigator.stack())
        out << route.name;
    return out;
}

class NavigatorTest : public ::testing::Test {
protected:
    NavigatorTest() {
        navigator.setRoutes(plainRoutes({"/", "/market-watch", "/dashboard", "/home", "/trade-margin", "/brokerage"}));
    }
    // Has no parent window, so it works with a view of its own; the take-down test below covers
    // both kinds.
    Navigator navigator;
};

TEST_F(NavigatorTest, PushPopReplaceAndReplaceAll) {
    QSignalSpy pushes(&navigator, &Navigator::didPush);
    QSignalSpy replaces(&navigator, &Navigator::didReplace);
    QSignalSpy pops(&navigator, &Navigator::didPop);
    ASSERT_TRUE(navigator.pushNamed("/"));
    ASSERT_TRUE(navigator.pushNamed("/market-watch"));
    ASSERT_TRUE(navigator.pushReplacementNamed("/dashboard"));
    EXPECT_EQ(names(navigator), (QStringList{"/", "/dashboard"}));
    // A replacement is reported by didReplace and not by didPush, which the count of pushes at the
    // end relies on.
    EXPECT_EQ(replaces.count(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(navigator.topPage())->text(), "/dashboard");

    EXPECT_TRUE(navigator.pop());
    EXPECT_EQ(pops.count(), 1);
    // pop refuses to empty the stack and reports it by returning false, so callers need not check
    // the depth first.
    EXPECT_FALSE(navigator.pop()) << "the last route stays";

    navigator.pushNamed("/dashboard");
    navigator.pushNamedAndRemoveAll("/market-watch");
    EXPECT_EQ(names(navigator), (QStringList{"/market-watch"}));
    // Four: "/", "/market-watch", the second "/dashboard", and the push that cleared the stack.
    // The first "/dashboard" was a replacement.
    EXPECT_EQ(pushes.count(), 4);
}

// A page replaced, popped or cleared away leaves the screen at once and is taken down once the
// event loop has turned past the drawing of the page that follows it: never kept.
TEST_F(NavigatorTest, APageLeftIsHiddenAtOnceAndTakenDownAfterTheNextTurn) {
    // Leaves three pages in three ways without letting the event loop run: /market-watch is
    // replaced, /home is popped, and /dashboard is cleared away while on top.
    ASSERT_TRUE(navigator.pushNamed("/market-watch"));
    // A QPointer turns null when its widget is destroyed, so it can be asked about a page that may
    // be gone.
    const QPointer<QWidget> first = navigator.topPage();
    ASSERT_TRUE(navigator.pushReplacementNamed("/dashboard"));
    // The page that followed, itself left before the first one's take-down came.
    const QPointer<QWidget> next = navigator.topPage();
    ASSERT_TRUE(navigator.pushNamed("/home"));
    const QPointer<QWidget> home = navigator.topPage();
    ASSERT_TRUE(navigator.pop());
    ASSERT_TRUE(navigator.pushNamedAndRemoveAll("/brokerage"));
    for (const QPointer<QWidget>& left : {first, next, home}) {
        // Destroying a page in the same turn could pull a widget away from under the code that is
        // still navigating from it.
        ASSERT_FALSE(left.isNull()) << "taken down in the turn that left it";
        EXPECT_FALSE(left->isVisible());
    }
    // Waits for all three together, since the moment of each take-down is not fixed.
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull() && next.isNull() && home.isNull(); }))
        << "a page left was kept";
    EXPECT_EQ(names(navigator), QStringList{"/brokerage"});
}

// Pages left whose take-down has not come yet when the navigator goes (the window closed in the
// turn that navigated): with a view of its own they go with it at once; with a view the window
// keeps, their take-downs still come and the page shown stays. Nothing is kept or freed twice.
TEST(NavigatorTakeDown, PagesLeftBeforeTheNavigatorGoesAreTakenDownOnce) {
    for (const bool viewInAWindow : {false, true}) {
        SCOPED_TRACE(viewInAWindow ? "the view in a window" : "the navigator's own view");
        // Declared before the navigator and so destroyed after it; whatever page the window still
        // shows goes with it at the end of the round.
        QWidget window;
        auto navigator = std::make_unique<Navigator>(viewInAWindow ? &window : nullptr);
        navigator->setRoutes(plainRoutes({"/", "/dashboard", "/home", "/brokerage"}));
        ASSERT_TRUE(navigator->pushNamed("/"));
        const QPointer<QWidget> first = navigator->topPage();
        ASSERT_TRUE(navigator->pushReplacementNamed("/dashboard"));
        const QPointer<QWidget> next = navigator->topPage();
        ASSERT_TRUE(navigator->pushNamed("/home"));
        ASSERT_TRUE(navigator->pushNamedAndRemoveAll("/brokerage"));
        const QPointer<QWidget> shown = navigator->topPage();
        // No event has been processed since the pages were left, so their take-downs are still
        // pending when the navigator goes.
        navigator.reset();
        if (!viewInAWindow) {
            EXPECT_TRUE(first.isNull() && next.isNull() && shown.isNull()) << "they go with the view";
        }
        EXPECT_TRUE(test::waitUntil([&] { return first.isNull() && next.isNull(); })) << "a page left was kept";
        // The page shown dies with the navigator's own view but lives on in a view that belongs to
        // the window.
        EXPECT_EQ(shown.isNull(), !viewInAWindow);
    }
}

TEST_F(NavigatorTest, UnknownRouteIsRefusedAndChangesNothing) {
    navigator.pushNamed("/");
    EXPECT_FALSE(navigator.pushNamed("/nowhere"));
    // The name is looked up before the top route is given up; a refused replacement must not leave
    // the stack without its page.
    EXPECT_FALSE(navigator.pushReplacementNamed("/nowhere"));
    EXPECT_EQ(names(navigator), (QStringList{"/"}));
}

TEST_F(NavigatorTest, ClearStackNavigationSkipsTheRouteOnTopAndAMissingNavigator) {
    // A null navigator is accepted: the call does nothing, and the query below reports no route.
    navigateDesktopAndClearStack(nullptr, "/");
    EXPECT_FALSE(desktopTopRouteName(nullptr));

    navigator.pushNamed("/");
    // The spy is made after the first push, so it counts only what the helper does.
    QSignalSpy pushes(&navigator, &Navigator::didPush);
    // "/" is already on top, so the page is kept and not built again.
    navigateDesktopAndClearStack(&navigator, "/");
    EXPECT_EQ(pushes.count(), 0);

    navigator.pushNamed("/dashboard");
    navigateDesktopAndClearStack(&navigator, "/market-watch");
    // Both "/" and "/dashboard" are gone: the whole stack is cleared, not just its top.
    EXPECT_EQ(names(navigator), (QStringList{"/market-watch"}));
    EXPECT_TRUE(isDesktopOnRoute(&navigator, "/market-watch"));
}

TEST_F(NavigatorTest, ToolsOpenInPlaceOnTheMarketWatchAndHomeElseBringTheMarketWatchBack) {
    QStringList opened;
    MarketWatchToolsDialogLauncher launcher(navigator, [] { return QString(); });
    // The openers only note their call, so the list shows which tools were opened in place and in
    // what order.
    launcher.setOpener(MarketWatchToolsDialog::about, [&](QWidget*, const QString&) { opened << "about"; });
    launcher.setOpener(MarketWatchToolsDialog::changePassword,
                       [&](QWidget*, const QString& user) { opened << "password:" + user; });

    navigator.pushNamed("/dashboard");
    // From /dashboard no opener runs. The stack becomes /market-watch alone, and the tool's kind
    // travels as the route's argument for that page to read.
    launcher.openOnMarketWatch(navigator.topPage(), MarketWatchToolsDialog::about);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(names(navigator), (QStringList{"/market-watch"}));
    EXPECT_EQ(parseMarketWatchRouteArgument(navigator.topRoute()->argument), MarketWatchToolsDialog::about);

    // topPage() is asked again for each call, because the page used before may have been left by
    // the navigation.
    launcher.openOnMarketWatch(navigator.topPage(), MarketWatchToolsDialog::changePassword);
    EXPECT_EQ(opened, (QStringList{"password:"}));

    // No opener is set for this tool; it is a route of its own, pushed above the market watch so
    // that a pop leads back.
    launcher.openOnMarketWatch(navigator.topPage(), MarketWatchToolsDialog::tradeMargin);
    EXPECT_EQ(names(navigator), (QStringList{"/market-watch", "/trade-margin"}));
    navigator.pop();
    EXPECT_EQ(names(navigator), (QStringList{"/market-watch"}));

    // /home counts as a place for tools too: the opener runs and the stack stays as it is.
    navigator.pushReplacementNamed("/home");
    launcher.openOnMarketWatch(navigator.topPage(), MarketWatchToolsDialog::about);
    EXPECT_EQ(opened, (QStringList{"password:", "about"}));
    EXPECT_EQ(names(navigator), (QStringList{"/home"}));
}

// Only a value of the enum type itself or the boolean true names a tool. The variant's type
// decides: the number 1 is not taken for true, nor the text "about" for the kind of that name.
TEST(MarketWatchToolsDialog, RouteArgumentParsing) {
    struct Case {
        const char* name;
        QVariant argument;
        std::optional<MarketWatchToolsDialog> expected;
    };
    const Case cases[] = {
        {"a kind passes through", QVariant::fromValue(MarketWatchToolsDialog::mfaTotp), MarketWatchToolsDialog::mfaTotp},
        {"true means shortcuts", QVariant(true), MarketWatchToolsDialog::shortcuts},
        {"false", QVariant(false), std::nullopt},
        {"a text", QVariant(QStringLiteral("about")), std::nullopt},
        {"a number", QVariant(1), std::nullopt},
        {"none", QVariant(), std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, as the loop's checks all share one line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseMarketWatchRouteArgument(c.argument), c.expected);
    }
    EXPECT_EQ(toString(MarketWatchToolsDialog::usersBillSummary), "MarketWatchToolsDialog.usersBillSummary");
}

TEST_F(NavigatorTest, APageMovedAwayReplacesOnlyItsOwnRoute) {
    navigator.pushNamed("/market-watch");
    navigator.pushNamed("/trade-margin");
    QWidget* beneath = navigator.topPage();
    // A child of the page, not the page itself: the helper has to find the route from a widget
    // anywhere inside it.
    auto* inside = new QLabel(QStringLiteral("body"), beneath);
    navigator.pushNamed("/brokerage");
    // A page left beneath the one shown moves nothing.
    EXPECT_FALSE(replaceDesktopRouteOfPage(&navigator, inside, "/dashboard"));
    EXPECT_EQ(names(navigator), (QStringList{"/market-watch", "/trade-margin", "/brokerage"}));
    // The page beneath was kept alive under /brokerage, so the same widget can be used again.
    navigator.pop();
    // On top again, a widget inside it replaces its route.
    EXPECT_TRUE(replaceDesktopRouteOfPage(&navigator, inside, "/dashboard"));
    EXPECT_EQ(names(navigator), (QStringList{"/market-watch", "/dashboard"}));
    // Null for both navigator and widget is refused with false, not an error.
    EXPECT_FALSE(replaceDesktopRouteOfPage(nullptr, nullptr, "/home"));
}

} // namespace
} // namespace brakenvale
