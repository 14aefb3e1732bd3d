/*
 * Paints candles, bars and dots from the visible slice of a data series. A painter places entries
 * on the canvas through the two conversion functions of the paint arguments. Candles take two
 * stages: their rectangles are gathered into lists between a begin and an end call, then filled
 * colour by colour. Those lists are kept between paints, so the begin call must come first. For
 * candles and bars the last visible entry is handled after the loop, because it may still be
 * moving from the previous entry to the new one.
 */
#include "chart/series/ohlc_painters.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace brakenvale::chart {

namespace {

double ohlcCandleLow(const Candle& candle) {
    return candle.low;
}

double ohlcCandleHigh(const Candle& candle) {
    return candle.high;
}

constexpr double kCandleWickWidth = 1.2;

} // namespace

// The difference of two positions cancels the scroll offset: if epoch 0 falls at x = 100 and one
// granularity later at x = 160, the width is 60 wherever the chart is scrolled to.
double chartIntervalWidth(const ChartPaintArgs& args) {
    return args.epochToX(args.chartConfig.granularity) - args.epochToX(0);
}

MinMaxCalculator<Candle>::ValueOf OHLCTypeSeries::minValueOf() const {
    return &ohlcCandleLow;
}

MinMaxCalculator<Candle>::ValueOf OHLCTypeSeries::maxValueOf() const {
    return &ohlcCandleHigh;
}

CandleSeries::CandleSeries(CandleList candles, QString id, std::shared_ptr<const CandleStyle> style,
                           std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle)
    : OHLCTypeSeries(std::move(candles), std::move(id), std::move(style), std::move(lastTickIndicatorStyle)) {}

// The painter gets a plain pointer back to the series. The series owns the painter through
// Series::m_painter, so the pointer must not be used beyond the series' life.
std::unique_ptr<SeriesPainter> CandleSeries::createPainter() {
    return std::make_unique<CandlePainter>(this);
}

void OhlcPainter::onPaintData(const ChartPaintArgs& args) {
    const DataSeries<Candle>& series = *m_series;
    const auto& visible = series.visibleEntries();
    // Must precede the dereference of entries() and the call of visible.last() below. A single
    // visible entry draws nothing.
    if (!series.entries() || visible.size() < 2)
        return;
    // The cast gives null both for a missing style and for a style of another type; either way the
    // theme's candle style is used.
    const auto* own = dynamic_cast<const CandleStyle*>(series.style());
    m_style = own ? *own : args.theme.candleStyle();
    // Bodies take 60% of an interval: with candles 10 px apart, a body is 6 px wide and 4 px stay
    // free between neighbours.
    const double bodyWidth = 0.6 * chartIntervalWidth(args);
    const auto& list = visible.list();
    onPaintCandlesBegin();
    // Indices count from the start of the whole list and endIndex is exclusive. With startIndex 10
    // and endIndex 15 the loop paints 10 to 13 and leaves 14 to the code below.
    for (std::int64_t i = visible.startIndex(); i < visible.endIndex() - 1; ++i) {
        const Candle& candle = list[static_cast<std::size_t>(i)];
        onPaintCandle(args.canvas, OhlcPainting{args.epochToX(getEpochOf(candle, i)), args.quoteToY(candle.high),
                                                args.quoteToY(candle.low), args.quoteToY(candle.open),
                                                args.quoteToY(candle.close), bodyWidth});
    }
    const auto& entries = *series.entries();
    const Candle& lastVisible = visible.last();
    const auto& previous = series.previousLastEntry();
    OhlcPainting last;
    last.bodyWidth = bodyWidth;
    // The slide applies only while the newest entry is also the last visible one. On a chart
    // scrolled back, the last visible candle is an old one and is painted at its own place.
    if (previous && entries.back() == lastVisible) {
        const double t = args.animationInfo.newTickProgress;
        const auto lastIndex = static_cast<std::int64_t>(entries.size()) - 1;
        const Candle& candle = entries.back();
        // The quote is interpolated before conversion: from a close of 100 to one of 104, progress
        // 0.25 gives 101. At progress 1 it is the new close.
        last.closeY = args.quoteToY(chartLerp(previous->entry.close, candle.close, t));
        // Each epoch is looked up with its own index in the entries. When both positions are
        // equal, chartLerp returns that position unchanged.
        last.centerX = chartLerp(args.epochToX(getEpochOf(previous->entry, previous->index)),
                                 args.epochToX(getEpochOf(candle, lastIndex)), t);
        last.highY = args.quoteToY(std::min(candle.high, previous->entry.high));
        last.lowY = args.quoteToY(std::max(candle.low, previous->entry.low));
        last.openY = args.quoteToY(candle.open);
    } else {
        last.centerX = args.epochToX(getEpochOf(lastVisible, visible.endIndex() - 1));
        last.highY = args.quoteToY(lastVisible.high);
        last.lowY = args.quoteToY(lastVisible.low);
        last.openY = args.quoteToY(lastVisible.open);
        last.closeY = args.quoteToY(lastVisible.close);
    }
    onPaintCandle(args.canvas, last);
    onPaintCandlesEnd(args.canvas);
}

