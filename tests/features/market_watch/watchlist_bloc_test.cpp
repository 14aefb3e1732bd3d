/*
 * Drives the watchlist tabs' bloc through its events, against a repository whose calls stay open
 * until the test answers them. Events are handled from the event loop, so a test adds them, spins
 * until the expected call has arrived, answers it in the order it wants and then compares the
 * state. The fixture also records the emitted states, because a refused change is reported in a
 * state that is soon replaced. Together the tests cover changes shown before the server answers,
 * their rollback, and answers that come late or out of order.
 */
#include "core/session/session_hub.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "features/market_watch/watchlists_module.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using test::GatedWatchlistRepository;

Watchlist wl(const char* id, const char* name) {
    return Watchlist{QString::fromLatin1(id), QString::fromLatin1(name), false};
}

// Builds a whole expected state: names and ids are parallel lists, and index -1 with no id means
// that no listed tab is selected. The error fields keep their defaults, so comparing with this
// also proves that no error is left over.
WatchlistState loadedTabs(QStringList names, QStringList ids, int index, std::optional<QString> id) {
    return WatchlistState{.status = LoadStatus::loaded,
                          .watchlists = std::move(names),
                          .watchlistIds = std::move(ids),
                          .selectedIndex = index,
                          .selectedWatchlistId = std::move(id)};
}

class WatchlistBlocTest : public ::testing::Test {
protected:
    void SetUp() override { build(); }
    // The clock is fixed, which makes temporary ids predictable. The connection has the bloc as
    // its context object, so it ends with the bloc.
    void build() {
        bloc.reset();
        WatchlistBloc::Options options;
        options.nowMicros = [] { return qint64(1700000000000000); };
        bloc = std::make_unique<WatchlistBloc>(repo, options);
        emitted.clear();
        QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [this] { emitted.append(bloc->state()); });
    }
    // Loads the given tabs (the server's list answered at once).
    void loadWith(QList<Watchlist> lists) {
        // While listAnswer is set, the repository answers a load at once. It is reset afterwards
        // so that a later load stays open, and the emitted states are cleared so that a test sees
        // only what its own events cause.
        repo.listAnswer = Result<QList<Watchlist>>(std::move(lists));
        bloc->add(LoadWatchlistsEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return loaded() != nullptr; }));
        repo.listAnswer.reset();
        emitted.clear();
    }
    // Null unless the tabs are loaded. The pointer leads into the bloc's current state, so a test
    // that needs an earlier state must copy it.
    const WatchlistState* loaded() const { return bloc->state().tabsLoaded() ? &bloc->state() : nullptr; }
    // The states emitted with a failure or a refused change to show.
    QList<WatchlistState> errors() const {
        QList<WatchlistState> out;
        for (const WatchlistState& s : emitted)
            if (s.status == LoadStatus::failure || s.changeError)
                out.append(s);
        return out;
    }
    // The handlers run from the event loop: spin until `condition`.
    static void settle(const std::function<bool()>& condition) { ASSERT_TRUE(test::waitUntil(condition)); }

    // Declared before the bloc, so it is destroyed after it and the bloc never outlives the
    // repository it was built on.
    GatedWatchlistRepository repo;
    std::unique_ptr<WatchlistBloc> bloc;
    QList<WatchlistState> emitted;
};

TEST_F(WatchlistBlocTest, LoadHidesThePersonalWatchlistAndIncompleteRecords) {
    // Of six records two remain. "All" and " all " are hidden whatever their case and outer
    // spaces, and a record without an id or a name is dropped. Nothing is selected after the first
    // load.
    loadWith({wl("1", "All"), wl("2", "Favorites"), wl("", "NoId"), wl("4", ""), wl("3", "Swing"), wl("5", " all ")});
    EXPECT_EQ(*loaded(), (loadedTabs({"Favorites", "Swing"}, {"2", "3"}, -1, std::nullopt)));

    repo.listAnswer = Result<QList<Watchlist>>(CacheFailure(QStringLiteral("Exception: Failed to fetch watchlists.")));
    bloc->add(LoadWatchlistsEvent{});
    settle([&] { return bloc->state().status == LoadStatus::failure; });
    // The "Exception: " prefix is cut from the message. The whole state is compared, so the
    // earlier tabs must be gone as well.
    EXPECT_EQ(bloc->state(), (WatchlistState{.status = LoadStatus::failure,
                                             .errorMessage = QStringLiteral("Failed to fetch watchlists.")}));
}

