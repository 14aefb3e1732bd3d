#include "chart/series/line_painters.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The channel between two lines split into where the first is above and where the second is.
struct ChannelSplit {
    QPainterPath firstAbove;
    QPainterPath secondAbove;
};

// The height of a polyline whose x never decreases at x, walking `at` forward through its points.
double polylineYAt(const QPolygonF& line, qsizetype& at, double x) {
    while (at + 1 < line.size() && line[at + 1].x() < x)
        ++at;
    if (at + 1 >= line.size())
        return line.back().y();
    const QPointF& a = line[at];
    const QPointF& b = line[at + 1];
    if (!(b.x() > a.x()) || x <= a.x())
        return x < b.x() ? a.y() : b.y();
    return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
}

// Over [lo, hi], where both lines run: the first is above between its own line and the lower of the
// two (screen y grows downwards), the second between its line and that same envelope, crossings
// included.
void splitMiddle(const QPolygonF& first, const QPolygonF& second, double lo, double hi, ChannelSplit& split) {
    // The breakpoints of both lines over [lo, hi], in order, with the crossings between them.
    QPolygonF firstEdge;
    QPolygonF secondEdge;
    QPolygonF envelope;
    const qsizetype capacity = 2 * (first.size() + second.size());
    firstEdge.reserve(capacity);
    secondEdge.reserve(capacity);
    envelope.reserve(capacity);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < first.size() && first[i].x() < lo)
        ++i;
    while (j < second.size() && second[j].x() < lo)
        ++j;
    qsizetype atFirst = 0;
    qsizetype atSecond = 0;
    double previousX = 0;
    double previousFirstY = 0;
    double previousDiff = 0;
    bool started = false;
    auto place = [&](double x) {
        const double yFirst = polylineYAt(first, atFirst, x);
        const double ySecond = polylineYAt(second, atSecond, x);
        const double diff = yFirst - ySecond;
        if (started && ((previousDiff < 0 && diff > 0) || (previousDiff > 0 && diff < 0))) {
            const double t = previousDiff / (previousDiff - diff);
            // Both lines are straight between two breakpoints.
            const double crossX = previousX + (x - previousX) * t;
            const double crossY = previousFirstY + (yFirst - previousFirstY) * t;
            firstEdge.append(QPointF(crossX, crossY));
            secondEdge.append(QPointF(crossX, crossY));
            envelope.append(QPointF(crossX, crossY));
        }
        firstEdge.append(QPointF(x, yFirst));
        secondEdge.append(QPointF(x, ySecond));
        envelope.append(QPointF(x, std::max(yFirst, ySecond)));
        previousX = x;
        previousFirstY = yFirst;
        previousDiff = diff;
        started = true;
    };
    place(lo);
    while (true) {
        const double nextFirst = i < first.size() ? first[i].x() : hi;
        const double nextSecond = j < second.size() ? second[j].x() : hi;
        const double x = std::min({nextFirst, nextSecond, hi});
        if (x >= hi)
            break;
        if (x > previousX)
            place(x);
        if (nextFirst <= x)
            ++i;
        if (nextSecond <= x)
            ++j;
    }
    place(hi);
    for (qsizetype k = envelope.size() - 1; k >= 0; --k) {
        firstEdge.append(envelope[k]);
        secondEdge.append(envelope[k]);
    }
    split.firstAbove.addPolygon(firstEdge);
    split.firstAbove.closeSubpath();
    split.secondAbove.addPolygon(secondEdge);
    split.secondAbove.closeSubpath();
}

// Whether the painter maps user pixels onto whole device pixels (a translation by whole pixels).
bool mapsToWholePixels(const QPainter& canvas) {
    const QTransform transform = canvas.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx()) &&
           transform.dy() == std::round(transform.dy());
}

