/*
 * Runs the inactive user list page against an in-memory repository and checks which requests leave
 * it and what its table, count and messages then show. PageHarness builds a page in a window; a
 * test then acts through the filter bar, the tap methods or the bloc, and waits, because replies
 * arrive on later turns of the event loop. The repository records its calls, answers lists through
 * a replaceable function and can hold toggles back, so the state between request and reply can be
 * read. Two tests put a real shared user filter behind the bar. The last test builds no page and
 * compares the column descriptions with the bloc's sort.
 */
#include "features/user_directory/presentation/desktop/inactive_user_list_page.h"

#include "features/user_directory/presentation/desktop/inactive_user_columns.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/users/user_screens_fixtures.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"
#include "tests/support/table_columns.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTest>

#include <map>
#include <variant>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

// Filter options with two fixed users and nothing to load: attach fills the bar's user field at
// once and returns no feed, and resetUsers keeps the list as it is.
class FixedFilterOptions final : public BookFilterOptions {
public:
    BookFilterFeed* attach(ScreenFilterBar* bar, BookFilterUsers) override {
        bar->setItems(QString::fromLatin1(book_filter::kUser), {"Ann", "bob"});
        return nullptr;
    }
    // These ids are where the profile ids 11 and 12 expected from typed names come from. The names
    // must stay the same as those put into the bar by attach, or a name offered there would have
    // no profile.
    QList<BookFilterUser> users() const override { return {{"Ann", 11}, {"bob", 12}}; }
    void resetUsers() override {}
};

// The window is the page's parent and deletes it, so the page is held here as a plain pointer.
// Members are destroyed from last to first: the window goes, and the page with it, while options
// still exists.
struct PageHarness {
    // Outlives the window: the page lets go of its users through it as it closes.
    FixedFilterOptions options;
    std::unique_ptr<QWidget> window = makeWindow({1400, 800});
    std::shared_ptr<FakeUserRepository> repo = std::make_shared<FakeUserRepository>();
    InactiveUserListPage* page = nullptr;

