/*
 * Drives the inactive user list, the plain user list and the nested users through their blocs,
 * with a fake repository behind the real use cases. A test adds an event, lets the fake answer at
 * once or holds the reply back until release(), and then checks the resulting state. Holding
 * replies makes the in-between states visible and lets a test choose the order in which
 * overlapping requests finish. Most other events need a loaded list, so tests begin with a load
 * unless its absence is the point.
 */
#include "features/user_directory/presentation/inactive_user_list_bloc.h"
#include "features/user_directory/presentation/user_list_bloc.h"

#include "tests/features/users/user_screens_fixtures.h"
#include "tests/support/run_task.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

// The repository-backed use cases share one fake, so a reply set on it reaches the bloc whichever
// use case asks. The initializers are matched by position and must follow the field order of
// InactiveUserListUseCases.
InactiveUserListUseCases useCasesOver(const std::shared_ptr<FakeUserRepository>& repo) {
    return {std::make_shared<GetUsersWithFilters>(repo), std::make_shared<GetUserTypes>(),
            std::make_shared<GetUserStatuses>(),         std::make_shared<ExportUsersToPdf>(repo),
            std::make_shared<ExportUsersToExcel>(repo),  std::make_shared<UpdateUserActiveStatus>(repo),
            std::make_shared<UpdateUserLockStatus>(repo)};
}

// The order is fixed because tests index into it: position 0 is user 1, position 1 is user 2.
QList<User> threeUsers(const QString& status = QStringLiteral("In-Active")) {
    return {fixtureUser("1", "ann", "Client", status), fixtureUser("2", "bob", "Master", status),
            fixtureUser("3", "cy", "Client", status)};
}

// Couples the fake, the bloc and a record of the states it passed through. The fake has to be
// declared before the bloc, since members are initialized in declaration order and the bloc's use
// cases are built from it.
struct InactiveHarness {
    std::shared_ptr<FakeUserRepository> repo = std::make_shared<FakeUserRepository>();
    InactiveUserListBloc bloc{useCasesOver(repo)};
    QList<InactiveUserListState> seen;
    InactiveHarness() {
        // The users come back with whatever status was asked for, so a loaded list agrees with its
        // filter from the start.
        repo->users = [](const UserFilterParams& p) { return threeUsers(p.status); };
        // Records a copy of the state at each change, so that passing states such as loading can
        // still be checked after the bloc has moved on.
        QObject::connect(&bloc, &StateHolder::stateChanged, &bloc, [this] { seen.append(bloc.state()); });
    }
    // Dereferences the bloc's pointer, which is null while no list is loaded, for instance during
    // a reload. Call it once a wait or a null check has shown that the list is there.
    const InactiveUserListState& loaded() const { return *bloc.loaded(); }
    void load(const QString& status, std::optional<qint64> profileId = std::nullopt) {
        // The name carries spaces on purpose: the load test expects it back as plain ann.
        bloc.add(LoadInactiveUsersEvent{std::nullopt, status, QStringLiteral(" ann "), profileId, true});
        ASSERT_TRUE(waitUntil([&] { return bloc.loaded() != nullptr; }));
    }
};

QStringList ids(const QList<User>& users) {
    QStringList out;
    for (const User& u : users)
        out << u.id;
    return out;
}

TEST(InactiveUserListBloc, LoadAsksForTheFilterAndKeepsTheChosenUser) {
    const struct {
        std::optional<qint64> profileIn, profileOut;
    } cases[] = {{std::nullopt, std::nullopt}, {0, std::nullopt}, {-3, std::nullopt}, {42, 42}};
    for (const auto& c : cases) {
        InactiveHarness h;
        h.load(QStringLiteral("In-Active"), c.profileIn);
        ASSERT_EQ(h.repo->filterCalls.size(), 1);
        // The request and the state are both checked, because the state could show the right
        // filter even if the repository had been asked for something else.
        EXPECT_EQ(h.repo->filterCalls[0].status, "In-Active");
        EXPECT_TRUE(h.repo->filterCalls[0].useAdminEndpoint);
        EXPECT_EQ(h.repo->filterCalls[0].profileId, c.profileOut);
        EXPECT_EQ(h.loaded().profileId, c.profileOut);
        EXPECT_EQ(h.loaded().userName, QStringLiteral("ann"));
        EXPECT_EQ(h.loaded().totalRecords, 3);
        EXPECT_EQ(h.loaded().userStatuses, (QStringList{"Active", "In-Active"}));
        // The loading state comes first, before any list is shown.
        EXPECT_EQ(h.seen.first().status, LoadStatus::loading);
    }
}

