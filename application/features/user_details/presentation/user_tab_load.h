#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"

#include <functional>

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

// Opens one exchange's symbols in a settings tab. At once, while the tab has loaded, its state
// shows them loading, with no selection and no messages, and `mark` names the exchange and clears
// the rows; an earlier open is dropped (`details`). Then, unless the holder closed, or a newer open
// or load (`loads`) came since, the state current then (`loaded()`) stops loading and takes the
// read's failure as its error (worded by `failed`) or what `landed` makes of it and the symbols.
// `loads` and `details` are the holder's, used only before the read is awaited.
template <class Loaded, class State, class Mark, class Read, class Failed, class Landed>
QCoro::Task<> openUserTabDetail(Emitter<State> emit, RequestGeneration* loads, RequestGeneration* details,
                                std::function<const Loaded*()> loaded, Mark mark, Read read, Failed failed,
                                Landed landed) {
    const Loaded* current = loaded();
    if (!current)
        co_return;
    const RequestTicket load = loads->latest();
    const RequestTicket ticket = details->begin();
    Loaded opening = *current;
    opening.isLoadingDetail = true;
    opening.selectedRowIds.clear();
    opening.actionError.reset();
    opening.actionSuccessMessage.reset();
    mark(opening);
    emit(std::move(opening));
    auto reading = read();
    const auto symbols = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent() || !load.isCurrent() || !loaded())
        co_return;
    Loaded next = *loaded();
    next.isLoadingDetail = false;
    if (symbols.isFailure()) {
        next.actionError = failed(symbols.failure());
        emit(std::move(next));
        co_return;
    }
    emit(landed(std::move(next), symbols.value()));
}

} // namespace brakenvale