    // Options passed in replace the fixed ones by pointer and stay the caller's, so a test
    // declares them before the harness to have them outlive the page.
    explicit PageHarness(BookFilterOptions* shared = nullptr) {
        // Tests assign another function to users after the harness is built and still get the
        // page's first list from it. They rely on the first request being answered once the event
        // loop runs, not inside the constructor.
        repo->users = [](const UserFilterParams& p) {
            QList<User> out;
            // The comparison ignores case but needs the whole word: "Active" gives an empty list,
            // while "In-Active" goes on to the two users. That is how a test reaches the empty
            // table by changing the status alone.
            if (p.status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
                return out;
            User a = fixtureUser("1", "ann", "Client", "In-Active");
            a.loginId = "5001";
            a.createdDate = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
            User b = fixtureUser("2", "bob", "Master", "In-Active");
            b.createdDate = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
            b.lastLoginDt = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
            out << a << b;
            return out;
        };
        InactiveUserListPageContext context;
        // The use cases that take a repository share this one, so list requests and switch changes
        // are recorded in the same object and a test can count them there.
        context.bloc = std::make_unique<InactiveUserListBloc>(InactiveUserListUseCases{
            std::make_shared<GetUsersWithFilters>(repo), std::make_shared<GetUserTypes>(),
            std::make_shared<GetUserStatuses>(), std::make_shared<ExportUsersToPdf>(repo),
            std::make_shared<ExportUsersToExcel>(repo), std::make_shared<UpdateUserActiveStatus>(repo),
            std::make_shared<UpdateUserLockStatus>(repo)});
        context.filterOptions = shared ? shared : &options;
        context.useAdminEndpoint = true;
        // The context owns the bloc through a unique_ptr and has to be moved; it is of no use
        // after this line. Tests reach the bloc through the page instead.
        page = new InactiveUserListPage(std::move(context), window.get());
        page->resize(1380, 700);
        page->show();
    }
    // Waits for the page to switch to the named area: "table", "empty" or "error" in these tests.
    // Callers assert the result, so a page that does not get there ends the test before later
    // lines read contents that were never built.
    bool shows(const char* what) {
        return waitUntil([&] { return page->areaShown() == QLatin1String(what); });
    }
};

TEST(InactiveUserListPage, StartsWithInactiveUsersThroughTheAdminList) {
    PageHarness h;
    // Read before any waiting, while the first request is still unanswered; one turn of the event
    // loop earlier or later matters here.
    EXPECT_EQ(h.page->areaShown(), "loader");
    ASSERT_TRUE(h.shows("table"));
    // Opening the page must cost exactly one request, so setting the bar's starting status may not
    // cause a second. The assertion also guards the reads of index 0 that follow.
    ASSERT_EQ(h.repo->filterCalls.size(), 1);
    EXPECT_EQ(h.repo->filterCalls[0].status, "In-Active");
    EXPECT_TRUE(h.repo->filterCalls[0].useAdminEndpoint);
    EXPECT_EQ(h.repo->filterCalls[0].userType, std::nullopt);
    EXPECT_EQ(h.page->recordCount()->count(), 2);
    EXPECT_EQ(h.page->filterBar()->filters().value("userStatus"), "In-Active");
    // Qt's tester checks the model's indexes, parents and counts when it is built and again on the
    // model's signals, so a broken model is reported even where the row count is right.
    QAbstractItemModelTester tester(&h.page->table()->model());
    EXPECT_EQ(h.page->table()->model().rowCount(), 2);
    GalleryShots shots;
    EXPECT_TRUE(shots.save(h.page, QStringLiteral("inactive_user_page")));
}

TEST(InactiveUserListPage, ViewResolvesTheProfileByNameAndResetGoesBack) {
    PageHarness h;
    ASSERT_TRUE(h.shows("table"));
    const struct {
        const char* typed;
        std::optional<qint64> profile;
    } cases[] = {{"bob", 12}, {"Ann", 11}, {"Ghost", std::nullopt}};
    // "Ghost" belongs to no user and must give no profile at all, not 0 or the profile found by
    // the case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(h.page->resolvedProfileId(QString::fromLatin1(c.typed)), c.profile);
    }
    // No user is spelled "BOB", so the first look-up fails and the second, for "bob", gives 12.
    EXPECT_EQ(h.page->resolvedProfileId("BOB"), 12) << "as typed, then in lower case";
    // Setting the fields sends nothing by itself. The repository still has one call until
    // viewRequested, after which the second call carries the three choices together, with "bob"
    // turned into profile 12.
    h.page->filterBar()->setValue("user", "bob");
    h.page->filterBar()->setValue("userType", "Master");
    h.page->filterBar()->setValue("userStatus", "Active");
    Q_EMIT h.page->filterBar()->viewRequested();
    // Both conditions are needed: a call is recorded before its reply is shown, so the count can
    // reach 2 while the page is not yet showing the empty table.
    ASSERT_TRUE(waitUntil([&] { return h.repo->filterCalls.size() == 2 && h.page->areaShown() == "empty"; }));
    EXPECT_EQ(h.repo->filterCalls[1].profileId, 12);
    EXPECT_EQ(h.repo->filterCalls[1].userType, QStringLiteral("Master"));
    EXPECT_EQ(h.repo->filterCalls[1].status, "Active");
    // The empty text is worded after the status asked for. Here it speaks of active users; with
    // the page's starting status it reads "No inactive users found".
    auto* empty = h.page->table()->emptyState()->findChild<QLabel*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No active users found");

    // Reset asks for the list again without a press on View. It clears the user and the type, but
    // the status goes back to "In-Active" and not to blank, since that is the page's starting
    // choice.
    Q_EMIT h.page->filterBar()->resetRequested();
    ASSERT_TRUE(waitUntil([&] { return h.repo->filterCalls.size() == 3 && h.page->areaShown() == "table"; }));
    EXPECT_EQ(h.repo->filterCalls[2].status, "In-Active");
    EXPECT_EQ(h.repo->filterCalls[2].profileId, std::nullopt);
    EXPECT_EQ(h.page->filterBar()->filters().value("userStatus"), "In-Active");
    EXPECT_TRUE(h.page->filterBar()->filters().value("userType").isEmpty());
}

