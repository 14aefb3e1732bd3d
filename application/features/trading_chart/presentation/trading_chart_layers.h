#pragma once

#include "chart/models/chart_models.h"
#include "chart/models/entry_list.h"
#include "chart/series/series.h"
#include "features/trading_chart/domain/trading_chart_state.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

namespace chart {
class ChartController;
class CandleSeries;
} // namespace chart

// A vertical marker of the chart (the forming candle while binary trades are open).
struct ChartVerticalMarker {
    QString id{};
    qint64 epochMs = 0;
    bool isLivePriceNow = false;
};

// Open binary trades sharing one entry price.
struct ChartBinaryTradePriceGroup {
    double price = 0;
    QList<ChartBinaryTradeSpan> spans{};

    QString id() const;
    // #4A86B8 all UP, #D66052 all DOWN, #131722 mixed.
    QColor stampColor() const;
    double netPnl(double livePrice) const;
};

// The pieces of the trading chart that need no widget: its lines, price groups, countdown,
// price scale and hit tests.
namespace trading_chart_layers {

std::optional<ChartVerticalMarker> livePriceNowMarker(bool hasBinarySpans, qint64 epochMs);
bool samePrice(double a, double b);
QList<ChartBinaryTradePriceGroup> groupBinaryTradeSpansByEntryPrice(const QList<ChartBinaryTradeSpan>& spans);
qint64 candleCloseRemaining(qint64 candleOpenMs, qint64 granularityMs, qint64 nowMs);
QString formatCandleCloseRemaining(qint64 remainingMs);
// The countdown badge's top-left within a chart of `size`, or none.
std::optional<QPointF> candleCloseTimerPosition(const QSizeF& size, std::optional<double> x, std::optional<double> y);

// The state's live last when above 0, else the last close (0 without candles).
double livePriceOf(const TradingChartState& state);
// The lines the engine draws over the candles, in their fixed order (none without candles).
chart::ChartDataList chartAnnotations(const TradingChartState& state, const TradingChartInputs& inputs);

// The engine's candles: the last one forming (current epoch = now) while its interval runs.
chart::CandleList chartCandlesOf(const OhlcCandles& candles, qint64 granularityMs, qint64 nowMs);
// The same list for a state from the one made for an earlier state (`previous`, made for the
// candles of `previousRevision` at `previousGranularityMs`): edited at its end when the state's
// candles are that revision's with the newest replaced or one appended, or are that revision's
// (the forming candle's time moves), so a live quote costs the same on any history; made anew
// otherwise.
chart::CandleList chartCandlesAfter(const TradingChartState& state, const chart::CandleList& previous,
                                    std::optional<quint64> previousRevision, qint64 previousGranularityMs,
                                    qint64 nowMs);
std::shared_ptr<chart::CandleSeries> seriesFor(chart::CandleList candles);
std::shared_ptr<chart::CandleSeries> seriesFor(const OhlcCandles& candles, qint64 granularityMs, qint64 nowMs);

struct AxisScale {
    QString key{};
    chart::ChartAxisConfig config{};
};
// The price scale of the last 80 candles and its identity in 2% steps.
AxisScale axisScaleFor(const QString& symbol, qint64 granularityMs, const OhlcCandles& candles);

// The candle whose open time is nearest the epoch, within half a granularity (rounded up).
std::optional<OhlcCandle> candleNearEpoch(const OhlcCandles& candles, qint64 granularityMs, qint64 epochMs);
// The candle under a tap, or none (the width and high-low extent checks with their margins).
std::optional<OhlcCandle> candleAtTap(const OhlcCandles& candles, qint64 granularityMs, QPointF position,
                                      chart::ChartController& controller);

} // namespace trading_chart_layers

} // namespace brakenvale