// Whether a toggled user stays on screen under each status filter.
TEST(InactiveUserListBloc, StatusToggleKeepsOrRemovesTheRowByFilter) {
    const struct {
        const char* filter;
        bool activate;
        bool stays;
        const char* message;
    } cases[] = {
        {"In-Active", false, true, "User deactivated successfully"},
        {"In-Active", true, false, "User activated successfully"},
        {"Active", false, false, "User deactivated successfully"},
        {"Active", true, true, "User activated successfully"},
        {"All", true, true, "User activated successfully"},
        {"", false, true, "User deactivated successfully"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + (c.activate ? " activate" : " deactivate"));
        InactiveHarness h;
        h.load(QString::fromLatin1(c.filter));
        h.bloc.add(ToggleInactiveUserStatusEvent{QStringLiteral("2"), c.activate});
        // The message arrives with the reply, so waiting for it makes sure the toggle is finished
        // before the lists are read.
        ASSERT_TRUE(waitUntil([&] { return h.loaded().statusActionMessage.has_value(); }));
        EXPECT_EQ(*h.loaded().statusActionMessage, c.message);
        EXPECT_FALSE(h.loaded().statusActionFailed);
        EXPECT_TRUE(h.loaded().statusUpdatingUserIds.isEmpty());
        // The total goes down along with the shown rows, from 3 to 2, when the user leaves the
        // list.
        EXPECT_EQ(h.loaded().totalRecords, c.stays ? 3 : 2);
        EXPECT_EQ(ids(h.loaded().filteredUsers).contains("2"), c.stays);
        // The unfiltered list keeps the user in place with the new status, even when the row has
        // left the filtered one. Index 1 therefore still finds user 2.
        EXPECT_EQ(h.loaded().allUsers[1].status, c.activate ? "Active" : "In-Active");
    }
}

