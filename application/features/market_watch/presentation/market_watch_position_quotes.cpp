#include "features/market_watch/presentation/market_watch_position_quotes.h"

#include "features/market_watch/presentation/cmp_with_spread.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_state.h"

namespace brakenvale {
namespace {

std::function<std::optional<PositionQuote>(const QString&)>
positionQuotesLookupOver(std::shared_ptr<const PositionQuoteIndex> index) {
    return [index](const QString& symbol) -> std::optional<PositionQuote> {
        const std::optional<MarketQuoteTick> q = index->quoteForSymbol(symbol);
        if (!q)
            return std::nullopt;
        return PositionQuote{
            q->bid,    q->ask, q->last, q->spreadPct, q->spreadIsActive, q->useFloorCeiling, q->askIncludesSpread,
            q->feedAsk};
    };
}

} // namespace

MarketWatchPositionQuotes::MarketWatchPositionQuotes(std::shared_ptr<MarketWatchBloc> bloc, QObject* parent)
    : PositionQuoteSource(parent), m_bloc(std::move(bloc)) {
    QObject::connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] {
        m_book.reset();
        Q_EMIT quotesChanged();
    });
}

PositionQuoteBook MarketWatchPositionQuotes::quotes() const {
    if (m_book)
        return *m_book;
    PositionQuoteBook book;
    // The state as it was when the book was made (its lists are shared, not copied).
    auto index = std::make_shared<const PositionQuoteIndex>(m_bloc->state());
    book.lookup = positionQuotesLookupOver(index);
    // Its quotes are versions of the store the market watch goes on writing here: a book read on
    // another thread reads a copy of them.
    book.lookupElsewhere = [index] { return positionQuotesLookupOver(index->withQuotesOfItsOwn()); };
    m_book = book;
    return book;
}

} // namespace brakenvale
