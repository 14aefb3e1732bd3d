// One price-file import of 25 MB (just under the upload cap) by the administrator, through the
// client's repository and request layer to the sandbox on loopback (on a thread of its own): the
// file read and checked, the upload sent and the answer read. Reported: the longest UI-thread
// stall and the memory above the process before the import.
#include "bench_sandbox_layer.h"
#include "features/settlement/data/bhav_copy_repository_impl.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

void BM_BhavCopyImport25Mb(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // Declared before the repository that is built on its request layer, so it is destroyed after
    // it.
    bench::BenchSandboxLayer sandbox(QStringLiteral("admin"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prices.csv"));
    {
        // The block ends the file's and the body's lives before the baseline memory is read:
        // closing flushes the rows, so the import finds the whole file on disk.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            brakenvale::bench::failBench(state, "no price file");
            return;
        }
        QByteArray body = "symbol,exchange,close,open,high,low,volume\n";
        const QByteArray line = "GOLD,MCX,62000.25,61800,62250,61700,5400\n";
        // The check looks one row ahead, so the body stays below 26,213,376 bytes, 1 KB under 25
        // MB: a 43-byte header and 639,349 rows of 41 bytes make 26,213,352.
        while (body.size() + line.size() < 25LL * 1024 * 1024 - 1024)
            body += line;
        file.write(body);
    }
    BhavCopyRepositoryImpl repository(sandbox.layer().apiType(), sandbox.layer().api());
    UiStallProbe probe;
    const double before = bench::residentMb();
    double grown = 0;
    int applied = 0;
    for (auto _ : state) {
        ImportBhavCopyParams params;
        params.exchange = QStringLiteral("MCX");
        params.tradeDate = QStringLiteral("2026-12-16");
        params.fileName = QStringLiteral("prices.csv");
        params.filePath = path;
        bool ended = false;
        bool ok = false;
        probe.begin();
        // The lambda captures nothing and takes what it needs as parameters: a coroutine's frame
        // keeps its parameters, but captures would die with the temporary lambda while the import
        // is still suspended. The pointers lead to locals of this iteration, and to the repository
        // and the row count outside the loop.
        auto running = [](BhavCopyRepositoryImpl* repo, ImportBhavCopyParams p, bool* flag, bool* fine,
                          int* count) -> QCoro::Task<void> {
            const Result<BhavCopyImportResult> result = co_await repo->importBhavCopy(std::move(p));
            *fine = result.isOk();
            // The count is written only on success and the end flag last, so once the wait sees
            // the flag, the outcome and the count are final.
            if (result.isOk())
                *count = int(result.value().rowsParsed);
            *flag = true;
        }(&repository, params, &ended, &ok, &applied);
        UiStallProbe::pumpUntil([&] { return ended; }, 100000000);
        probe.end();
        // Both runs are compared with the one baseline from before the first import, and the
        // larger growth is kept.
        grown = std::max(grown, bench::residentMb() - before);
        if (!ok) {
            brakenvale::bench::failBench(state, "the import failed");
            break;
        }
        if (applied <= 0) {
            brakenvale::bench::failBench(state, "the import applied no rows");
            break;
        }
    }
    state.counters["rows_parsed"] = applied;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_growth_mb"] = grown;
}
// Fixed at two imports, so the library does not repeat the upload until its own minimum time is
// reached.
BENCHMARK(BM_BhavCopyImport25Mb)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name while the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
