/*
 * Turns a chart state and its inputs into what the chart engine draws, and answers geometry
 * questions about it, without a widget and without keeping anything between calls. On the drawing
 * side, chartAnnotations builds the lines over the candles, taking its live price from livePriceOf
 * and its binary trade lines from the price groups, while chartCandlesOf or chartCandlesAfter make
 * the candle list that seriesFor wraps. On the reading side, candleAtTap turns a position into an
 * epoch and a price through the controller's handlers and then asks candleNearEpoch for the
 * candle. The candles must be in time order, oldest first, as the last one is taken for the newest
 * and the search by epoch is binary.
 */
#include "features/trading_chart/presentation/trading_chart_layers.h"

#include "chart/controller/chart_controller.h"
#include "chart/series/barriers.h"
#include "chart/series/ohlc_painters.h"

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// The comment on stampColor in the header spells out these three values, so a change here has to
// be made there too.
constexpr QColor kLayerRise(0x4A, 0x86, 0xB8);
constexpr QColor kLayerFall(0xD6, 0x60, 0x52);
constexpr QColor kLayerInk(0x13, 0x17, 0x22);

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

chart::ChartTextStyle layerLabelText(const QColor& color) {
    chart::ChartTextStyle text;
    text.color = color;
    text.fontSize = 10;
    text.fontWeight = 700;
    text.height = 1.15;
    return text;
}

// The label colour fills four fields of the style and only the line has its own. The object is
// created non-const and becomes const only through the return type, which is what lets
// chartAnnotations cast that away for a style it has just made.
std::shared_ptr<const chart::HorizontalBarrierStyle> lineStyleOf(const QColor& label, const QColor& line,
                                                                 double labelHeight = 20) {
    auto style = std::make_shared<chart::HorizontalBarrierStyle>();
    style->labelShape = chart::LabelShape::rectangle;
    style->labelHeight = labelHeight;
    style->labelPadding = 4;
    style->arrowSize = 5;
    style->hasArrow = false;
    style->isDashed = true;
    style->hasLine = true;
    style->labelBackgroundColor = label;
    style->backgroundColor = label;
    style->lineColor = line;
    style->color = label;
    style->auxiliaryColor = label;
    style->textStyle = layerLabelText(Qt::white);
    return style;
}

std::shared_ptr<chart::HorizontalBarrier>
priceLine(double price, const QString& id, std::shared_ptr<const chart::HorizontalBarrierStyle> style,
          chart::HorizontalBarrierVisibility visibility = chart::HorizontalBarrierVisibility::keepBarrierLabelVisible) {
    chart::HorizontalBarrier::Options options;
    options.id = id;
    options.longLine = true;
    options.visibility = visibility;
    return std::make_shared<chart::HorizontalBarrier>(price, std::move(style), options);
}

} // namespace

// One trade gives its own id; trades a and b give "group_a_b". The ids follow the order of the
// spans, so groups made by groupBinaryTradeSpansByEntryPrice get the same id however the inputs
// were ordered.
QString ChartBinaryTradePriceGroup::id() const {
    if (spans.size() == 1)
        return spans.first().tradeId;
    QStringList ids;
    for (const ChartBinaryTradeSpan& s : spans)
        ids.append(s.tradeId);
    return QStringLiteral("group_") + ids.join(u'_');
}

QColor ChartBinaryTradePriceGroup::stampColor() const {
    // With no spans both tests are true, and the rise colour wins because it is asked for first.
    const bool allUp = std::all_of(spans.begin(), spans.end(), [](const auto& s) { return s.isUp; });
    const bool allDown = std::none_of(spans.begin(), spans.end(), [](const auto& s) { return s.isUp; });
    return allUp ? kLayerRise : allDown ? kLayerFall : kLayerInk;
}

// Sums what the trades would bring at the live price. With one trade of 10 at 85 percent winning
// and another of 10 losing, the result is 8.5 - 10 = -1.5.
double ChartBinaryTradePriceGroup::netPnl(double livePrice) const {
    double sum = 0;
    for (const ChartBinaryTradeSpan& s : spans) {
        // No answer means neither won nor lost, so the trade adds nothing to the sum.
        const std::optional<bool> winning = s.liveIsWinning(livePrice);
        if (!winning)
            continue;
        sum += *winning ? s.amount * s.payoutPercent / 100 : -s.amount;
    }
    return sum;
}

