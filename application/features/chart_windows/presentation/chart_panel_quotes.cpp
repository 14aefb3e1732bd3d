/*
 * Chooses the prices and the legend candle a chart panel shows, as free functions without shared
 * state. A market watch snapshot is searched for the symbol's live quote and its row, the two are
 * merged price by price, and the chart's own state is used when that yields nothing. Zero or less
 * means "no price" throughout.
 */
#include "features/chart_windows/presentation/chart_panel_quotes.h"

#include "features/chart_windows/domain/chart_window_args.h"

#include <QStringList>

#include <algorithm>

namespace brakenvale {

QString chartPanelSymbol(const QString& symbol) {
    const QString trimmed = symbol.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("DEMO") : trimmed;
}

QString chartPanelKey(const QString& symbol, qint64 initialTimeframeMs) {
    // Goes through the panel's symbol rule, so " GOLD " and "GOLD" at 300000 share the key
    // calyxo_chart_GOLD_300000.
    return QStringLiteral("calyxo_chart_") + chartPanelSymbol(symbol) + QLatin1Char('_') +
           QString::number(initialTimeframeMs);
}

std::optional<MarketQuoteTick> chartLiveQuoteFor(const TradeMarketSnapshot& snapshot, const QString& symbol) {
    if (symbol.isEmpty())
        return std::nullopt;
    return liveQuoteForSymbol(snapshot, symbol);
}

// Only the row's symbol is normalized here, so the caller must pass one already normalized. The
// filtered rows are searched first and the first match wins, even if its prices are 0.
std::optional<ChartPanelItemQuote> chartItemQuoteFor(const TradeMarketSnapshot& snapshot, const QString& symbol) {
    for (const QList<MarketItem>* rows : {&snapshot.filteredItems, &snapshot.items}) {
        for (const MarketItem& row : *rows) {
            if (normalizedChartSymbol(row.symbol) == symbol)
                return ChartPanelItemQuote{row.ltp, row.buyPrice, row.sellPrice};
        }
    }
    return std::nullopt;
}

std::optional<ChartPanelPrices> chartLivePricesFor(const TradeMarketSnapshot& snapshot, const QString& symbol) {
    const std::optional<MarketQuoteTick> quote = chartLiveQuoteFor(snapshot, symbol);
    const std::optional<ChartPanelItemQuote> row = chartItemQuoteFor(snapshot, symbol);
    // Applied to each price on its own, so one result can mix sources: a quote with last 100 and
    // no bid, beside a row with a buy price of 99.5, gives last 100 and bid 99.5.
    const auto pick = [](double live, double fromRow) { return live > 0 ? live : (fromRow > 0 ? fromRow : 0.0); };
    ChartPanelPrices prices;
    prices.last = pick(quote ? quote->last : 0, row ? row->ltp : 0);
    prices.bid = pick(quote ? quote->bid : 0, row ? row->buyPrice : 0);
    prices.ask = pick(quote ? quote->ask : 0, row ? row->sellPrice : 0);
    if (prices.last > 0 || prices.bid > 0 || prices.ask > 0)
        return prices;
    return std::nullopt;
}

std::pair<double, double> chartDisplayBidAsk(const TradeMarketSnapshot* snapshot, const TradingChartState& state,
                                             const QString& symbol) {
    const QString normalized = normalizedChartSymbol(symbol);
    if (snapshot && !normalized.isEmpty()) {
        if (const auto prices = chartLivePricesFor(*snapshot, normalized)) {
            double bid = prices->bid;
            double ask = prices->ask;
            // The last price fills a missing side: last 100, bid 0 and ask 101 give 100 and 101.
            // Without a last price the missing side stays 0.
            if (bid <= 0 && prices->last > 0)
                bid = prices->last;
            if (ask <= 0 && prices->last > 0)
                ask = prices->last;
            if (bid > 0 || ask > 0)
                return {bid, ask};
        }
    }
    const double close = state.candles.isEmpty() ? 0.0 : state.candles.last().close;
    const double c = state.liveLast > 0 ? state.liveLast : (close > 0 ? close : 0.0);
    const double bid = state.liveBid > 0 ? state.liveBid : (c > 0 ? c : state.liveBid);
    const double ask = state.liveAsk > 0 ? state.liveAsk : (c > 0 ? c : state.liveAsk);
    return {bid, ask};
}

QString chartFormatQuote(double price, int pipSize) {
    // Also catches NaN, which a plain "price <= 0" would let through.
    if (!(price > 0))
        return QStringLiteral("—");
    return QString::number(price, 'f', std::max(0, pipSize));
}

double chartSellTapPrice(double bid, double ask) {
    return ask > 0 ? ask : (bid > 0 ? bid : 0.0);
}
double chartBuyTapPrice(double bid, double ask) {
    return bid > 0 ? bid : (ask > 0 ? ask : 0.0);
}

std::optional<OhlcCandle> chartLegendCandle(const OhlcCandles& candles, const std::optional<OhlcCandle>& hovered) {
    if (hovered) {
        for (const OhlcCandle& candle : candles) {
            // The hovered candle itself is returned, not the list's candle of that time, so its
            // values stay as they were when hovered.
            if (candle.timeMs == hovered->timeMs)
                return hovered;
        }
    }
    if (candles.isEmpty())
        return std::nullopt;
    return candles.last();
}

} // namespace brakenvale
