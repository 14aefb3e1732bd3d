/*
 * Turns a raw price tick into the quote that is shown, applying the spread settings on the way.
 * The ask is marked up, the other prices are at most rounded, and quantities, circuit limits and
 * changes pass through without rounding. The functions hold no state, so a quote follows from the
 * tick, the settings and the given time alone.
 */
#include "features/market_watch/domain/market_spread.h"

#include "core/utils/marked_up_price.h"

#include <cmath>

namespace brakenvale {

double roundMarketPriceHalfAway(double price) {
    return std::round(price); // std::round rounds halves away from zero
}

// With both switches on, 101.5 becomes 102; with either off it stays 101.5.
double maybeRoundMarketPrice(bool active, bool rounding, double price) {
    if (!rounding || !active)
        return price;
    if (price == 0)
        return 0;
    return roundMarketPriceHalfAway(price);
}

double applyMarketWatchSellSpread(bool active, bool rounding, double price, double percent) {
    // Written as a negated comparison so that NaN, as well as 0 and negative prices, is returned
    // untouched.
    if (!active || !(price > 0))
        return price;
    // The sandbox and the server fill at this same price: marked up, then rounded once.
    return markedUpAsk(price, percent, rounding);
}

MarketQuoteTick marketQuoteTickFromWs(const WsTickData& tick, const SpreadParams& spread, const QDateTime& now) {
    const bool active = spread.active;
    const bool rounding = spread.rounding;
    MarketQuoteTick quote;
    quote.bid = maybeRoundMarketPrice(active, rounding, tick.bid);
    quote.ask = applyMarketWatchSellSpread(active, rounding, tick.ask, spread.percent);
    quote.last = maybeRoundMarketPrice(active, rounding, tick.last);
    // The changes come from the tick and not from the rounded prices, so they may differ slightly
    // from what the shown prices would give.
    quote.changePercent = tick.resolveNetChangePercent();
    quote.change = tick.resolveNetChange();
    quote.high = maybeRoundMarketPrice(active, rounding, tick.high24h);
    quote.low = maybeRoundMarketPrice(active, rounding, tick.low24h);
    quote.open = maybeRoundMarketPrice(active, rounding, tick.open);
    // The previous close has priority; the tick's own close stands in only when that is 0.
    quote.close = maybeRoundMarketPrice(active, rounding, tick.prevClose != 0 ? tick.prevClose : tick.close);
    quote.buyQty = tick.buyQty;
    quote.sellQty = tick.sellQty;
    quote.totalBuyQty = tick.tbq;
    quote.totalSellQty = tick.tsq;
    quote.lowerCircuit = tick.lowerCircuitLimit;
    quote.upperCircuit = tick.upperCircuitLimit;
    quote.spreadPct = spread.percent;
    quote.spreadIsActive = active;
    quote.useFloorCeiling = rounding;
    quote.askIncludesSpread = active;
    // The ask as received, kept beside the marked-up one, which no longer shows it.
    quote.feedAsk = tick.ask;
    quote.receivedAt = now;
    quote.timestamp = tick.timestamp;
    return quote;
}

} // namespace brakenvale