namespace trading_chart_layers {

std::optional<ChartVerticalMarker> livePriceNowMarker(bool hasBinarySpans, qint64 epochMs) {
    if (!hasBinarySpans || epochMs < 1)
        return std::nullopt;
    return ChartVerticalMarker{QStringLiteral("live_price_now"), epochMs, true};
}

bool samePrice(double a, double b) {
    // The tolerance grows with the price and has a floor: at 60000 it is 0.0006, and below 100 it
    // stays at 0.000001.
    const double tolerance = std::max(std::max(std::fabs(a), std::fabs(b)) * 0.00000001, 0.000001);
    if (std::fabs(a - b) <= tolerance)
        return true;
    // Prices further apart than the tolerance still match when they read the same to four
    // decimals: 1.00001 and 1.00004 both give 1.0000.
    return QString::number(a, 'f', 4) == QString::number(b, 'f', 4);
}

QList<ChartBinaryTradePriceGroup> groupBinaryTradeSpansByEntryPrice(const QList<ChartBinaryTradeSpan>& spans) {
    QList<ChartBinaryTradeSpan> sorted = spans;
    // Sorting puts near prices side by side, so the loop below needs to look only at the last
    // group. The comparison is exact on purpose: an order built on samePrice would not be a strict
    // one, which the sort requires.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.entryPrice != b.entryPrice)
            return a.entryPrice < b.entryPrice;
        return a.tradeId < b.tradeId;
    });
    QList<ChartBinaryTradePriceGroup> groups;
    for (const ChartBinaryTradeSpan& s : sorted) {
        // The comparison is with the price of the group's first span, not its latest, so a run of
        // slightly rising prices cannot stretch one group without end.
        if (!groups.isEmpty() && samePrice(groups.last().price, s.entryPrice))
            groups.last().spans.append(s);
        else
            groups.append(ChartBinaryTradePriceGroup{s.entryPrice, {s}});
    }
    return groups;
}

qint64 candleCloseRemaining(qint64 candleOpenMs, qint64 granularityMs, qint64 nowMs) {
    if (granularityMs < 1)
        return 0;
    // Without an open time, intervals are counted from epoch zero. At 125000 with a granularity of
    // 60000 the remainder is 5000, so 55000 is left; exactly on a boundary the full granularity is
    // returned, not 0.
    if (candleOpenMs < 1) {
        // The remainder of a negative time is negative in C++, hence the correction that follows.
        qint64 mod = nowMs % granularityMs;
        if (mod < 0)
            mod += granularityMs;
        return granularityMs - mod;
    }
    // A candle whose interval has run out, with no newer one yet, stays at 0 instead of going
    // negative.
    return std::max<qint64>(0, candleOpenMs + granularityMs - nowMs);
}

QString formatCandleCloseRemaining(qint64 remainingMs) {
    // Part seconds are dropped, so 999 ms and negative values both come out as "0s".
    const qint64 s = remainingMs / 1000;
    if (s < 1)
        return QStringLiteral("0s");
    if (s < 60)
        return QString::number(s) + u's';
    // From an hour up the seconds are left out: 3725 s reads "1h 2m", and 3659 s reads "1h".
    if (s >= 3600) {
        const qint64 h = s / 3600;
        const qint64 m = (s % 3600) / 60;
        return m == 0 ? QString::number(h) + u'h' : QStringLiteral("%1h %2m").arg(h).arg(m);
    }
    const qint64 m = s / 60;
    const qint64 r = s % 60;
    return r == 0 ? QString::number(m) + u'm' : QStringLiteral("%1m %2s").arg(m).arg(r);
}

std::optional<QPointF> candleCloseTimerPosition(const QSizeF& size, std::optional<double> x, std::optional<double> y) {
    const double w = size.width();
    const double h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w < 8 || h < 8)
        return std::nullopt;
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        return std::nullopt;
    double left = *x + 10;
    // The badge sits right of x unless that takes it too far right, and then moves to the left. In
    // a width of 400 the limit is 328: x = 270 gives 332, so left becomes 210.
    if (*x + 10 + 52 > w - 72)
        left = *x - 60;
    // The inner max keeps the upper bound from falling below 8 in a small chart; std::clamp is
    // undefined when its bounds are reversed.
    left = std::clamp(left, 8.0, std::max(8.0, w - 60));
    const double top = std::clamp(*y - 26, 8.0, std::max(8.0, h - 28));
    return QPointF(left, top);
}

