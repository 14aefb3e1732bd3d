/*
 * Holds the drawing and measuring helpers of the chart: dashed lines, dots, cached text, arrows,
 * loading stripes and clipping. Dashed lines first find what the painter can show, then build just
 * the dashes that touch it and draw them in one call. Text goes through a layout cache private to
 * each thread, which serves both measuring and painting. Helpers that change the painter's pen,
 * brush, font or clip save its state first and restore it afterwards.
 */
#include "chart/helpers/paint_helpers.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

namespace brakenvale::chart {

namespace {

constexpr double kDashLength = 3;
constexpr double kDashStep = 6;

// The visible area of the painter in its current coordinates.
QRectF chartVisibleArea(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    // Without a device there is no size to limit by, so the area is made huge but stays finite for
    // the dash arithmetic.
    if (!device)
        return QRectF(-1e9, -1e9, 2e9, 2e9);
    const double ratio = device->devicePixelRatioF();
    QRectF area(0, 0, device->width() / ratio, device->height() / ratio);
    if (canvas.hasClipping())
        area = area.intersected(canvas.clipBoundingRect());
    bool invertible = false;
    const QTransform inverse = canvas.worldTransform().inverted(&invertible);
    return invertible ? inverse.mapRect(area) : area;
}

QPen chartDashPen(const QColor& color) {
    QPen pen(color, 1);
    // Qt's default square cap would lengthen each 3 px dash by half a pixel at both ends.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A small cache of laid-out texts, one per thread that paints (only the UI thread in practice).
// Keyed by the text and its style; bounded, least recently used first out.
class ChartTextLayoutCache {
public:
    // Returns a reference into the list. List nodes do not move, so it outlives later lookups, but
    // it dangles once enough newer texts have pushed its entry out; a caller that keeps a layout
    // for longer must copy it.
    const ChartTextLayout& get(const QString& text, const ChartTextStyle& style, const QColor& color) {
        // Every field of the style that shapes the layout, without the style's readable form
        // (formatting it for each label of each frame cost more than the drawing).
        const QChar separator(0x1F);
        QString key;
        key.reserve(text.size() + 64);
        key += text;
        key += separator;
        key += QString::number(quint64(color.rgba64()), 36);
        key += separator;
        key += style.fontFamily.value_or(QString());
        key += separator;
        key += QString::number(style.fontSize.value_or(-1));
        key += separator;
        key += QString::number(style.fontWeight.value_or(-1));
        key += separator;
        key += QString::number(style.height.value_or(-1));
        key += separator;
        key += style.fontFeatures.join(QLatin1Char(','));
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            // Splicing relinks the node at the front without copying it, so the iterator held in
            // the index stays valid.
            m_order.splice(m_order.begin(), m_order, found->second);
            return found->second->second;
        }
        ChartTextLayout layout;
        layout.font = style.font();
        layout.color = color;
        const QFontMetricsF metrics(layout.font);
        layout.width = metrics.horizontalAdvance(text);
        const double natural = metrics.height();
        // A style height is a multiple of the font size, and the room it adds is split evenly
        // above and below the text. Size 14 with height 1.5 gives a box of 21; if the font's own
        // height is 17, the text starts 2 lower.
        layout.height = style.height ? style.fontSize.value_or(14) * *style.height : natural;
        layout.baselineOffset = (layout.height - natural) / 2 + metrics.ascent();
        layout.ascent = metrics.ascent();
        layout.text = QStaticText(text);
        layout.text.setTextFormat(Qt::PlainText);
        layout.text.setPerformanceHint(QStaticText::AggressiveCaching);
        layout.text.prepare(QTransform(), layout.font);
        m_order.emplace_front(key, std::move(layout));
        m_index.emplace(key, m_order.begin());
        if (m_order.size() > kCapacity) {
            // The key is read from the last node, so the index entry has to go before the node
            // does.
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        return m_order.front().second;
    }

private:
    static constexpr std::size_t kCapacity = 1024;
    std::list<std::pair<QString, ChartTextLayout>> m_order;
    std::unordered_map<QString, std::list<std::pair<QString, ChartTextLayout>>::iterator> m_index;
};

// Undoes the sRGB gamma of one channel in 0..1, as the luminance weights apply to linear light.
double linearChannel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

std::vector<ChartDash> horizontalDashes(double x1, double x2, double visibleFrom, double visibleTo) {
    std::vector<ChartDash> out;
    // An infinite x1 gives the pattern no phase to start from. An infinite x2 is fine, as the
    // visible edge caps it.
    if (std::isnan(x1) || std::isnan(x2) || std::isinf(x1))
        return out;
    if (x1 < x2) {
        // Starts x = x1 + 6k with x <= x2, dash [x, x + 3] touching [from, to].
        const double lastStart = std::min(x2, visibleTo);
        // Jumps to the first dash that reaches the visible area. With x1 = -1000 and visibleFrom =
        // 0, k = ceil(997 / 6) = 167 and the dash starts at 2; the one before it ended at -1.
        double k = std::max(0.0, std::ceil((visibleFrom - kDashLength - x1) / kDashStep));
        // Each start is computed from k rather than by adding 6 again and again, so rounding
        // errors do not build up. Only the start is held to x2: a dash that begins there runs 3 px
        // past it.
        for (double x = x1 + k * kDashStep; x <= lastStart; k += 1, x = x1 + k * kDashStep)
            out.push_back({x, x + kDashLength});
    } else {
        // Dashes run leftwards here, so `from` is the larger end. Equal ends also come this way
        // and give a single dash if it is in view.
        const double lastStart = std::max(x2, visibleFrom);
        double k = std::max(0.0, std::ceil((x1 - kDashLength - visibleTo) / kDashStep));
        for (double x = x1 - k * kDashStep; x >= lastStart; k += 1, x = x1 - k * kDashStep)
            out.push_back({x, x - kDashLength});
    }
    return out;
}

std::vector<ChartDash> verticalDashes(double topY, double bottomY, double visibleTop, double visibleBottom) {
    std::vector<ChartDash> out;
    // Here bottomY is the anchor and must be finite, while topY may be infinite. If topY lies
    // below bottomY there are no dashes.
    if (std::isnan(topY) || std::isnan(bottomY) || std::isinf(bottomY))
        return out;
    const double lastStart = std::max(topY, visibleTop);
    double k = std::max(0.0, std::ceil((bottomY - kDashLength - visibleBottom) / kDashStep));
    for (double y = bottomY - k * kDashStep; y >= lastStart; k += 1, y = bottomY - k * kDashStep)
        out.push_back({y, y - kDashLength});
    return out;
}

void paintHorizontalDashedLine(QPainter& canvas, const QColor& color, double x1, double x2, double y) {
    const QRectF visible = chartVisibleArea(canvas);
    const std::vector<ChartDash> dashes = horizontalDashes(x1, x2, visible.left(), visible.right());
    if (dashes.empty())
        return;
    std::vector<QLineF> lines;
    lines.reserve(dashes.size());
    for (const ChartDash& dash : dashes)
        lines.emplace_back(dash.from, y, dash.to, y);
    canvas.save();
    canvas.setPen(chartDashPen(color));
    canvas.drawLines(lines.data(), static_cast<int>(lines.size()));
    canvas.restore();
}

void paintVerticalDashedLine(QPainter& canvas, const QColor& color, double x, double topY, double bottomY) {
    const QRectF visible = chartVisibleArea(canvas);
    const std::vector<ChartDash> dashes = verticalDashes(topY, bottomY, visible.top(), visible.bottom());
    if (dashes.empty())
        return;
    std::vector<QLineF> lines;
    lines.reserve(dashes.size());
    for (const ChartDash& dash : dashes)
        lines.emplace_back(x, dash.from, x, dash.to);
    canvas.save();
    canvas.setPen(chartDashPen(color));
    canvas.drawLines(lines.data(), static_cast<int>(lines.size()));
    canvas.restore();
}

void paintDotWithGlow(QPainter& canvas, const QPointF& center, const DotOptions& options) {
    if (!options.visible)
        return;
    const QColor color = options.color.value_or(QColor(Qt::black));
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawEllipse(center, options.dotRadius, options.dotRadius);
    // The glow needs both the flag and a radius. It is painted over the dot in the same colour,
    // with its alpha set to one half whatever alpha the dot has.
    if (options.hasGlow && options.glowRadius) {
        QColor glow = color;
        glow.setAlphaF(0.5f);
        canvas.setBrush(glow);
        canvas.drawEllipse(center, *options.glowRadius, *options.glowRadius);
    }
    canvas.restore();
}

const ChartTextLayout& makeTextPainter(const QString& text, const ChartTextStyle& style, const QColor& fallbackColor) {
    thread_local ChartTextLayoutCache cache;
    // The colour is settled before the lookup because it is part of the key: one text in two
    // colours takes two entries.
    return cache.get(text, style, style.colorOr(fallbackColor));
}

void paintWithTextPainter(QPainter& canvas, const QPointF& anchor, const ChartTextLayout& layout,
                          const QPointF& alignment) {
    // For a layout 40 wide, alignment -1 puts the left edge on the anchor, 0 puts it 20 to the
    // left and 1 puts it 40 to the left.
    const double left = anchor.x() - layout.width / 2 * (alignment.x() + 1);
    const double top = anchor.y() - layout.height / 2 * (alignment.y() + 1);
    canvas.save();
    canvas.setFont(layout.font);
    canvas.setPen(layout.color);
    // QStaticText is drawn from the top of its natural line box.
    canvas.drawStaticText(QPointF(left, top + layout.baselineOffset - layout.ascent), layout.text);
    canvas.restore();
}

// An open path of two strokes, centred on (x, y): size 10 spans 5 to each side and 2.5 up and
// down. A painter with a brush fills it as a triangle.
QPainterPath getUpwardArrowPath(double x, double y, double size) {
    QPainterPath path;
    path.moveTo(x + size / 2, y + size / 4);
    path.lineTo(x, y - size / 4);
    path.lineTo(x - size / 2, y + size / 4);
    return path;
}

QPainterPath getDownwardArrowPath(double x, double y, double size) {
    QPainterPath path;
    path.moveTo(x + size / 2, y - size / 4);
    path.lineTo(x, y + size / 4);
    path.lineTo(x - size / 2, y - size / 4);
    return path;
}

// The pattern is 32 stripes across the longer side, each half a period wide, along x + y = const,
// drifting right with the progress. It is one repeating gradient over the span: filled as 32
// antialiased polygons, the stripes cost tens of milliseconds a frame on a full-size chart while
// it loaded (bench_chart's BM_LoadingStripes).
void paintLoadingAnimation(QPainter& canvas, const QSizeF& size, double progress, double rightBoundX) {
    const double span = std::max(size.width(), size.height());
    const double right = std::min(rightBoundX, size.width());
    // A bound not on the axis (a scale not set yet) has nothing to show, nor a place for the pattern.
    if (!(span >= 1) || !std::isfinite(span) || !(right > 0) || !(size.height() > 0) || !std::isfinite(progress) ||
        !std::isfinite(rightBoundX))
        return;
    const double period = span / kLoadingStripes;
    // A stripe begins where x + y falls on the phase, modulo the period.
    double phase = std::fmod(progress * span + rightBoundX, period);
    if (phase < 0)
        phase += period;
    const QPointF from(phase / 2, phase / 2);
    // Along this diagonal x + y grows by exactly one period. With a span of 640 the period is 20,
    // and a phase of 4 runs the gradient from (2, 2) to (12, 12), where x + y goes from 4 to 24.
    QLinearGradient stripes(from, from + QPointF(period / 2, period / 2));
    stripes.setSpread(QGradient::RepeatSpread);
    const QColor colour = QColor::fromRgba(0x1FFFFFFF);
    // Edges soft over about a pixel, as an antialiased edge is.
    const double edge = std::min(0.05, 1.0 / period);
    stripes.setColorAt(0, colour);
    stripes.setColorAt(0.5, colour);
    stripes.setColorAt(0.5 + edge, Qt::transparent);
    stripes.setColorAt(1 - edge, Qt::transparent);
    // Ends on the colour it began with, so the repeats join without a seam.
    stripes.setColorAt(1, colour);
    canvas.fillRect(QRectF(0, 0, right, size.height()), stripes);
}

// NaN counts as a missing value: the other argument wins, and the result is NaN only when both
// are. safeMax does the same.
double safeMin(double a, double b) {
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::min(a, b);
}

double safeMax(double a, double b) {
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::max(a, b);
}

// Alpha plays no part. Mid grey (128, 128, 128) has a luminance of about 0.22 and so gets white
// text.
QColor calculateTextColor(const QColor& background) {
    const double luminance = 0.2126 * linearChannel(background.redF()) + 0.7152 * linearChannel(background.greenF()) +
                             0.0722 * linearChannel(background.blueF());
    return luminance >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QString chartQuoteText(double value, int pipSize) {
    // A negative pipSize counts as 0. 1.5 with a pipSize of 3 gives "1.500".
    return QString::number(value, 'f', std::max(0, pipSize));
}

double labelWidth(const ChartTextStyle& style, int pipSize, double value) {
    // The width does not depend on the colour, so the default fallback colour will do.
    return makeTextPainter(chartQuoteText(value, pipSize), style).width;
}

void YAxisConfig::yAxisClipping(QPainter& canvas, const QSizeF& size, const std::function<void()>& paint) const {
    canvas.save();
    // Until a label width is set, the whole size is open to painting. Intersecting keeps any clip
    // the caller has already set, which a replacing clip would widen.
    canvas.setClipRect(QRectF(0, 0, size.width() - m_labelWidth.value_or(0), size.height()), Qt::IntersectClip);
    paint();
    canvas.restore();
}

} // namespace brakenvale::chart
