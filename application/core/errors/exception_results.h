#pragma once

#include "core/errors/failure.h"
#include "core/errors/result.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace brakenvale {

// The failure a data source's exception stands for: its message as a server failure.
Failure failureFromException(const std::exception_ptr& error);

// Awaits `call()`, a task of T, and gives its value, or the failure of what it raised.
template <class T, class Call>
QCoro::Task<Result<T>> resultOf(Call call) {
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value = co_await call();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        Result<T> failed = failureFromException(error);
        co_return failed;
    }
    Result<T> out = std::move(*value);
    co_return out;
}

} // namespace brakenvale
