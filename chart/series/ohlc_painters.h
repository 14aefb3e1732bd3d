#pragma once

#include "chart/series/data_series.h"

#include <QLineF>
#include <QRectF>

#include <functional>
#include <vector>

namespace brakenvale::chart {

// A candle series' minimum and maximum span the wicks (lows and highs).
class OHLCTypeSeries : public DataSeries<Candle> {
public:
    using DataSeries<Candle>::DataSeries;

protected:
    MinMaxCalculator<Candle>::ValueOf minValueOf() const override;
    MinMaxCalculator<Candle>::ValueOf maxValueOf() const override;
};

class CandleSeries : public OHLCTypeSeries {
public:
    explicit CandleSeries(CandleList candles, QString id = QStringLiteral("CandleSeries"),
                          std::shared_ptr<const CandleStyle> style = nullptr,
                          std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle = nullptr);
    QString kindName() const override { return QStringLiteral("CandleSeries"); }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
};

struct OhlcPainting {
    double centerX = 0;
    double highY = 0;
    double lowY = 0;
    double openY = 0;
    double closeY = 0;
    double bodyWidth = 0;
};

// Turns every visible candle into canvas geometry (the newest sliding in) for onPaintCandle.
class OhlcPainter : public DataPainter<Candle> {
public:
    using DataPainter<Candle>::DataPainter;

protected:
    void onPaintData(const ChartPaintArgs& args) override;
    virtual void onPaintCandle(QPainter& canvas, const OhlcPainting& painting) = 0;
    // Around the candles of one paint: painters may gather their shapes and draw them at the end.
    virtual void onPaintCandlesBegin() {}
    virtual void onPaintCandlesEnd(QPainter&) {}
    const CandleStyle& candleStyle() const { return m_style; }

private:
    CandleStyle m_style;
};

// Wicks, then bodies, each colour in one call: a thousand candles cost a handful of draw calls.
// A wick is the rectangle its 1.2 px flat-capped stroke covers, which fills far faster than a
// stroke of that width.
class CandlePainter : public OhlcPainter {
public:
    using OhlcPainter::OhlcPainter;
    QString kindName() const override { return QStringLiteral("CandlePainter"); }

protected:
    void onPaintCandle(QPainter& canvas, const OhlcPainting& painting) override;
    void onPaintCandlesBegin() override;
    void onPaintCandlesEnd(QPainter& canvas) override;

private:
    std::vector<QRectF> m_risingWicks;
    std::vector<QRectF> m_fallingWicks; // and the lines of flat candles
    std::vector<QRectF> m_risingBodies;
    std::vector<QRectF> m_fallingBodies;
};

// Bars standing on the zero level, coloured by `isPositiveBar(previousQuote, currentQuote)`.
class BarPainter : public DataPainter<Tick> {
public:
    using IsPositiveBar = std::function<bool(double previousQuote, double currentQuote)>;
    BarPainter(DataSeries<Tick>* series, IsPositiveBar isPositiveBar)
        : DataPainter<Tick>(series), m_isPositiveBar(std::move(isPositiveBar)) {}
    QString kindName() const override { return QStringLiteral("BarPainter"); }

protected:
    void onPaintData(const ChartPaintArgs& args) override;

private:
    IsPositiveBar m_isPositiveBar;
};

struct BarPainting {
    double centerX = 0;
    double valueY = 0;
    double barWidth = 0;
    bool positive = false;
};

// Dots of a tick series (every visible entry, never animated).
class ScatterPainter : public DataPainter<Tick> {
public:
    using DataPainter<Tick>::DataPainter;
    QString kindName() const override { return QStringLiteral("ScatterPainter"); }

protected:
    void onPaintData(const ChartPaintArgs& args) override;
};

// Width of one granularity on the canvas.
double chartIntervalWidth(const ChartPaintArgs& args);

} // namespace brakenvale::chart
