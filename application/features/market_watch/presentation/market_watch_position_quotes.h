#pragma once

#include "features/positions/domain/position_quote_source.h"

#include <memory>

namespace brakenvale {

class MarketWatchBloc;

// The positions' and order books' live quotes, read from the market watch: the live quote of
// every symbol the market watch holds (with its spread settings), else the last price of its
// row. Signals once per state the market watch emits (at most one per tick flush).
class MarketWatchPositionQuotes final : public PositionQuoteSource {
    Q_OBJECT
public:
    explicit MarketWatchPositionQuotes(std::shared_ptr<MarketWatchBloc> bloc, QObject* parent = nullptr);
    PositionQuoteBook quotes() const override;

private:
    std::shared_ptr<MarketWatchBloc> m_bloc;
};

} // namespace brakenvale
