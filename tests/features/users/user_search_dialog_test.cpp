/*
 * Drives the user search dialog through real widgets, with the hierarchy request replaced by a
 * fake whose reply each test writes. DialogHarness hands the dialog its dependencies, and the
 * dialog's bloc asks the fake for a tree, which the directory widget shapes into rows, chips and a
 * count badge. Tests set the reply before opening, because opening already sends the first
 * request. They then wait for the directory to show "rows" or "message", since replies and large
 * lists arrive through the event loop. Rows are compared as plain text built from the list model,
 * and the last test also covers the separate tree view.
 */
#include "features/user_directory/presentation/desktop/user_search_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_directory/create_user_dialog_header.h"
#include "features/user_directory/presentation/desktop/user_search_directory.h"
#include "features/user_directory/presentation/desktop/user_tree_view.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/user_screens_fixtures.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/hand_debounce_timer.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

// Stands in for the details dialog: a row's click lands here as a user name and the main master
// flag, so a test can tell that a click opened nothing as well as whom it opened.
class RecordingDetails final : public UserDetailsDialogOpener {
public:
    void open(QWidget*, const User& user, bool isMainMaster, UserDetailsDialogActions) override {
        opened.append({user.userName, isMainMaster});
    }
    QList<std::pair<QString, bool>> opened;
};

// The signed-in administrator "me" over two main masters, a sub master and clients.
UserHierarchyTreeResult adminDownline() {
    // The root "me" holds m1 (over m2 with client 3, and the inactive client 4), m5 and client 6,
    // which makes six users below the root. The counts run administrators, clients, main masters,
    // sub masters, so 3, 2 and 1 match the tree's clients 3, 4 and 6, masters 1 and 5, and sub
    // master 2.
    UserHierarchyNode me =
        fixtureNode(fixtureUser("0", "me", "Admin"),
                    {master("1", {master("2", {client("3")}), client("4", "In-Active")}), master("5"), client("6")});
    return {{me}, {1, 3, 2, 1}};
}

// Owns what one dialog needs for one test. The dependencies hold the address of this object and of
// its details member, so it has to stay in place and outlive the dialog. The destructor's body
// runs before any member is destroyed, so closing starts while these are still alive.
struct DialogHarness {
    std::unique_ptr<QWidget> window = makeWindow({1280, 900});
    std::shared_ptr<FakeGetUserHierarchy> get = std::make_shared<FakeGetUserHierarchy>();
    std::shared_ptr<SessionUserScope> scope = fixtureScope(QStringLiteral("me"));
    // Not owned: it points at the timer handed out last by makeTimer, and stays null until the
    // dialog asks for one.
    HandTimer* timer = nullptr;
    RecordingDetails details;
    CommonDialog* dialog = nullptr;
    // Copied into the dependencies by deps(), so it must be set before open(); a later change does
    // not reach a dialog already built.
    bool superAdmin = false;

    UserSearchDialogDeps deps() {
        UserSearchDialogDeps d;
        // The two shared pointers are copied into locals so that the bloc factory shares their
        // ownership and does not reach through the harness.
        auto g = get;
        auto s = scope;
        d.makeBloc = [g, s] { return std::make_unique<SearchUserBloc>(g, nullptr, s); };
        d.scope = scope;
        d.isSuperAdminSession = superAdmin;
        d.openers.details = &details;
        d.makeTimer = [this] {
            // The raw pointer is taken before ownership passes to the caller, which lets a test
            // fire the pause by hand while the dialog owns the timer.
            auto t = std::make_unique<HandTimer>();
            timer = t.get();
            return t;
        };
        return d;
    }
    // Returns null when no dialog was shown or when it has no such content, so a test that reads
    // the result at once relies on both being there.
    UserSearchContent* open() {
        dialog = UserSearchDialog::show(window.get(), deps());
        return dialog ? dialog->findChild<UserSearchContent*>() : nullptr;
    }
    ~DialogHarness() { CommonDialog::closeAll(window.get()); }
};

// Writes a row as "serial name|status", for example "1 Main M - (m1)|Active". A row without a
// serial starts with its name, as "SM - (m2)|Active" does, which is how the tests tell nested rows
// from numbered ones. Rows under a collapsed parent are not in the model's row count and so are
// absent here.
QStringList shownRows(UserSearchDirectory& d) {
    QStringList out;
    SearchUserListModel& m = d.model();
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r);
        const QVariant serial = m.data(i, SearchUserListModel::SerialRole);
        out << (serial.isValid() ? serial.toString() + u' ' : QString()) + m.data(i, Qt::DisplayRole).toString() +
                   u'|' + m.data(i, SearchUserListModel::StatusTextRole).toString();
    }
    return out;
}

