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

protected:
    // Edits the current state where it stands, for a state that carries a large value (a long
    // candle history) of which a change touches a little: copying the state would copy that
    // value whole. `edit` changes the state it is given and returns whether it changed anything;
    // the state is signalled only then. Anyone holding a copy of an earlier state keeps it as it
    // was: the large value is shared on copy and copied when written.
    template <class F>
    void editState(F&& edit) {
        if (isClosed())
            return;
        if (edit(m_state))
            Q_EMIT stateChanged();
    }

private:
    State m_state;
};

} // namespace brakenvale
