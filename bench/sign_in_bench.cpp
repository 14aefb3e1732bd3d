// Signing in at a broker's size through the real program: the host's main window with the root
// view and every feature module, against a sandbox on a thread of its own that holds the broker
// seed (100,000 users below the super administrator, 50,000 clients of one master, 5,000
// symbols). From the press of Login to the market watch on screen (the time), and on until the
// program has nothing left in flight (its sign-in reads: the user tree, the our-net figure, the
// watchlists), with the longest UI-thread stall and the memory. The sandbox's own work runs on
// its thread, so the UI thread pays only for the client's.
#include "bench/bench_program.h"
#include "bench/ui_stall_probe.h"
#include "sandbox/large_seed.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace brakenvale;
using namespace brakenvale::bench;

// The broker seed's sandbox, made once for the process (seeding takes seconds).
SeededSandbox& seededSandbox() {
    static SeededSandbox sandbox([](sandbox::SandboxServer& server) { sandbox::seedLarge(server); });
    return sandbox;
}

// From Login to the market watch shown (the time; `shown_ms` beside it), then on until nothing is
// in flight (`settled_ms`); the longest stall over both, on the wall and the thread's own clock.
void signInBench(benchmark::State& state, const QString& account) {
    SeededSandbox& sandbox = seededSandbox();
    bench::UiStallProbe probe;
    double shown = 0;
    double settled = 0;
    double before = 0;
    double after = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(sandbox.env());
        QWidget* login = program->fillSignIn(account);
        if (!login) {
            brakenvale::bench::failBench(state, "the sign-in page could not be filled");
            failed = true;
            break;
        }
        before = bench::residentMb();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        probe.begin();
        QTest::mouseClick(login, Qt::LeftButton);
        const bool opened = bench::UiStallProbe::pumpUntil(
            [] { return visibleNamed<QWidget>(QStringLiteral("market_watch_page")) != nullptr; }, 10'000'000);
        shown = double(clock.nsecsElapsed()) / 1e6;
        bench::UiStallProbe::pumpUntil([&] { return program->quiet() || clock.elapsed() > 120'000; }, 100'000'000);
        settled = double(clock.nsecsElapsed()) / 1e6;
        probe.end();
        after = bench::residentMb();
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
        if (!opened) {
            brakenvale::bench::failBench(state, "the market watch did not open");
            failed = true;
            break;
        }
    }
    if (failed)
        return;
    state.counters["shown_ms"] = shown;
    state.counters["settled_ms"] = settled;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = after;
    state.counters["rss_growth_mb"] = after - before;
}

// The super administrator, 100,000 users below it.
void BM_SignInSuperAdmin(benchmark::State& state) {
    signInBench(state, QStringLiteral("superadmin"));
}
BENCHMARK(BM_SignInSuperAdmin)->Iterations(3)->Unit(benchmark::kMillisecond);

// The big master, 50,000 clients directly below it.
void BM_SignInMaster(benchmark::State& state) {
    signInBench(state, QStringLiteral("lgmaster"));
}
BENCHMARK(BM_SignInMaster)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