TEST(UserSearchDialog, OpensLoadingThenShowsTheDownlineWithPrefixesAndSerials) {
    DialogHarness h;
    // The reply is held back so that the loading state can be looked at; without this the rows
    // might be there before the first check.
    h.get->hold = true;
    h.get->answer = [](const GetUserHierarchyParams&) { return adminDownline(); };
    UserSearchContent* content = h.open();
    ASSERT_NE(content, nullptr);
    // Attached before the reply is released, so the model's change from no rows to six happens
    // under the tester's eye.
    QAbstractItemModelTester tester(&content->directory().model());
    EXPECT_EQ(content->directory().bodyShown(), "loading");
    EXPECT_FALSE(content->directory().countBadge()->isVisibleTo(content));
    ASSERT_EQ(h.get->calls.size(), 1);
    // The first request asks for active users, yet the fake gives the same tree for any status.
    // That is why the inactive C4 still appears in the rows below.
    EXPECT_EQ(h.get->calls[0].status, "active");
    h.get->held[0].release();
    ASSERT_TRUE(waitUntil([&] { return content->directory().bodyShown() == "rows"; }));
    // "me" is left out; masters before clients; every node expanded.
    EXPECT_EQ(shownRows(content->directory()),
              (QStringList{"1 Main M - (m1)|Active", "SM - (m2)|Active", "CL - (C3)|Active", "CL - (C4)|Inactive",
                           "2 Main M - (m5)|Active", "3 CL - (C6)|Active"}));
    EXPECT_EQ(content->directory().countBadge()->text(), "6 users");
    // Compares the first six characters alone, which leaves whatever the button draws after the
    // label out of the check.
    EXPECT_EQ(content->directory().statusButton()->text().left(6), "Active");
    EXPECT_EQ(h.dialog->frameRect().size(), QSizeF(720, 640));
    EXPECT_FALSE(h.dialog->isResizable());

    GalleryShots shots;
    // The entrance is brought to its end before the picture is taken, so the saved image does not
    // depend on how far it had got.
    h.dialog->finishEntrance();
    EXPECT_TRUE(shots.save(h.dialog, QStringLiteral("search_user_dialog")));
}

TEST(UserSearchDialog, ChipsFilterLocallyAndAreDisabledAtZero) {
    DialogHarness h;
    UserHierarchyTreeResult tree = adminDownline();
    // The tree still contains sub master m2 while its count says zero. A chip that reads "0 Sub
    // Masters" and is disabled must therefore take its number from the reply's counts, not from
    // the rows.
    tree.counts = {0, 3, 2, 0}; // the server reports no sub master
    h.get->answer = [&](const GetUserHierarchyParams&) { return tree; };
    UserSearchContent* content = h.open();
    ASSERT_TRUE(waitUntil([&] { return content->directory().bodyShown() == "rows"; }));
    UserSearchDirectory& d = content->directory();
    auto* sub = d.chips()->findChild<QAbstractButton*>("chip_sub_master");
    auto* clients = d.chips()->findChild<QAbstractButton*>("chip_client");
    auto* admins = d.chips()->findChild<QAbstractButton*>("chip_admin");
    // The chips are looked up by object name, and a lookup that finds nothing gives null, so all
    // three are checked before use.
    ASSERT_TRUE(sub && clients && admins);
    EXPECT_EQ(sub->text(), "0 Sub Masters");
    EXPECT_FALSE(sub->isEnabled());
    EXPECT_FALSE(admins->isVisibleTo(content)); // not a super administrator's session
    QTest::mouseClick(sub, Qt::LeftButton);
    EXPECT_EQ(content->roleFilter(), std::nullopt);
    EXPECT_EQ(clients->text(), "3 Clients");
    QTest::mouseClick(clients, Qt::LeftButton);
    EXPECT_EQ(content->roleFilter(), UserHierarchyRoleFilter::client);
    // A role filter turns the tree into a flat list. C3 and C4 carry no serial in the tree, where
    // they sit below m1, but here they are numbered 1 and 2 and C6 becomes 3.
    EXPECT_EQ(shownRows(d), (QStringList{"1 CL - (C3)|Active", "2 CL - (C4)|Inactive", "3 CL - (C6)|Active"}));
    EXPECT_EQ(h.get->calls.size(), 1); // no request for a chip
    // A second click on the chosen chip takes the filter off, and all six rows return.
    QTest::mouseClick(clients, Qt::LeftButton);
    EXPECT_EQ(content->roleFilter(), std::nullopt);
    EXPECT_EQ(shownRows(d).size(), 6);
}

