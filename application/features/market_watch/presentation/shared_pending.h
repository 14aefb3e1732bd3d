#pragma once

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace brakenvale {

// One pending outcome that several coroutines wait for: the first caller starts the work and
// settles it; callers that come meanwhile await the same outcome instead of starting their
// own. Waiters resume in the order they came, on the thread that settles.
template <class T>
class SharedPending {
public:
    bool settled() const { return m_settled; }
    const T& value() const { return m_value; }

    void settle(T value) {
        if (m_settled)
            return;
        m_settled = true;
        m_value = std::move(value);
        std::vector<std::coroutine_handle<>> woken = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> handle : woken)
            handle.resume();
    }

    struct Awaiter {
        std::shared_ptr<SharedPending> pending;
        bool await_ready() const noexcept { return pending->m_settled; }
        void await_suspend(std::coroutine_handle<> handle) { pending->m_waiters.push_back(handle); }
        T await_resume() const { return pending->m_value; }
    };

    // Keep the awaiter in a named local before awaiting it.
    static Awaiter wait(std::shared_ptr<SharedPending> pending) { return Awaiter{std::move(pending)}; }

private:
    bool m_settled = false;
    T m_value{};
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace brakenvale
