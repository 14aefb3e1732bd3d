#include "features/market_watch/domain/market_quote_overlay.h"

#include <cmath>

namespace brakenvale {

MarketItem overlayQuote(const MarketItem& row, const std::optional<MarketQuoteTick>& quote) {
    MarketItem out = row;
    if (quote)
        overlayQuoteInPlace(out, row, quote);
    return out;
}

void overlayQuoteInPlace(MarketItem& out, const MarketItem& row, const std::optional<MarketQuoteTick>& quote) {
    overlayQuoteInPlace(out, row, quote ? &*quote : nullptr);
}

void overlayQuoteInPlace(MarketItem& out, const MarketItem& row, const MarketQuoteTick* quote) {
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
