#pragma once

#include "core/errors/failure.h"
#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/request_generation.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// How a read into a state holder's state ended.
enum class StateRead {
    dropped, // the holder closed, or a later read superseded it: the state was left alone
    failed,  // the failure's text is in the state
    read,    // the value is in the state
};

// What a state holder's read sets in its state: the flag that shows it running and the text that
// shows a failure. A failure without a message shows `fallback` (none: the empty text).
template <class State>
struct StateReadFields {
    bool State::*loading;
    std::optional<QString> State::*error;
    const char* fallback = nullptr;
};

// One read of a state holder into its state: the loading flag set and the failure text cleared,
// then `start()` sent; once it answers (and unless the holder closed or `ticket`, when given, is no
// longer current) the flag cleared and either the failure's text set or the value put in by
// `take(state, value)`, in one state.
template <class State, class Start, class Take>
QCoro::Task<StateRead> readIntoState(Emitter<State> emit, StateReadFields<State> fields,
                                     std::optional<RequestTicket> ticket, Start start, Take take) {
    emit.update([fields](State s) {
        s.*fields.loading = true;
        (s.*fields.error).reset();
        return s;
    });
    auto pending = start();
    const auto reply = co_await pending;
    if (!emit.isActive() || (ticket && !ticket->isCurrent()))
        co_return StateRead::dropped;
    emit.update([&](State s) {
        s.*fields.loading = false;
        if (reply)
            take(s, reply.value());
        else
            s.*fields.error = fields.fallback ? messageOr(reply.failure(), fields.fallback) : reply.failure().message();
        return s;
    });
    co_return reply ? StateRead::read : StateRead::failed;
}

} // namespace brakenvale
