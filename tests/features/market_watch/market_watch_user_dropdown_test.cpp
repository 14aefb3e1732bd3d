// The market watch's "Username" picker: who is offered, in which order, what a choice does, and
// overlapping loads where the newest one is shown.
#include "features/market_watch/presentation/desktop/page/market_watch_user_dropdown.h"
#include "tests/support/run_task.h"

#include "core/state/shared_outcome.h"
#include "core/widgets/desktop/common/app_dropdown.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// The name serves as both id and user name, so a test can tell users apart by one short text.
UserHierarchyNode node(const char* name, const char* type, QList<UserHierarchyNode> children = {}) {
    UserHierarchyNode n;
    n.user.id = QString::fromLatin1(name);
    n.user.userName = QString::fromLatin1(name);
    n.user.type = QString::fromLatin1(type);
    n.children = std::move(children);
    return n;
}

// A hierarchy load the test answers by hand, one gate per call, in any order.
class GatedHierarchy {
public:
    using Gate = SharedOutcome<std::optional<UserHierarchyTreeResult>>;
    // Gates stand in the order of the calls, so index 0 is the first load. Each is shared with the
    // load waiting on it.
    QList<std::shared_ptr<Gate>> answers;

    QCoro::Task<Result<UserHierarchyTreeResult>> load() {
        auto gate = std::make_shared<Gate>();
        // The gate is listed before the first wait. A QCoro task starts running at once, so the
        // size of the list counts the loads begun by the time the call returns.
        answers.append(gate);
        auto waiting = Gate::wait(gate);
        const std::optional<UserHierarchyTreeResult> answer = co_await waiting;
        // An outcome without a value becomes an ordinary server failure, so the caller always gets
        // a Result.
        if (!answer)
            co_return Result<UserHierarchyTreeResult>(Failure(FailureKind::server, "gone"));
        co_return Result<UserHierarchyTreeResult>(*answer);
    }
    // The load with this index must have begun already, otherwise there is no gate to settle.
    void answer(int index, QList<UserHierarchyNode> roots) {
        UserHierarchyTreeResult result;
        result.roots = std::move(roots);
        answers[index]->settle(result);
    }
};

TEST(MarketWatchUserDropdown, OffersMastersAndClientsBelowTheSignedInUserSorted) {
    const QList<UserHierarchyNode> roots{
        node("me", "Master",
             {node("zed", "client"), node("Admin1", "Admin", {node("amy", "Client")}), node(" Amy ", "master"),
              node("bob", "Broker"), node("Carl", "Master", {node("dina", "client")})}),
        node("", "client")};
    SessionUserMatch me;
    me.names = {QStringLiteral("me")};
    // Walked from the top: "me" is the signed-in user and is left out, zed is kept, Admin1 has the
    // wrong type but its child amy is still reached, " Amy " repeats amy, bob is a broker, and
    // Carl and dina are kept. The root without a name is missing as well.
    const QList<User> kept = MarketWatchUserDropdown::flattenMasterAndClientUsers(roots, me);
    QStringList names;
    for (const User& user : kept)
        names.append(user.userName);
    // Walk order: the first of names equal but for case and blanks wins.
    EXPECT_EQ(names, (QStringList{"zed", "amy", "Carl", "dina"}));

    GatedHierarchy hierarchy;
    QList<std::optional<QString>> filters;
    QStringList detailsOpened;
    std::function<void()> reload;
    // The hooks hold the locals above by reference, so the picker is declared after them and goes
    // first.
    MarketWatchUserDropdown::Context context;
    context.loadHierarchy = [&] { return hierarchy.load(); };
    context.signedInUser = [me] { return me; };
    context.filterByUser = [&](std::optional<QString> user) { filters.append(user); };
    context.openUserDetails = [&](QWidget*, const User& user, std::function<void()> again) {
        detailsOpened.append(user.userName);
        reload = again;
    };
    MarketWatchUserDropdown picker(context, std::nullopt);
    picker.show();
    // Nothing here calls loadUsers: the picker starts its first load by itself, and the test waits
    // for it to appear.
    ASSERT_TRUE(test::waitUntil([&] { return hierarchy.answers.size() == 1; }));
    EXPECT_TRUE(picker.isLoading());
    hierarchy.answer(0, roots);
    ASSERT_TRUE(test::waitUntil([&] { return !picker.isLoading(); }));
    // The order ignores case; comparing plain character codes would put "Carl" before "amy".
    EXPECT_EQ(picker.userNames(), (QStringList{"amy", "Carl", "dina", "zed"}));

    // "All" clears the filter and opens nothing; a name filters and opens its details.
    picker.onUserSelected(QStringLiteral("All"));
    // "CARL" finds the user Carl despite its case. The filter receives the text as chosen, while
    // the details receive the user with its own spelling.
    picker.onUserSelected(QStringLiteral("CARL"));
    EXPECT_EQ(filters, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("CARL")}));
    EXPECT_EQ(detailsOpened, (QStringList{"Carl"}));

    // An update made in the details reloads the names.
    ASSERT_TRUE(reload);
    reload();
    ASSERT_TRUE(test::waitUntil([&] { return hierarchy.answers.size() == 2; }));
    hierarchy.answer(1, {node("newbie", "client")});
    ASSERT_TRUE(test::waitUntil([&] { return !picker.isLoading(); }));
    // The new names replace the old ones instead of joining them.
    EXPECT_EQ(picker.userNames(), (QStringList{"newbie"}));
}

