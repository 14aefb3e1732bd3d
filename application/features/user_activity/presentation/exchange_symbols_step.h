#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "core/utils/json_readers.h"
#include "features/user_activity/domain/user_positions.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The step an activity tab's state holder takes once its filter's exchange changed: the symbols
// of that exchange are read and put `into` the state if it is loaded, while the tab is on the same
// load (`ticket`) and still on that exchange; a failed read leaves no symbols. A list that lands after
// a new load or another exchange is not the view's. Nothing is read for no exchange.
template <class State>
QCoro::Task<> showExchangeSymbols(std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, RequestTicket ticket,
                                  std::optional<QString> exchange, std::function<QStringList&(State&)> into,
                                  Emitter<State> emit) {
    const std::optional<QString> normalized = normalizeFilterValue(exchange);
    if (!normalized)
        co_return;
    auto reading = (*getSymbols)(QString(*normalized));
    const Result<QStringList> symbols = co_await reading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    emit.update([&](State state) -> State {
        if (state.status == LoadStatus::loaded && state.selectedExchange == exchange)
            into(state) = symbols.isOk() ? symbols.value() : QStringList();
        return state;
    });
}

} // namespace brakenvale
