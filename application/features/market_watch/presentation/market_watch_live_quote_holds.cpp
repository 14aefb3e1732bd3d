/*
 * Turns a hold or release into one event on the market watch; an empty list sends nothing, and
 * neither does a call after the bloc has closed, so a late release during shutdown is simply
 * dropped.
 */
#include "features/market_watch/presentation/market_watch_live_quote_holds.h"

#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_events.h"

namespace brakenvale {

MarketWatchLiveQuoteHolds::MarketWatchLiveQuoteHolds(std::shared_ptr<MarketWatchBloc> bloc) : m_bloc(std::move(bloc)) {}

void MarketWatchLiveQuoteHolds::hold(const QStringList& symbols) {
    if (!symbols.isEmpty() && !m_bloc->isClosed())
        m_bloc->add(SubscribeSymbolsForLiveQuotesEvent{symbols});
}

void MarketWatchLiveQuoteHolds::release(const QStringList& symbols) {
    if (!symbols.isEmpty() && !m_bloc->isClosed())
        m_bloc->add(ReleaseLiveQuotesSymbolsEvent{symbols});
}

} // namespace brakenvale