TEST(InactiveUserListPage, SwitchShowsASpinnerThenTheMessageOnceAndTheActivatedUserLeaves) {
    PageHarness h;
    ASSERT_TRUE(h.shows("table"));
    // Has to be set before the first tap. A toggle answered straight away could finish before the
    // test had read the busy cell.
    h.repo->holdToggles = true;
    const LiveTableRows<User>* rows = h.page->rows();
    ViewDataTableModel& model = h.page->table()->model();
    int resets = 0;
    // Connected after the first list is in the table, so filling the table is not counted and
    // resets stays at 0 unless a later change rebuilds the model.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    h.page->tapStatus("1");
    const int slot = rows->slotOfKey("1");
    const TableColumnDescriptions<User> columns = inactiveUserColumns();
    const ViewTableColumn statusColumn = columns.find(QStringLiteral("status"))->column;
    const ViewTableColumn lockedColumn = columns.find(QStringLiteral("locked"))->column;
    EXPECT_EQ(rows->cell(slot, statusColumn).text, "busy") << "a spinner in place of the switch";
    h.page->tapStatus("1"); // a second turn while it runs does nothing
    EXPECT_EQ(h.repo->statusCalls.size(), 1);
    // Held toggles keep their place in the order they were made: the status change is at index 0,
    // and the lock change further down is at index 1 even after this one is released.
    h.repo->heldToggles[0].release();
    // The row count and record count are read right after the message appears, with no further
    // wait, so the row has to be gone by the time the message is shown.
    ASSERT_TRUE(waitUntil([&] { return !h.page->shownMessages().isEmpty(); }));
    EXPECT_EQ(h.page->shownMessages(), QStringList{"User activated successfully"});
    EXPECT_EQ(model.rowCount(), 1) << "the activated user left the list";
    EXPECT_EQ(h.page->recordCount()->count(), 1);
    EXPECT_EQ(resets, 0) << "one row removed, no reset";

    h.page->tapLock("2");
    // The slot is looked up again by key, because a slot number taken before user 1 was removed
    // need not point at user 2 any more.
    EXPECT_EQ(rows->cell(rows->slotOfKey("2"), lockedColumn).text, "busy");
    h.repo->heldToggles[1].release();
    ASSERT_TRUE(waitUntil([&] { return h.page->shownMessages().size() == 2; }));
    EXPECT_EQ(h.page->shownMessages().last(), "User locked successfully");
    h.page->bloc().add(SelectInactiveUserEvent{"2"}); // a new state with the same message
    // Waiting for a condition cannot show that something does not happen. Pending events are run
    // first, so a second copy of the message would have had its chance to appear before the count
    // is checked.
    drainEvents();
    EXPECT_EQ(h.page->shownMessages().size(), 2) << "the same message is shown once";
    // Locking leaves the user inactive, so unlike the activated user this one stays in the list
    // and its switch turns from "busy" to "on".
    EXPECT_EQ(rows->cell(rows->slotOfKey("2"), lockedColumn).text, "on");
}