// Without this the candles of the previous paint would be filled again along with the new ones.
// Clearing keeps the vectors' capacity for the next paint.
void CandlePainter::onPaintCandlesBegin() {
    m_risingWicks.clear();
    m_fallingWicks.clear();
    m_risingBodies.clear();
    m_fallingBodies.clear();
}

// Only stores rectangles; nothing reaches the canvas until onPaintCandlesEnd.
void CandlePainter::onPaintCandle(QPainter&, const OhlcPainting& painting) {
    // Canvas y grows downwards, so a close above the open has the smaller y: openY 200 and closeY
    // 150 is a rising candle. Equal or NaN values count as not rising.
    const bool rising = painting.openY > painting.closeY;
    constexpr double halfWick = kCandleWickWidth / 2;
    (rising ? m_risingWicks : m_fallingWicks)
        .emplace_back(QPointF(painting.centerX - halfWick, std::min(painting.highY, painting.lowY)),
                      QPointF(painting.centerX + halfWick, std::max(painting.highY, painting.lowY)));
    const double half = painting.bodyWidth / 2;
    if (painting.openY == painting.closeY) {
        m_fallingWicks.emplace_back(QPointF(painting.centerX - half, painting.openY - halfWick),
                                    QPointF(painting.centerX + half, painting.openY + halfWick));
        return;
    }
    // NaN never equals itself, so such a candle gets past the flat test above. It keeps its wick
    // and gets no body.
    if (std::isnan(painting.openY) || std::isnan(painting.closeY))
        return;
    (rising ? m_risingBodies : m_fallingBodies)
        .emplace_back(QPointF(painting.centerX - half, std::min(painting.openY, painting.closeY)),
                      QPointF(painting.centerX + half, std::max(painting.openY, painting.closeY)));
}

// Fills the four lists gathered since onPaintCandlesBegin, using the style that onPaintData stored
// before the first candle.
void CandlePainter::onPaintCandlesEnd(QPainter& canvas) {
    const CandleStyle& style = candleStyle();
    // Aliased fills cover the pixels whose centres lie inside a rectangle: the same pixels as the
    // rectangle with rounded edges, which the painter fills without rasterising.
    auto fillAll = [&canvas](const std::vector<QRectF>& rects, const QColor& color) {
        std::vector<QRect> whole;
        whole.reserve(rects.size());
        for (const QRectF& r : rects) {
            // These tests come before qRound, because converting a NaN, an infinity or a value too
            // large for an int has no defined result.
            if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
                !std::isfinite(r.bottom()) || std::abs(r.top()) > 1e7 || std::abs(r.bottom()) > 1e7)
                continue;
            // A wick centred at x = 100 runs from 99.4 to 100.6 and rounds to 99 and 101, two
            // pixels; centred at 100.5 it rounds to 100 and 101, one pixel. Being wider than 1 px,
            // it never rounds to nothing.
            const int left = qRound(r.left());
            const int right = qRound(r.right());
            const int top = qRound(r.top());
            const int bottom = qRound(r.bottom());
            // A QRect made from two corners includes both, hence the - 1: edges 10 and 13 cover
            // pixels 10, 11 and 12. Rectangles that round to no width or height are dropped.
            if (right > left && bottom > top)
                whole.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        canvas.setBrush(color);
        canvas.drawRects(whole.data(), static_cast<int>(whole.size()));
    };
    // Hint, pen and brush are changed below; restore() hands the canvas back as it was.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::NoPen);
    // Wicks run the full height from high to low, so the bodies must be filled after them to cover
    // their middle part.
    fillAll(m_risingWicks, style.positiveLineColor);
    fillAll(m_fallingWicks, style.negativeLineColor);
    fillAll(m_risingBodies, style.positiveColor);
    fillAll(m_fallingBodies, style.negativeColor);
    canvas.restore();
}

