/*
 * Checks how a route name becomes a page on the desktop. DesktopRoutes turns its table and a
 * PageRegistry into routes for a Navigator; a push then hands the registered builder a PageRequest
 * with the route's name, title, parent and raw argument. Routes with no registered page end in the
 * placeholder. The registry is also tested alone through build(), where a shared log shows the
 * order in which builders, frame and decorators run.
 */
#include "core/router/desktop_routes.h"
#include "core/router/market_watch_tools_dialog.h"
#include "core/router/page_registry.h"
#include "core/router/route_placeholder_page.h"

#include <QLabel>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(DesktopRoutes, TableHoldsTheExactNamesInOrder) {
    const auto& entries = DesktopRoutes::entries();
    // An ASSERT, because first(), at(2) and last() below need a table that is not empty.
    ASSERT_EQ(entries.size(), 88);
    EXPECT_EQ(entries.first().name, "/");
    EXPECT_EQ(entries.at(2).name, "/market-watch");
    EXPECT_EQ(entries.last().name, "/calyxo-chart");
    QStringList names;
    for (const auto& entry : entries)
        names << entry.name;
    // removeDuplicates returns how many entries it took out, so 0 means that no route name occurs
    // twice.
    EXPECT_EQ(names.removeDuplicates(), 0);
    // contains compares whole strings, so the table must hold these names letter for letter,
    // underscores included.
    for (const char* name : {"/pending_order-orders", "/spraed-report", "/bill-comparison", "/surveillance/btst-stbt"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
}

TEST(DesktopRoutes, UnregisteredPagesShowThePlaceholderAndEveryRouteButSignInResetsTheUserFilter) {
    PageRegistry pages;
    QList<PageRequest> requests;
    for (const char* name : {"/", "/market-watch", "/calyxo-chart", "/operations-message", "/operations/rules-regulations"}) {
        // The builders write to requests by reference, so it is declared before the navigator that
        // runs them and outlives it.
        pages.registerPage(QString::fromLatin1(name), [&](const PageRequest& request) {
            requests << request;
            return new QLabel(request.routeName, request.parent);
        });
    }
    int resets = 0;
    Navigator navigator;
    navigator.setRoutes(DesktopRoutes::getRoutes(pages, [&] { ++resets; }));

    navigator.pushNamed("/");
    EXPECT_EQ(resets, 0);
    navigator.pushReplacementNamed("/trades");
    EXPECT_EQ(resets, 1);
    // qobject_cast gives null for a page of another class, so the check after it tells the
    // placeholder from a registered page.
    auto* placeholder = qobject_cast<RoutePlaceholderPage*>(navigator.topPage());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->findChild<QLabel*>("route_placeholder_title")->text(), "Trades");

    navigator.pushReplacementNamed("/market-watch", true);
    navigator.pushReplacementNamed("/market-watch", QStringLiteral("about"));
    navigator.pushReplacementNamed("/calyxo-chart", QStringLiteral("  NIFTY "));
    navigator.pushReplacementNamed("/calyxo-chart", QVariantMap{{"symbol", "   "}});
    navigator.pushReplacementNamed("/operations-message");
    navigator.pushReplacementNamed("/operations/rules-regulations");
    // One reset from /trades plus six from the replacements above; the push of "/" added none.
    EXPECT_EQ(resets, 7);
    // "/" gives request 0 and the six replacements give 1 to 6. /trades has no builder here and so
    // leaves no request, which the indexes below rely on.
    ASSERT_EQ(requests.size(), 7);
    // The argument reaches the page as pushed; the page decodes it.
    EXPECT_EQ(parseMarketWatchRouteArgument(requests[1].argument), MarketWatchToolsDialog::shortcuts);
    EXPECT_FALSE(parseMarketWatchRouteArgument(requests[2].argument));
    EXPECT_EQ(DesktopRoutes::symbolFromRouteArgs(requests[3].argument), QString("NIFTY"));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(requests[4].argument));
    EXPECT_EQ(requests[6].routeName, "/operations/rules-regulations");
    EXPECT_EQ(requests[6].title, "Rules & Regulations");
}

// Whole pages stand alone; bodies and routes without a page go into the frame; decorators run
// on every page of their route, framed or not.
PageRequest pageRequestFor(const char* route, const char* title = "", QWidget* parent = nullptr) {
    PageRequest request;
    request.routeName = QString::fromLatin1(route);
    request.title = QString::fromLatin1(title);
    request.parent = parent;
    return request;
}

TEST(PageRegistry, WholePagesBodiesFallbackFrameAndDecorators) {
    PageRegistry pages;
    QStringList log;
    pages.registerPage("/", [&](const PageRequest& request) {
        log << "page " + request.routeName;
        return new QLabel(QStringLiteral("whole"), request.parent);
    });
    pages.registerBody("/tools/change-password", [&](const PageRequest& request) {
        log << "body " + request.routeName;
        EXPECT_EQ(request.parent, nullptr); // the frame takes the body
        return new QLabel(QStringLiteral("body"));
    });
    // With no builder, fallback or frame for the route, build returns null, so a caller must be
    // ready for that.
    EXPECT_EQ(pages.build(pageRequestFor("/trades")), nullptr); // neither frame nor fallback yet
    pages.setFallbackBody([&](const PageRequest& request) {
        log << "fallback " + request.routeName;
        return new QLabel(QStringLiteral("fallback"));
    });
    pages.setFrame([&](const PageRequest& request, QWidget* body) {
        log << "frame " + request.title;
        // The frame hangs on the request's parent and the body on the frame, so deleting the frame
        // deletes the body too.
        auto* frame = new QWidget(request.parent);
        body->setParent(frame);
        return frame;
    });
    pages.addDecorator("/trades", [&](QWidget* page, const PageRequest&) {
        // The class name shows which widget the decorator gets: the frame is a plain QWidget,
        // while the body inside it is a QLabel.
        log << QStringLiteral("decorated ") + QString::fromLatin1(page->metaObject()->className());
    });
    EXPECT_TRUE(pages.has("/"));
    EXPECT_TRUE(pages.has("/tools/change-password"));
    // The fallback does not count as a page of the route: has() stays false although build now
    // succeeds.
    EXPECT_FALSE(pages.has("/trades"));

    QWidget parent;
    delete pages.build(pageRequestFor("/", "", &parent));
    delete pages.build(pageRequestFor("/tools/change-password", "Change Password", &parent));
    delete pages.build(pageRequestFor("/trades", "Trades", &parent));
    // "/" logs no frame line because a whole page skips the frame. /trades logs three lines: its
    // fallback body is built, then framed, then decorated.
    EXPECT_EQ(log, QStringList({"page /", "body /tools/change-password", "frame Change Password", "fallback /trades",
                                "frame Trades", "decorated QWidget"}));
}

// A symbol comes from a bare text or from the map's "symbol" entry, trimmed and with its case
// kept. A number counts only inside the map, where 500325 becomes "500325"; a bare 42 gives
// nothing, as does blank text.
TEST(DesktopRoutes, ChartSymbolFromRouteArguments) {
    EXPECT_EQ(DesktopRoutes::symbolFromRouteArgs(QVariantMap{{"symbol", " GOLD "}}), QString("GOLD"));
    EXPECT_EQ(DesktopRoutes::symbolFromRouteArgs(QVariantMap{{"symbol", 500325}}), QString("500325"));
    EXPECT_EQ(DesktopRoutes::symbolFromRouteArgs(QStringLiteral("  nifty ")), QString("nifty"));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(QStringLiteral("   ")));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(QVariant(42)));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(QVariant()));
}

} // namespace
} // namespace brakenvale