TEST(InactiveUserListBloc, LockKeepsTheRowAndAFailureKeepsTheLists) {
    InactiveHarness h;
    // With toggles held, the reply waits for release(), which leaves time to see the row marked as
    // updating.
    h.repo->holdToggles = true;
    h.load(QStringLiteral("In-Active"));
    h.bloc.add(ToggleInactiveUserLockEvent{QStringLiteral("1"), true});
    // No wait is needed here: the mark is set while the event is being added, before any reply.
    EXPECT_TRUE(h.loaded().lockUpdatingUserIds.contains("1")) << "the row shows its spinner";
    h.repo->heldToggles[0].release();
    ASSERT_TRUE(waitUntil([&] { return h.loaded().lockUpdatingUserIds.isEmpty(); }));
    // Locking changes the user in both lists and removes nothing, since the filter looks at the
    // status and not at the lock.
    EXPECT_TRUE(h.loaded().filteredUsers[0].isLocked);
    EXPECT_TRUE(h.loaded().allUsers[0].isLocked);
    EXPECT_EQ(h.loaded().totalRecords, 3);
    EXPECT_EQ(h.loaded().statusActionMessage, QStringLiteral("User locked successfully"));

    // The failure is put in place before the toggle is sent, so that the second reply carries it.
    // That toggle has index 1 below, because the released one keeps its place in heldToggles.
    h.repo->toggleReply = Failure(FailureKind::server, QStringLiteral("Not in your tree"));
    h.bloc.add(ToggleInactiveUserStatusEvent{QStringLiteral("3"), true});
    h.repo->heldToggles[1].release();
    ASSERT_TRUE(waitUntil([&] { return h.loaded().statusActionFailed; }));
    EXPECT_EQ(h.loaded().statusActionMessage, QStringLiteral("Not in your tree"));
    // A successful activation would have removed user 3 under this filter. After the failure the
    // row stays, and its updating mark is cleared as well.
    EXPECT_EQ(ids(h.loaded().filteredUsers), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(h.loaded().statusUpdatingUserIds.isEmpty());
}

TEST(InactiveUserListBloc, ToggleAnsweredDuringAReloadIsDroppedAndPatchesTheNewListsOtherwise) {
    InactiveHarness h;
    h.load(QStringLiteral("In-Active"));
    // The holds are switched on after the first load, so that load completes normally and the
    // reload below becomes held[0].
    h.repo->holdToggles = true;
    h.repo->hold = true;
    h.bloc.add(ToggleInactiveUserLockEvent{QStringLiteral("1"), true});
    h.bloc.add(LoadInactiveUsersEvent{std::nullopt, QStringLiteral("In-Active"), std::nullopt, std::nullopt, true});
    h.repo->heldToggles[0].release();
    drainEvents();
    // The toggle's reply arrived while no list was loaded. It must not bring back the old list or
    // end the loading state early.
    EXPECT_EQ(h.bloc.state().status, LoadStatus::loading);
    h.repo->held[0].release();
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    // The fake still returns user 1 unlocked, so false here shows that the dropped reply was not
    // stored up and applied afterwards.
    EXPECT_FALSE(h.loaded().filteredUsers[0].isLocked);
    // The reloaded list starts without updating marks. Otherwise row 1 would keep its spinner, as
    // its reply has already been dropped.
    EXPECT_TRUE(h.loaded().lockUpdatingUserIds.isEmpty());

    // A toggle sent before a reload that completes first patches the reloaded lists.
    h.bloc.add(ToggleInactiveUserLockEvent{QStringLiteral("2"), true});
    h.bloc.add(LoadInactiveUsersEvent{std::nullopt, QStringLiteral("In-Active"), std::nullopt, std::nullopt, true});
    h.repo->held[1].release();
    ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
    // This time the list is back before the toggle is answered, so the reply finds a loaded state.
    // The change lands in the new list, on user 2 at position 1.
    h.repo->heldToggles[1].release();
    ASSERT_TRUE(waitUntil([&] { return h.loaded().statusActionMessage.has_value(); }));
    EXPECT_TRUE(h.loaded().filteredUsers[1].isLocked);
}

// Two loads in flight (another status chosen): the newer one's list is shown whatever the
// order of the replies.
TEST(InactiveUserListBloc, StaleLoadReplyIsDroppedWhateverItsOrder) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        InactiveHarness h;
        // The two filters give different users, so the list on screen tells which load it came
        // from.
        h.repo->users = [](const UserFilterParams& p) {
            return p.status == u"Active" ? QList<User>{fixtureUser("9", "zed", "Client")} : threeUsers();
        };
        h.repo->hold = true;
        h.bloc.add(LoadInactiveUsersEvent{std::nullopt, QStringLiteral("In-Active"), std::nullopt, std::nullopt, true});
        h.bloc.add(LoadInactiveUsersEvent{std::nullopt, QStringLiteral("Active"), std::nullopt, std::nullopt, true});
        // Both requests must be out at the same time, or there would be no race to test. The
        // releases below also index both.
        ASSERT_EQ(h.repo->held.size(), 2);
        // Even rounds answer the newer load first, odd rounds the older one. Draining in between
        // lets the first reply be handled fully before the second arrives.
        const bool newerFirst = round % 2 == 0;
        h.repo->held[newerFirst ? 1 : 0].release();
        drainEvents();
        h.repo->held[newerFirst ? 0 : 1].release();
        drainEvents();
        ASSERT_NE(h.bloc.loaded(), nullptr);
        // The filter shown has to belong to the same load as the list, so the two are checked
        // together.
        EXPECT_EQ(h.loaded().selectedUserStatus, "Active");
        EXPECT_EQ(ids(h.loaded().filteredUsers), QStringList{"9"});
    }
}

