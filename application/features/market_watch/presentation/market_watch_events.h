#pragma once

#include "features/market_watch/domain/ws_tick_model.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QStringList>

namespace brakenvale {

struct StartWebSocketConnectionEvent {
    bool force = false;
    bool operator==(const StartWebSocketConnectionEvent&) const = default;
};
// One tick of the price connection, already read.
struct UpdateMarketItemFromWebSocketEvent {
    WsTickModel tick;
    bool operator==(const UpdateMarketItemFromWebSocketEvent&) const = default;
};
struct FlushPendingWebSocketTicksEvent {
    bool operator==(const FlushPendingWebSocketTicksEvent&) const = default;
};
struct SubscribeSymbolsForLiveQuotesEvent {
    QStringList symbols;
    bool operator==(const SubscribeSymbolsForLiveQuotesEvent&) const = default;
};
struct ReleaseLiveQuotesSymbolsEvent {
    QStringList symbols;
    bool operator==(const ReleaseLiveQuotesSymbolsEvent&) const = default;
};
struct PrepareLiveQuotesShellEvent {
    bool operator==(const PrepareLiveQuotesShellEvent&) const = default;
};
struct ResetMarketWatchSessionEvent {
    bool operator==(const ResetMarketWatchSessionEvent&) const = default;
};
// Emits the given state unchanged (the screen hands back an error's loaded state).
struct RestoreMarketWatchStateEvent {
    MarketWatchState state;
    bool operator==(const RestoreMarketWatchStateEvent&) const = default;
};

} // namespace brakenvale