// The middle of the channel as the raster engine fills it with hard edges: a pixel whose centre
// lies between the lines takes the colour of whichever is above there. Built column by column into
// an image over the channel's bounds and blended in one call, which the raster engine does on the
// painting thread (a large path fill is split across its thread pool, and waking those threads
// costs more than the fill). Only where the painter maps to whole device pixels.
void fillMiddleByColumns(QPainter& canvas, const QPolygonF& first, const QPolygonF& second, double lo, double hi,
                         const QSizeF& size, const QColor& firstAbove, const QColor& secondAbove) {
    const int fromColumn = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
    const int toColumn = std::min(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(hi - 0.5)));
    if (fromColumn >= toColumn)
        return;
    const int rows = static_cast<int>(std::ceil(size.height()));
    const int columns = toColumn - fromColumn;
    // Each column's rows [from, to) and which line is above.
    struct Run {
        int from;
        int to;
        bool firstIsAbove;
    };
    std::vector<Run> runs(static_cast<std::size_t>(columns));
    int top = rows;
    int bottom = 0;
    qsizetype atFirst = 0;
    qsizetype atSecond = 0;
    for (int c = 0; c < columns; ++c) {
        const double x = fromColumn + c + 0.5;
        const double yFirst = polylineYAt(first, atFirst, x);
        const double ySecond = polylineYAt(second, atSecond, x);
        const double upper = std::min(yFirst, ySecond);
        const double lower = std::max(yFirst, ySecond);
        Run& run = runs[static_cast<std::size_t>(c)];
        run.from = std::clamp(static_cast<int>(std::ceil(upper - 0.5)), 0, rows);
        run.to = std::clamp(static_cast<int>(std::ceil(lower - 0.5)), 0, rows);
        run.firstIsAbove = yFirst < ySecond;
        if (run.from < run.to) {
            top = std::min(top, run.from);
            bottom = std::max(bottom, run.to);
        }
    }
    if (top >= bottom)
        return;
    QImage image(columns, bottom - top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb firstPixel = qPremultiply(firstAbove.rgba());
    const QRgb secondPixel = qPremultiply(secondAbove.rgba());
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    for (int c = 0; c < columns; ++c) {
        const Run& run = runs[static_cast<std::size_t>(c)];
        const QRgb pixel = run.firstIsAbove ? firstPixel : secondPixel;
        for (int r = run.from; r < run.to; ++r)
            bits[(r - top) * stride + c] = pixel;
    }
    canvas.drawImage(QPoint(fromColumn, top), image);
    return;
}

// The exact split, the way the channel polygon (first forward, second backward, closed) meets the
// area under the first line (down to `bottom`): over the span both lines cover, the first is above
// between its own line and the lower of the two (screen y grows downwards), the second between its
// line and that same envelope, crossings included. The ends where only one line runs are small
// (an indicator's warm-up) and cut with path operations.
ChannelSplit splitChannel(const QPolygonF& first, const QPolygonF& second, const QPainterPath& channel, double bottom,
                          bool withMiddle) {
    ChannelSplit split;
    const double lo = std::max(first.front().x(), second.front().x());
    const double hi = std::min(first.back().x(), second.back().x());
    auto cutWithPaths = [&](const QPainterPath& piece, const QPolygonF& firstPart) {
        QPainterPath under;
        under.addPolygon(firstPart);
        LinePainter::addAreaPath(QSizeF(0, bottom), under, firstPart.front().x(), firstPart.back().x());
        under.setFillRule(Qt::WindingFill);
        split.firstAbove.addPath(piece.intersected(under));
        split.secondAbove.addPath(piece.subtracted(under));
    };
    if (!(lo < hi)) {
        cutWithPaths(channel, first);
        return split;
    }
    if (withMiddle)
        splitMiddle(first, second, lo, hi, split);

    // Where one line starts before or ends after the other, the channel closes with a straight
    // edge from the end of one to the end of the other.
    auto endPiece = [&](bool atStart) {
        const QPolygonF& longer = (atStart ? first.front().x() < lo : first.back().x() > hi) ? first : second;
        const double edge = atStart ? lo : hi;
        QPolygonF part;
        qsizetype at = 0;
        const double edgeY = polylineYAt(longer, at, edge);
        for (const QPointF& p : longer)
            if (atStart ? p.x() < edge : p.x() > edge)
                part.append(p);
        if (atStart)
            part.append(QPointF(edge, edgeY));
        else
            part.prepend(QPointF(edge, edgeY));
        const QPolygonF& other = &longer == &first ? second : first;
        const QPointF otherEnd = atStart ? other.front() : other.back();
        QPainterPath piece;
        piece.addPolygon(part);
        if (atStart) {
            piece.lineTo(otherEnd);
            piece.lineTo(part.front());
        } else {
            piece.lineTo(otherEnd);
            piece.lineTo(QPointF(edge, edgeY));
        }
        piece.closeSubpath();
        piece.setFillRule(Qt::WindingFill);
        if (&longer == &first) {
            cutWithPaths(piece, part);
        } else {
            // The area under the first line lies over the first line's span only.
            split.secondAbove.addPath(piece);
        }
    };
    if (std::max(first.front().x(), second.front().x()) > std::min(first.front().x(), second.front().x()))
        endPiece(true);
    if (std::max(first.back().x(), second.back().x()) > std::min(first.back().x(), second.back().x()))
        endPiece(false);
    return split;
}