TEST(InactiveUserListBloc, SortsByEveryColumnKey) {
    // The three users are set up so that the columns give different orders. User b has no login id
    // and no last login, which shows where missing values go.
    User a = fixtureUser("1", "alice", "Master");
    a.isLocked = true;
    a.loginId = "200";
    a.lastLoginDt = QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::LocalTime);
    a.createdDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0), Qt::UTC);
    a.serverName = "Zeta";
    User b = fixtureUser("2", "Bob", "Client");
    b.createdDate = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    // Only the server's id is set here, and c has no server at all. The id stands in for the
    // missing name, so the ascending order is empty text, 7, Zeta, which is 3, 2, 1.
    b.serverId = "7";
    User c = fixtureUser("3", "carl", "Admin");
    c.loginId = "100";
    c.lastLoginDt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::LocalTime);
    c.createdDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC);
    const QList<User> users{a, b, c};
    const struct {
        const char* column;
        bool ascending;
        QStringList order;
    } cases[] = {
        {"userName", true, {"2", "1", "3"}}, // capitals before small letters
        {"userName", false, {"3", "1", "2"}},   {"type", true, {"3", "2", "1"}},
        {"loginId", true, {"2", "3", "1"}},                                                   // none as empty text
        {"locked", true, {"2", "3", "1"}},                                                    // unlocked first
        {"createdDate", true, {"2", "1", "3"}}, {"lastLoginDateTime", true, {"2", "3", "1"}}, // never signed in first
        {"server", true, {"3", "2", "1"}},      {"nonsense", true, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.ascending ? " up" : " down"));
        // The sort can be called directly on a list, without a bloc or a load. An unknown column
        // leaves the order as it is.
        EXPECT_EQ(ids(InactiveUserListBloc::sortedUsers(users, QString::fromLatin1(c.column), c.ascending)), c.order);
    }
    InactiveHarness h;
    h.repo->users = [&](const UserFilterParams&) { return users; };
    h.load(QStringLiteral("In-Active"));
    // Through the event, an unknown column is still recorded with its direction, but the list is
    // not reversed for the descending order.
    h.bloc.add(SortInactiveByColumnEvent{QStringLiteral("nonsense"), false});
    EXPECT_EQ(h.loaded().sortColumn, QStringLiteral("nonsense"));
    EXPECT_FALSE(h.loaded().sortAscending);
    EXPECT_EQ(ids(h.loaded().allUsers), (QStringList{"1", "2", "3"}));
    h.bloc.add(SelectInactiveUserEvent{QStringLiteral("2")});
    EXPECT_EQ(h.loaded().selectedUserId, QStringLiteral("2"));
}

TEST(InactiveUserListBloc, EventsBeforeTheFirstLoadChangeNothing) {
    InactiveHarness h;
    h.bloc.add(SortInactiveByColumnEvent{QStringLiteral("userName"), true});
    h.bloc.add(SelectInactiveUserEvent{QStringLiteral("1")});
    h.bloc.add(ToggleInactiveUserLockEvent{QStringLiteral("1"), true});
    h.bloc.add(ToggleInactiveUserStatusEvent{QStringLiteral("1"), true});
    h.bloc.add(ResetInactiveFiltersEvent{});
    h.bloc.add(ExportInactiveToExcelEvent{});
    drainEvents();
    // No state change at all is expected, not even a failure message, and no toggle may reach the
    // repository.
    EXPECT_TRUE(h.seen.isEmpty());
    EXPECT_TRUE(h.repo->lockCalls.isEmpty());
    EXPECT_TRUE(h.repo->statusCalls.isEmpty());
}

