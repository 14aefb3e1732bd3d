// The user tree screens over a large broker's book (a 100,000-user tree, 10,000 of them only in
// the inactive tree): merging the two trees, flattening the tree into the directory's rows, an
// expand click through to painted rows, and the local filter of a held subtree.
#include "features/user_directory/presentation/desktop/user_search_directory.h"
#include "features/user_directory/presentation/search_user_bloc.h"
#include "features/user_directory/presentation/user_tree_rows.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

// The id alone decides every name, so two calls with the same id describe the same user. The root
// masters of both trees rely on this.
User benchUser(qint64 id, const char* type, const char* status = "Active") {
    User u;
    u.id = QString::number(id);
    u.authId = QStringLiteral("auth-%1").arg(id);
    u.userName = QStringLiteral("user%1").arg(id);
    u.name = QStringLiteral("Name %1").arg(id);
    u.type = QString::fromLatin1(type);
    u.status = QString::fromLatin1(status);
    return u;
}

// 100 root masters, each with 9 sub masters of about `perSub` clients: about `users` nodes.
QList<UserHierarchyNode> activeTree(int users, bool expanded) {
    const int roots = 100;
    const int subs = 9;
    // For 100,000 users this is 100000 / 100 / 9 - 1 = 110 clients, which gives 100 + 900 + 900 *
    // 110 = 100,000 nodes. The floor of 1 keeps clients in small trees, where 900 users would
    // otherwise give 0.
    const int perSub = std::max(1, users / roots / subs - 1);
    QList<UserHierarchyNode> out;
    // Sub masters and clients share one run of ids, well above the roots' 1 to 100 and, at the
    // sizes used here, below the 9000000 where the inactive tree's clients start.
    qint64 next = 1000000;
    for (int r = 0; r < roots; ++r) {
        // Roots take the ids 1 to 100, the same in both trees, so the merge meets each root twice.
        // The toggles below open the first one by its id "1".
        UserHierarchyNode root{benchUser(r + 1, "Master"), {}, expanded};
        for (int s = 0; s < subs; ++s) {
            UserHierarchyNode sub{benchUser(next++, "Master"), {}, expanded};
            for (int c = 0; c < perSub; ++c)
                sub.children.append(UserHierarchyNode{benchUser(next++, "Client"), {}, false});
            root.children.append(std::move(sub));
        }
        out.append(std::move(root));
    }
    return out;
}

// The same root masters, each with `inactive / 100` clients found only in this tree.
QList<UserHierarchyNode> inactiveTree(int inactive) {
    QList<UserHierarchyNode> out;
    qint64 next = 9000000;
    for (int r = 0; r < 100; ++r) {
        UserHierarchyNode root{benchUser(r + 1, "Master"), {}, false};
        // 10,000 inactive users make 100 clients under each root. The division drops a remainder,
        // so a count below 100 would leave the roots without children.
        for (int c = 0; c < inactive / 100; ++c)
            root.children.append(UserHierarchyNode{benchUser(next++, "Client", "In-Active"), {}, false});
        out.append(std::move(root));
    }
    return out;
}

// The first argument is the size of the merged book and the second the part found only in the
// inactive tree, so the active tree is built for the difference, 90,000. Both trees are built
// before timing starts.
void BM_MergeActiveInactive(benchmark::State& state) {
    const UserHierarchyTreeResult active{activeTree(int(state.range(0)) - int(state.range(1)), false),
                                         {2, 9, 100, 900}};
    const UserHierarchyTreeResult inactive{inactiveTree(int(state.range(1))), {2, 5, 100, 900}};
    for (auto _ : state)
        benchmark::DoNotOptimize(mergeSearchUserHierarchies(active, inactive));
    // The active tree comes to 90,100 nodes (99 clients to each sub master), so the counter reads
    // 100,100. Only the inactive clients are added, as the inactive tree's roots are already
    // counted in the active one.
    state.counters["users"] = double(SearchUserDirectoryModel::countNodes(active.roots) + state.range(1));
}
BENCHMARK(BM_MergeActiveInactive)->Args({100000, 10000})->Unit(benchmark::kMillisecond);

