/*
 * Gives the order ticket a copied snapshot of the market watch's loaded state and passes its
 * symbol wishes back as events. Each state change of the bloc is signalled on, after which a
 * reader calls for a new snapshot. Spreads are added to the copied quotes only, and the last list
 * of symbols is kept so that it can be released later.
 */
#include "features/market_watch/presentation/market_watch_order_feed.h"

#include "features/market_watch/domain/market_spread.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <cmath>

namespace brakenvale {

namespace {

// The quote as the market watch prices it: the ask with the buy spread (once; the rule
// CmpWithSpread applies, called directly because the positions' own CmpWithSpread shares this
// target), marked so that nobody adds it again.
MarketQuoteTick orderFeedQuoteWithSpread(MarketQuoteTick quote) {
    if (quote.ask > 0 && !quote.askIncludesSpread) {
        // The feed's own ask is kept before the spread overwrites it: with an ask of 100 and no
        // feed ask, the feed ask becomes 100. Written as a negated comparison, the test also
        // catches NaN.
        if (!(quote.feedAsk > 0))
            quote.feedAsk = quote.ask;
        quote.ask = applyMarketWatchSellSpread(quote.spreadIsActive, quote.useFloorCeiling, quote.ask, quote.spreadPct);
        // With the mark set, a second pass through this function returns the quote unchanged.
        quote.askIncludesSpread = true;
    }
    return quote;
}

} // namespace

MarketWatchOrderFeed::MarketWatchOrderFeed(std::shared_ptr<MarketWatchBloc> bloc, QObject* parent)
    : OrderMarketFeed(parent), m_bloc(std::move(bloc)) {
    QObject::connect(m_bloc.get(), &StateHolder::stateChanged, this, &OrderMarketFeed::changed);
}

MarketWatchOrderFeed::~MarketWatchOrderFeed() {
    // The shared pointer keeps the bloc alive up to here, but it may be closed already, and then
    // no event is sent.
    if (!m_subscribed.isEmpty() && !m_bloc->isClosed())
        m_bloc->add(ReleaseLiveQuotesSymbolsEvent{m_subscribed});
}

std::optional<TradeMarketSnapshot> MarketWatchOrderFeed::snapshot() const {
    const MarketWatchData* loaded = loadedStateForReaders(m_bloc->state());
    if (!loaded)
        return std::nullopt;
    TradeMarketSnapshot snapshot;
    snapshot.items = loaded->items;
    snapshot.filteredItems = loaded->filteredItems;
    snapshot.watchlistData = loaded->watchlistData;
    snapshot.tradeExchanges = loaded->tradeExchanges;
    snapshot.records.reserve(loaded->exchangeSymbols.size());
    for (const SymbolSetting& setting : loaded->exchangeSymbols)
        snapshot.records.append(tradeSymbolRecordOf(setting));
    // The helper takes each quote by value, so the market watch's own state keeps its asks.
    for (auto it = loaded->liveQuotesBySymbol.cbegin(); it != loaded->liveQuotesBySymbol.cend(); ++it)
        snapshot.liveQuotesBySymbol.insert(it.key(), orderFeedQuoteWithSpread(it.value()));
    return snapshot;
}

void MarketWatchOrderFeed::keepSubscribed(const QStringList& symbols) {
    // Order counts in this comparison: the same symbols in another order are released and
    // subscribed again.
    if (symbols == m_subscribed)
        return;
    if (m_bloc->isClosed()) {
        m_subscribed = symbols;
        return;
    }
    // Must run while the member still holds the old list: going from A, B to B, C releases A and
    // B, then subscribes B and C.
    if (!m_subscribed.isEmpty())
        m_bloc->add(ReleaseLiveQuotesSymbolsEvent{m_subscribed});
    m_subscribed = symbols;
    if (!m_subscribed.isEmpty())
        m_bloc->add(SubscribeSymbolsForLiveQuotesEvent{m_subscribed});
}

} // namespace brakenvale
