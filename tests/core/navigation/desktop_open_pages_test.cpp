/*
 * Checks the list of open pages as a plain model without widgets: which routes may enter, which
 * one gives way, what closing returns and when the change signal goes out. Opening and activating
 * put the signal off, so tests run the event loop before they count it, while close and clear send
 * it at once. Signals from the set-up are kept out of a count by creating the spy late or clearing
 * it midway.
 */
#include "core/navigation/desktop_open_pages.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QStringList routes(const DesktopOpenPages& pages) {
    QStringList out;
    for (const auto& page : pages.pages())
        out << page.routeName;
    return out;
}

// Numbers start at 1 and each title is different, since two pages with one title would push each
// other out. The last page opened is left as the active one.
void openNumbered(DesktopOpenPages& pages, int count) {
    for (int i = 1; i <= count; ++i)
        pages.open(QStringLiteral("/p%1").arg(i), QStringLiteral("P%1").arg(i));
}

TEST(DesktopOpenPages, OpenNotifiesAfterTheCurrentTurnAndOnlyOnChange) {
    DesktopOpenPages pages;
    QSignalSpy spy(&pages, &DesktopOpenPages::changed);
    pages.open("/trades", "Trades");
    EXPECT_EQ(spy.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(pages.activeRoute(), QString("/trades"));

    // Same route, same title and already active: nothing changes, so the count stays at 1 even
    // after the event loop has run.
    pages.open("/trades", "Trades");
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(pages.pages().size(), 1);
}

// The sign-in page, the home page, an empty route and an empty title are each refused. A refused
// route does not become the active one either.
TEST(DesktopOpenPages, SignInAndHomeNeverEnterNorActivate) {
    DesktopOpenPages pages;
    pages.open("/", "Sign In");
    pages.open("/home", "Home");
    pages.open("", "Blank");
    pages.open("/trades", "");
    pages.activate(QStringLiteral("/home"));
    pages.activate(std::nullopt);
    EXPECT_TRUE(pages.pages().isEmpty());
    EXPECT_FALSE(pages.activeRoute());
}

TEST(DesktopOpenPages, TitleClashRemovesTheOlderChipAndRetitlingKeepsThePlace) {
    DesktopOpenPages pages;
    pages.open("/trades", "Trades");
    pages.open("/net-position", "Net Position");
    // The new page takes the title Trades, so /trades leaves the list and /deals joins at the end.
    pages.open("/deals", "Trades");
    EXPECT_EQ(routes(pages), (QStringList{"/net-position", "/deals"}));

    pages.open("/net-position", "Positions");
    EXPECT_EQ(routes(pages), (QStringList{"/net-position", "/deals"}));
    EXPECT_EQ(pages.pages().first().title, "Positions");
}

TEST(DesktopOpenPages, TheThirteenthPageEvictsTheOldestOther) {
    DesktopOpenPages pages;
    openNumbered(pages, 13);
    // Thirteen pages are opened and /p1 is gone, so the list runs from /p2 to /p13 and the limit
    // is twelve.
    ASSERT_EQ(pages.pages().size(), DesktopOpenPages::kMaxPages);
    EXPECT_EQ(pages.pages().first().routeName, "/p2");
    EXPECT_EQ(pages.pages().last().routeName, "/p13");

    // Re-opening a listed page keeps the list as it is.
    pages.open("/p2", "P2");
    EXPECT_EQ(pages.pages().first().routeName, "/p2");
}

TEST(DesktopOpenPages, ActivateNeverAddsAndIgnoresTheActiveRoute) {
    DesktopOpenPages pages;
    pages.open("/trades", "Trades");
    // Delivers the signal still due from open before the spy exists, so that it is not counted
    // below.
    QCoreApplication::processEvents();
    QSignalSpy spy(&pages, &DesktopOpenPages::changed);
    pages.activate(QStringLiteral("/trades"));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    // A route can be active without being in the list: the signal goes out, but no chip is added.
    pages.activate(QStringLiteral("/dashboard"));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(pages.activeRoute(), QString("/dashboard"));
    EXPECT_EQ(pages.pages().size(), 1);
}

// The returned route is the one the caller should show next; no value means that the page on
// screen can stay. With /p1 to /p3 open, closing an active /p2 gives /p3, while closing an
// inactive /p1 gives nothing.
TEST(DesktopOpenPages, CloseGivesTheNextRouteToShow) {
    struct Case {
        const char* name;
        int open;
        const char* active;
        const char* closed;
        std::optional<QString> next;
    };
    const Case cases[] = {
        {"active in the middle moves right", 3, "/p2", "/p2", QStringLiteral("/p3")},
        {"active last moves to the new last", 3, "/p3", "/p3", QStringLiteral("/p2")},
        {"only chip goes to the market watch", 1, "/p1", "/p1", QStringLiteral("/market-watch")},
        {"inactive chip changes no page", 3, "/p3", "/p1", std::nullopt},
        {"unknown route", 2, "/p2", "/nope", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopOpenPages pages;
        openNumbered(pages, c.open);
        pages.activate(QString::fromLatin1(c.active));
        QSignalSpy spy(&pages, &DesktopOpenPages::changed);
        const bool listed = routes(pages).contains(QString::fromLatin1(c.closed));
        EXPECT_EQ(pages.close(QString::fromLatin1(c.closed)), c.next);
        EXPECT_EQ(spy.count(), listed ? 1 : 0); // at once, not deferred
        // Closing does not move the active route, even when the active page itself was closed. It
        // changes when the caller shows the returned route and activates it.
        EXPECT_EQ(pages.activeRoute(), QString::fromLatin1(c.active));
    }
}

TEST(DesktopOpenPages, ClearEmptiesAtOnceAndOnlyWhenThereIsSomething) {
    DesktopOpenPages pages;
    QSignalSpy spy(&pages, &DesktopOpenPages::changed);
    pages.clear();
    EXPECT_EQ(spy.count(), 0);
    // An active route alone, with no page in the list, is enough for clear to have something to
    // undo.
    pages.activate(QStringLiteral("/market-watch"));
    QCoreApplication::processEvents();
    spy.clear();
    pages.clear();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(pages.activeRoute());
    EXPECT_FALSE(pages.isVisible());
}

} // namespace
} // namespace brakenvale
