#pragma once

#include "core/state/state_holder.h"

#include <utility>

namespace brakenvale {

// Holds one value-type state. A new state is emitted only when it differs from the current
// one; a closed holder emits nothing.
template <class State>
class Cubit : public StateHolder {
public:
    explicit Cubit(State initial, QObject* parent = nullptr)
        : StateHolder(parent), m_state(std::move(initial)) {}

    const State& state() const { return m_state; }

    // Makes `next` current and signals it, unless closed or equal to the current state.
    void emitState(State next) {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

    // Applies `change` to the state current now; results of awaited work go through this so
    // that updates that arrived during the wait are kept.
    template <class F>
    void updateState(F&& change) {
        if (isClosed())
            return;
        emitState(change(m_state));
    }

private:
    State m_state;
};

} // namespace brakenvale