// A broker's list (here 5,000 users) is taken into the table a share per turn: the first rows show
// with the reply and the rest follow without a reset; changes made while they still come in (a sort,
// a user not yet shown locked) are made to the whole list: no user lost, shown twice or shown as it
// was before the change.
TEST(InactiveUserListPage, ALongListComesInOverTurnsAndAChangeMeanwhileCoversItWhole) {
    constexpr int kUsers = 5000;
    const auto longList = [](const UserFilterParams&) {
        QList<User> out;
        // Numbers are padded to five digits so that text order equals number order: u00002 comes
        // before u00010, where u10 would come before u2. The descending sort can then be checked
        // by its ends, key 5000 first and key 1 last.
        for (int i = 1; i <= kUsers; ++i)
            out << fixtureUser(QString::number(i), QStringLiteral("u%1").arg(i, 5, 10, QLatin1Char('0')), "Client",
                               "In-Active");
        return out;
    };
    for (const bool sortMeanwhile : {false, true}) {
        SCOPED_TRACE(sortMeanwhile ? "sorted and locked while the users come in" : "left to come in");
        PageHarness h;
        h.repo->users = longList;
        int firstShown = -1;
        int resets = 0;
        // Acts on the first loaded state and then ignores the rest. firstShown is set before the
        // events are added, because those events change the state and call this handler again;
        // without that it would connect and sort a second time.
        QObject::connect(&h.page->bloc(), &StateHolder::stateChanged, [&] {
            if (firstShown >= 0 || !h.page->bloc().loaded())
                return;
            ViewDataTableModel& model = h.page->table()->model();
            firstShown = model.rowCount();
            QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
            if (sortMeanwhile) {
                // Added from inside the handler, while part of the list is still outside the
                // table. The sort is descending by name and the lock names a user by key, so both
                // must work on the bloc's list and not just on the rows already shown.
                h.page->bloc().add(SortInactiveByColumnEvent{QStringLiteral("userName"), false});
                h.page->bloc().add(ToggleInactiveUserLockEvent{QStringLiteral("4000"), true});
            }
        });
        // The table pointer is tested first because this wait starts before the first reply, when
        // there may be no table yet.
        ASSERT_TRUE(waitUntil([&] { return h.page->table() && h.page->table()->model().rowCount() == kUsers; }));
        // The wait ends as soon as the count is right. Running the remaining events lets a late
        // share arrive, which would show up as rows beyond 5,000.
        drainEvents();
        const ViewDataTableModel& model = h.page->table()->model();
        EXPECT_GT(firstShown, 0) << "the first rows show with the reply";
        EXPECT_LT(firstShown, kUsers);
        ASSERT_EQ(model.rowCount(), kUsers);
        EXPECT_EQ(h.page->rows()->size(), kUsers);
        EXPECT_EQ(resets, 0);
        // A count of 5,000 would also come out with one user lost and another shown twice.
        // Gathering the keys in a set tells the two apart.
        QSet<QString> keys;
        for (int r = 0; r < model.rowCount(); ++r)
            keys.insert(model.rowKey(r));
        EXPECT_EQ(keys.size(), kUsers) << "each user once";
        EXPECT_EQ(model.rowKey(0), sortMeanwhile ? "5000" : "1");
        EXPECT_EQ(model.rowKey(kUsers - 1), sortMeanwhile ? "1" : "5000");
        EXPECT_EQ(h.page->recordCount()->count(), kUsers);
        ASSERT_NE(h.page->rows()->find("4000"), nullptr);
        // Rows that come in after the lock must carry the changed user and not the one from the
        // reply, which was made before the change.
        EXPECT_EQ(h.page->rows()->find("4000")->isLocked, sortMeanwhile);
    }
}

// The shared "Username" list follows the bar's status: the page starts by listing the inactive
// users, and another status lists that status's users.
TEST(InactiveUserListPage, UsernameListFollowsTheChosenStatus) {
    // Each object below refers to ones declared above it, so the order matters: the page closes
    // first, then the shared options, the cubit, and last the list that the source writes to.
    QList<UserFilterParams> asked;
    ViewUserFilterSession chosen;
    ViewUserFilterCubit::Sources sources;
    // The parameters are taken by value so that the coroutine keeps its own copy while suspended;
    // a reference could outlive what the caller passed.
    sources.filteredUsers = [&asked](UserFilterParams params) -> QCoro::Task<Result<QList<FilterUser>>> {
        asked.append(params);
        co_return QList<FilterUser>{{QStringLiteral("7"), params.status == u"Active" ? "live" : "gone", "CLIENT"}};
    };
    ViewUserFilterCubit users(sources, chosen);
    SourcedBookFilterOptions shared(bookFilterOptionSources(&users, nullptr, nullptr));
    PageHarness h(&shared);
    // Not loading is also true before anything has started, so the test first makes sure that a
    // request was made.
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty() && !users.state().isLoading; }));
    EXPECT_EQ(asked.first().status, "In-Active");
    EXPECT_EQ(users.state().usernames, QStringList{"gone"});
    AppDropdown* status = h.page->filterBar()->field("userStatus");
    ASSERT_NE(status, nullptr);
    h.page->filterBar()->setValue("userStatus", "Active");
    // The edit alone makes the name list reload; no viewRequested is sent. The source answers
    // "live" for "Active" and "gone" for other statuses, so the name shown tells which status was
    // asked for.
    Q_EMIT h.page->filterBar()->edited();
    ASSERT_TRUE(waitUntil([&] { return users.state().usernames == QStringList{"live"}; }));
    EXPECT_EQ(asked.last().status, "Active");
    EXPECT_TRUE(h.page->filterBar()->field("user")->isEnabled()) << "users of a status need no type";
}

