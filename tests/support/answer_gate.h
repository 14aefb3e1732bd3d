#pragma once

#include "core/errors/result.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>

namespace brakenvale::test {

// Opened by the test: what waits on it goes on once it opens, and nothing waits while it is open.
class AnswerGate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open() {
        isOpen = true;
        Q_EMIT opened();
    }
    QCoro::Task<> passed() {
        if (!isOpen) {
            auto opening = qCoro(this, &AnswerGate::opened);
            co_await opening;
        }
    }
Q_SIGNALS:
    void opened();
};

// One call the test answers when it chooses; its copies share the gate and the answer.
template <class T>
struct PendingCall {
    std::shared_ptr<AnswerGate> gate = std::make_shared<AnswerGate>();
    std::shared_ptr<std::optional<Result<T>>> answer = std::make_shared<std::optional<Result<T>>>();
    void reply(Result<T> result) const {
        *answer = std::move(result);
        gate->open();
    }
};

// The answer of `call` once its gate opens; "no answer" (a cache failure) when it opened without one.
template <class T>
QCoro::Task<Result<T>> answerOf(PendingCall<T> call) {
    auto passing = call.gate->passed();
    co_await passing;
    if (!*call.answer)
        co_return Result<T>(CacheFailure(QStringLiteral("no answer")));
    co_return Result<T>(**call.answer);
}

} // namespace brakenvale::test
