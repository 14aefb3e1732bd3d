#pragma once

#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <optional>

namespace brakenvale {

// A row's live values: its own price fields overlaid by its quote. Bid, ask, last, high, low,
// open, close and the circuit limits only when finite and above 0, change and change percent as
// they are, quantities when at least 1, the update time from the quote's exchange time, else the
// time the quote was received.
// The quote table's cells, the page's price slices and its export all read rows through it.
MarketItem overlayQuote(const MarketItem& row, const std::optional<MarketQuoteTick>& quote);
// The same written into `live`, a copy of `row` with an older quote: only the price fields are
// set, so a tick copies no text.
void overlayQuoteInPlace(MarketItem& live, const MarketItem& row, const std::optional<MarketQuoteTick>& quote);
// The same from a quote held elsewhere (none: the row's own values).
void overlayQuoteInPlace(MarketItem& live, const MarketItem& row, const MarketQuoteTick* quote);

} // namespace brakenvale
