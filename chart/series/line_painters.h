#pragma once

#include "chart/series/data_series.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

namespace brakenvale::chart {

// A line series of ticks, painted by a LinePainter; no last-tick marker.
class LineSeries : public DataSeries<Tick> {
public:
    explicit LineSeries(TickList ticks, QString id = QStringLiteral("LineSeries"),
                        std::shared_ptr<const LineStyle> style = nullptr);
    QString kindName() const override { return QStringLiteral("LineSeries"); }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
    MinMaxCalculator<Tick>::ValueOf minValueOf() const override;
    MinMaxCalculator<Tick>::ValueOf maxValueOf() const override;
};

struct DataLinePathInfo {
    QPainterPath path; // made only when asked for (boolean operations of zones and channels)
    QPolygonF points;  // the placed points, in order
    QPointF startPosition;
    QPointF endPosition;
    int placedPoints = 0;
};

// Draws a tick series as a polyline with an optional gradient area under it.
class LinePainter : public DataPainter<Tick> {
public:
    explicit LinePainter(DataSeries<Tick>* series) : DataPainter<Tick>(series) {}
    QString kindName() const override { return QStringLiteral("LinePainter"); }

    DataLinePathInfo createPath(const EpochToX& epochToX, const QuoteToY& quoteToY, const AnimationInfo& animationInfo,
                                bool withPath = true) const;
    static void addAreaPath(const QSizeF& size, QPainterPath& path, double startX, double endX);

protected:
    void onPaintData(const ChartPaintArgs& args) override;
    LineStyle styleOf(const ChartPaintArgs& args) const;
};

// The line painter of oscillators: level lines, the zones beyond them and level labels.
class OscillatorLinePainter : public LinePainter {
public:
    struct Options {
        std::optional<double> topHorizontalLine;
        std::optional<double> bottomHorizontalLine;
        LineStyle topHorizontalLinesStyle = levelStyle();
        LineStyle bottomHorizontalLinesStyle = levelStyle();
        std::vector<double> secondaryHorizontalLines;
        std::optional<LineStyle> secondaryHorizontalLinesStyle;
    };
    OscillatorLinePainter(DataSeries<Tick>* series, Options options);
    QString kindName() const override { return QStringLiteral("OscillatorLinePainter"); }

    // Blue-grey 0xFF607D8B, thickness 1, no area.
    static LineStyle levelStyle();

protected:
    void onPaintData(const ChartPaintArgs& args) override;

private:
    Options m_options;
    QColor m_topZoneColor;
    QColor m_bottomZoneColor;
};

// Two tick series and the area between them, filled in one colour where the first is above and in
// the other where the second is.
class ChannelFillPainter : public DataPainter<Tick> {
public:
    ChannelFillPainter(DataSeries<Tick>* firstSeries, DataSeries<Tick>* secondSeries, QColor firstAboveFillColor,
                       QColor secondAboveFillColor);
    QString kindName() const override { return QStringLiteral("ChannelFillPainter"); }

protected:
    void onPaintData(const ChartPaintArgs& args) override;

private:
    DataSeries<Tick>* m_second;
    QColor m_firstAboveFillColor;
    QColor m_secondAboveFillColor;
    LinePainter m_firstLine;
    LinePainter m_secondLine;
};

} // namespace brakenvale::chart
