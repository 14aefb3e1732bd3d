#include "core/state/cubit.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

struct CounterState {
    int value = 0;
    QString label;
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

} // namespace
} // namespace brakenvale
