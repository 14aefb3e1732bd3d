#pragma once

#include "core/errors/failure.h"
#include "core/utils/soft_assert.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace brakenvale {

// Unit type for results that carry no value.
struct Unit {
    bool operator==(const Unit&) const = default;
};

// Either a value or a Failure, never both. The return of every repository and use case.
template <class T>
class Result {
public:
    using Value = T;

    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_data(std::in_place_index<1>, std::move(failure)) {}
    template <class F>
        requires std::is_base_of_v<Failure, F> && (!std::is_same_v<F, Failure>)
    Result(F failure) : m_data(std::in_place_index<1>, static_cast<Failure>(std::move(failure))) {}

    bool isOk() const { return m_data.index() == 0; }
    bool isFailure() const { return m_data.index() == 1; }
    explicit operator bool() const { return isOk(); }

    const T& value() const& {
        BV_SOFT_ASSERT(isOk(), "Result::value() on a failure");
        return std::get<0>(m_data);
    }
    T& value() & {
        BV_SOFT_ASSERT(isOk(), "Result::value() on a failure");
        return std::get<0>(m_data);
    }
    T&& value() && {
        BV_SOFT_ASSERT(isOk(), "Result::value() on a failure");
        return std::get<0>(std::move(m_data));
    }
    const Failure& failure() const {
        BV_SOFT_ASSERT(isFailure(), "Result::failure() on a value");
        return std::get<1>(m_data);
    }

    T valueOr(T fallback) const { return isOk() ? std::get<0>(m_data) : std::move(fallback); }

    // Calls onFailure(const Failure&) or onValue(const T&) and returns what it returns.
    template <class OnFailure, class OnValue>
    auto fold(OnFailure&& onFailure, OnValue&& onValue) const {
        if (isOk())
            return onValue(std::get<0>(m_data));
        return onFailure(std::get<1>(m_data));
    }

    // Maps the value, keeping a failure as it is.
    template <class F>
    auto map(F&& f) const -> Result<std::invoke_result_t<F, const T&>> {
        if (isOk())
            return f(std::get<0>(m_data));
        return std::get<1>(m_data);
    }

    bool operator==(const Result&) const = default;

private:
    std::variant<T, Failure> m_data;
};

} // namespace brakenvale
