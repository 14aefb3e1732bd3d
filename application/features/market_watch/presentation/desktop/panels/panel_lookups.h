#pragma once

#include "features/market_watch/presentation/market_watch_state.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"

#include <optional>

namespace brakenvale {

// The loaded market watch as the order rules read it (rows, records, exchanges, quotes).
TradeMarketSnapshot panelTradeSnapshot(const MarketWatchData& state);
// The row of a symbol on an exchange (findMarketWatchItem: an exact match first; the rows on
// screen, then all rows, then the watchlist tabs' rows).
std::optional<MarketItem> findPanelMarketItem(const MarketWatchData& state, const QString& exchange,
                                              const QString& symbol);
// The row of an id: the rows on screen first, then all rows.
std::optional<MarketItem> findPanelItemById(const MarketWatchData& state, const QString& id);
// Every row of a state: all rows, the rows on screen and every watchlist's, in that order.
QList<MarketItem> allPanelItems(const MarketWatchData& state);

} // namespace brakenvale
