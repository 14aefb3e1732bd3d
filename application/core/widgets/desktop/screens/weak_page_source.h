#pragma once

#include "core/errors/result.h"
#include "core/state/paged_list_loader.h"
#include "core/widgets/desktop/screens/screen_filters.h"

#include <QCoroTask>

#include <memory>
#include <type_traits>
#include <utility>

namespace brakenvale {

// A screen's page source over its state, which the screen's options hold weakly since the screen
// holds the state: `load(state, filters, page)`, or `load(state, filters)` for a list read whole,
// while the state lives; a "closed" failure once it is gone.
template <class Row, class State, class Load>
auto weakPageSource(std::weak_ptr<State> weak, Load load) {
    return [weak = std::move(weak), load](ScreenFilters filters,
                                          [[maybe_unused]] int page) -> QCoro::Task<Result<ListPage<Row>>> {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return closedListPage<Row>();
        if constexpr (std::is_invocable_v<const Load&, std::shared_ptr<State>, ScreenFilters, int>)
            return load(std::move(state), std::move(filters), page);
        else
            return load(std::move(state), std::move(filters));
    };
}

} // namespace brakenvale