double livePriceOf(const TradingChartState& state) {
    if (state.liveLast > 0)
        return state.liveLast;
    return state.candles.isEmpty() ? 0 : state.candles.last().close;
}

chart::ChartDataList chartAnnotations(const TradingChartState& state, const TradingChartInputs& inputs) {
    chart::ChartDataList lines;
    if (state.candles.isEmpty())
        return lines;
    // Read once, so that the baseline, the marker and the profit of the trades all rest on the
    // same price.
    const double live = livePriceOf(state);
    const OhlcCandle& last = state.candles.last();
    {
        // A price equal to the open counts as a rise.
        const QColor line = withAlpha(live >= last.open ? kLayerRise : kLayerFall, 0.95);
        // The price axis keeps the live price in view, also where no candle reaches it.
        lines.push_back(priceLine(live, QStringLiteral("live_price_baseline"), lineStyleOf(kLayerInk, line),
                                  chart::HorizontalBarrierVisibility::forceToStayOnRange));
    }
    if (const auto marker = livePriceNowMarker(!inputs.binaryTradeSpans.isEmpty(), last.timeMs)) {
        auto style = std::make_shared<chart::VerticalBarrierStyle>();
        style->color = withAlpha(Qt::white, 0.85);
        style->isDashed = true;
        style->textStyle = layerLabelText(Qt::white);
        style->backgroundColor = Qt::transparent;
        lines.push_back(std::make_shared<chart::VerticalBarrier>(marker->epochMs, style, live));
    }
    if (inputs.orderGuidePrice && *inputs.orderGuidePrice > 0 && inputs.orderGuideKind) {
        // A guide with no side given is coloured as one that is not a sell.
        const QColor color = chartOrderGuideLineColor(inputs.orderGuideIsSell.value_or(false), *inputs.orderGuideKind);
        lines.push_back(priceLine(*inputs.orderGuidePrice,
                                  QStringLiteral("order_guide_") + chartOrderGuideKindName(*inputs.orderGuideKind),
                                  lineStyleOf(color, withAlpha(color, 0.95))));
    }
    for (const ChartPendingOrderGuide& guide : inputs.pendingOrderGuides) {
        // Written as a negated test so that a NaN price is skipped as well; price <= 0 would let
        // it through.
        if (!(guide.price > 0))
            continue;
        const QColor color = chartOrderGuideLineColor(guide.isSell, guide.kind);
        lines.push_back(priceLine(guide.price, QStringLiteral("pending_guide_") + guide.id,
                                  lineStyleOf(color, withAlpha(color, 0.95))));
    }
    for (const ChartBinaryTradePriceGroup& group : groupBinaryTradeSpansByEntryPrice(inputs.binaryTradeSpans)) {
        if (!(group.price > 0))
            continue;
        const double pnl = group.netPnl(live);
        // A net result of exactly 0, as when no trade has an answer yet, falls back to the colour
        // of the trades' directions.
        const QColor color = pnl > 0 ? kLayerRise : pnl < 0 ? kLayerFall : group.stampColor();
        // Casting const away is allowed here because lineStyleOf has just made this object and
        // nothing else holds it yet. The transparent label colour and text leave the label unseen.
        auto style = std::const_pointer_cast<chart::HorizontalBarrierStyle>(
            lineStyleOf(Qt::transparent, withAlpha(color, 0.95), 24));
        style->textStyle = layerLabelText(Qt::transparent);
        // lineStyleOf filled these two fields with the transparent label colour, so they get the
        // line's colour back.
        style->color = color;
        style->auxiliaryColor = color;
        lines.push_back(priceLine(group.price, QStringLiteral("binary_price_") + group.id(), style,
                                  chart::HorizontalBarrierVisibility::forceToStayOnRange));
    }
    return lines;
}

namespace {

chart::Candle layerChartCandleOf(const OhlcCandle& c) {
    // High and low go in before open and close, unlike the usual order.
    return chart::Candle(c.timeMs, c.high, c.low, c.open, c.close, c.timeMs);
}

chart::Candle layerFormingCandleOf(const OhlcCandle& c, qint64 granularityMs, qint64 nowMs) {
    chart::Candle out = layerChartCandleOf(c);
    // A candle is forming from its open time up to, but not including, its close. One opened at
    // 60000 with a granularity of 60000 takes a now of 90000; at 120000, or with a clock behind
    // the open time, it keeps its plain form.
    if (granularityMs >= 1 && nowMs >= out.epoch && nowMs - out.epoch < granularityMs)
        out.currentEpoch = nowMs;
    return out;
}

} // namespace

