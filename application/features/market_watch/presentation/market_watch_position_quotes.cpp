#include "features/market_watch/presentation/market_watch_position_quotes.h"

#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_state.h"

namespace brakenvale {

MarketWatchPositionQuotes::MarketWatchPositionQuotes(std::shared_ptr<MarketWatchBloc> bloc, QObject* parent)
    : PositionQuoteSource(parent), m_bloc(std::move(bloc)) {
    QObject::connect(m_bloc.get(), &StateHolder::stateChanged, this, &PositionQuoteSource::quotesChanged);
}

PositionQuoteBook MarketWatchPositionQuotes::quotes() const {
    PositionQuoteBook book;
    const MarketWatchLoaded* loaded = loadedStateForReaders(m_bloc->state());
    if (!loaded)
        return book;
    book.quotes.reserve(loaded->liveQuotesBySymbol.size() + loaded->items.size());
    for (auto it = loaded->liveQuotesBySymbol.cbegin(); it != loaded->liveQuotesBySymbol.cend(); ++it) {
        const MarketQuoteTick& q = it.value();
        book.quotes.insert(
            PositionQuoteBook::normalizeSymbol(it.key()),
            PositionQuote{q.bid, q.ask, q.last, q.spreadPct, q.spreadIsActive, q.useFloorCeiling, q.askIncludesSpread});
    }
    for (const MarketItem& row : loaded->items) {
        if (row.ltp <= 0)
            continue;
        const QString key = PositionQuoteBook::normalizeSymbol(row.symbol);
        if (!key.isEmpty() && !book.quotes.contains(key))
            book.quotes.insert(key, PositionQuote{0, 0, row.ltp});
    }
    return book;
}

} // namespace brakenvale
