/*
 * Runs SearchUserBloc against a fake hierarchy source and a fake cache and checks the states it
 * reaches. The tests that load a tree set the fake's answer or the cached tree first, add an
 * event, wait until the expected state holds, and then compare the shown nodes as a flat list of
 * names. Waiting is needed because replies and the shaping of a tree arrive later than the event,
 * while the local filter and the toggle are read back at once. The merge tests call the merge
 * functions directly on small trees, without a bloc.
 */
#include "features/user_directory/presentation/search_user_bloc.h"

#include "tests/features/users/user_screens_fixtures.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brakenvale {
namespace {

using namespace test;

UserHierarchyTreeResult treeOf(QList<UserHierarchyNode> roots, UserHierarchyApiCounts counts = {}) {
    return {std::move(roots), counts};
}

// The fakes are declared before the bloc because its initializer uses them, and members are built
// in declaration order. The harness stays where it was constructed, since the connected lambda
// holds its address.
struct SearchUserHarness {
    std::shared_ptr<FakeGetUserHierarchy> get = std::make_shared<FakeGetUserHierarchy>();
    std::shared_ptr<FakeTreeCache> cache = std::make_shared<FakeTreeCache>();
    SearchUserBloc bloc{get, cache, fixtureScope(QStringLiteral("me"))};
    QList<SearchUserState> seen;

