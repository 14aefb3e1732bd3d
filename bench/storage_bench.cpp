// Box store: acknowledged (synced) writes per second, the open time of a 10,000-key box and of a
// box holding one tree text of a 100,000-user downline (about 40 MB), and what a write of that
// text costs its caller's thread when it is queued on the box's writer and when it is synced in
// place.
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

// A text as long as the stored tree of a 100,000-user downline.
QString treeSizedText() {
    return QStringLiteral("{\"user\":{\"id\":123456,\"username\":\"lgc012345\"},\"children\":[]},")
        .repeated(40'000'000 / 56);
}

void BM_BoxOpenTreeSizedValue(benchmark::State& state) {
    QTemporaryDir dir;
    {
        auto box = BoxFile::open(dir.path(), QStringLiteral("bench")).value();
        box->put(QStringLiteral("brakenvale_tree"), treeSizedText());
    }
    for (auto _ : state) {
        auto box = BoxFile::open(dir.path(), QStringLiteral("bench"));
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_BoxOpenTreeSizedValue)->Unit(benchmark::kMillisecond)->Iterations(5);

// The caller's share of writing the tree text: queued (the writer frames and syncs it) or synced
// in place (state.range(0) == 0).
void BM_BoxWriteTreeSizedValue(benchmark::State& state) {
    const bool queued = state.range(0) != 0;
    QTemporaryDir dir;
    auto box = BoxFile::open(dir.path(), QStringLiteral("bench")).value();
    const QCborValue text(treeSizedText());
    for (auto _ : state) {
        if (queued) {
            auto writing = box->queuePut(QStringLiteral("brakenvale_tree"), text);
            benchmark::DoNotOptimize(writing);
            state.PauseTiming();
            box->drain(std::chrono::minutes(1));
            state.ResumeTiming();
        } else {
            auto written = box->put(QStringLiteral("brakenvale_tree"), text);
            benchmark::DoNotOptimize(written);
        }
    }
}
BENCHMARK(BM_BoxWriteTreeSizedValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
