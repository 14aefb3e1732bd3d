#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/failure.h"
#include "core/errors/result.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace brakenvale {

// Awaits `call()`, a task of T, and gives its value, or the failure of what it raised
// (`failureFromException`).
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