// The field made again once the names have come keeps the picker's place in Tab's ring, between
// the fields around it, rather than joining the window's ring at its end.
TEST(MarketWatchUserDropdown, TheFieldMadeForTheLoadedNamesKeepsItsPlaceInTheTabRing) {
    GatedHierarchy hierarchy;
    MarketWatchUserDropdown::Context context;
    context.loadHierarchy = [&] { return hierarchy.load(); };
    context.signedInUser = [] { return SessionUserMatch{}; };
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // The three widgets are created in the order they stand in the row, because Qt builds the Tab
    // ring from the order of creation. That gives the picker the place that its later field must
    // keep.
    auto* before = new QLineEdit(&window);
    auto* picker = new MarketWatchUserDropdown(context, std::nullopt, &window);
    auto* after = new QLineEdit(&window);
    row->addWidget(before);
    row->addWidget(picker);
    row->addWidget(after);
    window.show();
    // Keyboard focus goes to a widget of the active window, so without this the focus checks below
    // could not hold.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::waitUntil([&] { return hierarchy.answers.size() == 1; }));
    hierarchy.answer(0, {node("amy", "client")});
    // The field is asked for only after the load, since the one from before is replaced and a
    // pointer to it would be stale.
    ASSERT_TRUE(test::waitUntil([&] { return !picker->isLoading() && picker->dropdown()->isVisible(); }));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker->dropdown())
        << (QApplication::focusWidget() == after ? "after" : "another");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST(MarketWatchUserDropdown, OverlappingLoadsShowTheNewest) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        GatedHierarchy hierarchy;
        MarketWatchUserDropdown::Context context;
        context.loadHierarchy = [&] { return hierarchy.load(); };
        MarketWatchUserDropdown picker(context, std::nullopt);
        picker.loadUsers();
        picker.loadUsers();
        // This picker is never shown, so only the two explicit loads are counted.
        ASSERT_EQ(hierarchy.answers.size(), 2);
        const bool newestFirst = round % 2 == 0;
        // Index 1 is the newer load. Even rounds answer it first and the older one after it; odd
        // rounds answer in the order of the calls. Both must end with "newest".
        hierarchy.answer(newestFirst ? 1 : 0, {node(newestFirst ? "newest" : "older", "client")});
        hierarchy.answer(newestFirst ? 0 : 1, {node(newestFirst ? "older" : "newest", "client")});
        ASSERT_TRUE(test::waitUntil([&] { return !picker.isLoading(); }));
        // Loading may already be over when the older answer is still on its way, so one more turn
        // gives it the chance to overwrite the names before they are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(picker.userNames(), (QStringList{"newest"}));
    }
}

} // namespace
} // namespace brakenvale
