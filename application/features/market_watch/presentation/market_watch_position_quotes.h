#pragma once

#include "features/positions/domain/position_quote_source.h"

#include <memory>
#include <optional>

namespace brakenvale {

class MarketWatchBloc;

// The positions' and order books' live quotes, read from the market watch by its one quote
// rule (`PositionMarketQuoteLookup::quoteForSymbol`): the live quote of a symbol with its spread
// settings; else the first row of the symbol with a price (bid, ask and last as the row shows
// them, its spread already in them); else the symbol's spread alone. One book per market watch
// state, made when first asked for; signals once per state the market watch emits (at most one
// per tick flush).
class MarketWatchPositionQuotes final : public PositionQuoteSource {
    Q_OBJECT
public:
    explicit MarketWatchPositionQuotes(std::shared_ptr<MarketWatchBloc> bloc, QObject* parent = nullptr);
    PositionQuoteBook quotes() const override;

private:
    std::shared_ptr<MarketWatchBloc> m_bloc;
    mutable std::optional<PositionQuoteBook> m_book;
};

} // namespace brakenvale
