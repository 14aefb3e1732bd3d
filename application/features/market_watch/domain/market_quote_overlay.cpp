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
    overlayQuoteFields(out, row, quote);
}

} // namespace brakenvale
