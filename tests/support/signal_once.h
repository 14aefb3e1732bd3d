#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace brakenvale::test {

// An awaitable for the next emission of a signal, counted from the moment it is made (an
// emission before the co_await is kept). The slot takes no arguments, so a private signal
// (QTimer::timeout, objectNameChanged) can be awaited without binding its tag argument, which
// qCoro(object, &Signal) does through a null reference.
class SignalOnce {
public:
    template <class Object, class Signal>
    SignalOnce(Object* object, Signal signal) : m_state(std::make_shared<State>()) {
        if (!object) {
            m_state->fired = true;
            return;
        }
        const std::weak_ptr<State> weak = m_state;
        m_state->connection = QObject::connect(object, signal, object, [weak] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->fired)
                return;
            state->fired = true;
            QObject::disconnect(state->connection);
            if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, {}))
                waiter.resume();
        });
    }
    bool await_ready() const noexcept { return m_state->fired; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
    void await_resume() const noexcept {}

private:
    // Shared by the copies that co_await makes; the connection ends with the last of them.
    struct State {
        ~State() { QObject::disconnect(connection); }
        QMetaObject::Connection connection;
        std::coroutine_handle<> waiter;
        bool fired = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace brakenvale::test
