/*
 * Checks that a cubit signals real changes only and nothing after it closes, and that a coroutine
 * pausing on a holder wakes when the holder closes or is destroyed.
 */
#include "core/state/cubit.h"
#include "core/state/holder_pause.h"

#include "tests/support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

struct CounterState {
    int value = 0;
    QString label;
    // Compares both fields, which is what makes a second CounterState{} count as no change.
    bool operator==(const CounterState&) const = default;
};

TEST(Cubit, EmitsOnlyChangesAndNothingAfterClose) {
    Cubit<CounterState> cubit(CounterState{});
    QSignalSpy spy(&cubit, &StateHolder::stateChanged);

    cubit.emitState(CounterState{});
    EXPECT_EQ(spy.count(), 0) << "an equal state is not emitted";

    cubit.emitState(CounterState{1, "one"});
    EXPECT_EQ(spy.count(), 1);
    cubit.updateState([](CounterState s) { s.value += 1; return s; });
    EXPECT_EQ(cubit.state().value, 2);
    EXPECT_EQ(cubit.state().label, "one");
    EXPECT_EQ(spy.count(), 2);

    cubit.close();
    cubit.emitState(CounterState{9, "nine"});
    EXPECT_EQ(cubit.state().value, 2);
    EXPECT_EQ(spy.count(), 2);
}

// A poll's pause ends when its holder closes or goes, not an hour later.
TEST(Cubit, APauseEndsWhenItsHolderClosesOrGoes) {
    using namespace std::chrono_literals;
    for (const bool destroy : {false, true}) {
        auto cubit = std::make_unique<Cubit<CounterState>>(CounterState{});
        bool woke = false;
        // The coroutine reaches woke through this closure, so the closure must outlive it; both
        // are locals of one round.
        auto pause = [&woke](StateHolder* holder) -> QCoro::Task<> {
            co_await pauseWhileOpen(holder, std::chrono::hours(1));
            woke = true;
        };
        auto running = pause(cubit.get());
        // The pause would last an hour, so within the 2 s limit below only the holder's end can
        // wake it.
        EXPECT_FALSE(woke);
        if (destroy)
            cubit.reset();
        else
            cubit->close();
        EXPECT_TRUE(test::waitUntil([&] { return woke; }, 2s)) << (destroy ? "destroyed" : "closed");
    }
}

} // namespace
} // namespace brakenvale
