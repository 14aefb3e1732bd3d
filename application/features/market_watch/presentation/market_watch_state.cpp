/*
 * Three filters over a state, each returning a pointer to the data inside the state passed in,
 * valid only while that state lives, or null when its rows do not count.
 */
#include "features/market_watch/presentation/market_watch_state.h"

namespace brakenvale {

const MarketWatchData* loadedStateOf(const MarketWatchState& state) {
    return state.status == LoadStatus::loaded ? &state.data : nullptr;
}

const MarketWatchData* plainLoadedStateOf(const MarketWatchState& state) {
    return state.status == LoadStatus::loaded && !state.successMessage ? &state.data : nullptr;
}

const MarketWatchData* loadedStateForReaders(const MarketWatchState& state) {
    return state.status == LoadStatus::loaded || state.rowsKept ? &state.data : nullptr;
}

} // namespace brakenvale
