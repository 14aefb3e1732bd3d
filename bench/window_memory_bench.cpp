// Memory given back by the real program at a broker's size: the host's window with every module
// against the sandbox's broker seed (on a thread of its own), signed in as a person signs in.
// Each bench opens a big screen and closes it eleven times, as a person does (the P&L page of the
// master's 50,000 clients left for the market watch; Search User with "All" over 100,000 users
// closed), and reads the resident memory once the program has settled before the first opening
// and after each close: the growth of the last ten cycles over the first (what the first opening
// loads for good, fonts and code pages, is not the screen's), and what the first cycle kept over
// the program before it. Nothing is trimmed here: what the program keeps is what the process
// keeps (with BRAKENVALE_BENCH_TRIM set the bench trims before each reading, which tells what the
// allocator keeps from what the program does). Each cycle's resident and allocated memory go to
// stderr. The sandbox's record of the requests it answered
// is cleared while each screen is open, as if it ran apart; `close_stall_ms` is the longest
// UI-thread gap from a close to its reading (for the P&L page, to the market watch shown, and
// `settle_stall_ms` from then to the reading). Fails when a screen showed none of its
// rows, when the ten cycles grew more than 20 MB, or when the first cycle kept more than 30 MB
// allocated over the program before its opening (resident memory the allocator holds on to is
// not counted there: it is the allocated figure that tells what the program keeps).
#include "bench/bench_program.h"
#include "core/router/navigator.h"
#include "core/utils/freed_memory.h"
#include "sandbox/large_seed.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using namespace brakenvale;
using namespace brakenvale::bench;

SeededSandbox& seededSandbox() {
    static SeededSandbox sandbox([](sandbox::SandboxServer& server) { sandbox::seedLarge(server); });
    return sandbox;
}

constexpr double kGrowthLimitMb = 20;
constexpr double kFirstCycleKeptLimitMb = 30;

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program signed in as `account`, its market watch shown and nothing in flight.
std::unique_ptr<Program> signedIn(SeededSandbox& sandbox, const QString& account) {
    auto program = std::make_unique<Program>(sandbox.env());
    QWidget* login = program->fillSignIn(account);
    if (!login)
        return nullptr;
    QTest::mouseClick(login, Qt::LeftButton);
    if (!UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("market_watch_page")); }, 10'000'000))
        return nullptr;
    UiStallProbe::pumpUntil([&] { return program->quiet(); }, 100'000'000);
    return program;
}

// The resident memory once what was closed is deleted and nothing is in flight, after a moment
// at rest (the program gives memory back a moment after it has closed a big screen, and again
// a few seconds later).
double settledMb(Program& program) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    UiStallProbe::pumpUntil([&] { return program.quiet(); }, 100'000'000);
    runFor(6000);
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsSet("BRAKENVALE_BENCH_TRIM"))
        malloc_trim(0);
#endif
    return residentMb();
}

// The visible table with the most rows, and their count.
int mostRowsShown() {
    int most = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->model())
                most = std::max(most, view->model()->rowCount());
    return most;
}

Navigator* navigator() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = top->findChild<Navigator*>())
            return found;
    return nullptr;
}

// The memory the allocator has handed out (glibc): flat across the cycles when nothing of the
// screens is kept, whatever the resident memory does.
double allocatedMb() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
#else
    return 0;
#endif
}

// One line a cycle on stderr: the resident and the allocated memory, and the screens (by object
// name) still alive.
void noteCycle(int cycle, double residentMb, const QString& screen) {
    int alive = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        alive += int(top->findChildren<QWidget*>(screen).size());
    std::fprintf(stderr, "cycle %d: resident %.1f MB, allocated %.1f MB, %d %s alive\n", cycle, residentMb,
                 allocatedMb(), alive, qPrintable(screen));
}

// What the program held settled before the first opening, resident and handed out by the
// allocator: what the first cycle keeps over it (`allocated_kept_by_first_cycle_mb`, whatever was
// given back to the system) is not in the growth of the ten cycles after it.
struct BeforeFirstOpening {
    double residentMb = 0;
    double allocatedMb = 0;
};