chart::CandleList chartCandlesOf(const OhlcCandles& candles, qint64 granularityMs, qint64 nowMs) {
    std::vector<chart::Candle> list;
    list.reserve(std::size_t(candles.size()));
    for (const OhlcCandle& c : candles)
        list.push_back(layerChartCandleOf(c));
    if (!list.empty())
        list.back() = layerFormingCandleOf(candles.last(), granularityMs, nowMs);
    return chart::CandleList(list);
}

chart::CandleList chartCandlesAfter(const TradingChartState& state, const chart::CandleList& previous,
                                    std::optional<quint64> previousRevision, qint64 previousGranularityMs,
                                    qint64 nowMs) {
    const OhlcCandles& candles = state.candles;
    const qint64 granularity = state.granularityMs();
    const std::size_t count = std::size_t(candles.size());
    // A different granularity changes when the last candle counts as forming, so the earlier list
    // cannot be reused then.
    if (previousRevision && previousGranularityMs == granularity && !previous.empty() && count > 0) {
        const chart::Candle forming = layerFormingCandleOf(candles.last(), granularity, nowMs);
        // The revision alone is not trusted: the count must match too. Only the clock can have
        // moved here, and when even the forming candle is equal the earlier list goes back as it
        // is.
        if (*previousRevision == state.candlesRevision && previous.size() == count)
            return previous.back() == forming ? previous : previous.withLastReplaced(forming);
        const std::optional<TradingChartCandlesEdit>& edit = state.candlesEdit;
        // The edit describes a single step. If the state moved on by more than one revision since
        // the earlier list was made, fromRevision does not match and the list is made anew.
        if (edit && edit->fromRevision == *previousRevision) {
            if (edit->kind == LiveCandleEdit::replacedLast && previous.size() == count)
                return previous.withLastReplaced(forming);
            // The candle that was forming is done: its plain form, then the new one.
            if (edit->kind == LiveCandleEdit::appended && previous.size() + 1 == count)
                return previous.withLastReplaced(layerChartCandleOf(candles[qsizetype(count) - 2])).appended(forming);
        }
    }
    return chartCandlesOf(candles, granularity, nowMs);
}

std::shared_ptr<chart::CandleSeries> seriesFor(const OhlcCandles& candles, qint64 granularityMs, qint64 nowMs) {
    return seriesFor(chartCandlesOf(candles, granularityMs, nowMs));
}

std::shared_ptr<chart::CandleSeries> seriesFor(chart::CandleList candles) {
    auto style = std::make_shared<chart::CandleStyle>();
    style->positiveColor = kLayerRise;
    style->negativeColor = kLayerFall;
    // This overload ignores the alpha byte, so the colour is opaque although none is given.
    style->neutralColor = QColor::fromRgb(0x6E6E6E);
    style->positiveLineColor = kLayerRise;
    style->negativeLineColor = kLayerFall;
    return std::make_shared<chart::CandleSeries>(std::move(candles), QStringLiteral("CandleSeries"), style);
}

AxisScale axisScaleFor(const QString& symbol, qint64 granularityMs, const OhlcCandles& candles) {
    const qsizetype from = std::max<qsizetype>(0, candles.size() - 80);
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    for (qsizetype i = from; i < candles.size(); ++i) {
        top = std::max(top, candles[i].high);
        bottom = std::min(bottom, candles[i].low);
    }
    // The infinities the loop started from must not reach the margin or the rounding below, where
    // they would give NaN and an undefined conversion to an integer.
    if (candles.isEmpty())
        top = bottom = 0;
    // The fixed part keeps the scale from collapsing on flat candles: with high and low both 100
    // it runs from 99.99 to 100.01.
    const double margin = (top - bottom) * 0.04 + 0.01;
    AxisScale scale;
    scale.config.initialTopQuote = top + margin;
    scale.config.initialBottomQuote = bottom - margin;
    scale.config.maxCurrentTickOffset = 150;
    scale.config.initialIntervalWidth = 10;
    // With top 110 and bottom 90 the step is 2 and the key ends in 55_45. A top of 110.5 still
    // rounds to 55 and 45, so the key stays while the config follows the exact prices. The floor
    // of 0.01 prevents a division by zero.
    const double step = std::max(std::fabs((top + bottom) / 2) * 0.02, 0.01);
    scale.key = QStringLiteral("%1_%2_%3_%4")
                    .arg(symbol)
                    .arg(granularityMs)
                    .arg(qint64(std::round(top / step)))
                    .arg(qint64(std::round(bottom / step)));
    return scale;
}

