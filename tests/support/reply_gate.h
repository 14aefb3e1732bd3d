#pragma once

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace brakenvale::test {

// A reply the test lets through when it chooses: what waits on the gate goes on once it is
// released, and nothing waits once it is open.
struct ReplyGate {
    bool open = false;
    std::vector<std::coroutine_handle<>> waiters;
    void release() {
        open = true;
        auto woken = std::move(waiters);
        waiters.clear();
        for (auto handle : woken)
            handle.resume();
    }
    // Built with parentheses: a braced temporary inside a co_await corrupts the heap here.
    struct Awaiter {
        explicit Awaiter(std::shared_ptr<ReplyGate> g) : gate(std::move(g)) {}
        std::shared_ptr<ReplyGate> gate;
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
};

} // namespace brakenvale::test
