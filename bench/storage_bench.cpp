// Box store: acknowledged (synced) writes per second and the open time of a 10,000-key box.
#include "core/storage/box_file.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using brakenvale::BoxFile;

void BM_BoxSyncedWrite(benchmark::State& state) {
    QTemporaryDir dir;
    auto box = BoxFile::open(dir.path(), QStringLiteral("bench")).value();
    qint64 i = 0;
    for (auto _ : state) {
        auto written = box->put(QStringLiteral("brakenvale_key_%1").arg(i % 500), QStringLiteral("value-%1").arg(i));
        benchmark::DoNotOptimize(written);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxSyncedWrite)->Unit(benchmark::kMicrosecond);

void BM_BoxOpen10kKeys(benchmark::State& state) {
    QTemporaryDir dir;
    {
        auto box = BoxFile::open(dir.path(), QStringLiteral("bench")).value();
        QList<std::pair<QCborValue, QCborValue>> entries;
        for (int i = 0; i < 10000; ++i)
            entries.append({QStringLiteral("brakenvale_key_%1").arg(i), QString(64, QLatin1Char('v'))});
        box->putAll(entries);
    }
    for (auto _ : state) {
        auto box = BoxFile::open(dir.path(), QStringLiteral("bench"));
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_BoxOpen10kKeys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