// The zone between a line and a level where the line passes beyond it (above the level when
// `above`; screen y grows downwards): the line held at the level, crossings included, and back
// along the level.
QPainterPath levelZone(const QPolygonF& line, double levelY, bool above) {
    auto held = [&](double y) { return above ? std::min(y, levelY) : std::max(y, levelY); };
    QPolygonF zone;
    zone.reserve(2 * line.size() + 2);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QPointF& p = line[i];
        if (i > 0) {
            const QPointF& q = line[i - 1];
            if ((q.y() - levelY) * (p.y() - levelY) < 0) {
                const double t = (levelY - q.y()) / (p.y() - q.y());
                zone.append(QPointF(q.x() + (p.x() - q.x()) * t, levelY));
            }
        }
        zone.append(QPointF(p.x(), held(p.y())));
    }
    zone.append(QPointF(line.back().x(), levelY));
    zone.append(QPointF(line.front().x(), levelY));
    QPainterPath path;
    path.addPolygon(zone);
    path.closeSubpath();
    return path;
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
    DataLinePathInfo info = createPath(args.epochToX, args.quoteToY, args.animationInfo, false);
    QPainter& canvas = args.canvas;
    const double width = args.size.width();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (info.placedPoints >= 2) {
        const LineStyle style = styleOf(args);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(chartLinePen(style.color, style.thickness));
        canvas.drawPolyline(info.points);
        // Zones only where the line has both ends (its newest value is a number).
        const bool zoned = info.endPosition.x() > info.startPosition.x();
        if (zoned && m_options.topHorizontalLine)
            canvas.fillPath(levelZone(info.points, args.quoteToY(*m_options.topHorizontalLine), true), m_topZoneColor);
        if (zoned && m_options.bottomHorizontalLine)
            canvas.fillPath(levelZone(info.points, args.quoteToY(*m_options.bottomHorizontalLine), false),
                            m_bottomZoneColor);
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
    const DataLinePathInfo first = m_firstLine.createPath(args.epochToX, args.quoteToY, args.animationInfo, false);
    const DataLinePathInfo second = m_secondLine.createPath(args.epochToX, args.quoteToY, args.animationInfo, false);
    if (first.placedPoints < 2 || second.placedPoints < 2)
        return;

    QPainterPath channel;
    channel.reserve(static_cast<int>(first.points.size() + second.points.size()) + 4);
    channel.addPolygon(first.points);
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

    const double lo = std::max(first.points.front().x(), second.points.front().x());
    const double hi = std::min(first.points.back().x(), second.points.back().x());
    const bool byColumns = lo < hi && mapsToWholePixels(args.canvas);
    const ChannelSplit split = splitChannel(first.points, second.points, channel, args.size.height(), !byColumns);

    auto paintChannel = [&] {
        QPainter& canvas = args.canvas;
        canvas.save();
        canvas.setRenderHint(QPainter::Antialiasing, true);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(chartLinePen(firstStyle.color, firstStyle.thickness));
        canvas.drawPolyline(first.points);
        canvas.setPen(chartLinePen(secondStyle.color, secondStyle.thickness));
        canvas.drawPolyline(second.points);
        // Hard fill edges: a smooth fill hands the raster engine's thread pool a task every few
        // hundred spans, and waking those threads costs more than the fill. The smooth lines beneath
        // draw the outline; a translucent edge pixel differs by at most the fill's opacity.
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.fillPath(split.firstAbove, m_firstAboveFillColor);
        canvas.fillPath(split.secondAbove, m_secondAboveFillColor);
        if (byColumns)
            fillMiddleByColumns(canvas, first.points, second.points, lo, hi, args.size, m_firstAboveFillColor,
                                m_secondAboveFillColor);
        canvas.restore();
    };
    if (args.yAxisConfig)
        args.yAxisConfig->yAxisClipping(args.canvas, args.size, paintChannel);
    else
        paintChannel();
}

} // namespace brakenvale::chart
