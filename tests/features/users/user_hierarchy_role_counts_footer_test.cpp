/*
 * Drives the role counts footer the way its owner does: a tree, optional server counts and the
 * current filter go in through setInputs, and the tests read back the counts, the chip texts and
 * the filters that clicks emit. One test covers a master's downline, where the server counts are
 * ignored; the other switches on the optional chips and lets the server counts win. The test
 * window is the footer's parent and deletes it.
 */
#include "features/user_directory/presentation/desktop/user_hierarchy_role_counts_footer.h"

#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/user_screens_fixtures.h"
#include "tests/support/gallery_shots.h"

#include <QAbstractButton>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;
using Filter = UserHierarchyRoleFilter;
using Chosen = std::optional<Filter>;

// What a footer reported through its filter signal, in order.
struct FooterReports {
    // The lambda keeps this, and the connection has no receiver to end it, so a recorder must stay
    // where it was built and the footer must not emit once it is gone.
    explicit FooterReports(UserHierarchyRoleCountsFooter* footer) {
        QObject::connect(footer, &UserHierarchyRoleCountsFooter::filterChanged,
                         [this](Chosen filter) { reports.append(filter); });
    }
    qsizetype size() const { return reports.size(); }
    // Needs at least one report, which is why the tests assert the size first.
    Chosen last() const { return reports.last(); }
    QList<Chosen> reports;
};

// A master's downline: only the master and client chips, counted below the master; a chip
// picks its filter, the chosen chip again clears it, and an empty group cannot be chosen.
TEST(UserHierarchyRoleCountsFooter, MasterDownlineChipsToggleTheirFilter) {
    auto window = makeWindow({600, 200});
    UserHierarchyRoleCountsFooterOptions downline;
    downline.masterDownline = true;
    auto* footer = new UserHierarchyRoleCountsFooter(downline, window.get());
    footer->setGeometry(0, 0, 600, 48);
    footer->show();
    // Lays the chips out at once, without waiting for the event loop, so their widths and
    // positions can be compared.
    footer->layout()->activate();
    footer->setInputs({master("1", {master("3", {master("6")}), client("4")})}, UserHierarchyApiCounts{5, 6, 7, 8},
                      std::nullopt);
    EXPECT_EQ(footer->counts(), (UserHierarchyRoleCounts{0, 0, 2, 1, 0})) << "the server counts are not the downline's";
    for (Filter hidden : {Filter::admin, Filter::mainMaster, Filter::myClients})
        EXPECT_EQ(footer->chip(hidden), nullptr);
    QAbstractButton* masters = footer->chip(Filter::master);
    QAbstractButton* clients = footer->chip(Filter::client);
    ASSERT_TRUE(masters && clients);
    EXPECT_EQ(masters->text(), "2 Masters");
    EXPECT_EQ(clients->text(), "1 Client");
    EXPECT_EQ(masters->width(), clients->width()) << "the chips share the width";
    EXPECT_LT(masters->x(), clients->x());

    FooterReports spy(footer);
    QTest::mouseClick(masters, Qt::LeftButton);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.last(), Chosen{Filter::master});
    // The third argument tells the footer which chip is chosen, so the next click on it reports
    // nullopt. The new tree has one master below the root and no client, which also disables the
    // client chip.
    footer->setInputs({master("1", {master("3")})}, std::nullopt, Filter::master);
    QTest::mouseClick(masters, Qt::LeftButton);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.last(), std::nullopt) << "the chosen chip again clears the filter";
    EXPECT_EQ(clients->text(), "0 Clients");
    EXPECT_FALSE(clients->isEnabled());
    QTest::mouseClick(clients, Qt::LeftButton);
    EXPECT_EQ(spy.size(), 2) << "an empty group cannot be chosen";
}

// The whole tree: every chip the options ask for, the server's counts in place of the tree's
// except "my clients", which only the tree knows.
TEST(UserHierarchyRoleCountsFooter, ServerCountsReplaceTheTreesButMyClients) {
    auto window = makeWindow({800, 200});
    UserHierarchyRoleCountsFooterOptions everyChip;
    everyChip.showMyClients = everyChip.showAdmins = everyChip.showMainMaster = true;
    auto* footer = new UserHierarchyRoleCountsFooter(everyChip, window.get());
    footer->setGeometry(0, 0, 800, 48);
    footer->show();
    const QList<UserHierarchyNode> tree{admin("0", {master("1", {client("3")})}), client("4"), client("5")};
    footer->setInputs(tree, std::nullopt, std::nullopt);
    // In the order admins, main masters, masters, clients, my clients: master 1 sits right below
    // the admin and counts as a main master, clients 3, 4 and 5 make three, and only 4 and 5 are
    // at the top level.
    EXPECT_EQ(footer->counts(), (UserHierarchyRoleCounts{1, 1, 0, 3, 2}));
    EXPECT_EQ(footer->chip(Filter::admin)->text(), "1 Admin");
    EXPECT_EQ(footer->chip(Filter::mainMaster)->text(), "1 Main Master");
    EXPECT_FALSE(footer->chip(Filter::master)->isEnabled());
    EXPECT_EQ(footer->chip(Filter::myClients)->text(), "2 My Clients");

    // The server's order differs: admins, clients, main masters, masters. So {4, 90, 0, 12} shows
    // as {4, 0, 12, 90}, followed by the tree's own 2.
    footer->setInputs(tree, UserHierarchyApiCounts{4, 90, 0, 12}, Filter::client);
    EXPECT_EQ(footer->counts(), (UserHierarchyRoleCounts{4, 0, 12, 90, 2}));
    EXPECT_EQ(footer->chip(Filter::admin)->text(), "4 Admins");
    EXPECT_FALSE(footer->chip(Filter::mainMaster)->isEnabled());
    EXPECT_EQ(footer->chip(Filter::master)->text(), "12 Masters");
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(footer, QStringLiteral("user_hierarchy_role_counts_footer")));
    FooterReports spy(footer);
    QTest::mouseClick(footer->chip(Filter::myClients), Qt::LeftButton);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.last(), Chosen{Filter::myClients}) << "another chip moves the filter";
}

} // namespace
} // namespace brakenvale