TEST_F(WatchlistBlocTest, AddPicksTheNextFreeNameAndKeepsTheLimitOfTwo) {
    // "Favorites" does not count toward the limit, so there is one custom watchlist and room for
    // one more. "Watchlist 3" does not take the name "watchlist1".
    loadWith({wl("2", "Favorites"), wl("3", "Watchlist 3")});
    bloc->add(AddWatchlistEvent{});
    settle([&] { return repo.creates.size() == 1; });
    EXPECT_EQ(repo.creates[0].first, QStringLiteral("watchlist1"));
    // The tab is shown and selected before the server answers, under an id made of "temp_", the
    // fixed clock and a running number.
    EXPECT_EQ(loaded()->watchlistIds.last(), QStringLiteral("temp_1700000000000000_0"));
    EXPECT_EQ(loaded()->selectedIndex, 2);
    // The answer takes effect within this call, so no spinning is needed before the check. The
    // temporary id is replaced in the list and in the selection alike.
    repo.creates[0].answer(wl("9", "watchlist1"));
    EXPECT_EQ(*loaded(),
              (loadedTabs({"Favorites", "Watchlist 3", "watchlist1"}, {"2", "3", "9"}, 2, QStringLiteral("9"))));

    // Two custom watchlists: add creates nothing, but "Favorites" is outside the limit.
    loadWith({wl("7", "watchlist1"), wl("8", "Swing")});
    bloc->add(AddWatchlistEvent{});
    bloc->add(EnsureNamedWatchlistEvent{QStringLiteral("Swing 2"), true});
    bloc->add(EnsureNamedWatchlistEvent{QStringLiteral(" favorites "), false});
    settle([&] { return repo.creates.size() == 2; });
    // creates goes on counting across loads, so index 1 is the first create after the second load.
    // The name is sent without its outer spaces.
    EXPECT_EQ(repo.creates[1].first, QStringLiteral("favorites"));
    EXPECT_EQ(loaded()->selectedIndex, -1) << "created without selecting";
    EXPECT_TRUE(errors().isEmpty()) << "the limit reports nothing";

    // Ensuring an existing tab selects it.
    repo.creates[1].answer(wl("10", "Favorites"));
    // The name is matched without regard to case, so "SWING" finds the tab "Swing" at index 1 and
    // creates nothing.
    bloc->add(EnsureNamedWatchlistEvent{QStringLiteral("SWING"), true});
    settle([&] { return loaded()->selectedIndex == 1; });
    EXPECT_EQ(loaded()->selectedWatchlistId, QStringLiteral("8"));
}

TEST_F(WatchlistBlocTest, QuickAddsWithAnswersInAnyOrderInALoop) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        repo.creates.clear();
        loadWith({wl("2", "Favorites")});
        bloc->add(AddWatchlistEvent{});
        bloc->add(AddWatchlistEvent{});
        bloc->add(AddWatchlistEvent{}); // a third would pass the limit of two
        settle([&] { return repo.creates.size() == 2; });
        ASSERT_EQ(repo.creates[0].first, QStringLiteral("watchlist1"));
        ASSERT_EQ(repo.creates[1].first, QStringLiteral("watchlist2"));
        // Four rounds cover every combination: 0 answers in order, 1 in reverse, 2 in order with
        // the first create refused, 3 in reverse with it refused. The 200 rounds repeat this on
        // one bloc, so anything a round leaves behind would disturb the next.
        const bool reversed = round % 2 == 1;
        const bool firstRefused = round % 4 >= 2;
        const int a = reversed ? 1 : 0;
        const int b = 1 - a;
        const auto answer = [&](int i) {
            if (i == 0 && firstRefused)
                repo.creates[0].answer(CacheFailure(QStringLiteral("Name taken")));
            else
                repo.creates[i].answer(wl(i == 0 ? "11" : "12", i == 0 ? "watchlist1" : "watchlist2"));
        };
        answer(a);
        answer(b);
        const WatchlistState* state = loaded();
        ASSERT_TRUE(state);
        if (firstRefused) {
            // The refused tab is taken out from under the selected one. The selection stays on id
            // 12 while its index moves from 2 to 1.
            EXPECT_EQ(*state, (loadedTabs({"Favorites", "watchlist2"}, {"2", "12"}, 1, QStringLiteral("12"))));
            ASSERT_EQ(errors().size(), 1);
            EXPECT_EQ(errors()[0].changeError, QStringLiteral("Name taken"));
        } else {
            EXPECT_EQ(*state, (loadedTabs({"Favorites", "watchlist1", "watchlist2"}, {"2", "11", "12"}, 2,
                                          QStringLiteral("12"))));
        }
        // A name still marked as in flight would block or shift the names picked in the next
        // round.
        EXPECT_TRUE(bloc->namesInFlight().isEmpty());
        EXPECT_EQ(repo.creates.size(), 2);
    }
}

