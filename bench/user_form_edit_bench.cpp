// The Edit wizard of the big master at a broker's size, as the UI thread pays for it: the real
// program (the host's window, every module) against the sandbox's broker seed on a thread of its
// own, signed in as the administrator. The wizard is opened through the registry's edit opener
// (as the user details' "Edit" opens it) and Next is pressed page by page on to the fourth page
// (the master's brokerage, equity and spread over the 5,000 symbols of MCX), each section saved
// as a person saves it, Next pressed as soon as it can be (within the dialog's entrance, as the
// broker-size journey presses it). Reported: the longest UI-thread stretch (its own CPU time, and
// on the wall clock) from the open to the first page ready, and from each Next to the page after
// it ready, the longest of all, and the time of the open call itself.
// Fails when the wizard did not open, did not reach its fourth page, or when a stretch held the
// thread 50 ms or more.
#include "bench/bench_program.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "sandbox/large_seed.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPointer>

#include <benchmark/benchmark.h>

namespace {

using namespace brakenvale;
using namespace brakenvale::bench;

constexpr double kStallLimitMs = 50;

sandbox::LargeSeed& seedOf() {
    static sandbox::LargeSeed seed;
    return seed;
}

SeededSandbox& seededSandbox() {
    static SeededSandbox sandbox([](sandbox::SandboxServer& server) { seedOf() = sandbox::seedLarge(server); });
    return sandbox;
}

QAbstractButton* pressableNext(QWidget* wizard) {
    auto* next = wizard ? wizard->findChild<QAbstractButton*>(QStringLiteral("wizard_next")) : nullptr;
    return next && next->isVisible() && next->property("pressable").toBool() ? next : nullptr;
}

void BM_UserFormEditWizardAtBrokerSize(benchmark::State& state) {
    SeededSandbox& sandbox = seededSandbox();
    auto program = std::make_unique<Program>(sandbox.env());
    QWidget* login = program->fillSignIn(QStringLiteral("lgadmin"));
    if (!login) {
        failBench(state, QStringLiteral("no sign-in page"));
        return;
    }
    QTest::mouseClick(login, Qt::LeftButton);
    if (!UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("market_watch_page")); },
                                 10'000'000)) {
        failBench(state, QStringLiteral("the market watch never showed"));
        return;
    }
    UiStallProbe::pumpUntil([&] { return program->quiet(); }, 100'000'000);

    User master;
    master.id = QString::number(seedOf().masterId);
    master.userName = QStringLiteral("lgmaster");
    master.type = QStringLiteral("Master");
    std::shared_ptr<UserEditFlowOpener> opener = program->registry().get<UserEditFlowOpener>();
    UiStallProbe probe;
    double longest = 0;
    int pagesReached = 0;
    for (auto _ : state) {
        probe.reset();
        probe.begin();
        QElapsedTimer opening;
        opening.start();
        opener->open(program->window(), master, {});
        state.counters["open_call_ms"] = double(opening.nsecsElapsed()) / 1e6;
        QPointer<QWidget> wizard;
        QPointer<WizardStepper> stepper;
        const bool opened = UiStallProbe::pumpUntil(
            [&] {
                wizard = visibleNamed<QWidget>(QStringLiteral("user_form_wizard"));
                stepper = wizard ? wizard->findChild<WizardStepper*>(QStringLiteral("wizard_stepper")) : nullptr;
                return stepper && stepper->count() >= 4 && pressableNext(wizard);
            },
            10'000'000);
        probe.end();
        state.counters["open_stall_cpu_ms"] = probe.longestCpuMs();
        state.counters["open_stall_ms"] = probe.longestMs();
        longest = std::max(longest, probe.longestCpuMs());
        if (!opened) {
            failBench(state, QStringLiteral("the Edit wizard did not open"));
            return;
        }
        // Next once a page, on to the fourth page: a page of two sections saves each in turn.
        for (int page = 1; page <= 3; ++page) {
            bool pressed = false;
            probe.reset();
            probe.begin();
            const bool reached = UiStallProbe::pumpUntil(
                [&] {
                    if (!wizard || !stepper)
                        return true;
                    if (stepper->currentStep() >= page)
                        return pressableNext(wizard) != nullptr || stepper->currentStep() == 3;
                    if (QAbstractButton* next = pressableNext(wizard); next && !pressed) {
                        pressed = true;
                        QTest::mouseClick(next, Qt::LeftButton);
                    }
                    return false;
                },
                10'000'000);
            // The page's own first drawings, up to rest.
            UiStallProbe::pumpUntil([&] { return program->quiet(); }, 100'000'000);
            probe.end();
            if (!reached || !wizard || !stepper || stepper->currentStep() != page) {
                failBench(state, QStringLiteral("the wizard stayed before page %1").arg(page + 1));
                return;
            }
            pagesReached = page + 1;
            state.counters[QStringLiteral("next_to_page%1_stall_cpu_ms").arg(page + 1).toStdString()] =
                probe.longestCpuMs();
            state.counters[QStringLiteral("next_to_page%1_stall_ms").arg(page + 1).toStdString()] = probe.longestMs();
            longest = std::max(longest, probe.longestCpuMs());
        }
        if (QWidget* dialog = wizard ? wizard->window() : nullptr)
            dialog->close();
        UiStallProbe::pumpUntil([&] { return program->quiet(); }, 100'000'000);
    }
    state.counters["pages_reached"] = pagesReached;
    state.counters["longest_stall_cpu_ms"] = longest;
    if (longest >= kStallLimitMs)
        failBench(state, QStringLiteral("a stretch held the UI thread %1 ms").arg(longest, 0, 'f', 1));
}
BENCHMARK(BM_UserFormEditWizardAtBrokerSize)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