// A super administrator's tree with an inactive client, a locked one and an inactive master
// that leads to active users, each status's reply counted as the server counts its own tree
// (the signed-in root aside): the chips add up to the badge, the administrator among them.
TEST(UserSearchDialog, TheChipsAddUpToTheBadgeUnderEveryStatus) {
    DialogHarness h;
    h.superAdmin = true;
    // Locked but otherwise active: this user must be counted among the clients of the active
    // reply.
    User locked = fixtureUser("3", "c3", "Client");
    locked.isLocked = true;
    const auto me = [](QList<UserHierarchyNode> below) {
        return fixtureNode(fixtureUser("0", "me", "Super Admin"), std::move(below));
    };
    const auto inactiveMaster = [](QList<UserHierarchyNode> below) {
        return fixtureNode(fixtureUser("5", "m5", "Master", "In-Active"), std::move(below));
    };
    // The counts are again administrators, clients, main masters, sub masters. The inactive reply
    // gives 1 + 1 + 2 + 0 = 4 and the active one 1 + 2 + 2 + 1 = 6, the numbers the badge has to
    // show.
    h.get->answer = [&](const GetUserHierarchyParams& p) {
        if (p.status == u"inactive")
            return UserHierarchyTreeResult{
                {me({admin("1", {master("2", {client("4", "In-Active")}), inactiveMaster({})})})}, {1, 1, 2, 0}};
        // The inactive master is listed as the way to its active sub master.
        return UserHierarchyTreeResult{
            {me({admin("1", {master("2", {fixtureNode(locked)}), inactiveMaster({master("6", {client("7")})})})})},
            {1, 2, 2, 1}};
    };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    // Adds the leading number of the chips on view, so "2 Clients" gives 2. A chip that is hidden
    // or not found adds nothing.
    const auto chipSum = [&] {
        qint64 sum = 0;
        for (const char* name : {"chip_admin", "chip_main_master", "chip_sub_master", "chip_client"})
            if (auto* chip = d.chips()->findChild<QAbstractButton*>(name); chip && chip->isVisibleTo(content))
                sum += chip->text().section(u' ', 0, 0).toLongLong();
        return sum;
    };
    const auto badge = [&] { return d.countBadge()->text().section(u' ', 0, 0).toLongLong(); };
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    EXPECT_EQ(badge(), 6) << "the administrator, two masters, their sub master and two clients";
    EXPECT_EQ(chipSum(), badge());
    // A pair is a status menu entry and the badge number it must lead to; another status can be
    // covered by adding a pair and a reply for it.
    for (const auto& [choice, users] : {std::pair{"Inactive", 4}}) {
        SCOPED_TRACE(choice);
        // The request count from before the click tells the new reply from the old one. The body
        // already shows "rows" at this point, so waiting for that alone would end at once.
        const qsizetype before = h.get->calls.size();
        for (QAction* a : d.statusMenu()->actions())
            if (a->text() == QLatin1String(choice))
                a->trigger();
        ASSERT_TRUE(waitUntil([&] {
            return h.get->calls.size() > before && d.bodyShown() == "rows" && badge() == users;
        })) << d.countBadge()->text().toStdString();
        EXPECT_EQ(chipSum(), badge());
    }
}