TEST_F(WatchlistBlocTest, ARefusedSelectedCreateFallsBackToAll) {
    loadWith({wl("2", "Favorites"), wl("3", "Swing")});
    // "Swing" is selected first, to show that the refusal falls back to -1 and not to the tab
    // selected before.
    bloc->add(SelectWatchlistEvent{1});
    bloc->add(EnsureNamedWatchlistEvent{QStringLiteral("Indices"), true});
    settle([&] { return repo.creates.size() == 1; });
    EXPECT_EQ(loaded()->selectedIndex, 2);
    repo.creates[0].answer(CacheFailure(QStringLiteral("Failed to create watchlist.")));
    ASSERT_EQ(errors().size(), 1);
    // The refusal is emitted as one state with both the rollback and the message. Without the
    // message it must equal the final state, so the message is dropped right after it was shown.
    WatchlistState shownWithError = errors()[0];
    shownWithError.changeError.reset();
    EXPECT_EQ(shownWithError, loadedTabs({"Favorites", "Swing"}, {"2", "3"}, -1, std::nullopt));
    EXPECT_EQ(*loaded(), shownWithError);
}

TEST_F(WatchlistBlocTest, RenameIsOptimisticAndRollsBackOrLeavesAVanishedTabAlone) {
    loadWith({wl("2", "Favorites"), wl("3", "Swing")});
    bloc->add(RenameWatchlistEvent{1, QStringLiteral("Scalp")});
    settle([&] { return repo.renames.size() == 1; });
    // The new name is shown before the server answers, and renaming selects the tab.
    EXPECT_EQ(*loaded(), (loadedTabs({"Favorites", "Scalp"}, {"2", "3"}, 1, QStringLiteral("3"))));
    repo.renames[0].answer(CacheFailure(QStringLiteral("Name taken")));
    EXPECT_EQ(loaded()->watchlists, (QStringList{"Favorites", "Swing"}));
    ASSERT_EQ(errors().size(), 1);

    // The answer comes after the tab was removed: nothing is written into another tab.
    bloc->add(RenameWatchlistEvent{1, QStringLiteral("Scalp")});
    settle([&] { return repo.renames.size() == 2; });
    bloc->add(RemoveWatchlistEvent{1});
    settle([&] { return repo.deletes.size() == 1; });
    repo.deletes[0].answer(true);
    // The rename's answer carries id 3, which no tab has any more. It must not be applied by the
    // old index or bring the tab back.
    repo.renames[1].answer(wl("3", "Scalp"));
    EXPECT_EQ(*loaded(), (loadedTabs({"Favorites"}, {"2"}, -1, std::nullopt)));
}

TEST_F(WatchlistBlocTest, RemoveKeepsTheSelectedTabOrFallsBackAndAFailureBringsItBack) {
    loadWith({wl("2", "Favorites"), wl("3", "Swing"), wl("4", "Scalp")});
    bloc->add(SelectWatchlistEvent{2});
    bloc->add(RemoveWatchlistEvent{0});
    settle([&] { return repo.deletes.size() == 1; });
    // Removing a tab to the left keeps "Scalp" selected by its id, and its index drops from 2 to
    // 1.
    EXPECT_EQ(*loaded(), (loadedTabs({"Swing", "Scalp"}, {"3", "4"}, 1, QStringLiteral("4"))));
    // A copy, since the removal below changes the state that loaded() points to.
    const WatchlistState beforeSecond = *loaded();
    bloc->add(RemoveWatchlistEvent{1});
    settle([&] { return repo.deletes.size() == 2; });
    EXPECT_EQ(*loaded(), (loadedTabs({"Swing"}, {"3"}, -1, std::nullopt)));
    repo.deletes[1].answer(CacheFailure(QStringLiteral("Failed to delete watchlist.")));
    // The failed delete restores the tab's place and the selection along with its name, so the
    // state equals the copy in full.
    EXPECT_EQ(*loaded(), beforeSecond);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors()[0].changeError, QStringLiteral("Failed to delete watchlist."));
}