void BM_FlattenIntoDirectory(benchmark::State& state) {
    // Every master is expanded, the largest case for the flattening.
    const QList<UserHierarchyNode> tree = activeTree(int(state.range(0)), true);
    const UserHierarchyApiCounts counts{0, 90000, 100, 900};
    for (auto _ : state) {
        SearchUserDirectoryModel model =
            SearchUserDirectoryModel::build(tree, QStringLiteral("active"), std::nullopt, counts, false);
        benchmark::DoNotOptimize(model.rows.data());
    }
    // Built once more outside the timed loop, only to count its rows.
    state.counters["rows"] = double(
        SearchUserDirectoryModel::build(tree, QStringLiteral("active"), std::nullopt, counts, false).rows.size());
}
BENCHMARK(BM_FlattenIntoDirectory)->Arg(100000)->Unit(benchmark::kMillisecond);

// A click on a collapsed root's expander: the holder's toggle (untouched subtrees shared), the
// directory's new rows, and the visible rows painted.
void BM_ExpandClickToPaintedRows(benchmark::State& state) {
    QList<UserHierarchyNode> tree = activeTree(int(state.range(0)), false);
    UserSearchDirectory directory;
    directory.resize(720, 640);
    UserSearchDirectoryInputs in;
    in.status = QStringLiteral("active");
    in.serverCounts = UserHierarchyApiCounts{0, 90000, 100, 900};
    in.nodes = tree;
    // The first fill of the directory happens before timing, so the loop measures a change to a
    // filled list.
    directory.setInputs(in);
    // Takes the viewport's size after the resize above, so the image holds the whole visible part
    // of the list.
    QImage frame(directory.list().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The new forest replaces the old one, so iterations alternate: the first opens root "1",
        // the second closes it again. The reported time is the mean over both directions.
        tree = toggleSearchUserNode(tree, QStringLiteral("1"));
        in.nodes = tree;
        directory.setInputs(in);
        // Lives for one iteration, so painting on the frame has ended before the next click.
        QPainter painter(&frame);
        directory.list().viewport()->render(&painter);
    }
}
BENCHMARK(BM_ExpandClickToPaintedRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// The holder's part of the click alone: the new forest, untouched subtrees shared.
void BM_ToggleNode(benchmark::State& state) {
    // Starts collapsed and carries each result into the next iteration, so opening and closing
    // alternate here too.
    QList<UserHierarchyNode> tree = activeTree(int(state.range(0)), false);
    for (auto _ : state) {
        tree = toggleSearchUserNode(tree, QStringLiteral("1"));
        benchmark::DoNotOptimize(tree.constData());
    }
}
BENCHMARK(BM_ToggleNode)->Arg(100000)->Unit(benchmark::kMillisecond);

// The toggle and the row building without a widget: set against the whole click, it separates the
// cost of the data from that of the view and its painting.
void BM_DirectoryRowsAfterToggle(benchmark::State& state) {
    QList<UserHierarchyNode> tree = activeTree(int(state.range(0)), false);
    const UserHierarchyApiCounts counts{0, 90000, 100, 900};
    for (auto _ : state) {
        tree = toggleSearchUserNode(tree, QStringLiteral("1"));
        SearchUserDirectoryModel model =
            SearchUserDirectoryModel::build(tree, QStringLiteral("active"), std::nullopt, counts, false, 0);
        benchmark::DoNotOptimize(model.rows.data());
    }
}
BENCHMARK(BM_DirectoryRowsAfterToggle)->Arg(100000)->Unit(benchmark::kMillisecond);

// No user is named exactly "user10042", as the ids run from 1 to 100 and then from 1000000. The
// text is the beginning of 100 names, "user1004200" to "user1004299".
void BM_LocalFilter(benchmark::State& state) {
    const QList<UserHierarchyNode> tree = activeTree(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(filterSearchUserNodes(tree, QStringLiteral("user10042")));
}
BENCHMARK(BM_LocalFilter)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// A full QApplication, since the expand bench creates widgets; its platform is set before it is
// constructed.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