// "All" gives a flat list where nested users get serials of their own, 1 to 6. "Inactive" keeps
// the tree, so the client below m1 has no serial.
TEST(UserSearchDialog, StatusMenuSwitchesBetweenTreeAndFlatModes) {
    DialogHarness h;
    // Only the inactive reply differs. It gives client 4 the status "Active" so that the word
    // "Inactive" on its row can come from nowhere but the chosen filter.
    h.get->answer = [](const GetUserHierarchyParams& p) {
        UserHierarchyTreeResult t = adminDownline();
        if (p.status == u"inactive")
            t.roots = {fixtureNode(fixtureUser("0", "me", "Admin"), {master("1", {client("4", "Active")})})};
        return t;
    };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    // The order of the cases matters: the button's text is checked after the loop and must match
    // the last one.
    const struct {
        const char* choice;
        QString sent;
        QStringList rows;
    } cases[] = {
        {"All",
         "",
         {"1 Main M - (m1)|Active", "2 SM - (m2)|Active", "3 CL - (C3)|Active", "4 CL - (C4)|Inactive",
          "5 Main M - (m5)|Active", "6 CL - (C6)|Active"}},
        // Under "Inactive" every row reads "Inactive", whatever the user's own status says.
        {"Inactive", "inactive", {"1 Main M - (m1)|Inactive", "CL - (C4)|Inactive"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const qsizetype before = h.get->calls.size();
        QMenu* menu = d.statusMenu();
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String(c.choice))
                action = a;
        ASSERT_NE(action, nullptr);
        action->trigger();
        // The reply's tree is shaped on a worker: the rows change once it is back.
        waitUntil([&] { return h.get->calls.size() > before && d.bodyShown() == "rows" && shownRows(d) == c.rows; });
        // The wait above is not asserted. If it runs out, these comparisons fail and print the
        // filter and the rows that were really there.
        EXPECT_EQ(content->bloc().loaded()->statusFilter, c.sent);
        EXPECT_EQ(shownRows(d), c.rows);
    }
    EXPECT_TRUE(d.statusButton()->text().startsWith("Inactive"));
}

TEST(UserSearchDialog, TypingSearchesAfterThePauseAndClearingAtOnce) {
    DialogHarness h;
    // A search is answered with m5 as the root itself, with no session user above it, so the root
    // becomes a row.
    h.get->answer = [](const GetUserHierarchyParams& p) {
        UserHierarchyTreeResult t = adminDownline();
        if (!p.searchQuery.isEmpty())
            t.roots = {master("5")};
        return t;
    };
    UserSearchContent* content = h.open();
    ASSERT_TRUE(waitUntil([&] { return content->directory().bodyShown() == "rows"; }));
    // The pointer is set when the dialog asks for its timer, so null here would mean that the
    // search box does not use the one handed in.
    ASSERT_NE(h.timer, nullptr);
    QLineEdit* box = content->directory().searchBox();
    QTest::keyClicks(box, "m5");
    EXPECT_EQ(h.get->calls.size(), 1) << "nothing before the pause";
    EXPECT_EQ(h.timer->lastDelay, std::chrono::milliseconds(400));
    // Firing by hand ends the 400 ms pause without the test having to wait for it.
    h.timer->fire();
    // The fake has recorded the request before its reply is taken in, so the wait also needs
    // isSearching to fall before the rows are read.
    ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() == 2 && !content->bloc().loaded()->isSearching; }));
    EXPECT_EQ(h.get->calls[1].searchQuery, "m5");
    EXPECT_EQ(shownRows(content->directory()), QStringList{"1 Main M - (m5)|Active"});
    // The first key leaves "m", which waits for a pause that is not fired again. The second
    // empties the box and searches at once, so the total is three requests and not four.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() == 3; })) << "an emptied box searches at once";
    EXPECT_TRUE(h.get->calls[2].searchQuery.isEmpty());
    // Twenty-six letters are typed to run into the box's limit; the text must stop at that length.
    QTest::keyClicks(box, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(box->text().size(), UserSearchDirectory::kMaxQueryLength);
}

