/*
 * Checks the watchlist tab strip from its plain rules up to its painted pixels. The rule test
 * compares pairs of states directly, while the widget tests run a WatchlistWidget over a
 * WatchlistBloc whose repository is a fake that records calls. A selection travels from a click or
 * an added event through the bloc to the watchlistSelected signal, which a QSignalSpy collects.
 * Answers arrive through the event loop, so the tests wait for a condition before they read the
 * outcome.
 */
#include "features/market_watch/presentation/desktop/panels/watchlist_tabs.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace panels_test;

TEST(WatchlistTabRules, FavouritesNameAndWhatIsReported) {
    EXPECT_TRUE(isFavoritesWatchlistName(QStringLiteral("  FAVORITES ")));
    EXPECT_FALSE(isFavoritesWatchlistName(QStringLiteral("favourites")));
    const WatchlistState twice{
        .status = LoadStatus::loaded,
        .watchlists = {QStringLiteral("x"), QStringLiteral("Favorites"), QStringLiteral("favorites")},
        .watchlistIds = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}};
    // Two names match here, at 1 and 2, and the first one wins.
    EXPECT_EQ(favoritesWatchlistIndex(twice), 1);
    const WatchlistState a{.status = LoadStatus::loaded,
                           .watchlists = {QStringLiteral("Favorites")},
                           .watchlistIds = {QStringLiteral("1")},
                           .selectedIndex = 0};
    WatchlistState sameIndexOtherId = a;
    sameIndexOtherId.watchlistIds = {QStringLiteral("9")};
    WatchlistState refusedChange = a;
    refusedChange.changeError = QStringLiteral("x");
    struct Case {
        const char* name;
        WatchlistState previous;
        WatchlistState next;
        bool reported;
    };
    // A report depends on the pair of states, not on the index alone: index 0 with id 1 followed
    // by index 0 with id 9 is a new selection. A state that is no longer loaded reports nothing,
    // although its index may differ.
    const Case cases[] = {
        {"first load", WatchlistState{}, a, true},
        {"no change", a, a, false},
        {"index changes", a, a.copyWith(std::nullopt, std::nullopt, -1), true},
        {"same index, other id", a, sameIndexOtherId, true},
        {"an error is a toast", a, refusedChange, true},
        {"back to initial", a, WatchlistState{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watchlistSelectionReported(c.previous, c.next), c.reported);
    }
}

// Member order matters. The bloc holds on to the repository, so the repository comes first; the
// window comes last and is destroyed first, taking its child WatchlistWidget with it while the
// bloc still exists.
class WatchlistWidgetTest : public ::testing::Test {
protected:
    test::GatedWatchlistRepository repository;
    WatchlistBloc bloc{repository};
    std::unique_ptr<QWidget> window = panelWindow();
};

TEST_F(WatchlistWidgetTest, LoadsOnceThenTapsSelectOrCreateTheFavourites) {
    // A preset answer lets the load finish without the test answering the recorded call by hand.
    repository.listAnswer = Result<QList<Watchlist>>(QList<Watchlist>{});
    auto* tabs = new WatchlistWidget(bloc, window.get());
    QSignalSpy selected(tabs, &WatchlistWidget::watchlistSelected);
    tabs->show();
    EXPECT_TRUE(tabs->showsPlaceholder());
    ASSERT_TRUE(test::waitUntil([tabs] { return !tabs->showsPlaceholder(); }));
    EXPECT_EQ(repository.lists.size(), 1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), -1);
    QList<QWidget*> buttons = tabs->tabs();
    // Both tabs exist even though the repository returned no watchlists: button 0 is "All" and
    // button 1 is "Favorites".
    ASSERT_EQ(buttons.size(), 2);
    // A right click does nothing; a click on "Favorites" creates it and selects it.
    QTest::mouseClick(buttons[1], Qt::RightButton);
    settle();
    EXPECT_TRUE(repository.creates.isEmpty());
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    settle();
    ASSERT_EQ(repository.creates.size(), 1);
    EXPECT_EQ(repository.creates[0].first, QStringLiteral("Favorites"));
    ASSERT_TRUE(test::waitUntil([&selected] { return selected.count() >= 2; }));
    // The created watchlist is the only one, so its index is 0, which differs from the -1 reported
    // for "All".
    EXPECT_EQ(selected.last().at(0).toInt(), 0);
}

TEST_F(WatchlistWidgetTest, AnotherNamedWatchlistFallsBackToAll) {
    repository.listAnswer =
        Result<QList<Watchlist>>(QList<Watchlist>{{QStringLiteral("1"), QStringLiteral("Favorites")},
                                                  {QStringLiteral("2"), QStringLiteral("Metals")},
                                                  {QStringLiteral("3"), QStringLiteral("Energy")}});
    auto* tabs = new WatchlistWidget(bloc, window.get());
    QSignalSpy selected(tabs, &WatchlistWidget::watchlistSelected);
    ASSERT_TRUE(test::waitUntil([tabs] { return !tabs->showsPlaceholder(); }));
    // Index 2 is "Energy", which has no tab of its own, so the selection cannot stay there.
    bloc.add(SelectWatchlistEvent{2});
    ASSERT_TRUE(test::waitUntil([this] { return bloc.state().tabsLoaded() && bloc.state().selectedIndex == -1; }));
    // Further turns of the event loop would expose a late event that moves the selection away from
    // -1 again.
    settle(6);
    ASSERT_TRUE(bloc.state().tabsLoaded());
    EXPECT_EQ(bloc.state().selectedIndex, -1);
    // The page is told of both selections in turn.
    QList<int> indexes;
    for (const QList<QVariant>& call : selected)
        indexes.append(call.at(0).toInt());
    // Only the last two reports are compared, because the first load has already reported a
    // selection of its own.
    EXPECT_EQ(indexes.mid(indexes.size() - 2), (QList<int>{2, -1}));
}

TEST(WatchlistTabsGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        // Each theme gets its own repository, bloc and window, so the selection made in one pass
        // does not carry into the next.
        test::GatedWatchlistRepository repository;
        repository.listAnswer =
            Result<QList<Watchlist>>(QList<Watchlist>{{QStringLiteral("1"), QStringLiteral("Favorites")}});
        WatchlistBloc bloc(repository);
        auto window = panelWindow(dark, {320, 40});
        auto* tabs = new WatchlistWidget(bloc, window.get());
        tabs->setGeometry(0, 0, 320, 36);
        tabs->show();
        ASSERT_TRUE(test::waitUntil([tabs] { return !tabs->showsPlaceholder(); }));
        bloc.add(SelectWatchlistEvent{0});
        settle();
        EXPECT_TRUE(
            shots.save(tabs, dark ? QStringLiteral("watchlist_tabs_dark") : QStringLiteral("watchlist_tabs_light")));
        // The chosen tab's white capitals on the accent and the other tab's on its surface.
        QList<test::TextArea> labels;
        for (const char* name : {"watchlistTab_All", "watchlistTab_Favorites"}) {
            auto* tab = tabs->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(tab, nullptr) << name;
            // The area is mapped to window coordinates because the window is what gets sampled.
            // The inset of 4 on each side keeps the tab's edges out: a tab of 60 by 36 is measured
            // as 52 by 28.
            labels.append({QString::fromLatin1(name),
                           QRect(tab->mapTo(window.get(), QPoint(0, 0)), tab->size()).adjusted(4, 4, -4, -4)});
        }
        EXPECT_TRUE(test::textsOnFillReadable(window.get(), labels)) << (dark ? "dark" : "light");
    }
}

} // namespace
} // namespace brakenvale
