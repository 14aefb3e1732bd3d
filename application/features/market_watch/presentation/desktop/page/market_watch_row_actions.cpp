/*
 * Decides what an order ticket opens with and what a delete key acts on, purely from the values
 * passed in. The launch resolver tries the depth board first and returns early, so the row counts
 * only when the board is closed or lacks an exchange or symbol. Both paths leave lot size and
 * symbol id unset when the value found is below 1.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_row_actions.h"

#include "features/market_watch/presentation/desktop/page/market_watch_type_ahead.h"

namespace brakenvale {

double marketWatchQuotePrice(const MarketItem& row, bool isSell) {
    // A sell meets the buyers' price, hence the crossed names. For a sell with buyPrice 0, ltp 0
    // and close 98.5 the result is 98.5.
    const double side = isSell ? row.buyPrice : row.sellPrice;
    if (side > 0)
        return side;
    if (row.ltp > 0)
        return row.ltp;
    if (row.close > 0)
        return row.close;
    return 0;
}

MarketWatchTradeLaunchTarget resolveMarketWatchTradeLaunchTarget(const std::optional<MarketWatchDepthBoard>& board,
                                                                 const MarketWatchData* loaded,
                                                                 const std::optional<MarketItem>& row, bool isSell) {
    MarketWatchTradeLaunchTarget target;
    if (board && board->open && !board->exchange.trimmed().isEmpty() && !board->symbol.trimmed().isEmpty()) {
        target.exchange = board->exchange.trimmed();
        target.symbol = board->symbol.trimmed();
        const std::optional<double> side = isSell ? board->bid : board->ask;
        // A missing or zero side gives way to the board's last price, which may itself be none, so
        // the price can stay unset here; the row path sets one even if it is 0.
        target.price = side && *side > 0 ? side : board->ltp;
        if (loaded)
            if (const std::optional<MarketItem> match =
                    findMatchingMarketWatchItem(*loaded, board->exchange, board->symbol)) {
                if (match->lotSize >= 1)
                    target.lotSize = match->lotSize;
                if (match->symbolId && *match->symbolId >= 1)
                    target.symbolId = match->symbolId;
            }
        target.preferMarketDepthTarget = true;
        return target;
    }
    if (!row)
        return target;
    target.exchange = row->exchange;
    target.symbol = row->symbol;
    target.price = marketWatchQuotePrice(*row, isSell);
    if (row->lotSize >= 1)
        target.lotSize = row->lotSize;
    if (row->symbolId && *row->symbolId >= 1)
        target.symbolId = row->symbolId;
    return target;
}

MarketWatchRowDeleteAction resolveMarketWatchRowDeleteAction(const std::optional<QString>& selectedId,
                                                             int selectedSpacerSlot, int spacerCount) {
    if (!selectedId)
        return MarketWatchRowDeleteAction::none;
    // Tested before the symbol case, so a selected spacer with spacerCount 0 ends in none and
    // cannot fall through to deleting a symbol.
    if (*selectedId == QLatin1String("__top__") || selectedSpacerSlot > 0)
        return spacerCount >= 1 ? MarketWatchRowDeleteAction::removeSpacer : MarketWatchRowDeleteAction::none;
    return MarketWatchRowDeleteAction::deleteSymbol;
}

} // namespace brakenvale