TEST(UserSearchDialog, OwnRowIsInertAndOthersOpenTheirDetails) {
    DialogHarness h;
    // Adds the scope's own user among the children, written in another case and with a trailing
    // space.
    h.get->answer = [](const GetUserHierarchyParams&) {
        UserHierarchyTreeResult t = adminDownline();
        t.roots[0].children.append(fixtureNode(fixtureUser("0", "ME ", "Master"))); // the session user again
        return t;
    };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    // Left out by the holder, so put it back through the directory to check its row.
    UserSearchDirectoryInputs in = d.inputs();
    in.nodes.append(fixtureNode(fixtureUser("0", "me", "Master")));
    // A list this short is in place when setInputs returns, so the rows are read without a wait.
    // The test with thousands of users has to wait for them.
    d.setInputs(in);
    // The rows are m1, m2, C3, C4, m5, me and C6, so the count is 7 and the own row is at 7 - 2 =
    // 5. The assertion after it guards this sum before the clicks rely on it.
    const int own = d.model().rowCount() - 2; // masters come first: m1's subtree, m5, me, then c6
    ASSERT_TRUE(d.model().isOwn(own));
    EXPECT_EQ(d.model().data(d.model().index(own), Qt::DisplayRole).toString(), "Main M - (me) (You)");
    // The rectangle is in the viewport's coordinates, which is why the clicks are sent to the
    // viewport and not to the list itself.
    const QRect ownRect = d.list().visualRect(d.model().index(own));
    QTest::mouseClick(d.list().viewport(), Qt::LeftButton, {}, ownRect.center());
    // The second click lands 20 pixels in from the row's right edge, so the row's end is tried as
    // well as its middle.
    QTest::mouseClick(d.list().viewport(), Qt::LeftButton, {}, QPoint(ownRect.right() - 20, ownRect.center().y()));
    EXPECT_TRUE(h.details.opened.isEmpty());
    const QRect first = d.list().visualRect(d.model().index(0));
    QTest::mouseClick(d.list().viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(h.details.opened.size(), 1);
    EXPECT_EQ(h.details.opened[0], std::make_pair(QStringLiteral("m1"), true));
}

TEST(UserSearchDialog, TheOwnRowIsMarkedInADownlineShapedOnAWorker) {
    DialogHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) { return adminDownline(); };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    // Thousands of users are shaped off the UI thread, the session user's mark with them.
    UserSearchDirectoryInputs in = d.inputs();
    for (int i = 0; i < 6000; ++i)
        in.nodes.append(client(QString::number(100 + i)));
    in.nodes.append(fixtureNode(fixtureUser("0", "me", "Master")));
    // The six rows already there plus 6000 clients and the own row, each a top-level node without
    // children, make 6007.
    const int rows = d.model().rowCount() + 6001;
    d.setInputs(in);
    // The exact number shows that the new list has arrived; until then the model still has the old
    // six rows.
    ASSERT_TRUE(waitUntil([&] { return d.model().rowCount() == rows; }));
    // Scans all rows without stopping at the first hit, so a second marked row is reported too. If
    // none is marked, own stays -1 and the assertion after the loop fails.
    int own = -1;
    for (int r = 0; r < rows; ++r)
        if (d.model().isOwn(r)) {
            EXPECT_EQ(own, -1) << "a second own row at " << r;
            own = r;
        }
    ASSERT_GE(own, 0);
    EXPECT_EQ(d.model().data(d.model().index(own), Qt::DisplayRole).toString(), "Main M - (me) (You)");
}

TEST(UserSearchDialog, ExpanderTogglesTheRowInTreeMode) {
    DialogHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) { return adminDownline(); };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    ASSERT_EQ(d.model().rowCount(), 6);
    const QRect first = d.list().visualRect(d.model().index(0));
    // Works out where the expander of a top-level row lies from that row's rectangle, so the click
    // follows the layout and no pixel position is written here.
    const SearchUserColumns cols = SearchUserColumns::forRow(QRectF(first));
    QTest::mouseClick(d.list().viewport(), Qt::LeftButton, {}, cols.expander(0).center().toPoint());
    // Collapsing m1 takes m2, C3 and C4 out of the list and leaves m1, m5 and C6.
    EXPECT_EQ(d.model().rowCount(), 3) << "m1 collapsed";
    EXPECT_EQ(d.countBadge()->text(), "6 users") << "the count includes collapsed children";
    // The expander lies inside the row, so its click must not also count as a click that opens the
    // details.
    EXPECT_TRUE(h.details.opened.isEmpty());
}

TEST(UserSearchDialog, ErrorAndEmptyTexts) {
    DialogHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) { return Failure(FailureKind::server, "No route"); };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "message"; }));
    EXPECT_EQ(d.message()->text(), "No route");
    EXPECT_FALSE(d.countBadge()->isVisibleTo(content));
    EXPECT_TRUE(test::drawsNoSymbolGlyph(content)) << "the close and status marks are icon-font glyphs";
    // Empty inputs replace the failure's text with the one for a directory without users.
    d.setInputs({});
    EXPECT_EQ(d.message()->text(), "No users found");
    UserSearchDirectoryInputs in;
    // One client is present but the filter asks for main masters. That has a text of its own,
    // apart from the one for no users at all, and the badge reads zero.
    in.nodes = {client("1")};
    in.roleFilter = UserHierarchyRoleFilter::mainMaster;
    d.setInputs(in);
    EXPECT_EQ(d.message()->text(), "No users for this filter");
    EXPECT_EQ(d.countBadge()->text(), "0 users");
}

