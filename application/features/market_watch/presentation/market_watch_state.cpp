#include "features/market_watch/presentation/market_watch_state.h"

namespace brakenvale {

const MarketWatchLoaded* loadedStateOf(const MarketWatchState& state) {
    if (const auto* loaded = std::get_if<MarketWatchLoaded>(&state))
        return loaded;
    if (const auto* success = std::get_if<MarketWatchSuccess>(&state))
        return &success->loaded;
    return nullptr;
}

const MarketWatchLoaded* loadedStateForReaders(const MarketWatchState& state) {
    if (const MarketWatchLoaded* loaded = loadedStateOf(state))
        return loaded;
    if (const auto* error = std::get_if<MarketWatchError>(&state))
        return error->loaded ? &*error->loaded : nullptr;
    return nullptr;
}

} // namespace brakenvale
