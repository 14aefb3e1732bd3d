#include "chart/series/line_painters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace brakenvale::chart {

namespace {

double lineTickQuote(const Tick& tick) {
    return tick.quote;
}

QPen chartLinePen(const QColor& color, double thickness) {
    QPen pen(color, thickness);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

LineStyle lineStyleOfSeries(const DataSeries<Tick>* series, const ChartTheme& theme) {
    if (const auto* own = dynamic_cast<const LineStyle*>(series->style()))
        return *own;
    return theme.lineStyle();
}

// The last visible point of a series, animated from the previous last entry when the newest entry
// is in view; nothing when its quote is NaN.
std::optional<QPointF> lastVisiblePoint(const DataSeries<Tick>& series, const EpochToX& epochToX,
                                        const QuoteToY& quoteToY, double progress) {
    const auto& visible = series.visibleEntries();
    const Tick& lastVisible = visible.last();
    if (std::isnan(lastVisible.quote))
        return std::nullopt;
    const auto& entries = *series.entries();
    const auto& previous = series.previousLastEntry();
    if (previous && chartSameEntry(entries.back(), lastVisible)) {
        const auto lastIndex = static_cast<std::int64_t>(entries.size()) - 1;
        const double x = chartLerp(epochToX(series.getEpochOf(previous->entry, previous->index)),
                                   epochToX(series.getEpochOf(entries.back(), lastIndex)), progress);
        const double y = quoteToY(chartLerp(previous->entry.quote, entries.back().quote, progress));
        return QPointF(x, y);
    }
    return QPointF(epochToX(series.getEpochOf(lastVisible, visible.endIndex() - 1)), quoteToY(lastVisible.quote));
}

} // namespace

LineSeries::LineSeries(TickList ticks, QString id, std::shared_ptr<const LineStyle> style)
    : DataSeries<Tick>(std::move(ticks), std::move(id), std::move(style), nullptr) {}

std::unique_ptr<SeriesPainter> LineSeries::createPainter() {
    return std::make_unique<LinePainter>(this);
}

MinMaxCalculator<Tick>::ValueOf LineSeries::minValueOf() const {
    return &lineTickQuote;
}

MinMaxCalculator<Tick>::ValueOf LineSeries::maxValueOf() const {
    return &lineTickQuote;
}

DataLinePathInfo LinePainter::createPath(const EpochToX& epochToX, const QuoteToY& quoteToY,
                                         const AnimationInfo& animationInfo, bool withPath) const {
    DataLinePathInfo info;
    const DataSeries<Tick>& series = *m_series;
    if (!series.entries() || series.visibleEntries().isEmpty())
        return info;
    const auto& visible = series.visibleEntries();
    info.points.resize(static_cast<qsizetype>(visible.size()));
    QPointF* out = info.points.data();
    qsizetype placed = 0;
    for (std::int64_t i = visible.startIndex(); i < visible.endIndex() - 1; ++i) {
        const Tick& tick = visible.list()[static_cast<std::size_t>(i)];
        if (std::isnan(tick.quote))
            continue;
        out[placed++] = QPointF(epochToX(getEpochOf(tick, i)), quoteToY(tick.quote));
    }
    info.points.resize(placed);
    const bool started = !info.points.isEmpty();
    const QPointF first = started ? info.points.front() : QPointF();
    const auto last = lastVisiblePoint(series, epochToX, quoteToY, animationInfo.newTickProgress);
    if (last)
        info.points.append(*last);
    info.placedPoints = static_cast<int>(info.points.size());
    if (withPath && !info.points.isEmpty()) {
        info.path.reserve(info.placedPoints + 4);
        info.path.moveTo(info.points.front());
        for (qsizetype i = 1; i < info.points.size(); ++i)
            info.path.lineTo(info.points[i]);
    }
    if (started && last) {
        info.startPosition = first;
        info.endPosition = *last;
    }
    return info;
}

void LinePainter::addAreaPath(const QSizeF& size, QPainterPath& path, double startX, double endX) {
    path.lineTo(endX, size.height());
    path.lineTo(startX, size.height());
}

LineStyle LinePainter::styleOf(const ChartPaintArgs& args) const {
    return lineStyleOfSeries(m_series, args.theme);
}

void LinePainter::onPaintData(const ChartPaintArgs& args) {
    DataLinePathInfo info = createPath(args.epochToX, args.quoteToY, args.animationInfo, false);
    // A single placed point has nothing to join: drawing it would start a segment at the origin.
    if (info.placedPoints < 2)
        return;
    const LineStyle style = styleOf(args);
    QPainter& canvas = args.canvas;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(chartLinePen(style.color, style.thickness));
    canvas.drawPolyline(info.points);
    if (style.hasArea) {
        QPainterPath area;
        area.addPolygon(info.points);
        addAreaPath(args.size, area, info.startPosition.x(), info.endPosition.x());
        area.setFillRule(Qt::WindingFill);
        QLinearGradient gradient(0, 0, 0, args.size.height());
        gradient.setColorAt(0, style.areaGradientColors.start);
        gradient.setColorAt(1, style.areaGradientColors.end);
        canvas.setPen(Qt::NoPen);
        canvas.fillPath(area, gradient);
    }
    canvas.restore();
}

LineStyle OscillatorLinePainter::levelStyle() {
    LineStyle style;
    style.color = QColor::fromRgba(0xFF607D8B);
    style.thickness = 1.0;
    style.hasArea = false;
    return style;
}

OscillatorLinePainter::OscillatorLinePainter(DataSeries<Tick>* series, Options options)
    : LinePainter(series), m_options(std::move(options)) {
    m_topZoneColor = m_options.topHorizontalLinesStyle.color;
    m_topZoneColor.setAlphaF(0.5f);
    m_bottomZoneColor = m_options.bottomHorizontalLinesStyle.color;
    m_bottomZoneColor.setAlphaF(0.5f);
}

void OscillatorLinePainter::onPaintData(const ChartPaintArgs& args) {
    DataLinePathInfo info = createPath(args.epochToX, args.quoteToY, args.animationInfo);
    QPainter& canvas = args.canvas;
    const double width = args.size.width();
    const double height = args.size.height();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (info.placedPoints >= 2) {
        const LineStyle style = styleOf(args);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(chartLinePen(style.color, style.thickness));
        canvas.drawPath(info.path);
        const double startX = info.startPosition.x();
        const double endX = info.endPosition.x();
        if (m_options.topHorizontalLine) {
            QPainterPath zone = info.path;
            zone.lineTo(endX, height);
            zone.lineTo(startX, height);
            zone.setFillRule(Qt::WindingFill);
            QPainterPath box;
            box.addRect(QRectF(QPointF(startX, 0), QPointF(endX, args.quoteToY(*m_options.topHorizontalLine))));
            canvas.fillPath(zone.intersected(box), m_topZoneColor);
        }
        if (m_options.bottomHorizontalLine) {
            QPainterPath zone = info.path;
            zone.lineTo(endX, 0);
            zone.lineTo(startX, 0);
            zone.setFillRule(Qt::WindingFill);
            QPainterPath box;
            box.addRect(QRectF(QPointF(startX, args.quoteToY(*m_options.bottomHorizontalLine)), QPointF(endX, height)));
            canvas.fillPath(zone.intersected(box), m_bottomZoneColor);
        }
    }
    const LineStyle secondary = m_options.secondaryHorizontalLinesStyle.value_or(levelStyle());
    for (const double level : m_options.secondaryHorizontalLines) {
        canvas.setPen(chartLinePen(secondary.color, secondary.thickness));
        const double y = args.quoteToY(level);
        canvas.drawLine(QPointF(0, y), QPointF(width, y));
    }
    ChartTextStyle levelLabelStyle;
    levelLabelStyle.fontSize = 10;
    levelLabelStyle.color = QColor::fromRgba(0xFF0E0E0E);
    auto drawLevel = [&](double value, const LineStyle& style) {
        const double y = args.quoteToY(value);
        canvas.setPen(chartLinePen(style.color, style.thickness));
        canvas.drawLine(QPointF(0, y),
                        QPointF(width - labelWidth(levelLabelStyle, args.chartConfig.pipSize, value), y));
    };
    if (m_options.topHorizontalLine)
        drawLevel(*m_options.topHorizontalLine, m_options.topHorizontalLinesStyle);
    if (m_options.bottomHorizontalLine)
        drawLevel(*m_options.bottomHorizontalLine, m_options.bottomHorizontalLinesStyle);
    for (const auto& level : {m_options.topHorizontalLine, m_options.bottomHorizontalLine}) {
        if (!level)
            continue;
        const ChartTextLayout& text = makeTextPainter(chartQuoteText(*level, 0), levelLabelStyle);
        paintWithTextPainter(canvas, QPointF(width - 4 - 4 - text.width / 2, args.quoteToY(*level)), text);
    }
    canvas.restore();
}

ChannelFillPainter::ChannelFillPainter(DataSeries<Tick>* firstSeries, DataSeries<Tick>* secondSeries,
                                       QColor firstAboveFillColor, QColor secondAboveFillColor)
    : DataPainter<Tick>(firstSeries), m_second(secondSeries), m_firstAboveFillColor(std::move(firstAboveFillColor)),
      m_secondAboveFillColor(std::move(secondAboveFillColor)), m_firstLine(firstSeries), m_secondLine(secondSeries) {}

void ChannelFillPainter::onPaintData(const ChartPaintArgs& args) {
    if (m_second->visibleEntries().isEmpty() || !m_second->entries())
        return;
    const LineStyle firstStyle = lineStyleOfSeries(m_series, args.theme);
    const LineStyle secondStyle = lineStyleOfSeries(m_second, args.theme);
    const DataLinePathInfo first = m_firstLine.createPath(args.epochToX, args.quoteToY, args.animationInfo);
    const DataLinePathInfo second = m_secondLine.createPath(args.epochToX, args.quoteToY, args.animationInfo);
    if (first.placedPoints < 2 || second.placedPoints < 2)
        return;

    QPainterPath channel = first.path;
    channel.lineTo(second.endPosition);
    const auto& visible = m_second->visibleEntries();
    if (const auto last = lastVisiblePoint(*m_second, args.epochToX, args.quoteToY, args.animationInfo.newTickProgress))
        channel.lineTo(*last);
    for (std::int64_t i = visible.endIndex() - 1; i >= visible.startIndex(); --i) {
        const Tick& tick = visible.list()[static_cast<std::size_t>(i)];
        if (std::isnan(tick.quote))
            continue;
        channel.lineTo(args.epochToX(m_second->getEpochOf(tick, i)), args.quoteToY(tick.quote));
    }
    channel.lineTo(first.startPosition);
    channel.setFillRule(Qt::WindingFill);

    QPainterPath underFirst = first.path;
    LinePainter::addAreaPath(args.size, underFirst, first.startPosition.x(), first.endPosition.x());
    underFirst.setFillRule(Qt::WindingFill);
    const QPainterPath firstAbove = channel.intersected(underFirst);
    const QPainterPath secondAbove = channel.subtracted(underFirst);

    auto paintChannel = [&] {
        QPainter& canvas = args.canvas;
        canvas.save();
        canvas.setRenderHint(QPainter::Antialiasing, true);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(chartLinePen(firstStyle.color, firstStyle.thickness));
        canvas.drawPath(first.path);
        canvas.setPen(chartLinePen(secondStyle.color, secondStyle.thickness));
        canvas.drawPath(second.path);
        canvas.fillPath(firstAbove, m_firstAboveFillColor);
        canvas.fillPath(secondAbove, m_secondAboveFillColor);
        canvas.restore();
    };
    if (args.yAxisConfig)
        args.yAxisConfig->yAxisClipping(args.canvas, args.size, paintChannel);
    else
        paintChannel();
}

} // namespace brakenvale::chart
