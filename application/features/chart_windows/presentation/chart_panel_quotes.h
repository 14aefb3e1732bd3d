#pragma once

#include "features/order_entry/domain/trade_symbol_resolution.h"
#include "features/trading_chart/domain/ohlc_candle.h"
#include "features/trading_chart/domain/trading_chart_state.h"

#include <QString>

#include <optional>

namespace brakenvale {

// The three prices of one symbol a chart takes from the market watch: last, bid (the buy price)
// and ask (the sell price).
struct ChartPanelPrices {
    double last = 0;
    double bid = 0;
    double ask = 0;
    bool operator==(const ChartPanelPrices&) const = default;
};

// A market watch row's prices.
struct ChartPanelItemQuote {
    double ltp = 0;
    double buyPrice = 0;
    double sellPrice = 0;
    bool operator==(const ChartPanelItemQuote&) const = default;
};

// The panel's symbol: trimmed, "DEMO" when empty.
QString chartPanelSymbol(const QString& symbol);
// "calyxo_chart_" + symbol + "_" + the initial timeframe in milliseconds.
QString chartPanelKey(const QString& symbol, qint64 initialTimeframeMs);

// The live quote of a symbol, found as the order ticket finds it (liveQuoteForSymbol: the exact
// key first, then the symbol's ".S" variant, then a loose match that never takes another
// instrument, GOLDM or GOLDPETAL for GOLD); quotes without a price are skipped.
std::optional<MarketQuoteTick> chartLiveQuoteFor(const TradeMarketSnapshot& snapshot, const QString& normalizedSymbol);
std::optional<ChartPanelItemQuote> chartItemQuoteFor(const TradeMarketSnapshot& snapshot,
                                                     const QString& normalizedSymbol);
// (last, bid, ask) from the quote, each falling back to the row; none when nothing is above 0.
std::optional<ChartPanelPrices> chartLivePricesFor(const TradeMarketSnapshot& snapshot,
                                                   const QString& normalizedSymbol);

// The SELL/BUY display prices (bid, ask): the market watch's, else the chart's own live prices
// and last close.
std::pair<double, double> chartDisplayBidAsk(const TradeMarketSnapshot* snapshot, const TradingChartState& state,
                                             const QString& symbol);
// A positive price with exactly `pipSize` decimals; "—" otherwise.
QString chartFormatQuote(double price, int pipSize);
// The price a SELL tap passes (ask, else bid, else 0) and a BUY tap (bid, else ask, else 0).
double chartSellTapPrice(double bid, double ask);
double chartBuyTapPrice(double bid, double ask);

// The legend's candle: the hovered one while the candles still hold its time, else the last.
std::optional<OhlcCandle> chartLegendCandle(const OhlcCandles& candles, const std::optional<OhlcCandle>& hovered);

} // namespace brakenvale
