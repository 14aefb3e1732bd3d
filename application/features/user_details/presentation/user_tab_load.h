#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"

namespace brakenvale {

// A user settings tab's load, the newest one winning: the `Loading` state at once, then the
// read's failure as the `Error` state, else what `loaded` makes of its value. `loads` is the
// holder's generation, used only before the read is awaited.
template <typename Loading, typename Error, typename State, typename Read, typename Make>
QCoro::Task<> loadUserTab(Emitter<State> emit, RequestGeneration* loads, Read read, Make loaded) {
    emit(Loading{});
    const RequestTicket ticket = loads->begin();
    auto reading = read();
    const auto value = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (value.isFailure())
        emit(Error{value.failure().message()});
    else
        emit(loaded(value.value()));
}

} // namespace brakenvale
