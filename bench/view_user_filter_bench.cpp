// The shared Username filter over a signed-in user's whole tree, as the UI thread pays for it: a
// master or an administrator with N users below (masters of 100 clients each), from the tree's
// arrival to the names offered. Reports the longest UI-thread stall and the resident memory.
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "ui_stall_probe.h"

#include <QApplication>

#include <limits>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

namespace {

// One administrator at the root, the masters below and their clients below those.
QList<FilterUserNode> filterTree(int users) {
    QList<FilterUserNode> masters;
    const int perMaster = 100;
    // Each master counts with its clients as 101 users, and the last group is always whole: 50,000
    // asked for gives 496 masters and 50,096 users below the root.
    for (int m = 0; m * (perMaster + 1) < users; ++m) {
        FilterUserNode master{
            {QString::number(1000000 + m), QStringLiteral("Master%1").arg(m), QStringLiteral("MASTER")}, {}};
        master.children.reserve(perMaster);
        for (int c = 0; c < perMaster; ++c) {
            // Client ids start at 2, after the root's "1": master 0 has 2 to 101 and master 1
            // starts at 102. They stay below the masters' 1000000 at the sizes run here.
            const int id = m * perMaster + c + 2;
            master.children.append(FilterUserNode{
                {QString::number(id), QStringLiteral("client%1").arg(id), QStringLiteral("CLIENT")}, {}});
        }
        masters.append(master);
    }
    FilterUserNode self{{QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("ADMIN")}, masters};
    return {self};
}

void BM_ViewUserFilterLoadTree(benchmark::State& state) {
    const QList<FilterUserNode> tree = filterTree(int(state.range(0)));
    ViewUserFilterCubit::Sources sources;
    // The lambda owns its copy of the tree and answers without suspending, so the time holds no
    // wait for a server.
    sources.hierarchy = [tree]() -> QCoro::Task<Result<QList<FilterUserNode>>> { co_return tree; };
    sources.signedInUserSnapshot = [] {
        // Matches the root that filterTree() gives the id "1"; the two must change together.
        return std::function<bool(const FilterUser&)>([](const FilterUser& user) { return user.id == u"1"; });
    };
    // Declared before the cubit, and so destroyed after it.
    ViewUserFilterSession session;
    ViewUserFilterCubit cubit(sources, session);
    UiStallProbe probe;
    // Read once the tree and the cubit exist, so the growth reported below leaves out the input
    // tree.
    const double before = bench::residentMb();
    qsizetype names = 0;
    for (auto _ : state) {
        probe.begin();
        auto loading = cubit.loadUsers({.force = true});
        // The largest int as the limit lets a slow load finish and be measured instead of being
        // cut off.
        const bool done = UiStallProbe::pumpUntil([&] { return loading.isReady(); }, std::numeric_limits<int>::max());
        probe.end();
        if (!done) {
            brakenvale::bench::failBench(state, "the names did not arrive");
            break;
        }
        names = cubit.state().usernames.size();
        // An empty list fails the bench, or a load that offered nothing would pass as a fast one.
        if (names == 0) {
            brakenvale::bench::failBench(state, "the filter offered no names");
            break;
        }
    }
    state.counters["names"] = double(names);
    // The longest stall over all iterations, not a mean.
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
BENCHMARK(BM_ViewUserFilterLoadTree)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