    // Connected before a test can add an event, so the first entry of seen is the first state the
    // bloc announced. The cache test relies on this to tell whether loading was shown.
    SearchUserHarness() {
        QObject::connect(&bloc, &StateHolder::stateChanged, &bloc, [this] { seen.append(bloc.state()); });
    }
    // Gives an empty state when nothing is loaded, so a failing check reports a mismatch and does
    // not read through null. An empty node list therefore proves nothing by itself: the tests
    // first assert that bloc.loaded() is set. A test that needs the nodes from before an event has
    // to copy them, as the toggle test does.
    const SearchUserState& loaded() const {
        static const SearchUserState none;
        const SearchUserState* l = bloc.loaded();
        return l ? *l : none;
    }
    void settle() {
        waitUntil([this] { return get->held.isEmpty() || !get->hold; }, std::chrono::milliseconds(50));
    }
};

// No root name and the status "active": such a load makes one request and leaves the cache alone,
// as the first row of the cache test shows. Tests that go on from here count on that single
// request.
LoadUserHierarchyEvent dialogOpening() {
    return {std::nullopt, true, true, false, false, QStringLiteral("active"), true};
}

// Lists parents before their children and adds one '>' for each level, so comparing two lists
// checks order and nesting together. A client c3 below m2 below m1 gives "m1", ">m2", ">>c3".
// Expansion and status do not appear here and need checks of their own.
QStringList userNames(const QList<UserHierarchyNode>& nodes) {
    QStringList out;
    for (const UserHierarchyNode& n : nodes) {
        out << n.user.userName;
        for (const QString& c : userNames(n.children))
            out << u'>' + c;
    }
    return out;
}

TEST(SearchUserBloc, NormalizesStatusTexts) {
    // Outer spaces, letter case, '-' and '_' make no difference: " In_Active " becomes "inactive".
    // A text that is neither status, such as "locked", ends up as the same empty text as "All".
    const struct {
        QString in, out;
    } cases[] = {{"active", "active"},
                 {" ACTIVE ", "active"},
                 {"inactive", "inactive"},
                 {" In_Active ", "inactive"},
                 {"IN-ACTIVE", "inactive"},
                 {"All", ""},
                 {"", ""},
                 {"locked", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(SearchUserBloc::normalizeStatus(c.in), c.out);
    }
}

// Which loads read or write the owner's cache, and how many requests they make.
TEST(SearchUserBloc, CacheIsUsedOnlyWithoutQueryAndStatus) {
    // The two trees share no ids, so the first user's name tells the source: m1 came from the
    // server, m9 from the cache.
    const UserHierarchyTreeResult server = treeOf({master("1", {client("2")})});
    const UserHierarchyTreeResult cached = treeOf({master("9", {client("8")})});
    // Without a status a load needs two requests, one for active and one for inactive users. A
    // cold cache costs one read, two requests and one save. A forced refresh skips the read even
    // when the cache is warm but still saves its result. Only the warm details view goes without a
    // loading state.
    const struct {
        const char* name;
        LoadUserHierarchyEvent event;
        bool warmCache;
        int requests, loads, saves;
        QString firstUser;
        bool loadingFirst;
    } cases[] = {
        {"dialog opening asks the server", dialogOpening(), true, 1, 0, 0, "m1", true},
        {"details view, warm cache",
         {QStringLiteral("m9"), false, false, false, false, {}, false},
         true,
         0,
         1,
         0,
         "m9",
         false},
        {"details view, cold cache",
         {QStringLiteral("m1"), false, false, false, false, {}, false},
         false,
         2,
         1,
         1,
         "m1",
         true},
        {"forced refresh without status",
         {std::nullopt, false, false, false, true, {}, false},
         true,
         2,
         0,
         1,
         "m1",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchUserHarness h;
        // The inactive request answers with an empty tree, so in the rows with two requests the
        // merged result is just the server tree.
        h.get->answer = [&](const GetUserHierarchyParams& p) { return p.status == u"inactive" ? treeOf({}) : server; };
        if (c.warmCache)
            h.cache->stored = cached;
        h.bloc.add(c.event);
        ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
        EXPECT_EQ(h.get->calls.size(), c.requests);
        EXPECT_EQ(h.cache->loads, c.loads);
        EXPECT_EQ(h.cache->saves, c.saves);
        ASSERT_FALSE(h.loaded().nodes.isEmpty());
        EXPECT_EQ(h.loaded().nodes.first().user.userName, c.firstUser);
        EXPECT_EQ(h.seen.first() == SearchUserState{.status = LoadStatus::loading}, c.loadingFirst);
    }
}

TEST(SearchUserBloc, DialogOpeningExpandsEveryNodeAndLeavesOutTheSessionUser) {
    SearchUserHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) {
        // The root has the same name as the harness's session user. It is dropped and its children
        // move up one level, so m1 and c3 become roots.
        return treeOf({fixtureNode(fixtureUser("0", "me", "Admin"), {master("1", {client("2")}), client("3")})});
    };
    h.bloc.add(dialogOpening());
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    EXPECT_EQ(userNames(h.loaded().nodes), (QStringList{"m1", ">c2", "c3"}));
    EXPECT_TRUE(h.loaded().nodes[0].isExpanded);
    EXPECT_TRUE(h.loaded().nodes[0].children[0].isExpanded);
    EXPECT_EQ(h.loaded().statusFilter, "active");
}

// A master's long list of clients is shaped side by side, in its order: every node expanded and
// an administrator among them left out, its own clients in its place.
TEST(SearchUserBloc, DialogOpeningShapesAMastersLongListInItsOrder) {
    SearchUserHarness h;
    QList<UserHierarchyNode> clients;
    QStringList expected{QStringLiteral("m1")};
    for (int i = 0; i < 2100; ++i) {
        const QString id = QString::number(10 + i);
        // True for i = 5, 705 and 1405, one administrator in each third of the list. For i = 5 the
        // id is 15: a15 disappears and its client c915 stands in its place, at the depth of the
        // other clients.
        if (i % 700 == 5) {
            clients.append(fixtureNode(fixtureUser(id, "a" + id, "Admin"), {client("9" + id)}));
            expected << ">c9" + id;
        } else {
            clients.append(client(id));
            expected << ">c" + id;
        }
    }
    h.get->answer = [&clients](const GetUserHierarchyParams&) { return treeOf({master("1", clients)}); };
    h.bloc.add(dialogOpening());
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    EXPECT_EQ(userNames(h.loaded().nodes), expected);
    ASSERT_EQ(h.loaded().nodes.size(), 1);
    const QList<UserHierarchyNode>& shown = h.loaded().nodes[0].children;
    // The names compared above say nothing about expansion, so the flag is checked on each child.
    // That includes the clients that moved up from an administrator.
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](const UserHierarchyNode& n) { return n.isExpanded; }));
}

