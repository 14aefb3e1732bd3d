#pragma once

#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QHash>

#include <memory>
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

// The same look-ups over one state for many symbols: the state's rows and symbol settings by
// their normalised symbol, read once (the first of each in the order the look-ups search), so
// that each symbol costs a few hash look-ups instead of a walk over every row.
class PositionQuoteIndex {
public:
    explicit PositionQuoteIndex(MarketWatchState state);
    // The same index over a copy of the quotes in a store of their own, to be read on another
    // thread: the state's quotes are versions of a store its holder writes in place, unguarded.
    std::shared_ptr<const PositionQuoteIndex> withQuotesOfItsOwn() const;
    std::optional<MarketQuoteTick> quoteForSymbol(const QString& symbol) const;
    SpreadParams spreadFor(const QString& symbol) const;

private:
    MarketWatchState m_state;
    const MarketWatchData* m_loaded = nullptr;
    QHash<QString, const MarketItem*> m_firstRow;
    QHash<QString, const MarketItem*> m_firstPricedRow;
    QHash<QString, SpreadParams> m_settings;
};

} // namespace brakenvale
