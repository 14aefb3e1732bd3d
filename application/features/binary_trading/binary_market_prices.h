#pragma once

#include "features/binary_trading/domain/binary_trading_ports.h"

#include <memory>
#include <optional>

namespace brakenvale {

class OrderMarketFeed;
struct TradeMarketSnapshot;

// The binary price card's price of a symbol in the loaded market watch: the display price of
// the quote that liveQuoteForSymbol finds (the program's one symbol match), when above 0; else
// the first row of exactly that symbol that yields a price (its last, the mean of its buy and
// sell prices, either of them, its close: the first above 0).
std::optional<double> binaryLivePriceIn(const TradeMarketSnapshot& snapshot, const QString& symbol);

// The engine's market watch as the binary price card reads it; changes with every state the
// market watch emits.
class MarketFeedBinaryPrices final : public binary::BinaryLivePrices {
    Q_OBJECT
public:
    explicit MarketFeedBinaryPrices(std::shared_ptr<OrderMarketFeed> feed, QObject* parent = nullptr);
    std::optional<double> priceOf(const QString& symbol) const override;

private:
    std::shared_ptr<OrderMarketFeed> m_feed;
};

} // namespace brakenvale