// Below the signed-in administrator's own node its many masters are shaped side by side: the
// session user, an administrator and a broker left out with their children in their places,
// the order kept and every node expanded.
TEST(SearchUserBloc, DialogOpeningShapesTheManyBranchesBelowTheSessionUser) {
    SearchUserHarness h;
    QList<UserHierarchyNode> branches;
    QStringList expected;
    for (int i = 1; i <= 12; ++i) {
        const QString id = QString::number(i);
        // Branch 4 is an administrator whose only child c40 takes its place among the roots.
        if (i == 4) {
            branches.append(fixtureNode(fixtureUser(id, "a" + id, "Admin"), {client("40")}));
            expected << "c40";
        } else if (i == 9) {
            // Only the broker itself is left out. Its master m90 moves up to the roots and keeps
            // c91 below it. The role is written in lower case here and still counts.
            branches.append(fixtureNode(fixtureUser(id, "b" + id, "broker"), {master("90", {client("91")})}));
            expected << "m90"
                     << ">c91";
        } else {
            branches.append(master(id, {client(id + "0")}));
            expected << "m" + id << ">c" + id + "0";
        }
    }
    h.get->answer = [&branches](const GetUserHierarchyParams&) {
        return treeOf({fixtureNode(fixtureUser("0", "me", "Admin"), branches)});
    };
    h.bloc.add(dialogOpening());
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    EXPECT_EQ(userNames(h.loaded().nodes), expected);
    // Still twelve, because both left-out branches have exactly one child to put in their place:
    // ten masters, c40 and m90.
    ASSERT_EQ(h.loaded().nodes.size(), 12);
    for (const UserHierarchyNode& node : h.loaded().nodes) {
        EXPECT_TRUE(node.isExpanded);
        for (const UserHierarchyNode& child : node.children)
            EXPECT_TRUE(child.isExpanded);
    }
}

TEST(SearchUserBloc, RootNameMatchingNobodyIsAnEmptyTree) {
    SearchUserHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) { return treeOf({master("1")}); };
    h.bloc.add(LoadUserHierarchyEvent{QStringLiteral("ghost"), false, false, false, true, {}, false});
    // A root name without a match must end in a loaded state, not in a failure. Without this
    // assertion the next check would also pass on the harness's empty fallback.
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    EXPECT_TRUE(h.loaded().nodes.isEmpty());
}

TEST(SearchUserBloc, MergeListsSharedUsersOnceAndMarksInactiveOnlyOnes) {
    UserHierarchyNode activeM1 = master("1", {client("2")});
    // Client 5 comes before client 2 here, yet the merged list shows c2 first: the active tree's
    // order leads and users found only in the inactive tree follow. Client 5 also claims to be
    // "Active", which the merge must overrule.
    UserHierarchyNode inactiveM1 = master("1", {client("5", "Active"), client("2")});
    UserHierarchyNode inactiveOnly = master("7", {client("8", "active")});
    // A blank id cannot identify a user, so these two are matched by name, ignoring outer spaces
    // and letter case. The entry of the active tree is kept, hence "Bob" and not " bob ".
    UserHierarchyNode nameOnly = fixtureNode(fixtureUser(" ", "Bob", "Client"));
    UserHierarchyNode nameOnlyAgain = fixtureNode(fixtureUser("", " bob ", "Client", "Active"));
    const UserHierarchyTreeResult merged = mergeSearchUserHierarchies(
        treeOf({activeM1, nameOnly}, {3, 10, 1, 2}), treeOf({inactiveM1, inactiveOnly, nameOnlyAgain}, {5, 4, 1, 6}));
    EXPECT_EQ(userNames(merged.roots), (QStringList{"m1", ">c2", ">c5", "Bob", "m7", ">c8"}));
    EXPECT_EQ(merged.roots[0].user.status, "Active");
    EXPECT_EQ(merged.roots[0].children[1].user.status, "In-Active"); // only in the inactive tree
    EXPECT_EQ(merged.roots[2].user.status, "In-Active");
    EXPECT_EQ(merged.roots[2].children[0].user.status, "In-Active");
    EXPECT_EQ(merged.counts, (UserHierarchyApiCounts{5, 10, 1, 6})); // the larger, not the sum
}

TEST(SearchUserBloc, MergeMatchesOnlyAmongSiblings) {
    // Client 2 sits below m1 in the first list and at the top in the second. Having different
    // parents, the two are not taken as one user, and c2 appears twice.
    const QList<UserHierarchyNode> merged = mergeSearchUserNodes(
        {master("1", {client("2")})}, {client("2"), fixtureNode(fixtureUser("3", "x", "Broker", "Blocked"))});
    EXPECT_EQ(userNames(merged), (QStringList{"m1", ">c2", "c2", "x"}));
    EXPECT_EQ(merged[1].user.status, "In-Active");
    EXPECT_EQ(merged[2].user.status, "Blocked"); // only "active" is turned into "In-Active"
}

