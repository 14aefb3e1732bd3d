/*
 * Answers item lookups for the panels from one loaded market watch state. Two functions copy the
 * state into a trade snapshot, turning its symbol settings into records, and the other two walk
 * the state's item lists directly. Nothing is kept between calls, so a result shows the state as
 * it was passed in.
 */
#include "features/market_watch/presentation/desktop/panels/panel_lookups.h"

namespace brakenvale {

TradeMarketSnapshot panelTradeSnapshot(const MarketWatchData& state) {
    TradeMarketSnapshot snapshot;
    snapshot.items = state.items;
    snapshot.filteredItems = state.filteredItems;
    snapshot.watchlistData = state.watchlistData;
    snapshot.tradeExchanges = state.tradeExchanges;
    snapshot.liveQuotesBySymbol = state.liveQuotesBySymbol;
    snapshot.records.reserve(state.exchangeSymbols.size());
    for (const SymbolSetting& setting : state.exchangeSymbols)
        snapshot.records.append(tradeSymbolRecordOf(setting));
    return snapshot;
}

std::optional<MarketItem> findPanelMarketItem(const MarketWatchData& state, const QString& exchange,
                                              const QString& symbol) {
    // A blank symbol ends the search before any records are built.
    if (symbol.trimmed().isEmpty())
        return std::nullopt;
    TradeMarketSnapshot rows;
    rows.items = state.items;
    rows.filteredItems = state.filteredItems;
    rows.watchlistData = state.watchlistData;
    rows.records.reserve(state.exchangeSymbols.size());
    for (const SymbolSetting& setting : state.exchangeSymbols)
        rows.records.append(tradeSymbolRecordOf(setting));
    return findMarketWatchItem(rows, exchange, symbol);
}

std::optional<MarketItem> findPanelItemById(const MarketWatchData& state, const QString& id) {
    // The filtered list comes first, so its copy is returned when both lists hold the id.
    for (const QList<MarketItem>* list : {&state.filteredItems, &state.items})
        for (const MarketItem& item : *list)
            if (item.id == id)
                return item;
    return std::nullopt;
}

// Duplicates stay: an item in both `items` and `filteredItems` appears twice.
QList<MarketItem> allPanelItems(const MarketWatchData& state) {
    QList<MarketItem> all = state.items;
    all.append(state.filteredItems);
    for (const QList<MarketItem>& rows : state.watchlistData)
        all.append(rows);
    return all;
}

} // namespace brakenvale
