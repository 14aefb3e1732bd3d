#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace brakenvale::test {

// Runs the event loop until `task` completes or `limit` passes. Returns the task's value
// (or true for Task<void>), or nothing on time-out; an exception the task raised is raised
// again here. Tests only: application code never spins a nested loop.
template <class T>
auto runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    using Out = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Out> out;
    QEventLoop loop;
    bool done = false;
    std::exception_ptr raised;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                out = true;
            } else {
                out = co_await task;
            }
        } catch (...) {
            raised = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (raised)
        std::rethrow_exception(raised);
    return out;
}

// Runs the event loop until `condition` holds or `limit` passes; returns the condition.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (condition())
        return true;
    poll.start(1);
    loop.exec();
    return condition();
}

} // namespace brakenvale::test