TEST(SearchUserBloc, FailuresFallBackToCacheOrKeepWhatIsShown) {
    const UserHierarchyTreeResult server = treeOf({master("1"), master("2")});
    const Failure down(FailureKind::server, QStringLiteral("Server down"));

    { // cache-eligible failure: the owner's cached tree
        SearchUserHarness h;
        h.get->answer = [&](const GetUserHierarchyParams&) { return down; };
        h.cache->stored = treeOf({master("9")});
        // A forced load does not read the cache at its start, so m9 can only get on screen through
        // the fallback after the failure.
        h.bloc.add(LoadUserHierarchyEvent{std::nullopt, false, false, false, true, {}, false});
        ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
        EXPECT_EQ(userNames(h.loaded().nodes), QStringList{"m9"});
    }
    { // nothing loaded and nothing cached: the failure's message
        SearchUserHarness h;
        h.get->answer = [&](const GetUserHierarchyParams&) { return down; };
        h.bloc.add(dialogOpening());
        ASSERT_TRUE(waitUntil([&] { return h.bloc.state().status == LoadStatus::failure; }));
        EXPECT_EQ(h.bloc.state().errorMessage, QStringLiteral("Server down"));
    }
    { // a failed status change keeps the shown nodes and clears the busy flags
        SearchUserHarness h;
        bool fail = false;
        // The return type is spelled out because the lambda returns a failure on one path and a
        // tree on the other, and a deduced type needs both to be the same.
        h.get->answer = [&](const GetUserHierarchyParams&) -> Result<UserHierarchyTreeResult> {
            if (fail)
                return down;
            return server;
        };
        h.bloc.add(dialogOpening());
        ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
        fail = true;
        h.bloc.add(FilterUserHierarchyStatusEvent{QStringLiteral("inactive")});
        // The request count is part of the condition because isSearching alone could already be
        // false before the second request is made.
        ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() == 2 && !h.loaded().isSearching; }));
        EXPECT_EQ(userNames(h.loaded().nodes), (QStringList{"m1", "m2"}));
        EXPECT_FALSE(h.loaded().isRefreshing);
        // The filter keeps the newly chosen status although the nodes still come from the "active"
        // load.
        EXPECT_EQ(h.loaded().statusFilter, "inactive");
    }
    { // a failed reload without query or status, cache empty: back to the held tree
        SearchUserHarness h;
        bool fail = false;
        h.get->answer = [&](const GetUserHierarchyParams& p) -> Result<UserHierarchyTreeResult> {
            if (fail)
                return down;
            // Both status requests of a load without a query get the same two masters. The merge
            // matches them by id, so two nodes are shown and not four. The search for "m2" narrows
            // this to one, which makes the return to two visible.
            return p.searchQuery.isEmpty() ? server : treeOf({master("2")});
        };
        h.bloc.add(LoadUserHierarchyEvent{std::nullopt, false, false, false, true, {}, false});
        ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
        h.bloc.add(SearchUserQueryEvent{QStringLiteral("m2")});
        ASSERT_TRUE(waitUntil([&] { return h.loaded().nodes.size() == 1; }));
        fail = true;
        // The first load had neither query nor status and so saved its tree. Emptying the cache
        // leaves the tree held by the bloc as the only source of the two nodes.
        h.cache->stored.reset();
        h.bloc.add(SearchUserQueryEvent{QString()});
        ASSERT_TRUE(waitUntil([&] { return h.loaded().nodes.size() == 2; }));
        EXPECT_TRUE(h.loaded().searchQuery.isEmpty());
        EXPECT_FALSE(h.loaded().isSearching);
    }
}

TEST(SearchUserBloc, LocalFilterOfOneUsersSubtreeAndReloadOnClear) {
    SearchUserHarness h;
    h.cache->stored = treeOf({master("1", {master("2", {client("3")}), client("4")})});
    h.bloc.add(LoadUserHierarchyEvent{QStringLiteral("m1"), false, false, false, false, {}, false});
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    // The text is matched without outer spaces and letter case. The parents m1 and m2 stay so that
    // c3 can be reached, while c4 is dropped. The result is read without waiting, as this filter
    // works on the loaded tree and makes no request.
    h.bloc.add(SearchUserQueryEvent{QStringLiteral(" C3 ")});
    EXPECT_EQ(userNames(h.loaded().nodes), (QStringList{"m1", ">m2", ">>c3"}));
    EXPECT_TRUE(h.loaded().nodes[0].isExpanded);
    EXPECT_TRUE(h.get->calls.isEmpty());
    h.get->answer = [](const GetUserHierarchyParams&) { return treeOf({master("1", {client("4")})}); };
    h.bloc.add(SearchUserQueryEvent{QString()});
    // Clearing the text loads again from the server with two requests, one for each status, and
    // keeps m1 as the root. The new answer has no m2, so the final list cannot come from the
    // cached tree.
    ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() == 2 && !h.loaded().isRefreshing; }));
    EXPECT_EQ(h.loaded().rootUserName, QStringLiteral("m1"));
    EXPECT_EQ(userNames(h.loaded().nodes), (QStringList{"m1", ">c4"}));
}

