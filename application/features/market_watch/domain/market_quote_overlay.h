#pragma once

#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <cmath>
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

// The same rule into any record of the price fields by their MarketItem names (a row's live
// values kept apart from the row's text, as the quote table keeps them).
template <class Live>
void overlayQuoteFields(Live& out, const MarketItem& row, const MarketQuoteTick* quote) {
    if (!quote) {
        out.buyPrice = row.buyPrice;
        out.sellPrice = row.sellPrice;
        out.ltp = row.ltp;
        out.high = row.high;
        out.low = row.low;
        out.open = row.open;
        out.close = row.close;
        out.netChange = row.netChange;
        out.netChangePercent = row.netChangePercent;
        out.buyQty = row.buyQty;
        out.sellQty = row.sellQty;
        out.tbq = row.tbq;
        out.tsq = row.tsq;
        out.lowerCkt = row.lowerCkt;
        out.upperCkt = row.upperCkt;
        out.lut = row.lut;
        return;
    }
    const auto price = [](double v, double own) { return std::isfinite(v) && v > 0 ? v : own; };
    const auto count = [](qint64 v, qint64 own) { return v >= 1 ? v : own; };
    out.buyPrice = price(quote->bid, row.buyPrice);
    out.sellPrice = price(quote->ask, row.sellPrice);
    out.ltp = price(quote->last, row.ltp);
    out.high = price(quote->high, row.high);
    out.low = price(quote->low, row.low);
    out.open = price(quote->open, row.open);
    out.close = price(quote->close, row.close);
    out.netChange = quote->change;
    out.netChangePercent = quote->changePercent;
    out.buyQty = count(quote->buyQty, row.buyQty);
    out.sellQty = count(quote->sellQty, row.sellQty);
    out.tbq = count(quote->totalBuyQty, row.tbq);
    out.tsq = count(quote->totalSellQty, row.tsq);
    out.lowerCkt = price(quote->lowerCircuit, row.lowerCkt);
    out.upperCkt = price(quote->upperCircuit, row.upperCkt);
    // The last update is the tick's: the feed's own time, else when it was received (a feed
    // without times still shows when the row last changed, not when it was loaded).
    if (quote->timestamp && quote->timestamp->isValid())
        out.lut = *quote->timestamp;
    else
        out.lut = quote->receivedAt.isValid() ? quote->receivedAt : row.lut;
}

} // namespace brakenvale
