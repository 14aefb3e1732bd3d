#pragma once

#include <QCoroTask>
#include <QList>

#include <algorithm>
#include <exception>
#include <type_traits>
#include <vector>

namespace brakenvale {

namespace detail {
template <class>
struct TaskValue;
template <class R>
struct TaskValue<QCoro::Task<R>> {
    using type = R;
};
} // namespace detail

// Runs `action` for every item, at most four at a time, and returns the results in item order.
// Items go in consecutive groups of four: every action of a group starts at once, the group is
// awaited whole, then the next starts. When an action fails, the call fails with the first such
// error once its group has completed, and no later group starts.
template <class T, class Action>
auto mapConcurrent(QList<T> items, Action action)
    -> QCoro::Task<QList<typename detail::TaskValue<std::invoke_result_t<Action&, const T&>>::type>> {
    using TaskT = std::invoke_result_t<Action&, const T&>;
    using R = typename detail::TaskValue<TaskT>::type;
    constexpr qsizetype kGroupSize = 4;

    QList<R> results;
    results.reserve(items.size());
    for (qsizetype start = 0; start < items.size(); start += kGroupSize) {
        const qsizetype end = std::min(start + kGroupSize, items.size());
        std::vector<TaskT> group;
        group.reserve(static_cast<std::size_t>(end - start));
        for (qsizetype i = start; i < end; ++i)
            group.push_back(action(items.at(i))); // tasks start eagerly
        std::exception_ptr failure;
        for (TaskT& task : group) {
            try {
                results.append(co_await std::move(task));
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    co_return results;
}

} // namespace brakenvale
