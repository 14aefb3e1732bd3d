#include "features/user_directory/presentation/user_tree_rows.h"

#include "tests/features/users/user_screens_fixtures.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;
using Filter = UserHierarchyRoleFilter;

QStringList names(const QList<UserHierarchyNode>& nodes) {
    QStringList out;
    for (const UserHierarchyNode& n : nodes) {
        out << n.user.userName;
        for (const QString& c : names(n.children))
            out << u'>' + c;
    }
    return out;
}

TEST(UserHierarchyRoleCounts, CountsAndAdminsLiftTheirChildren) {
    const QList<UserHierarchyNode> tree{
        fixtureNode(fixtureUser("0", "boss", "SUPER_ADMIN"), {master("1", {master("3"), client("4")}), master("2")}),
        client("5")};
    EXPECT_EQ(names(UserHierarchyRoleCounts::excludeAdmins(tree)), (QStringList{"m1", ">m3", ">c4", "m2", "c5"}));
    EXPECT_EQ(UserHierarchyRoleCounts::fromNodes(tree), (UserHierarchyRoleCounts{1, 2, 1, 2, 1}));
    // The downline of one master: the master itself is not counted, no "my clients".
    EXPECT_EQ(UserHierarchyRoleCounts::fromMasterDownline({master("1", {master("3", {master("6")}), client("4")})}),
              (UserHierarchyRoleCounts{0, 0, 2, 1, 0}));
    EXPECT_EQ(UserHierarchyRoleCounts::fromApiCounts({7, 8, 9, 10}, 2), (UserHierarchyRoleCounts{7, 9, 10, 8, 2}));
}

