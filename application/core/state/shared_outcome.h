#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale {

// One outcome that several coroutines wait for: the first caller starts the work and settles
// it; callers that come meanwhile await the same outcome instead of starting their own. The
// first settle wins (a later one is ignored), so an owner may settle whatever is still open when
// it goes. Waiters resume in the order they came, on the thread that settles, each with a copy.
template <class T>
class SharedOutcome {
public:
    bool settled() const { return m_value.has_value(); }

    void settle(T value) {
        if (m_value)
            return;
        m_value.emplace(std::move(value));
        std::vector<std::coroutine_handle<>> woken = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> handle : woken)
            handle.resume();
    }

    struct Awaiter {
        std::shared_ptr<SharedOutcome> shared{};
        bool await_ready() const noexcept { return shared->settled(); }
        void await_suspend(std::coroutine_handle<> handle) { shared->m_waiters.push_back(handle); }
        T await_resume() const { return *shared->m_value; }
    };

    // Keep the awaiter in a named local before awaiting it.
    static Awaiter wait(std::shared_ptr<SharedOutcome> shared) { return Awaiter{std::move(shared)}; }

private:
    std::optional<T> m_value;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace brakenvale
