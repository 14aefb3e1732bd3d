#include "core/router/desktop_routes.h"
#include "core/router/page_registry.h"
#include "core/router/route_placeholder_page.h"

#include <QLabel>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(DesktopRoutes, TableHoldsTheExactNamesInOrder) {
    const auto& entries = DesktopRoutes::entries();
    ASSERT_EQ(entries.size(), 88);
    EXPECT_EQ(entries.first().name, "/");
    EXPECT_EQ(entries.at(2).name, "/market-watch");
    EXPECT_EQ(entries.last().name, "/calyxo-chart");
    QStringList names;
    for (const auto& entry : entries)
        names << entry.name;
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (const char* name : {"/pending_order-orders", "/spraed-report", "/bill-comparison", "/surveillance/btst-stbt"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
}

TEST(DesktopRoutes, UnregisteredPagesShowThePlaceholderAndEveryRouteButSignInResetsTheUserFilter) {
    PageRegistry pages;
    QList<PageRequest> requests;
    for (const char* name : {"/", "/market-watch", "/calyxo-chart", "/operations-message", "/operations/rules-regulations"}) {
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
    auto* placeholder = qobject_cast<RoutePlaceholderPage*>(navigator.topPage());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->findChild<QLabel*>("route_placeholder_title")->text(), "Trades");

    navigator.pushReplacementNamed("/market-watch", true);
    navigator.pushReplacementNamed("/market-watch", QStringLiteral("about"));
    navigator.pushReplacementNamed("/calyxo-chart", QStringLiteral("  NIFTY "));
    navigator.pushReplacementNamed("/calyxo-chart", QVariantMap{{"symbol", "   "}});
    navigator.pushReplacementNamed("/operations-message");
    navigator.pushReplacementNamed("/operations/rules-regulations");
    EXPECT_EQ(resets, 7);
    ASSERT_EQ(requests.size(), 7);
    EXPECT_EQ(requests[1].toolsDialog, MarketWatchToolsDialog::shortcuts);
    EXPECT_FALSE(requests[2].toolsDialog);
    EXPECT_EQ(requests[3].chartSymbol, QString("NIFTY"));
    EXPECT_FALSE(requests[4].chartSymbol);
    EXPECT_EQ(requests[5].initialTabIndex, 0);
    EXPECT_EQ(requests[6].initialTabIndex, 1);
}

TEST(DesktopRoutes, ChartSymbolFromRouteArguments) {
    EXPECT_EQ(DesktopRoutes::symbolFromRouteArgs(QVariantMap{{"symbol", " GOLD "}}), QString("GOLD"));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(QStringLiteral("   ")));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(QVariant(42)));
    EXPECT_FALSE(DesktopRoutes::symbolFromRouteArgs(QVariant()));
}

} // namespace
} // namespace brakenvale