// The page narrows the shared user filter to its status: it starts from an empty filter and
// leaves it empty, so the books neither see a choice from before nor keep the page's.
TEST(InactiveUserListPage, SharedUsernameFilterIsEmptiedWhenThePageOpensAndCloses) {
    ViewUserFilterSession chosen;
    ViewUserFilterCubit::Sources sources;
    sources.filteredUsers = [](UserFilterParams params) -> QCoro::Task<Result<QList<FilterUser>>> {
        co_return QList<FilterUser>{{QStringLiteral("7"), params.status == u"In-Active" ? "gone" : "live", "CLIENT"}};
    };
    ViewUserFilterCubit users(sources, chosen);
    SourcedBookFilterOptions shared(bookFilterOptionSources(&users, nullptr, nullptr));
    ViewUserFilterCubit::LoadRequest clients;
    clients.userType = QStringLiteral("Client");
    // Runs the load to its end before a user is selected, so that "live" is in the list. The
    // request sets no inactive status, hence the source's answer is "live".
    runTask(users.loadUsers(clients));
    users.selectUser(QStringLiteral("live"));
    ASSERT_EQ(chosen.username(), QStringLiteral("live")) << "a book chose a user before the page opened";

    // Held by pointer so the page can be closed in the middle of the test while the cubit and the
    // shared options stay alive to be looked at.
    auto h = std::make_unique<PageHarness>(&shared);
    // Checked without waiting: the old choice must be gone when the constructor returns, before
    // the new list has been loaded.
    EXPECT_EQ(chosen.username(), std::nullopt) << "the page starts without the books' choice";
    ASSERT_TRUE(waitUntil([&] { return users.state().usernames == QStringList{"gone"}; }));
    h->page->filterBar()->setValue("user", "gone");
    Q_EMIT h->page->filterBar()->edited();
    ASSERT_EQ(chosen.profileId(), 7);

    // Destroys the window and the page, which lets go of the shared filter through the options
    // pointer on its way out.
    h.reset();
    EXPECT_EQ(chosen.username(), std::nullopt) << "the page's choice goes with it";
    EXPECT_EQ(chosen.profileId(), std::nullopt);
    EXPECT_TRUE(users.state().usernames.isEmpty()) << "and so does its list of inactive users";
    EXPECT_EQ(users.lastLoadKey(), std::nullopt) << "the next book loads its own list";
}

TEST(InactiveUserListPage, EmptyAndErrorStates) {
    PageHarness h;
    h.repo->users = [](const UserFilterParams&) { return QList<User>{}; };
    ASSERT_TRUE(h.shows("empty"));
    auto* empty = h.page->table()->emptyState()->findChild<QLabel*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No inactive users found");
    // The return type is written out so that the body can return a bare Failure where a list is
    // otherwise expected.
    h.repo->users = [](const UserFilterParams&) -> Result<QList<User>> {
        return Failure(FailureKind::server, "Exception: offline");
    };
    Q_EMIT h.page->filterBar()->viewRequested();
    ASSERT_TRUE(h.shows("error"));
    // The failure's text reaches the page unchanged, with its "Exception: " prefix.
    EXPECT_EQ(h.page->errorText()->text(), "Exception: offline");
    EXPECT_TRUE(test::drawsNoSymbolGlyph(h.page)) << "the warning mark is an icon-font glyph";
    EXPECT_EQ(h.page->recordCount()->count(), 0);
}

