/*
 * Prices a symbol for the binary card out of one snapshot of the market watch, asking the live
 * quote first and the rows only when the quote shows nothing above 0. The feed object keeps no
 * price of its own: each question reads the feed's snapshot again, and the feed's change signal is
 * passed on to tell readers when to ask. A missing price is an empty optional, so a caller never
 * receives 0 as a price.
 */
#include "features/binary_trading/binary_market_prices.h"

#include "core/utils/symbol_match.h"
#include "features/order_entry/domain/order_market_feed.h"

namespace brakenvale {

namespace {

std::optional<double> binaryRowPrice(const MarketItem& row) {
    if (row.ltp > 0)
        return row.ltp;
    // The mean needs both sides: buy 100 and sell 102 give 101, while buy 100 and sell 0 fall
    // through to 100 instead of a false 50.
    if (row.buyPrice > 0 && row.sellPrice > 0)
        return (row.buyPrice + row.sellPrice) / 2;
    if (row.buyPrice > 0)
        return row.buyPrice;
    if (row.sellPrice > 0)
        return row.sellPrice;
    if (row.close > 0)
        return row.close;
    return std::nullopt;
}

} // namespace

std::optional<double> binaryLivePriceIn(const TradeMarketSnapshot& snapshot, const QString& symbol) {
    if (symbol.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<MarketQuoteTick> quote = liveQuoteForSymbol(snapshot, symbol);
        quote && quote->displayPrice() > 0)
        return quote->displayPrice();
    // The rows of the symbol itself (no looser match: a row priced by a neighbour would show
    // another instrument's price on the card).
    const QString key = SymbolMatcher::key(symbol);
    for (const MarketItem& row : snapshot.items) {
        if (SymbolMatcher::key(row.symbol) != key)
            continue;
        // A matching row without a price does not end the search, since a later row with the same
        // key may still have one.
        if (const std::optional<double> price = binaryRowPrice(row))
            return price;
    }
    return std::nullopt;
}

MarketFeedBinaryPrices::MarketFeedBinaryPrices(std::shared_ptr<OrderMarketFeed> feed, QObject* parent)
    : BinaryLivePrices(parent), m_feed(std::move(feed)) {
    // Without a feed the object still works: it emits nothing of its own accord and priceOf
    // answers with no price.
    if (m_feed)
        connect(m_feed.get(), &OrderMarketFeed::changed, this, &BinaryLivePrices::changed);
}

std::optional<double> MarketFeedBinaryPrices::priceOf(const QString& symbol) const {
    if (!m_feed)
        return std::nullopt;
    const std::optional<TradeMarketSnapshot> snapshot = m_feed->snapshot();
    return snapshot ? binaryLivePriceIn(*snapshot, symbol) : std::nullopt;
}

} // namespace brakenvale
