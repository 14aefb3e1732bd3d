/*
 * Derives what the views show from one state snapshot. The stored ids are first resolved against
 * the catalogue lists, and the place check, the payout figures and the symbol filters build on
 * that result rather than on the raw ids. Nothing is cached, so each call searches again and hands
 * out copies.
 */
#include "features/binary_trading/presentation/binary_trading_state.h"

namespace brakenvale::binary {

namespace {

// An id missing from the list falls back to the first item: with ids 3 and 5 loaded, a stored 9
// yields item 3. Without an id or with an empty list there is no selection.
template <class T>
std::optional<T> selectedOf(const std::optional<qint64>& id, const QList<T>& list) {
    if (!id || list.isEmpty())
        return std::nullopt;
    for (const T& item : list) {
        if (item.id == *id)
            return item;
    }
    return list.first();
}

} // namespace

std::optional<BinarySymbol> BinaryTradingState::selectedSymbol() const {
    return selectedOf(selectedSymbolId, symbols);
}

std::optional<BinaryTimeframe> BinaryTradingState::selectedTimeframe() const {
    return selectedOf(selectedTimeframeId, timeframes);
}

bool BinaryTradingState::hasOpenTrades() const {
    for (const BinaryTrade& trade : trades) {
        if (trade.isOpen())
            return true;
    }
    return false;
}

bool BinaryTradingState::canPlace() const {
    if (placing || catalogLoading)
        return false;
    const std::optional<BinarySymbol> symbol = selectedSymbol();
    const std::optional<BinaryTimeframe> timeframe = selectedTimeframe();
    if (!symbol || !symbol->canTrade() || !timeframe || !timeframe->enabled)
        return false;
    // Both limits are inclusive: with a range of 10 to 500, stakes of 10 and 500 pass and 9.99
    // does not.
    return !(stake < timeframe->minStake) && !(stake > timeframe->maxStake);
}

qint64 BinaryTradingState::displayDurationSeconds() const {
    // A duration set on the ticket wins over that of the selected timeframe.
    if (ticketDurationSeconds)
        return *ticketDurationSeconds;
    const std::optional<BinaryTimeframe> timeframe = selectedTimeframe();
    return timeframe ? timeframe->durationSeconds : 0;
}

double BinaryTradingState::payoutPercent() const {
    const std::optional<BinaryTimeframe> timeframe = selectedTimeframe();
    return timeframe ? timeframe->payoutPercent : 0;
}

double BinaryTradingState::payoutAmount() const {
    if (!selectedTimeframe())
        return 0;
    // The total includes the stake itself: 200 at 85 percent gives 200 * 1.85 = 370.
    return stake * (1 + payoutPercent() / 100);
}

bool BinaryTradingState::tradeMatchesSelectedSymbol(const BinaryTrade& trade) const {
    const std::optional<BinarySymbol> symbol = selectedSymbol();
    if (!symbol)
        return false;
    // A trade whose symbol id is below 1 can only match by text, where either of its two names is
    // enough.
    if (trade.symbolId >= 1 && trade.symbolId == symbol->id)
        return true;
    const QString text = symbol->symbol.trimmed().toUpper();
    if (text.isEmpty())
        return false;
    return trade.assetSymbol.trimmed().toUpper() == text || trade.priceSymbol.trimmed().toUpper() == text;
}

QList<BinaryTrade> BinaryTradingState::openTradesForSelectedSymbol() const {
    QList<BinaryTrade> out;
    for (const BinaryTrade& trade : trades) {
        if (trade.isOpen() && tradeMatchesSelectedSymbol(trade))
            out.append(trade);
    }
    return out;
}

QList<BinaryTrade> BinaryTradingState::resultOverlaysForSelectedSymbol() const {
    QList<BinaryTrade> out;
    for (const BinaryTrade& trade : resultOverlays) {
        if (tradeMatchesSelectedSymbol(trade))
            out.append(trade);
    }
    return out;
}

double BinaryTradingState::expectedPnlForSelectedSymbol(double price) const {
    double sum = 0;
    for (const BinaryTrade& trade : openTradesForSelectedSymbol()) {
        // Each trade is valued at its own live mark when that is positive, otherwise at the
        // caller's price.
        double mark = price;
        const auto live = liveByTradeId.constFind(trade.id);
        if (live != liveByTradeId.constEnd() && live->markPrice && *live->markPrice > 0)
            mark = *live->markPrice;
        sum += trade.liveExpectedPnl(mark);
    }
    return sum;
}

} // namespace brakenvale::binary