TEST(SearchUserBloc, ToggleFlipsEveryNodeOfTheIdAndSharesUntouchedSubtrees) {
    SearchUserHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) {
        // Id 5 appears below two different masters, and one toggle must flip both. The third
        // branch does not contain it and serves as the untouched one.
        return treeOf({master("1", {master("5", {client("6")})}), master("2", {master("5", {client("7")})}),
                       master("3", {client("8"), client("9")})});
    };
    h.bloc.add(LoadUserHierarchyEvent{std::nullopt, false, false, false, false, "active", false});
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    // A copy, because the toggle replaces the shown nodes. Copying a QList shares its storage,
    // which is what allows the pointer comparison below.
    const QList<UserHierarchyNode> before = h.loaded().nodes;
    h.bloc.add(ToggleNodeExpansionEvent{QStringLiteral("5")});
    const QList<UserHierarchyNode>& after = h.loaded().nodes;
    EXPECT_TRUE(after[0].children[0].isExpanded);
    EXPECT_TRUE(after[1].children[0].isExpanded);
    EXPECT_FALSE(after[0].isExpanded);
    // Equal data pointers mean the toggle did not rebuild or detach the child list of a branch
    // without the id.
    EXPECT_EQ(after[2].children.constData(), before[2].children.constData());
    EXPECT_TRUE(sameUserHierarchyNodes(h.loaded().hierarchyNodes, before));
}

// Two searches in flight: whichever order the replies come in, the newer query's tree is shown
// and no busy flag stays up.
TEST(SearchUserBloc, StaleSearchReplyIsDroppedWhateverItsOrder) {
    // Even rounds release the newer reply first, odd rounds the older one. The many repetitions
    // vary the timing between the worker and the event loop.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        SearchUserHarness h;
        h.get->answer = [](const GetUserHierarchyParams& p) {
            if (p.searchQuery == u"old")
                return treeOf({master("1")});
            if (p.searchQuery == u"new")
                return treeOf({master("2")});
            return treeOf({master("1"), master("2")});
        };
        h.bloc.add(dialogOpening());
        ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
        // Set only after the first load, so held contains just the two searches: index 0 is "old"
        // and index 1 is "new". Each makes one request because the "active" filter is still set.
        h.get->hold = true;
        h.bloc.add(SearchUserQueryEvent{QStringLiteral("old")});
        h.bloc.add(SearchUserQueryEvent{QStringLiteral("new")});
        ASSERT_EQ(h.get->held.size(), 2);
        const bool newFirst = round % 2 == 0;
        h.get->held[newFirst ? 1 : 0].release();
        drainEvents();
        h.get->held[newFirst ? 0 : 1].release();
        // The tree is shaped on a worker: the state settles once its result is back.
        ASSERT_TRUE(waitUntil([&] { return !h.loaded().isSearching; }));
        // Gives a late result of the older search the chance to arrive before the checks, so that
        // it would be noticed if it replaced the newer tree.
        drainEvents();
        EXPECT_EQ(userNames(h.loaded().nodes), QStringList{"m2"});
        EXPECT_EQ(h.loaded().searchQuery, "new");
        EXPECT_FALSE(h.loaded().isSearching);
    }
}

TEST(SearchUserBloc, ActiveAndInactiveRequestsRunTogether) {
    SearchUserHarness h;
    h.get->hold = true;
    h.get->answer = [](const GetUserHierarchyParams& p) {
        return p.status == u"active" ? treeOf({master("1")}, {1, 0, 0, 0}) : treeOf({master("2")}, {3, 0, 0, 0});
    };
    h.bloc.add(LoadUserHierarchyEvent{std::nullopt, false, false, false, true, {}, false});
    ASSERT_EQ(h.get->held.size(), 2); // both started before either answered
    // Released in the reverse of the order they started in. The merged tree must still list m1
    // from the active reply first.
    h.get->held[1].release();
    h.get->held[0].release();
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    EXPECT_EQ(userNames(h.loaded().nodes), (QStringList{"m1", "m2"}));
    // The replies report 1 and 3, and the larger one is shown, not the sum of 4.
    EXPECT_EQ(h.loaded().apiCounts.adminCount, 3);
    // The merged tree is saved once, not once for each reply.
    EXPECT_EQ(h.cache->saves, 1);
}

} // namespace
} // namespace brakenvale