TEST(UserSearchDialog, SecondOpeningBringsTheOpenOneToTheFront) {
    DialogHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) { return adminDownline(); };
    UserSearchContent* first = h.open();
    ASSERT_NE(first, nullptr);
    CommonDialog* firstDialog = h.dialog;
    // The keyboard went to a field of the page behind.
    auto* behind = new QLineEdit(h.window.get());
    behind->show();
    behind->setFocus();
    // Waits until the focus has really left the dialog; otherwise the last check could pass
    // without the second opening having moved it back.
    ASSERT_TRUE(waitUntil([&] { return behind->hasFocus(); }));
    // Calls show directly so that its result can be compared with the first dialog; h.dialog and
    // the first content stay as they were.
    CommonDialog* again = UserSearchDialog::show(h.window.get(), h.deps());
    EXPECT_EQ(again, firstDialog);
    EXPECT_EQ(CommonDialog::openDialogs(h.window.get()).size(), 1);
    EXPECT_EQ(h.get->calls.size(), 1) << "no second holder was made";
    EXPECT_TRUE(first->directory().searchBox()->hasFocus()) << "typing goes to the dialog asked for";
}

// A change saved from the directory (an access toggle, an edit) reads the tree again under the
// search in force: the box and the rows keep agreeing.
TEST(UserSearchDialog, AReloadAfterASaveKeepsTheSearch) {
    DialogHarness h;
    // Here the search reply keeps "me" above m5, and the rows must still start with m5.
    h.get->answer = [](const GetUserHierarchyParams& p) {
        UserHierarchyTreeResult t = adminDownline();
        if (!p.searchQuery.isEmpty())
            t.roots = {fixtureNode(fixtureUser("0", "me", "Admin"), {master("5")})};
        return t;
    };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    QTest::keyClicks(d.searchBox(), "m5");
    h.timer->fire();
    ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() == 2 && !content->bloc().loaded()->isSearching; }));
    const QStringList found{"1 Main M - (m5)|Active"};
    ASSERT_EQ(shownRows(d), found);

    content->bloc().reload();
    // loaded() is tested for null here because the next wait reads through it.
    ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() > 2 && content->bloc().loaded(); }));
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows" && !content->bloc().loaded()->isSearching; }));
    EXPECT_EQ(h.get->calls.last().searchQuery, "m5");
    EXPECT_EQ(d.searchBox()->text(), "m5");
    EXPECT_EQ(shownRows(d), found);
    EXPECT_EQ(content->bloc().loaded()->searchQuery, "m5");
}

// A search finds a master under an administrator: the administrator is the way to it, not one
// of the users found, so neither the badge nor the chips count it.
TEST(UserSearchDialog, ASearchCountsOnlyTheUsersItFinds) {
    DialogHarness h;
    h.superAdmin = true;
    // The search reply still contains the administrator in its tree, but its counts are 0, 0, 1,
    // 0: one main master and nobody else.
    h.get->answer = [](const GetUserHierarchyParams& p) {
        const auto me = [](QList<UserHierarchyNode> below) {
            return fixtureNode(fixtureUser("0", "me", "Super Admin"), std::move(below));
        };
        if (!p.searchQuery.isEmpty())
            return UserHierarchyTreeResult{{me({admin("1", {master("2")})})}, {0, 0, 1, 0}};
        return UserHierarchyTreeResult{{me({admin("1", {master("2", {client("3")})})})}, {1, 1, 1, 0}};
    };
    UserSearchContent* content = h.open();
    UserSearchDirectory& d = content->directory();
    ASSERT_TRUE(waitUntil([&] { return d.bodyShown() == "rows"; }));
    EXPECT_EQ(d.countBadge()->text(), "3 users");
    QTest::keyClicks(d.searchBox(), "m2");
    h.timer->fire();
    ASSERT_TRUE(waitUntil([&] { return h.get->calls.size() == 2 && !content->bloc().loaded()->isSearching; }));
    // The badge gets a wait of its own after isSearching has fallen, as its text may change later
    // than the bloc's state. One user is written in the singular.
    ASSERT_TRUE(waitUntil([&] { return d.countBadge()->text() == "1 user"; })) << d.countBadge()->text().toStdString();
    EXPECT_EQ(shownRows(d).size(), 1);
    auto* adminChip = d.chips()->findChild<QAbstractButton*>("chip_admin");
    ASSERT_NE(adminChip, nullptr);
    EXPECT_EQ(adminChip->text(), "0 Admins");
}

