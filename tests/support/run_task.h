#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace brakenvale::test {

// Runs the event loop until `task` completes or `limit` passes. Returns the task's value
// (or true for Task<void>), or nothing on time-out; an exception the task raised is raised
// again here. Tests only: application code never spins a nested loop. On time-out the task is
// still suspended and may resume later: what it resumes into (the task itself and where its
// result goes) is shared with it, never this function's frame.
template <class T>
auto runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    using Out = std::conditional_t<std::is_void_v<T>, bool, T>;
    struct Run {
        explicit Run(QCoro::Task<T> t) : task(std::move(t)) {}
        QCoro::Task<T> task;
        std::optional<Out> out;
        bool done = false;
        std::exception_ptr raised;
        QEventLoop* loop = nullptr;
    };
    auto run = std::make_shared<Run>(std::move(task));
    auto wrapper = [](std::shared_ptr<Run> state) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await state->task;
                state->out = true;
            } else {
                state->out = co_await state->task;
            }
        } catch (...) {
            state->raised = std::current_exception();
        }
        state->done = true;
        if (state->loop)
            state->loop->quit();
    };
    auto running = wrapper(run);
    if (!run->done) {
        QEventLoop loop;
        run->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        run->loop = nullptr;
    }
    if (run->raised)
        std::rethrow_exception(run->raised);
    std::optional<Out> out = run->done ? std::move(run->out) : std::nullopt;
    return out;
}

// What a test's own looks at the window cost is not the program's time: a watch of the UI thread
// (the journeys') sets these around each look `waitUntil` takes, to leave it out of its account.
// A look over a window of many widgets walks all of them, tens of ms on a busy machine.
struct ConditionLooks {
    std::function<void()> starting;
    std::function<void()> done;
};
inline ConditionLooks& conditionLooks() {
    static ConditionLooks looks;
    return looks;
}

template <class Condition>
bool lookAt(Condition& condition) {
    const ConditionLooks& looks = conditionLooks();
    if (looks.starting)
        looks.starting();
    const bool held = condition();
    if (looks.done)
        looks.done();
    return held;
}

// Runs the event loop until `condition` holds or `limit` passes; returns whether it held. The
// look that found it holding is the answer: a condition that moves things on (a clock, the event
// loop) is not asked again, so what happens after it held cannot turn a pass into a time-out.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (lookAt(condition))
        return true;
    QEventLoop loop;
    QTimer poll;
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (held)
            return;
        if (lookAt(condition)) {
            held = true;
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return held || lookAt(condition);
}

} // namespace brakenvale::test