TEST_F(WatchlistBlocTest, TabsWithTemporaryIdsNeverReachTheServerAndBadIndexesEmitNothing) {
    loadWith({});
    // Unanswered creates leave tabs with temporary ids.
    for (const char* name : {"A", "B"})
        bloc->add(EnsureNamedWatchlistEvent{QString::fromLatin1(name), false});
    settle([&] { return repo.creates.size() == 2; });
    // The two creates are counted already, so any further call would come from the rename or the
    // removal of a tab the server has no id for.
    const int before = repo.serverCalls();
    bloc->add(RenameWatchlistEvent{0, QStringLiteral("A2")});
    bloc->add(RemoveWatchlistEvent{1});
    settle([&] { return loaded()->watchlists == QStringList{"A2"}; });
    EXPECT_EQ(repo.serverCalls(), before) << "renamed and removed locally only";
    EXPECT_TRUE(loaded()->watchlistIds.first().startsWith(QLatin1String("temp_")));
    EXPECT_EQ(loaded()->selectedIndex, 0) << "renaming selects the tab";

    emitted.clear();
    bloc->add(SelectWatchlistEvent{0});
    bloc->add(RenameWatchlistEvent{5, QStringLiteral("x")});
    bloc->add(RemoveWatchlistEvent{-1});
    // The condition never holds, so this just runs the event loop for 20 ms. The queued events get
    // handled before the check that they emitted nothing.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(emitted.isEmpty()) << "the selected index again, and indexes outside the tabs";

    // The answer of the removed tab's create finds no tab; the renamed one's keeps its new id.
    repo.creates[1].answer(wl("8", "B"));
    repo.creates[0].answer(wl("7", "A"));
    // The server's record replaces the whole tab: its id 7 takes the place of the temporary one,
    // and its name "A" replaces the local "A2".
    EXPECT_EQ(*loaded(), (loadedTabs({"A"}, {"7"}, 0, QStringLiteral("7"))));
}

TEST_F(WatchlistBlocTest, ASessionResetDropsEveryAnswerInFlightInALoop) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // The recorded calls are dropped so that the indexes below start from 0 in each round.
        repo.creates.clear();
        repo.lists.clear();
        loadWith({wl("2", "Favorites")});
        bloc->add(AddWatchlistEvent{});
        settle([&] { return repo.creates.size() == 1; });
        bloc->add(ResetWatchlistsSessionEvent{});
        settle([&] { return bloc->state() == WatchlistState{}; });
        EXPECT_TRUE(bloc->namesInFlight().isEmpty());
        bloc->add(LoadWatchlistsEvent{}); // the next session's load, answered later
        // The load made by loadWith is recorded as lists[0], so the next session's load is
        // lists[1].
        settle([&] { return repo.lists.size() == 2; });
        if (round % 2 == 0)
            repo.creates[0].answer(wl("9", "watchlist1"));
        else
            repo.creates[0].answer(CacheFailure(QStringLiteral("gone")));
        // Neither a success nor a refusal from the old session may touch the state, not even as an
        // error message, while the new load is still open.
        EXPECT_TRUE(bloc->state() == WatchlistState{});
        repo.lists[1].answer(QList<Watchlist>{wl("5", "Swing")});
        ASSERT_TRUE(loaded());
        EXPECT_EQ(loaded()->watchlists, QStringList{"Swing"});
    }
}

TEST_F(WatchlistBlocTest, OverlappingFirstCallsShareOneLoad) {
    // Nothing is loaded yet, so the add and the ensure have to wait for the list before they can
    // pick a name or look for a tab. All three events must wait for the same load.
    bloc->add(AddWatchlistEvent{});
    bloc->add(EnsureNamedWatchlistEvent{QStringLiteral("Favorites"), true});
    bloc->add(LoadWatchlistsEvent{});
    settle([&] { return repo.lists.size() == 1; });
    // A short extra spin gives a second load the chance to show up before the count is checked
    // again.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(10));
    EXPECT_EQ(repo.lists.size(), 1);
    repo.lists[0].answer(QList<Watchlist>{wl("3", "Swing")});
    settle([&] { return repo.creates.size() == 2; });
    QStringList names = loaded()->watchlists;
    // Sorted because the test does not fix which of the two waiting events creates its tab first.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Favorites", "Swing", "watchlist1"}));
    // Answers the creates that are still open, so that none is left waiting when the fixture is
    // torn down.
    for (auto& call : repo.creates)
        call.answer(CacheFailure(QStringLiteral("x")));
}

} // namespace
} // namespace brakenvale