// The table's columns in order, the export of its rows writes their cells' texts, and the state
// holder's order by each sortable column is a stable sort by the value that column shows (a user
// never logged in first); the switches read the user's flags, or "busy" while a request runs.
TEST(InactiveUserColumns, CellsExportAndTheHoldersOrderByColumn) {
    std::vector<User> users;
    // The remainders make values repeat, so that a sort has ties to keep in order: (i * 3) % 5
    // gives "user4" for both 3 and 8. Users 0, 3, 6 and 9 have no login id, and 0, 4 and 8 never
    // logged in.
    for (int i = 0; i < 10; ++i) {
        User u;
        u.id = QString::number(i);
        u.userName = QStringLiteral("user%1").arg((i * 3) % 5);
        u.type = i % 2 ? QStringLiteral("Client") : QStringLiteral("Master");
        u.name = QStringLiteral("N%1").arg((i * 7) % 4);
        if (i % 3)
            u.loginId = QString::number(100 + (i * 5) % 6);
        u.createdDate = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 11) % 4) * 60, Qt::UTC);
        if (i % 4)
            u.lastLoginDt = QDateTime::fromSecsSinceEpoch(1'700'100'000 + qint64((i * 13) % 5) * 60, Qt::UTC);
        u.isLocked = i % 3 == 1;
        u.status = i % 2 ? QStringLiteral("In-Active") : QStringLiteral("Active");
        users.push_back(u);
    }
    const TableColumnDescriptions<User> columns =
        inactiveUserColumns({.lockBusy = [](const QString& id) { return id == u"4"; }});
    EXPECT_EQ(columnIdsOf(columns.columns()), (QStringList{"userName", "loginId", "type", "name", "createdDate",
                                                           "lastLoginDateTime", "locked", "status"}));
    EXPECT_EQ(columnLabelsOf(columns.columns()), (QStringList{"USER NAME", "LOGIN ID", "ROLE", "NAME", "CREATED DATE",
                                                              "LAST LOGIN D/T", "LOCKED", "STATUS"}));
    expectExportShowsTheCells(columns, users);
    for (const User& u : users) {
        EXPECT_EQ(columns.cell(u, columns.find("locked")->column).text, u.id == u"4" ? u"busy"
                                                                        : u.isLocked ? u"on"
                                                                                     : u"off");
        EXPECT_EQ(columns.cell(u, columns.find("status")->column).text, u.isActive() ? u"on" : u"off");
    }
    using Key = std::variant<QString, QDateTime>;
    const QDateTime never = QDateTime::fromMSecsSinceEpoch(0);
    // A column's key has the same variant alternative for all users. That matters because variants
    // compare the alternative's index before the value. A missing login becomes the epoch, earlier
    // than the logins made above, and so sorts first when ascending.
    const std::map<QString, std::function<Key(const User&)>> shownValue{
        {"userName", [](const User& u) { return Key(u.userName); }},
        {"loginId", [](const User& u) { return Key(u.loginId.value_or(QString())); }},
        {"type", [](const User& u) { return Key(u.type); }},
        {"name", [](const User& u) { return Key(u.name); }},
        {"createdDate", [](const User& u) { return Key(u.createdDate); }},
        {"lastLoginDateTime", [never](const User& u) { return Key(u.lastLoginDt.value_or(never)); }},
    };
    for (const ViewTableColumn& c : columns.columns()) {
        if (!c.sortable)
            continue;
        // A column that becomes sortable needs an entry in shownValue, or the test stops here. The
        // locked and status columns have none, so they must stay unsortable.
        ASSERT_TRUE(shownValue.contains(c.id)) << c.id.toStdString();
        for (const bool ascending : {true, false}) {
            std::vector<User> expected = users;
            // Descending swaps the operands instead of reversing the ascending result, so ties
            // keep their first order both ways: users 3 and 8, both "user4", come as 3, 8 in
            // either direction.
            std::stable_sort(expected.begin(), expected.end(), [&](const User& a, const User& b) {
                const Key x = shownValue.at(c.id)(a);
                const Key y = shownValue.at(c.id)(b);
                return ascending ? x < y : y < x;
            });
            const QList<User> sorted =
                InactiveUserListBloc::sortedUsers(QList<User>(users.begin(), users.end()), c.id, ascending);
            EXPECT_EQ(columnIdsOf(sorted), columnIdsOf(expected)) << c.id.toStdString() << ascending;
            // The descriptions have a sort of their own, which must give the same order as the
            // bloc's, or rows would depend on which of the two sorted them.
            EXPECT_EQ(columnIdsOf(columns.sortedBy(users, c.id, ascending)), columnIdsOf(expected))
                << c.id.toStdString() << ascending;
        }
    }
}

} // namespace
} // namespace brakenvale
