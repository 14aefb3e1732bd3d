// The books' filter options as the screens use them with a broker's 100,000 users: a report's
// read resolves the chosen name to a profile (exactly, or ignoring case), and the first read after
// the shared user filter lists others pays for the new list once (its users and look-ups are made
// on a worker; until they are in, a read goes through the names, and the users asked for first are
// made on the UI thread).
#include "core/utils/worker_pool.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

ViewUserFilterState benchListedUsers(int count, qint64 firstProfile) {
    ViewUserFilterState s;
    s.usernames.reserve(count);
    s.profileIdsByUsername.reserve(2 * count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Client%1").arg(i);
        s.usernames.append(name);
        s.profileIdsByUsername.insert(name, firstProfile + i);
        s.profileIdsByUsername.insert(name.toLower(), firstProfile + i);
    }
    return s;
}

struct BenchOptions {
    ViewUserFilterSession session;
    ViewUserFilterCubit users{ViewUserFilterCubit::Sources{}, session};
    std::unique_ptr<SourcedBookFilterOptions> options;
    BenchOptions() {
        BookFilterOptionSources sources;
        sources.users = &users;
        options = std::make_unique<SourcedBookFilterOptions>(sources);
    }
};

void BM_BookFilterProfileLookUp(benchmark::State& state) {
    const int count = int(state.range(0));
    BenchOptions bench;
    bench.users.emitState(benchListedUsers(count, 1000));
    // The look-ups of a long list are built on a worker after its first read: taken in first.
    bench.options->users();
    workerPool()->waitForDone();
    QCoreApplication::processEvents();
    const Qt::CaseSensitivity cs = state.range(1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wanted = cs == Qt::CaseInsensitive ? QStringLiteral("CLIENT%1").arg(count - 1)
                                                     : QStringLiteral("Client%1").arg(count - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.options->profileIdOf(wanted, cs));
}
BENCHMARK(BM_BookFilterProfileLookUp)->Args({100000, 0})->Args({100000, 1});

void BM_BookFilterFirstLookUpOfANewList(benchmark::State& state) {
    const int count = int(state.range(0));
    BenchOptions bench;
    const ViewUserFilterState lists[] = {benchListedUsers(count, 1000), benchListedUsers(count, 500000)};
    const QString wanted = QStringLiteral("Client%1").arg(count / 2);
    int turn = 0;
    for (auto _ : state) {
        bench.users.emitState(lists[turn++ % 2]);
        benchmark::DoNotOptimize(bench.options->profileIdOf(wanted));
    }
}
BENCHMARK(BM_BookFilterFirstLookUpOfANewList)->Arg(100000)->Unit(benchmark::kMillisecond);

// The users of a new list as the pickers and the watchers take them, before the worker's are in.
void BM_BookFilterUsersOfANewList(benchmark::State& state) {
    const int count = int(state.range(0));
    BenchOptions bench;
    const ViewUserFilterState lists[] = {benchListedUsers(count, 1000), benchListedUsers(count, 500000)};
    int turn = 0;
    for (auto _ : state) {
        bench.users.emitState(lists[turn++ % 2]);
        benchmark::DoNotOptimize(bench.options->users());
    }
}
BENCHMARK(BM_BookFilterUsersOfANewList)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