// The sign-in's own work (the hierarchy read and cached on workers, say) may still run after the
// network is quiet: the reading waits until the allocated memory holds within 2 MB from one
// settled reading to the next (at most ten).
BeforeFirstOpening settledBeforeFirstOpening(Program& program) {
    double resident = settledMb(program);
    double allocated = allocatedMb();
    for (int round = 0; round < 10; ++round) {
        const double previous = allocated;
        resident = settledMb(program);
        allocated = allocatedMb();
        std::fprintf(stderr, "before the first opening: resident %.1f MB, allocated %.1f MB\n", resident, allocated);
        if (std::abs(allocated - previous) < 2)
            break;
    }
    return {resident, allocated};
}

void reportCycles(benchmark::State& state, const BeforeFirstOpening& before, double first, double allocatedFirst,
                  double last) {
    state.counters["rss_before_first_open_mb"] = before.residentMb;
    state.counters["rss_after_first_mb"] = first;
    state.counters["rss_kept_by_first_cycle_mb"] = first - before.residentMb;
    state.counters["allocated_before_first_open_mb"] = before.allocatedMb;
    state.counters["allocated_kept_by_first_cycle_mb"] = allocatedFirst - before.allocatedMb;
    state.counters["rss_growth_10_cycles_mb"] = last - first;
    if (last - first > kGrowthLimitMb)
        failBench(state, QStringLiteral("ten cycles grew %1 MB").arg(last - first, 0, 'f', 1));
    const double kept = allocatedFirst - before.allocatedMb;
    if (kept > kFirstCycleKeptLimitMb)
        failBench(state, QStringLiteral("the first cycle kept %1 MB allocated").arg(kept, 0, 'f', 1));
}

// The master's P&L page with its 50,000 clients, every row read, then the market watch again.
void BM_WindowPnlPageOpenClose(benchmark::State& state) {
    std::unique_ptr<Program> program = signedIn(seededSandbox(), QStringLiteral("lgmaster"));
    Navigator* nav = navigator();
    if (!program || !nav) {
        failBench(state, "the master's market watch did not open");
        return;
    }
    const int clients = sandbox::LargeSeedSize{}.clientsOfOneMaster;
    // Over each close until the market watch shows, and from then to the reading (the memory
    // given back included).
    UiStallProbe probe;
    UiStallProbe settling;
    double first = 0, last = 0;
    double allocatedFirst = 0;
    const BeforeFirstOpening before = settledBeforeFirstOpening(*program);
    for (auto _ : state) {
        for (int cycle = 0; cycle < 11; ++cycle) {
            nav->pushReplacementNamed(QStringLiteral("/profit-loss"));
            if (!UiStallProbe::pumpUntil([&] { return mostRowsShown() >= clients; }, 100'000'000)) {
                failBench(state, QStringLiteral("the P&L page showed %1 of %2 rows").arg(mostRowsShown()).arg(clients));
                return;
            }
            seededSandbox().clearCaptured(); // while the page is open, as if the sandbox ran apart
            probe.begin();
            nav->pushReplacementNamed(QStringLiteral("/market-watch"));
            UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("market_watch_page")); },
                                    10'000'000);
            probe.end();
            settling.begin();
            (cycle == 0 ? first : last) = settledMb(*program);
            if (cycle == 0)
                allocatedFirst = allocatedMb();
            settling.end();
            noteCycle(cycle, cycle == 0 ? first : last, QStringLiteral("pnl_report"));
        }
    }
    state.counters["close_stall_ms"] = probe.longestMs();
    state.counters["settle_stall_ms"] = settling.longestMs();
    state.counters["settle_stall_cpu_ms"] = settling.longestCpuMs(); // of it, the UI thread's own work
    reportCycles(state, before, first, allocatedFirst, last);
}
BENCHMARK(BM_WindowPnlPageOpenClose)->Iterations(1)->Unit(benchmark::kMillisecond);

// The widget of the window with that object name prefix and accessible name, shown.
QWidget* shownWithName(const QString& prefix, const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(prefix) && w->accessibleName() == name)
                return w;
    return nullptr;
}

