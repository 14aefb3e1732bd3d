#pragma once

#include "core/errors/result.h"

#include <QCoroTask>

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale::test {

// A page source driven by the test: a fetch takes the next scripted reply at once, or else
// waits until the test answers it (in any order). Each fetch is a call that holds what was asked.
template <class Query, class Page>
struct HeldPages {
    using Reply = Result<Page>;
    struct Call {
        Query query;
        int page = 0;
        std::optional<Reply> reply;
        std::coroutine_handle<> waiting;
    };
    std::deque<Reply> script;
    std::vector<std::shared_ptr<Call>> calls;

    void answer(std::size_t i, Reply reply) {
        auto call = calls.at(i);
        call->reply = std::move(reply);
        if (auto h = std::exchange(call->waiting, {}))
            h.resume();
    }
    // Ends every fetch still waiting with `reply`, so that no suspended load outlives the test.
    void drainWith(const Reply& reply) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i]->waiting)
                answer(i, reply);
        }
    }
};

template <class Call>
struct HeldCallAwaiter {
    std::shared_ptr<Call> call;
    bool await_ready() const noexcept { return call->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { call->waiting = h; }
    void await_resume() const noexcept {}
};

// One fetch from `pages` (a pointer, or a shared pointer that the fetch holds while it waits).
template <class Pages, class Query>
QCoro::Task<typename std::pointer_traits<Pages>::element_type::Reply> fetchHeld(Pages pages, Query query, int page) {
    using Source = typename std::pointer_traits<Pages>::element_type;
    auto call = std::make_shared<typename Source::Call>();
    call->query = std::move(query);
    call->page = page;
    if (!pages->script.empty()) {
        call->reply = pages->script.front();
        pages->script.pop_front();
    }
    pages->calls.push_back(call);
    HeldCallAwaiter<typename Source::Call> wait{call};
    co_await wait;
    typename Source::Reply out = *call->reply;
    co_return out;
}

} // namespace brakenvale::test
