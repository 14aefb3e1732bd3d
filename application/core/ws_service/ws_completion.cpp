#include "core/ws_service/ws_completion.h"

#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <optional>
#include <vector>

namespace brakenvale {

namespace detail {

// One suspended wait. Owned by its awaiter (in the waiting frame) and by the resumption posted
// for it; the completion only knows it weakly.
struct WsCompletionWaiter {
    std::coroutine_handle<> handle; // cleared once resumed, or when the waiting frame goes
    std::optional<WsCompletion::Outcome> outcome;
    std::unique_ptr<QTimer> limit;
};

struct WsCompletionState {
    bool done = false;
    bool ok = false;
    QString error;
    std::vector<std::weak_ptr<WsCompletionWaiter>> waiters;
};

} // namespace detail

namespace {

using detail::WsCompletionState;
using detail::WsCompletionWaiter;

WsCompletion::Outcome settledOutcome(const WsCompletionState& state) {
    return state.ok ? WsCompletion::Outcome::completed : WsCompletion::Outcome::failed;
}

// Settles a waiter once and resumes it from the event loop: the resumption holds the waiter,
// never the frame, so it does nothing when the frame has gone meanwhile.
void settleCompletionWaiter(const std::shared_ptr<WsCompletionWaiter>& waiter, WsCompletion::Outcome outcome) {
    if (!waiter || waiter->outcome)
        return;
    waiter->outcome = outcome;
    if (waiter->limit)
        waiter->limit->stop();
    QTimer::singleShot(0, [waiter] {
        if (std::coroutine_handle<> handle = std::exchange(waiter->handle, {}))
            handle.resume();
    });
}

// What one co_await of a wait holds. The awaiter below is a copyable handle on it (the
// coroutine machinery may copy the awaiter); the wait ends with the last copy.
struct WsCompletionAwait {
    std::shared_ptr<WsCompletionState> state;
    std::chrono::milliseconds limit;
    std::shared_ptr<WsCompletionWaiter> waiter;

    ~WsCompletionAwait() {
        // A frame destroyed while suspended is never resumed.
        if (waiter)
            waiter->handle = {};
    }
};

class WsCompletionAwaiter {
public:
    WsCompletionAwaiter(std::shared_ptr<WsCompletionState> state, std::chrono::milliseconds limit)
        : m_await(std::make_shared<WsCompletionAwait>(WsCompletionAwait{std::move(state), limit, {}})) {}

    bool await_ready() const noexcept { return m_await->state->done; }

    void await_suspend(std::coroutine_handle<> handle) {
        auto waiter = std::make_shared<WsCompletionWaiter>();
        waiter->handle = handle;
        auto& waiters = m_await->state->waiters;
        std::erase_if(waiters, [](const auto& weak) { return weak.expired(); });
        waiters.push_back(waiter);
        waiter->limit = std::make_unique<QTimer>();
        waiter->limit->setSingleShot(true);
        std::weak_ptr<WsCompletionWaiter> weak = waiter;
        QObject::connect(waiter->limit.get(), &QTimer::timeout, waiter->limit.get(),
                         [weak] { settleCompletionWaiter(weak.lock(), WsCompletion::Outcome::timedOut); });
        waiter->limit->start(std::max(m_await->limit, std::chrono::milliseconds(0)));
        m_await->waiter = std::move(waiter);
    }

    WsCompletion::Outcome await_resume() const {
        if (m_await->waiter && m_await->waiter->outcome)
            return *m_await->waiter->outcome;
        return settledOutcome(*m_await->state);
    }

private:
    std::shared_ptr<WsCompletionAwait> m_await;
};

} // namespace

WsCompletion::WsCompletion(QObject* parent) : QObject(parent), m_state(std::make_shared<WsCompletionState>()) {}

WsCompletion::~WsCompletion() { resolve(false, QStringLiteral("completion destroyed")); }

bool WsCompletion::isPending() const { return !m_state->done; }

QString WsCompletion::error() const { return m_state->error; }

void WsCompletion::complete() { resolve(true, QString()); }

void WsCompletion::fail(const QString& error) { resolve(false, error); }

void WsCompletion::resolve(bool ok, const QString& error) {
    const std::shared_ptr<WsCompletionState> state = m_state;
    if (state->done)
        return;
    state->done = true;
    state->ok = ok;
    state->error = error;
    const auto waiters = std::exchange(state->waiters, {});
    for (const auto& weak : waiters)
        settleCompletionWaiter(weak.lock(), settledOutcome(*state));
}

QCoro::Task<WsCompletion::Outcome> WsCompletion::wait(std::chrono::milliseconds limit) {
    // Nothing below touches `this`: the wait outlives the completion if it must.
    std::shared_ptr<WsCompletionState> state = m_state;
    WsCompletionAwaiter awaiter(state, limit);
    const Outcome outcome = co_await awaiter;
    co_return outcome;
}

} // namespace brakenvale