// Collects the bars first and fills them afterwards, the last one with its animated position and
// value.
void BarPainter::onPaintData(const ChartPaintArgs& args) {
    const DataSeries<Tick>& series = *m_series;
    const auto& visible = series.visibleEntries();
    if (!series.entries() || visible.size() < 2)
        return;
    const auto* own = dynamic_cast<const BarStyle*>(series.style());
    const BarStyle style = own ? *own : args.theme.barStyle();
    const double barWidth = 0.6 * chartIntervalWidth(args);
    const double zeroY = args.quoteToY(0);
    const auto& list = visible.list();
    std::vector<BarPainting> bars;
    bars.reserve(visible.size());
    for (std::int64_t i = visible.startIndex(); i < visible.endIndex() - 1; ++i) {
        const Tick& tick = list[static_cast<std::size_t>(i)];
        // The list is the whole series, so the first visible bar is compared with its neighbour
        // off screen and keeps its colour while scrolling. Entry 0 has no predecessor and is
        // compared with itself.
        const Tick& before = list[static_cast<std::size_t>(std::max<std::int64_t>(0, i - 1))];
        bars.push_back({args.epochToX(getEpochOf(tick, i)), args.quoteToY(tick.quote), barWidth,
                        m_isPositiveBar(before.quote, tick.quote)});
    }
    const auto& entries = *series.entries();
    const std::int64_t lastAt = visible.endIndex() - 1;
    const Tick& lastVisible = visible.last();
    const Tick& beforeLast = list[static_cast<std::size_t>(std::max<std::int64_t>(0, lastAt - 1))];
    // The colour comes from the final quotes, so it does not change while the bar's height is
    // still animating.
    BarPainting last{0, 0, barWidth, m_isPositiveBar(beforeLast.quote, lastVisible.quote)};
    const auto& previous = series.previousLastEntry();
    if (previous && entries.back().isSame(lastVisible)) {
        const double t = args.animationInfo.newTickProgress;
        last.valueY = args.quoteToY(chartLerp(previous->entry.quote, lastVisible.quote, t));
        last.centerX = chartLerp(args.epochToX(getEpochOf(previous->entry, previous->index)),
                                 args.epochToX(getEpochOf(lastVisible, lastAt)), t);
    } else {
        last.centerX = args.epochToX(getEpochOf(lastVisible, lastAt));
        last.valueY = args.quoteToY(lastVisible.quote);
    }
    bars.push_back(last);
    for (const BarPainting& bar : bars) {
        if (std::isnan(bar.valueY))
            continue;
        // A QRectF needs its top above its bottom. With zeroY at 300, a value at y 250 fills 250
        // to 300 and a negative one at y 350 fills 300 to 350.
        args.canvas.fillRect(QRectF(QPointF(bar.centerX - bar.barWidth / 2, std::min(bar.valueY, zeroY)),
                                    QPointF(bar.centerX + bar.barWidth / 2, std::max(bar.valueY, zeroY))),
                             bar.positive ? style.positiveColor : style.negativeColor);
    }
}

// Unlike the other two painters it draws even a single visible entry, and without a style of its
// own it falls back to a default ScatterStyle, not to the theme.
void ScatterPainter::onPaintData(const ChartPaintArgs& args) {
    const DataSeries<Tick>& series = *m_series;
    if (!series.entries())
        return;
    const auto* own = dynamic_cast<const ScatterStyle*>(series.style());
    const ScatterStyle style = own ? *own : ScatterStyle();
    const auto& visible = series.visibleEntries();
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(style.color);
    for (std::int64_t i = visible.startIndex(); i < visible.endIndex(); ++i) {
        const Tick& tick = visible.list()[static_cast<std::size_t>(i)];
        // A NaN quote marks a gap: no dot is drawn, and the index still advances so later dots
        // keep their epochs.
        if (std::isnan(tick.quote))
            continue;
        canvas.drawEllipse(QPointF(args.epochToX(getEpochOf(tick, i)), args.quoteToY(tick.quote)), style.radius,
                           style.radius);
    }
    canvas.restore();
}

} // namespace brakenvale::chart