TEST(InactiveUserListBloc, ExportsSavedCancelledOrFailed) {
    const struct {
        const char* name;
        Result<std::optional<QString>> reply;
        // The number of states tells the outcomes apart. Saved and failed pass through exporting,
        // the outcome and the list again, which makes three; a cancelled export has no outcome to
        // report, which makes two.
        int states;
    } cases[] = {
        {"saved", std::optional<QString>(QStringLiteral("/tmp/u.xlsx")), 3},
        {"cancelled: neither success nor failure", std::optional<QString>(), 2},
        {"failed", ExportFailure(QStringLiteral("Disk full")), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InactiveHarness h;
        h.load(QStringLiteral("In-Active"));
        // This has to be a copy. A reference would follow the bloc's state and make the comparison
        // below meaningless.
        const InactiveUserListState before = h.loaded();
        // Drops the states recorded by the load, so that the count covers the export alone.
        h.seen.clear();
        h.repo->exportReply = c.reply;
        h.bloc.add(ExportInactiveToExcelEvent{});
        ASSERT_TRUE(waitUntil([&] { return h.bloc.loaded() != nullptr; }));
        EXPECT_EQ(h.seen.size(), c.states);
        EXPECT_TRUE(h.seen.first().exportingFormat.has_value());
        // Whatever the outcome, the list returns exactly as it was, with its filter, sorting and
        // selection.
        EXPECT_EQ(h.loaded(), before);
        EXPECT_EQ(h.repo->exported, 3);
    }
}

TEST(InactiveUserListBloc, ResetReloadsInactiveUsersAndClearsTheChoice) {
    InactiveHarness h;
    h.load(QStringLiteral("Active"), 5);
    // The sort is set before the reset to show that it outlives it, while the status, profile and
    // user name are cleared.
    h.bloc.add(SortInactiveByColumnEvent{QStringLiteral("userName"), false});
    h.bloc.add(ResetInactiveFiltersEvent{});
    ASSERT_TRUE(
        waitUntil([&] { return h.repo->filterCalls.size() == 2 && h.loaded().selectedUserStatus == u"In-Active"; }));
    EXPECT_EQ(h.repo->filterCalls[1].status, "In-Active");
    EXPECT_EQ(h.repo->filterCalls[1].profileId, std::nullopt);
    EXPECT_EQ(h.loaded().profileId, std::nullopt);
    EXPECT_EQ(h.loaded().userName, std::nullopt);
    EXPECT_EQ(h.loaded().sortColumn, QStringLiteral("userName")); // the sort stays
}

// The fields are again filled by position, here with GetUsers in front and without the two
// toggles.
UserListUseCases userListUseCases(const std::shared_ptr<FakeUserRepository>& repo) {
    return {std::make_shared<GetUsers>(repo),         std::make_shared<GetUsersWithFilters>(repo),
            std::make_shared<GetUserTypes>(),         std::make_shared<GetUserStatuses>(),
            std::make_shared<ExportUsersToPdf>(repo), std::make_shared<ExportUsersToExcel>(repo)};
}

TEST(UserListBloc, LoadsResetsAndExportsBackToTheSameList) {
    auto repo = std::make_shared<FakeUserRepository>();
    UserListBloc bloc(userListUseCases(repo));
    QList<UserListState> seen;
    QObject::connect(&bloc, &StateHolder::stateChanged, &bloc, [&] { seen.append(bloc.state()); });
    bloc.add(ResetFiltersEvent{});
    bloc.add(ExportToPdfEvent{});
    bloc.add(SortByColumnEvent{});
    drainEvents();
    // A reset does not count as a first load: like the export and the sort, it is ignored until
    // LoadUsersEvent has brought a list.
    EXPECT_TRUE(seen.isEmpty()) << "nothing before a list is loaded";
    bloc.add(LoadUsersEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    // The fake has no users set up yet, and an empty list still counts as loaded.
    EXPECT_EQ(bloc.state().totalRecords, 0);
    EXPECT_EQ(bloc.state().userTypes, (QStringList{"Master", "Client"}));
    // From here on the fake returns three users, so the total of 3 below shows that the reset
    // fetched the list again and did not just clear the filters.
    repo->users = [](const UserFilterParams&) { return threeUsers(); };
    bloc.add(ResetFiltersEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().totalRecords == 3; }));
    seen.clear();
    bloc.add(ExportToPdfEvent{});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    // The outcome is a passing state: it appears second and the plain list follows it, so it has
    // to be read from the record and not from the bloc.
    ASSERT_TRUE(seen[1].exported.has_value());
    EXPECT_EQ(seen[1].exported->message, "PDF exported successfully");
    EXPECT_EQ(seen[2].status, LoadStatus::loaded);
    EXPECT_EQ(seen[2].totalRecords, 3);
}

TEST(NestedUsersBloc, LoadsTheMastersBelowAParent) {
    auto repo = std::make_shared<FakeUserRepository>();
    NestedUsersBloc bloc(std::make_shared<GetNestedUsers>(repo));
    bloc.add(LoadNestedUsers{QStringLiteral("7"), false});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    // The expected name contains the parent id 7 from the event, which ties the list to the parent
    // that was asked for.
    EXPECT_EQ(bloc.state().users.first().userName, "under-7");
}

} // namespace
} // namespace brakenvale
