/*
 * Runs a real Navigator with three observers attached and checks what each does when pages are
 * pushed, replaced or popped. One keeps the active desktop page, one closes dialogs left over from
 * the previous page, and one resets the user filter. They share the navigator, so each navigation
 * reaches all three. Dialog closing is deferred to the event loop, so tests about it have to
 * process events before looking.
 */
#include "core/navigation/desktop_open_pages.h"
#include "core/observers/desktop_open_pages_observer.h"
#include "core/observers/dialog_navigator_observer.h"
#include "core/observers/view_user_filter_reset.h"
#include "core/observers/view_user_filter_route_observer.h"
#include "core/router/navigator.h"
#include "core/widgets/desktop/common/common_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Stands in for the real filter and just counts how often a reset was asked for.
struct CountingReset : ViewUserFilterReset {
    void resetViewUserFilterForNewScreen() override { ++count; }
    int count = 0;
};

class RouteObserversTest : public ::testing::Test {
protected:
    RouteObserversTest() {
        window.resize(1280, 800);
        RouteTable table;
        for (const char* name : {"/", "/home", "/market-watch", "/trades", "/deals", "/trade-margin"}) {
            table.add(QString::fromLatin1(name), [](const RouteInfo& route, Navigator&, QWidget* parent) {
                return new QLabel(route.name, parent);
            });
        }
        navigator.setRoutes(std::move(table));
        navigator.view()->setParent(&window);
        window.show();
    }

    // The order of these members matters: the observers are built from navigator, pages and reset,
    // so they come after them and are destroyed before them.
    QWidget window;
    Navigator navigator;
    DesktopOpenPages pages;
    CountingReset reset;
    DesktopOpenPagesObserver pagesObserver{navigator, pages};
    DialogNavigatorObserver dialogObserver{navigator};
    ViewUserFilterRouteObserver filterObserver{navigator, reset};
};

TEST_F(RouteObserversTest, ReplacementAndPopActivateAndSignInKeepsTheLastChip) {
    navigator.pushNamed("/");
    navigator.pushReplacementNamed("/trades");
    EXPECT_EQ(pages.activeRoute(), QString("/trades"));
    navigator.pushNamed("/deals"); // pushes are not followed
    EXPECT_EQ(pages.activeRoute(), QString("/trades"));
    // This replaces "/deals", leaving "/trades" beneath it, so the pop returns there and makes it
    // active again.
    navigator.pushReplacementNamed("/trade-margin");
    navigator.pop();
    EXPECT_EQ(pages.activeRoute(), QString("/trades"));
    navigator.pushNamed("/home");
    navigator.pop();
    // Going to "/" is a replacement too, but the active page is left as it was.
    navigator.pushReplacementNamed("/");
    EXPECT_EQ(pages.activeRoute(), QString("/trades"));
}

TEST_F(RouteObserversTest, UserFilterResetsOnReplacementExceptBySignIn) {
    navigator.pushNamed("/market-watch");
    // Plain pushes leave the count at 0; the replacement that follows is what raises it to 1.
    navigator.pushNamed("/trades");
    EXPECT_EQ(reset.count, 0);
    navigator.pushReplacementNamed("/market-watch");
    EXPECT_EQ(reset.count, 1);
    navigator.pushReplacementNamed("/");
    // The pop uncovers "/market-watch", and neither it nor the replacement by "/" adds a reset.
    navigator.pop();
    EXPECT_EQ(reset.count, 1);
}

TEST_F(RouteObserversTest, APageChangeClosesEveryDialogAfterTheCurrentTurn) {
    navigator.pushNamed("/market-watch");
    CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("One"), .content = new QLabel("a")});
    CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("Two"), .content = new QLabel("b")});
    ASSERT_EQ(CommonDialog::openDialogs(&window).size(), 2);
    navigator.pushNamed("/trades");
    // Both dialogs are still open right after the push, since closing waits for the event loop.
    EXPECT_EQ(CommonDialog::openDialogs(&window).size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(CommonDialog::openDialogs(&window).size(), 0);
}

// A page that opens a tool after its first frame (the market watch brought back for a tool)
// keeps that tool: only the dialogs open at the change are closed.
TEST_F(RouteObserversTest, ADialogThatTheNewPageOpensSurvivesTheChangeThatBroughtIt) {
    RouteTable table;
    for (const char* name : {"/trades", "/market-watch"}) {
        table.add(QString::fromLatin1(name), [](const RouteInfo& route, Navigator&, QWidget* parent) {
            auto* page = new QLabel(route.name, parent);
            // Just the page pushed with an argument opens a dialog, so "/trades" stays without one
            // of its own.
            if (route.argument.isValid()) {
                // The page is the timer's context object, so the callback is dropped if the page
                // is destroyed first.
                QTimer::singleShot(0, page, [page] {
                    CommonDialog::show(page, {.title = QStringLiteral("Tool"), .content = new QLabel("t")});
                });
            }
            return page;
        });
    }
    navigator.setRoutes(std::move(table));
    navigator.pushNamed("/trades");
    CommonDialog::show(navigator.topPage(), {.title = QStringLiteral("Old"), .content = new QLabel("o")});
    navigator.pushReplacementNamed("/market-watch", QStringLiteral("tool"));
    // Several rounds let both the deferred closing and the page's timer run, whichever comes
    // first. "Old" must be gone and "Tool" still open.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QList<CommonDialog*> open = CommonDialog::openDialogs(&window);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first()->title(), QStringLiteral("Tool"));
}

} // namespace
} // namespace brakenvale