std::optional<OhlcCandle> candleNearEpoch(const OhlcCandles& candles, qint64 granularityMs, qint64 epochMs) {
    if (candles.isEmpty() || granularityMs <= 0)
        return std::nullopt;
    // Candles are sorted: look at the neighbours of the insertion point.
    auto it = std::lower_bound(candles.begin(), candles.end(), epochMs,
                               [](const OhlcCandle& c, qint64 t) { return c.timeMs < t; });
    const OhlcCandle* best = nullptr;
    qint64 bestDistance = 0;
    auto consider = [&](const OhlcCandle& c) {
        const qint64 d = std::llabs(c.timeMs - epochMs);
        // The earlier neighbour is considered first and only a strictly smaller distance replaces
        // it, so a tie goes to the earlier candle.
        if (!best || d < bestDistance) {
            best = &c;
            bestDistance = d;
        }
    };
    if (it != candles.begin())
        consider(*(it - 1));
    if (it != candles.end())
        consider(*it);
    // Times in a gap between candles find nothing beyond this distance. The limit itself still
    // counts, and an odd granularity of 5 gives 3.
    const qint64 limit = granularityMs / 2 + (granularityMs % 2);
    if (!best || bestDistance > limit)
        return std::nullopt;
    return *best;
}

std::optional<OhlcCandle> candleAtTap(const OhlcCandles& candles, qint64 granularityMs, QPointF position,
                                      chart::ChartController& controller) {
    // The two handlers asked for here are required; those further down are optional, and their
    // checks are left out when they are not set.
    if (candles.isEmpty() || granularityMs <= 0 || !controller.epochFromXHandler || !controller.quoteFromYHandler)
        return std::nullopt;
    const std::optional<chart::Epoch> epoch = controller.epochFromXHandler(position.x());
    const std::optional<double> price = controller.quoteFromYHandler(position.y());
    if (!epoch || !price)
        return std::nullopt;
    const std::optional<OhlcCandle> candle = candleNearEpoch(candles, granularityMs, *epoch);
    if (!candle)
        return std::nullopt;
    if (controller.xFromEpochHandler && controller.msPerPxHandler) {
        const std::optional<double> x = controller.xFromEpochHandler(candle->timeMs);
        const std::optional<double> msPerPx = controller.msPerPxHandler();
        if (x && msPerPx && *msPerPx > 0) {
            // Half the candle's width in pixels, held between 6 and 28. A granularity of 60000 at
            // 3000 ms per pixel gives 10, so a tap up to 12 pixels from the centre counts.
            const double half = std::clamp(double(granularityMs) / (*msPerPx * 2), 6.0, 28.0);
            if (std::fabs(position.x() - *x) > half + 2)
                return std::nullopt;
        }
    }
    if (controller.yFromQuoteHandler) {
        const std::optional<double> yHigh = controller.yFromQuoteHandler(candle->high);
        const std::optional<double> yLow = controller.yFromQuoteHandler(candle->low);
        if (yHigh && yLow) {
            // Taking min and max makes the test independent of which way y runs. The 4 pixels on
            // either side leave a flat candle a band that can be hit.
            const double lo = std::min(*yHigh, *yLow) - 4;
            const double hi = std::max(*yHigh, *yLow) + 4;
            // This answer is final; the price test below runs only when the rows are unknown.
            return position.y() >= lo && position.y() <= hi ? candle : std::nullopt;
        }
    }
    // For a low of 100 and a high of 110 the tolerance is about 0.8, so prices from about 99.2 to
    // 110.8 count.
    const double tolerance = std::fabs(candle->high - candle->low) * 0.08 + 0.00000001;
    if (*price < candle->low - tolerance || *price > candle->high + tolerance)
        return std::nullopt;
    return candle;
}

} // namespace trading_chart_layers

} // namespace brakenvale
