#include "features/market_watch/presentation/market_watch_bloc.h"

namespace brakenvale {

void MarketWatchBloc::attachWatchlistTabSwitch(std::shared_ptr<WatchlistTabSwitch> tabSwitch) {
    if (!tabSwitch || m_tabSwitch)
        return;
    m_tabSwitch = std::move(tabSwitch);
    WatchlistTabSwitch* handler = m_tabSwitch.get();
    on<SelectWatchlistFilterEvent>([handler](SelectWatchlistFilterEvent e, Emitter<MarketWatchState> emit) {
        return handler->onSelectWatchlistFilter(std::move(e), std::move(emit));
    });
}

} // namespace brakenvale
