#pragma once

#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/domain/ws_tick_model.h"

#include <QDateTime>

namespace brakenvale {

// Whole-number rounding: the nearest whole number, halves away from zero.
double roundMarketPriceHalfAway(double price);

// The price to show for bid, last, high, low, open and close: rounded to a whole number only
// when both the spread is active and rounding is asked for; 0 stays 0.
double maybeRoundMarketPrice(bool active, bool rounding, double price);

// The price to show as the ask: with an active spread and a price above 0, marked up by the
// percent by the one rule the fill follows (`markedUpAsk`: whole rupees when rounding is asked
// for, else the tick); otherwise unchanged.
double applyMarketWatchSellSpread(bool active, bool rounding, double price, double percent);

// Turns a tick into the live quote shown for it, with the given spread parameters. `now` is
// the making time (UTC: no zone lookup per tick).
MarketQuoteTick marketQuoteTickFromWs(const WsTickData& tick, const SpreadParams& spread, const QDateTime& now);

} // namespace brakenvale