TEST(UserHierarchyRoleCounts, RoleFiltersOverASmallTree) {
    const QList<UserHierarchyNode> tree{admin("0", {master("1", {master("3", {client("6")}), client("4", "Active")})}),
                                        fixtureNode(fixtureUser("5", "c5", "Client"), {client("7")}),
                                        master("2", {master("8")})};
    const struct {
        const char* name;
        std::optional<Filter> filter;
        bool rootAsSub;
        QStringList expected;
    } cases[] = {
        {"no filter", std::nullopt, false, {"a0", ">m1", ">>m3", ">>>c6", ">>c4", "c5", ">c7", "m2", ">m8"}},
        {"admins", Filter::admin, false, {"a0"}},
        {"main masters", Filter::mainMaster, false, {"m1", "m2"}},
        {"main masters, roots as sub", Filter::mainMaster, true, {}},
        {"sub masters, flat without children", Filter::master, false, {"m3", "m8"}},
        {"every master as sub", Filter::master, true, {"m1", "m3", "m2", "m8"}},
        {"clients nest in clients", Filter::client, false, {"c6", "c4", "c5", ">c7"}},
        {"my clients: top-level clients", Filter::myClients, false, {"c5", ">c7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(UserHierarchyRoleCounts::filterNodes(tree, c.filter, true, c.rootAsSub)), c.expected);
    }
    // The search dialog's view puts clients before masters at every level.
    EXPECT_EQ(names(UserHierarchyRoleCounts::displayForSearchUser(
                  {master("1", {master("3"), client("4")}), client("5")}, Filter::client, false)),
              (QStringList{"c4", "c5"}));
    EXPECT_EQ(names(UserHierarchyRoleCounts::sortClientsBeforeMasters(
                  {master("1", {master("3"), client("4")}), client("5")})),
              (QStringList{"c5", "m1", ">c4", ">m3"}));
}

TEST(UserTreeRows, DepthRulesOfTheTreeView) {
    const QList<UserHierarchyNode> tree{master("1",
                                               {master("2", {master("3", {client("4")}, true)}, true),
                                                fixtureNode(fixtureUser("5", "c5", "Client"), {client("6")}, true)},
                                               true),
                                        master("7", {client("8")}, false)};
    const std::vector<UserTreeFlatRow> rows = UserTreeRows::flattenVisible(tree);
    QStringList got;
    for (const UserTreeFlatRow& r : rows) {
        QString flags;
        for (bool f : r.ancestorHasNext)
            flags += f ? u'1' : u'0';
        got << QStringLiteral("%1:%2:%3:%4%5")
                   .arg(r.node->user.userName)
                   .arg(r.depth)
                   .arg(flags)
                   .arg(r.isLastSibling ? "L" : "-")
                   .arg(r.expandable ? "E" : "");
    }
    // m2 under m1 and m3 under m2 stay at depth 1; c4 goes one deeper; the client c5 has no
    // arrow and shows no children; m7 is collapsed.
    EXPECT_EQ(got, (QStringList{"m1:0::-E", "m2:1:1:-E", "m3:1:1:LE", "c4:2:10:L", "c5:1:1:L", "m7:0::LE"}));
    EXPECT_EQ(UserTreeRows::maxVisibleDepth(tree), 2);
    EXPECT_EQ(UserTreeRows::maxVisibleDepth({}), 0);
    EXPECT_DOUBLE_EQ(UserTreeRows::preferredDialogWidth(tree, 0, 2000), 420);
    EXPECT_DOUBLE_EQ(UserTreeRows::preferredDialogWidth(tree, 0, 410), 389.5);
    EXPECT_DOUBLE_EQ(UserTreeRows::leadingWidth(2, false), 35);
    EXPECT_DOUBLE_EQ(UserTreeRows::leadingWidth(1, true), 40);
}

QStringList directoryRows(const SearchUserDirectoryModel& m) {
    QStringList out;
    for (const SearchUserRow& r : m.rows)
        out << QStringLiteral("%1%2:%3%4")
                   .arg(r.serial ? QString::number(*r.serial) + u' ' : QString())
                   .arg(r.node->user.userName)
                   .arg(r.depth)
                   .arg(r.expandable ? "E" : "");
    return out;
}

TEST(SearchUserDirectory, TreeAndFlatModesWithSerials) {
    const QList<UserHierarchyNode> tree{client("9"),
                                        master("1", {client("2"), client("3"), master("4", {client("5")})}, true),
                                        admin("0", {master("6")})};
    const SearchUserDirectoryModel treeMode =
        SearchUserDirectoryModel::build(tree, QStringLiteral("active"), std::nullopt, std::nullopt, false);
    EXPECT_TRUE(treeMode.treeMode);
    // Masters first at the top, the admin replaced by its child, c5 under a collapsed node.
    EXPECT_EQ(directoryRows(treeMode), (QStringList{"1 m1:0E", "c2:1", "c3:1", "m4:1E", "2 m6:0", "3 c9:0"}));
    EXPECT_EQ(treeMode.userCount, 7);

    const SearchUserDirectoryModel flat =
        SearchUserDirectoryModel::build(tree, QString(), std::nullopt, std::nullopt, false);
    EXPECT_FALSE(flat.treeMode);
    EXPECT_EQ(directoryRows(flat), (QStringList{"1 m1:0", "2 c2:0", "3 c3:0", "4 m4:0", "5 c5:0", "6 m6:0", "7 c9:0"}));
    EXPECT_EQ(flat.userCount, qsizetype(flat.rows.size()));

    const SearchUserDirectoryModel filtered =
        SearchUserDirectoryModel::build(tree, QStringLiteral("active"), Filter::myClients, std::nullopt, false);
    EXPECT_FALSE(filtered.treeMode);
    EXPECT_EQ(directoryRows(filtered), QStringList{"1 c9:0"});
    EXPECT_EQ(SearchUserDirectoryModel::userCountText(1), "1 user");
    EXPECT_EQ(SearchUserDirectoryModel::userCountText(0), "0 users");
    EXPECT_EQ(SearchUserDirectoryModel::userCountText(12), "12 users");
}

TEST(SearchUserDirectory, PrefixesFollowRolesAndRootMasterCounts) {
    const QList<UserHierarchyNode> tree{master("1", {master("2")}, true), client("3")};
    const struct {
        const char* name;
        std::optional<Filter> filter;
        std::optional<UserHierarchyApiCounts> counts;
        QStringList labels;
    } cases[] = {
        {"root masters reported",
         std::nullopt,
         UserHierarchyApiCounts{0, 1, 1, 1},
         {"Main M - (m1)", "SM - (m2)", "CL - (C3)"}},
        {"no root master reported",
         std::nullopt,
         UserHierarchyApiCounts{0, 1, 0, 2},
         {"SM - (m1)", "SM - (m2)", "CL - (C3)"}},
        {"no counts", std::nullopt, std::nullopt, {"SM - (m1)", "SM - (m2)", "CL - (C3)"}},
        {"main master filter", Filter::mainMaster, std::nullopt, {"Main M - (m1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchUserDirectoryModel m =
            SearchUserDirectoryModel::build(tree, QStringLiteral("active"), c.filter, c.counts, false);
        QStringList labels;
        for (const SearchUserRow& r : m.rows)
            labels << SearchUserDirectoryModel::roleLabel(*r.node, r.isMainMaster, false).fullText();
        EXPECT_EQ(labels, c.labels);
    }
    EXPECT_EQ(SearchUserDirectoryModel::roleLabel(fixtureNode(fixtureUser("5", " ", "Master")), false, true).fullText(),
              "SM (You)");
    UserHierarchyNode named = client("6");
    named.user.name = "  ";
    EXPECT_EQ(SearchUserDirectoryModel::roleLabel(named, false, true).fullText(), "CL - (c6) (You)");
}

} // namespace
} // namespace brakenvale