// The rail's tab `tab`, then its menu's entry `entry`, clicked as a person clicks them.
bool chooseFromRail(const QString& tab, const QString& entry) {
    QWidget* tabWidget = nullptr;
    if (!UiStallProbe::pumpUntil([&] { return (tabWidget = shownWithName(QStringLiteral("nav_tab_"), tab)); }))
        return false;
    QTest::mouseClick(tabWidget, Qt::LeftButton);
    QWidget* row = nullptr;
    if (!UiStallProbe::pumpUntil([&] { return (row = shownWithName(QStringLiteral("nav_menu_"), entry)); }))
        return false;
    QTest::mouseClick(row, Qt::LeftButton);
    return true;
}

// Search User over the super administrator's 100,000 users, "All" chosen, then closed.
void BM_WindowSearchUserAllOpenClose(benchmark::State& state) {
    std::unique_ptr<Program> program = signedIn(seededSandbox(), QStringLiteral("superadmin"));
    if (!program) {
        failBench(state, "the super administrator's market watch did not open");
        return;
    }
    UiStallProbe probe; // over each close and what follows it, the memory given back included
    UiStallProbe showing; // over each choice of "All" until its rows are in
    double first = 0, last = 0;
    double allocatedFirst = 0;
    const BeforeFirstOpening before = settledBeforeFirstOpening(*program);
    for (auto _ : state) {
        for (int cycle = 0; cycle < 11; ++cycle) {
            if (!chooseFromRail(QStringLiteral("User"), QStringLiteral("Search User"))) {
                failBench(state, "no Search User in the rail's menu");
                return;
            }
            QToolButton* status = nullptr;
            UiStallProbe::pumpUntil(
                [&] { return (status = visibleNamed<QToolButton>(QStringLiteral("search_user_status"))); });
            if (!status) {
                failBench(state, "Search User opened without its status choice");
                return;
            }
            UiStallProbe::pumpUntil([&] { return program->quiet(); }, 100'000'000);
            QTest::mouseClick(status, Qt::LeftButton);
            auto* menu = visibleNamed<QMenu>(QStringLiteral("search_user_status_menu"));
            QAction* all = nullptr;
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (action->text() == u"All")
                    all = action;
            if (!all) {
                failBench(state, "the status menu offers no All");
                return;
            }
            showing.begin();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(all).center());
            QAbstractItemView* rows = nullptr;
            UiStallProbe::pumpUntil(
                [&] {
                    rows = visibleNamed<QAbstractItemView>(QStringLiteral("search_user_rows"));
                    return rows && rows->model() && rows->model()->rowCount() > 0 && program->quiet();
                },
                100'000'000);
            showing.end();
            if (!rows || !rows->model() || rows->model()->rowCount() == 0) {
                failBench(state, "Search User showed no users");
                return;
            }
            seededSandbox().clearCaptured();
            state.counters["rows_shown"] = rows->model()->rowCount();
            // Closed by its header's close button, as a person closes it.
            auto* close = visibleNamed<QAbstractButton>(QStringLiteral("dialog_close"));
            if (!close) {
                failBench(state, "Search User has no close button");
                return;
            }
            probe.begin();
            QTest::mouseClick(close, Qt::LeftButton);
            UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("search_user_rows")) == nullptr; },
                                    1'000'000);
            (cycle == 0 ? first : last) = settledMb(*program);
            if (cycle == 0)
                allocatedFirst = allocatedMb();
            probe.end();
            noteCycle(cycle, cycle == 0 ? first : last, QStringLiteral("user_search_content"));
        }
    }
    state.counters["close_stall_ms"] = probe.longestMs();
    state.counters["close_stall_cpu_ms"] = probe.longestCpuMs(); // of it, the UI thread's own work
    state.counters["all_stall_ms"] = showing.longestMs();
    state.counters["all_stall_cpu_ms"] = showing.longestCpuMs();
    reportCycles(state, before, first, allocatedFirst, last);
}
BENCHMARK(BM_WindowSearchUserAllOpenClose)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setUpAllocator(); // as the program's own start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}