// The dialog's content goes while its tree is on its way, merged or shaped on a worker (gone
// before the event loop turns again, so the work is still out): what the holder was doing goes on
// without it, touches nothing of it, and lets go of every share of the tree.
TEST(UserSearchDialog, ClosedWhileItsTreeIsReadMergedOrShapedLeavesNothingOfIt) {
    // The moment at which the content is deleted: while the reply is still held, while the two
    // trees of "All" are on their way, or just after a held reply was let go.
    enum class Phase { read, merged, shaped };
    for (const Phase phase : {Phase::read, Phase::merged, Phase::shaped}) {
        SCOPED_TRACE(int(phase));
        DialogHarness h;
        const UserHierarchyTreeResult tree = adminDownline();
        // A text of the tree shared by every copy of it that the holder, its workers and the rows make.
        const QString& shared = tree.roots[0].children[0].user.name;
        // The merged case needs an unheld first reply, since the status menu is used only after
        // rows are shown. The other two need the reply held until the test lets it go.
        h.get->hold = phase != Phase::merged;
        h.get->answer = [&tree](const GetUserHierarchyParams&) { return tree; };
        // Becomes null once the content is deleted, so it never points at freed memory.
        QPointer<UserSearchContent> content = h.open();
        ASSERT_NE(content, nullptr);
        if (phase == Phase::merged) {
            ASSERT_TRUE(waitUntil([&] { return content->directory().bodyShown() == "rows"; }));
            for (QAction* a : content->directory().statusMenu()->actions())
                if (a->text() == QLatin1String("All"))
                    a->trigger();
            // One request from the opening and two from choosing "All" make three.
            ASSERT_EQ(h.get->calls.size(), 3) << "both trees asked for";
        } else if (phase == Phase::shaped) {
            ASSERT_EQ(h.get->held.size(), 1);
            h.get->held[0].release();
        }
        // Deleted directly and not with deleteLater, which would need the event loop to turn and
        // would let the pending work arrive first.
        delete content.data();
        // In this phase the reply comes back when the content that asked for it is already gone.
        if (phase == Phase::read)
            h.get->held[0].release();
        // isDetached() is true once this string is the only holder of its text. The wait turns the
        // event loop so that pending work can finish and let go of its copies.
        EXPECT_TRUE(waitUntil([&] { return shared.isDetached(); })) << "a share of the tree is still held";
    }
}

TEST(UserSearchDialog, HeaderCloseAndTreeViewRowsArePainted) {
    DialogHarness h;
    h.get->answer = [](const GetUserHierarchyParams&) { return adminDownline(); };
    UserSearchContent* content = h.open();
    ASSERT_TRUE(waitUntil([&] { return content->directory().bodyShown() == "rows"; }));
    QTest::mouseClick(content->directory().header()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(h.window.get()).isEmpty(); }));

    // Lives on the stack with the harness's window as parent. Being declared after the harness it
    // is destroyed first and leaves the window's children before the window goes.
    UserTreeView tree(h.window.get());
    tree.resize(420, 300);
    QAbstractItemModelTester tester(&tree.model());
    QString toggled;
    QObject::connect(&tree, &UserTreeView::toggleRequested, [&](const QString& id) { toggled = id; });
    // The children of "me" are handed over, not "me" itself: m1, m5 and client 6. They start
    // collapsed, hence three rows, where the dialog opens with every node expanded.
    tree.setNodes(adminDownline().roots.first().children);
    tree.show();
    ASSERT_EQ(tree.model().rowCount(), 3); // collapsed as read
    const QRect row = tree.list().visualRect(tree.model().index(0));
    QTest::mouseClick(tree.list().viewport(), Qt::LeftButton, {},
                      UserTreeDelegate::arrowRect(row, 0).center().toPoint());
    // The click on the arrow must come out as a signal with the id of the node, "1" for m1.
    EXPECT_EQ(toggled, "1");
    GalleryShots shots;
    EXPECT_TRUE(shots.save(&tree, QStringLiteral("user_tree_view")));
}

} // namespace
} // namespace brakenvale
