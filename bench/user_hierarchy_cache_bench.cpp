// A save of the user hierarchy's offline cache for trees of 10,000 and 100,000 users (a tenth
// inactive): the longest slice of UI-thread work while the save runs (the encoding and the box
// write are the worker's), and the worker's encoding alone.
#include "core/storage/hive_path.h"
#include "features/users/data/user_hierarchy_offline_cache_impl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace brakenvale;

namespace {

UserHierarchyTreeResult benchTree(int users) {
    UserHierarchyTreeResult tree;
    // One master for each 1,000 users, and at least one: 10,000 users give 10 masters, 100,000
    // give 100.
    const int masters = std::max(1, users / 1000);
    for (int m = 0; m < masters; ++m) {
        UserHierarchyNode master;
        master.user.id = QString::number(m + 1);
        master.user.userName = QStringLiteral("rm%1").arg(m + 1);
        master.user.type = QStringLiteral("Master");
        master.user.createdDate = QDateTime::currentDateTime();
        master.plSharePct = 40;
        // The master counts as one of its own thousand, so 10 masters with 999 clients each make
        // exactly 10,000 users.
        for (int c = 0; c < users / masters - 1; ++c) {
            UserHierarchyNode client;
            // Ids stay unique while a master has at most 1,000 clients: master 0 takes 100000 to
            // 100998, master 1 starts at 101000. The masters' own ids, from 1 up, stay far below.
            const int id = 100000 + m * 1000 + c;
            client.user.id = QString::number(id);
            client.user.userName = QStringLiteral("cl%1").arg(id);
            client.user.name = QStringLiteral("Client %1").arg(id);
            client.user.type = QStringLiteral("Client");
            client.user.parentUser = master.user.id;
            client.user.credit = 10000 + c;
            client.user.status = c % 10 == 9 ? QStringLiteral("In-Active") : QStringLiteral("Active");
            client.user.createdDate = master.user.createdDate;
            client.user.deviceType = QStringLiteral("desktop");
            client.user.ipAddress = QStringLiteral("10.0.0.1");
            master.children.append(std::move(client));
        }
        tree.roots.append(std::move(master));
    }
    // Agrees with the nodes built when users divide evenly among the masters: 10,000 less 10 is
    // 9,990, or 10 times 999.
    tree.counts.clientCount = users - masters;
    tree.counts.rootMasterCount = masters;
    return tree;
}

void BM_CacheSaveUiThread(benchmark::State& state) {
    const UserHierarchyTreeResult tree = benchTree(int(state.range(0)));
    // Declared ahead of the cache, so the directory is removed only after the cache is destroyed.
    QTemporaryDir folder;
    auto path = std::make_shared<HivePath>(folder.path());
    UserHierarchyOfflineCacheImpl cache(
        [path] { return openBoxInHiveFolder(path, QLatin1String(UserHierarchyOfflineCacheImpl::kBoxName)); },
        [](const QString& key) -> std::optional<QString> {
            // One key is answered, with a fixed id; any other reads as absent.
            return key == u"brakenvale_profile_id" ? std::optional<QString>(QStringLiteral("9")) : std::nullopt;
        });
    {
        // The opening is waited out here, so its cost falls in neither the timed loop nor the
        // counters.
        auto opening = cache.ensureReady();
        while (!opening.isReady())
            QCoreApplication::processEvents();
    }
    double longest = 0;
    double start = 0;
    for (auto _ : state) {
        QElapsedTimer slice;
        slice.start();
        auto saving = cache.save(tree);
        // The call's own share on this thread, kept apart from the event turns below; both
        // counters hold the worst value over all the iterations.
        start = std::max(start, double(slice.nsecsElapsed()) / 1e6);
        while (!saving.isReady()) {
            // Restarted on each turn, so a slice covers one pass of the event loop and leaves out
            // the sleep. The benchmark's own wall time does include the sleeps.
            slice.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
            QThread::msleep(1); // idle, not UI work
        }
    }
    state.counters["save_call_ms"] = start;
    state.counters["longest_ui_slice_ms"] = longest;
}
// The count is fixed at three saves, so the maxima come from equally many samples at both sizes.
BENCHMARK(BM_CacheSaveUiThread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CacheEncodeOnWorker(benchmark::State& state) {
    // Built once before the loop, so only the encoding is timed.
    const UserHierarchyTreeResult tree = benchTree(int(state.range(0)));
    for (auto _ : state)
        for (const UserHierarchyNode& root : tree.roots)
            benchmark::DoNotOptimize(UserHierarchyOfflineCacheImpl::nodeToCache(root));
}
BENCHMARK(BM_CacheEncodeOnWorker)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
