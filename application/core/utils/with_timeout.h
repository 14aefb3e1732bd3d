#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace brakenvale {

enum class WaitOutcome { finished, timedOut };

// What a bounded wait saw: the outcome, the value when the work finished with one, and the
// error when it finished by throwing.
template <class T>
struct TimedWait {
    WaitOutcome outcome = WaitOutcome::timedOut;
    std::optional<T> value{};
    std::exception_ptr error{};

    bool finished() const { return outcome == WaitOutcome::finished; }
    bool timedOut() const { return outcome == WaitOutcome::timedOut; }
};

struct TimedWaitNoValue {};

namespace timeout_detail {

// Settles once: when the work ends or when the limit passes, whichever comes first.
class Race : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    void settle() {
        if (settled)
            return;
        settled = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

template <class T>
struct State {
    Race race{};
    bool workFinished = false;
    std::optional<std::conditional_t<std::is_void_v<T>, TimedWaitNoValue, T>> value{};
    std::exception_ptr error{};
};

template <class T>
QCoro::Task<> drive(QCoro::Task<T> work, std::shared_ptr<State<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await work;
            state->value = TimedWaitNoValue{};
        } else {
            T result = co_await work;
            state->value = std::move(result);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->workFinished = true;
    state->race.settle();
}

} // namespace timeout_detail

// Waits for `work` at most `limit`. When the limit passes first the answer is "timed out" and
// the work goes on in the background to its end (its result is then dropped); it is never
// cancelled. A thrown error of work that finished in time comes back in `error`.
template <class T>
QCoro::Task<TimedWait<std::conditional_t<std::is_void_v<T>, TimedWaitNoValue, T>>>
withTimeout(QCoro::Task<T> work, std::chrono::milliseconds limit) {
    using Value = std::conditional_t<std::is_void_v<T>, TimedWaitNoValue, T>;
    auto state = std::make_shared<timeout_detail::State<T>>();
    auto running = timeout_detail::drive<T>(std::move(work), state);
    if (!state->race.settled) {
        QTimer::singleShot(limit, &state->race, [raw = &state->race] { raw->settle(); });
        auto settled = qCoro(&state->race, &timeout_detail::Race::done);
        co_await settled;
    }
    TimedWait<Value> answer;
    if (state->workFinished) {
        answer.outcome = WaitOutcome::finished;
        answer.value = state->value;
        answer.error = state->error;
    }
    co_return answer;
}

} // namespace brakenvale
