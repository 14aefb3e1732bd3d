#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"

#include <functional>

namespace brakenvale {

// A settings tab's state that loads, without data.
template <typename State>
State userTabLoading() {
    State loading;
    loading.status = LoadStatus::loading;
    return loading;
}

// A user settings tab's load, the newest one winning: a loading state without data at once, then
// the read's failure as a failed state without data, else a loaded state that `fill` gives the
// read's value. `loads` is the holder's generation, used only before the read is awaited.
template <typename State, typename Read, typename Fill>
QCoro::Task<> loadUserTab(Emitter<State> emit, RequestGeneration* loads, Read read, Fill fill) {
    emit(userTabLoading<State>());
    const RequestTicket ticket = loads->begin();
    auto reading = read();
    const auto value = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    State next;
    if (value.isFailure()) {
        next.status = LoadStatus::failure;
        next.errorMessage = value.failure().message();
    } else {
        next.status = LoadStatus::loaded;
        fill(next, value.value());
    }
    emit(std::move(next));
}

// Opens one exchange's symbols in a settings tab. At once, while the tab has loaded, its state
// shows them loading, with no selection and no messages, and `mark` names the exchange and clears
// the rows; an earlier open is dropped (`details`). Then, unless the holder closed, or a newer open
// or load (`loads`) came since, the state current then (`loaded()`) stops loading and takes the
// read's failure as its error (worded by `failed`) or what `landed` makes of it and the symbols.
// `loads` and `details` are the holder's, used only before the read is awaited. `read` is handed the
// open's `stillWanted` (false once the holder closed or a newer open or load came), which a read of
// several pages asks after each.
template <class State, class Mark, class Read, class Failed, class Landed>
QCoro::Task<> openUserTabDetail(Emitter<State> emit, RequestGeneration* loads, RequestGeneration* details,
                                std::function<const State*()> loaded, Mark mark, Read read, Failed failed,
                                Landed landed) {
    const State* current = loaded();
    if (!current)
        co_return;
    const RequestTicket load = loads->latest();
    const RequestTicket ticket = details->begin();
    State opening = *current;
    opening.isLoadingDetail = true;
    opening.selectedRowIds.clear();
    opening.actionError.reset();
    opening.actionSuccessMessage.reset();
    mark(opening);
    emit(std::move(opening));
    // The symbols go on page by page only while this open is still the tab's.
    auto reading = read([emit, ticket, load] { return emit.isActive() && ticket.isCurrent() && load.isCurrent(); });
    const auto symbols = co_await reading;
    if (!emit.isActive() || !ticket.isCurrent() || !load.isCurrent() || !loaded())
        co_return;
    State next = *loaded();
    next.isLoadingDetail = false;
    if (symbols.isFailure()) {
        next.actionError = failed(symbols.failure());
        emit(std::move(next));
        co_return;
    }
    emit(landed(std::move(next), symbols.value()));
}

} // namespace brakenvale
