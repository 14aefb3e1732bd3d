#pragma once

#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <optional>

namespace brakenvale {

// The one rule for the current market price of a position side: a short side is valued at the
// ask with the sell spread, a long side at the bid; whole-number rounding when the symbol asks.
struct CmpWithSpread {
    static double apply(bool active, bool rounding, double price, double percent, bool alreadyIncludesSpread = false);
    static double applyFromQuote(const MarketQuoteTick& quote, double price);
    static std::optional<double> fromQuote(const MarketQuoteTick& quote, bool isShort);
    static double rawAskFromQuote(const MarketQuoteTick& quote);
    static double resolve(const MarketWatchState& state, const QString& symbol, bool isShort, double fallback,
                          std::optional<qint64> symbolId = std::nullopt);
    static double forPosition(const MarketWatchState& state, const QString& symbol, std::optional<qint64> symbolId,
                              double fallback, double netQuantity);
    static double fromLiveWithPositionSpread(bool isShort, const std::optional<MarketQuoteTick>& quote, bool rounding,
                                             double fallback, double positionPercent);
};

// The live quote and spread of a symbol as positions read them from a market watch state.
struct PositionMarketQuoteLookup {
    static std::optional<MarketQuoteTick> quoteForSymbol(const MarketWatchState& state, const QString& symbol);
    static SpreadParams spreadFor(const MarketWatchState& state, const QString& symbol,
                                  std::optional<qint64> symbolId = std::nullopt);
};

} // namespace brakenvale
