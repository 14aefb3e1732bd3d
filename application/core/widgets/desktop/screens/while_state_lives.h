#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace brakenvale {

// A screen's table function (a cell, a sort value, the totals, an export text) over its state,
// which the screen's options hold weakly since the screen holds the state: `read(state, args...)`
// (the state's pointer, or the state itself where `read` takes that) while the state lives, and
// `closed` once it is gone.
template <class State, class Value, class Read>
auto whileStateLives(std::weak_ptr<State> weak, Value closed, Read read) {
    return [weak = std::move(weak), closed = std::move(closed), read = std::move(read)](const auto&... args) -> Value {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return closed;
        if constexpr (std::is_invocable_v<const Read&, const std::shared_ptr<State>&, decltype(args)...>)
            return read(state, args...);
        else
            return read(*state, args...);
    };
}

} // namespace brakenvale
