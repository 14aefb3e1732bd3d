/*
 * Drives a small list bloc through overlapping events and checks which of them reach its state, in
 * what order, and what is left once the bloc is closed or destroyed. A Load handler suspends on a
 * timer and asks its emitter whether it may still apply its tag, while LiveTick changes the state
 * within the add call. The tests add events without awaiting them, then wait for the timers.
 */
#include "core/state/bloc.h"

#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale {
namespace {

struct ListState {
    QStringList items;
    int live = 0;
    bool operator==(const ListState&) const = default;
};

struct Load {
    QString tag;
    int delayMs = 0;
};
struct LiveTick {};

// The timer is a local of the coroutine frame, so it lives across the suspension and goes with the
// frame.
QCoro::Task<> sleepFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Appends the tag of each Load after its delay; counts LiveTicks synchronously.
class ListBloc : public Bloc<ListState, Load, LiveTick> {
public:
    explicit ListBloc(EventRule rule) : Bloc(ListState{}) {
        on<Load>(
            [this](Load event, Emitter<ListState> emit) -> QCoro::Task<> {
                // Counted before the wait, while the bloc surely exists. A dropped event never
                // gets here, so droppable ends with 1.
                ++started;
                co_await sleepFor(event.delayMs);
                if (!emit.isActive())
                    co_return;
                // The change is made on the state of this moment, not on a copy from before the
                // wait, so ticks made meanwhile survive.
                emit.update([&](ListState s) {
                    s.items.append(event.tag);
                    return s;
                });
            },
            rule);
        on<LiveTick>([](LiveTick, Emitter<ListState> emit) {
            emit.update([](ListState s) {
                ++s.live;
                return s;
            });
        });
    }
    int started = 0;
};

struct RuleCase {
    const char* name;
    EventRule rule;
    QStringList expected;
    int started;
};

TEST(Bloc, EventRulesDecideHowOverlappingEventsRun) {
    const RuleCase cases[] = {
        {"concurrent: the quicker finishes first", EventRule::concurrent, {"b", "a"}, 2},
        {"sequential: arrival order", EventRule::sequential, {"a", "b"}, 2},
        {"droppable: the second is ignored", EventRule::droppable, {"a"}, 1},
        {"restartable: only the latest applies", EventRule::restartable, {"b"}, 2},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListBloc bloc(c.rule);
        bloc.add(Load{"a", 40});
        bloc.add(Load{"b", 5});
        ASSERT_TRUE(test::waitUntil([&] { return bloc.state().items.size() >= c.expected.size(); }, 2s));
        // The extra 60 ms outlast both delays together, 40 + 5, so a tag that arrives wrongly late
        // still shows in the comparison.
        test::runTask(sleepFor(60));
        EXPECT_EQ(bloc.state().items, c.expected);
        EXPECT_EQ(bloc.started, c.started);
    }
}

TEST(Bloc, AwaitedResultsApplyToTheStateCurrentWhenTheyArrive) {
    ListBloc bloc(EventRule::concurrent);
    bloc.add(Load{"slow", 20});
    bloc.add(LiveTick{});
    bloc.add(LiveTick{});
    EXPECT_EQ(bloc.state().live, 2);
    ASSERT_TRUE(test::waitUntil([&] { return !bloc.state().items.isEmpty(); }, 2s));
    EXPECT_EQ(bloc.state().live, 2) << "the live updates made during the wait are kept";
}

TEST(Bloc, ClosedOrDestroyedBlocEmitsNothing) {
    {
        ListBloc bloc(EventRule::concurrent);
        QSignalSpy spy(&bloc, &StateHolder::stateChanged);
        bloc.add(Load{"late", 10});
        bloc.close();
        bloc.add(LiveTick{});
        test::runTask(sleepFor(30));
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(bloc.state().items.isEmpty());
    }
    // Under the sequential rule, b is still queued behind a when the bloc is destroyed.
    auto bloc = std::make_unique<ListBloc>(EventRule::sequential);
    bloc->add(Load{"a", 10});
    bloc->add(Load{"b", 10});
    bloc.reset();
    test::runTask(sleepFor(40)); // the pending handler resumes with its bloc gone and stops
    SUCCEED();
}

} // namespace
} // namespace brakenvale
