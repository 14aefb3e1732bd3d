/*
 * Draws a price or a moment as a dashed marker line, with a value label in the price case, that
 * glides from where the marker it replaces stood. didUpdate compares the new extent with the old
 * one and keeps the old extent as the start of the animation. onUpdate stores whether the marker
 * lies in the shown epoch range, and the bounds and painting code read that flag. The painters
 * blend the kept extent with the current one by newTickProgress, and after a paint at progress 1
 * the kept extent is dropped.
 */
#include "chart/series/barriers.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace brakenvale::chart {

namespace {

// Without a given id, unnamed barriers with the same style text and line length get the same id.
// No style and a long line give "nullnulltrue".
QString barrierDefaultId(const std::optional<QString>& id, const ChartPaintingStyle* style, bool longLine) {
    if (id)
        return *id;
    return QStringLiteral("null") + (style ? style->toString() : QStringLiteral("null")) +
           (longLine ? QStringLiteral("true") : QStringLiteral("false"));
}

ChartObject horizontalBarrierObject(std::optional<Epoch> epoch, double quote) {
    return ChartObject{epoch, std::nullopt, quote, quote};
}

// Both epoch slots hold the same moment, whereas a horizontal barrier leaves the second one empty.
ChartObject verticalBarrierObject(Epoch epoch, std::optional<double> quote) {
    return ChartObject{epoch, epoch, quote, quote};
}

} // namespace

ChartAnnotation::ChartAnnotation(QString givenId, std::shared_ptr<const ChartPaintingStyle> style, ChartObject object)
    : Series(std::move(givenId), std::move(style)), m_annotationObject(std::move(object)) {}

// An equal extent is no change: the old start extent is carried over, so an animation already
// running goes on instead of jumping to its end. A different extent starts a new animation from
// the old one. If the old data is no annotation there is no start, and the painters use the
// current position at once.
bool ChartAnnotation::didUpdate(const ChartData* oldData) {
    const auto* old = dynamic_cast<const ChartAnnotation*>(oldData);
    if (old && old->m_annotationObject == m_annotationObject) {
        m_previousObject = old->m_previousObject;
        return false;
    }
    m_previousObject = old ? std::optional<ChartObject>(old->m_annotationObject) : std::nullopt;
    return true;
}

// An annotation now out of range still asks for a repaint if the old one was in range, or the old
// marker would stay in the picture. If both are out of range there is nothing to draw or erase.
bool ChartAnnotation::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const ChartAnnotation*>(oldData);
    if (m_isOnRange || !old)
        return true;
    return old->m_isOnRange;
}

void ChartAnnotation::paint(const ChartPaintArgs& args) {
    Series::paint(args);
    // The reset has to follow the painting, because the painters read the previous extent while
    // they draw.
    if (args.animationInfo.newTickProgress == 1)
        m_previousObject.reset();
}

void ChartAnnotation::onUpdate(Epoch leftEpoch, Epoch rightEpoch) {
    m_isOnRange = m_annotationObject.isOnEpochRange(leftEpoch, rightEpoch);
}

// NaN stands for a bound that does not exist. The result depends on the flag from onUpdate, so
// that must have run for the current range first.
std::array<double, 2> ChartAnnotation::recalculateMinMax() {
    if (!m_isOnRange)
        return {std::nan(""), std::nan("")};
    return {m_annotationObject.lowQuote.value_or(std::nan("")), m_annotationObject.highQuote.value_or(std::nan(""))};
}

// The style is copied, not moved, into the base: the id is computed from the same pointer in the
// same argument list, whose evaluation order is unspecified, so a move could empty it first.
Barrier::Barrier(std::optional<QString> id, std::shared_ptr<const ChartPaintingStyle> style, bool longLine,
                 std::optional<Epoch> epoch, std::optional<double> quote, ChartObject object)
    : ChartAnnotation(barrierDefaultId(id, style.get(), longLine), style, std::move(object)), m_longLine(longLine),
      m_epoch(epoch), m_quote(quote) {}

HorizontalBarrier::HorizontalBarrier(double quote, std::shared_ptr<const HorizontalBarrierStyle> style,
                                     const Options& options)
    : Barrier(options.id, style, options.longLine, options.epoch, quote, horizontalBarrierObject(options.epoch, quote)),
      m_visibility(options.visibility) {}

std::unique_ptr<SeriesPainter> HorizontalBarrier::createPainter() {
    return std::make_unique<HorizontalBarrierPainter>(this);
}

// With keepBarrierLabelVisible the quote adds nothing to the bounds; the painter pins the label to
// the edge instead.
std::array<double, 2> HorizontalBarrier::recalculateMinMax() {
    if (m_visibility == HorizontalBarrierVisibility::forceToStayOnRange)
        return ChartAnnotation::recalculateMinMax();
    return {std::nan(""), std::nan("")};
}

VerticalBarrier::VerticalBarrier(Epoch epoch, std::shared_ptr<const VerticalBarrierStyle> style,
                                 std::optional<double> quote)
    : Barrier(QStringLiteral("live_price_now"), style, true, epoch, quote, verticalBarrierObject(epoch, quote)) {}

std::unique_ptr<SeriesPainter> VerticalBarrier::createPainter() {
    return std::make_unique<VerticalBarrierPainter>(this);
}

void HorizontalBarrierPainter::onPaint(const ChartPaintArgs& args) {
    // Cleared before the range check, so a paint that draws nothing does not leave the previous
    // label behind in lastPaint().
    m_last = HorizontalBarrierPaintInfo{};
    if (!m_barrier->isOnRange())
        return;
    const auto* own = dynamic_cast<const HorizontalBarrierStyle*>(m_barrier->style());
    const HorizontalBarrierStyle style = own ? *own : args.theme.horizontalBarrierStyle();
    const double t = args.animationInfo.newTickProgress;
    const double width = args.size.width();
    const double height = args.size.height();
    const auto& previous = m_barrier->previousObject();
    const auto epoch = m_barrier->epoch();
    double quote = m_barrier->quote().value_or(std::nan(""));
    // Stays empty if the barrier has no epoch, or if it animates from an extent without one; the
    // line then starts at the left edge.
    std::optional<double> x;
    if (!previous) {
        if (epoch)
            x = args.epochToX(*epoch);
    } else {
        // The label text is made from this blended quote too, so the number changes along with the
        // line.
        quote = chartLerp(previous->lowQuote.value_or(std::nan("")), quote, t);
        if (epoch && previous->firstEpoch)
            x = chartLerp(args.epochToX(*previous->firstEpoch), args.epochToX(*epoch), t);
    }
    double y = args.quoteToY(quote);
    BarrierArrowType arrow = BarrierArrowType::none;
    // Pins a label that would cross an edge. With height 200 and label height 24, y = 195 gives
    // 207 > 200, so y becomes 188 with a downward arrow; y = 5 becomes 12 with an upward one.
    if (m_barrier->visibility() == HorizontalBarrierVisibility::keepBarrierLabelVisible) {
        const double half = style.labelHeight / 2;
        if (y - half < 0) {
            y = half;
            arrow = BarrierArrowType::upward;
        } else if (y + half > height) {
            y = height - half;
            arrow = BarrierArrowType::downward;
        }
    }
    const bool hasBackground = style.labelBackgroundColor.alphaF() > 0;
    const QColor textFallback = hasBackground ? calculateTextColor(style.labelBackgroundColor) : style.color;
    const QString text = chartQuoteText(quote, args.chartConfig.pipSize);
    const ChartTextLayout& layout = makeTextPainter(text, style.textStyle, textFallback);
    const double padding = style.labelPadding;
    // The right side ends one padding before the canvas edge. Width 400, padding 4 and text width
    // 40 give left 400 - 8 - 20 - 24 = 348 and a 48 wide label, ending at 396.
    const QRectF label(width - padding - padding - layout.width / 2 - (layout.width + 2 * padding) / 2,
                       y - style.labelHeight / 2, layout.width + 2 * padding, style.labelHeight);
    m_last.labelRect = label;
    m_last.arrow = arrow;
    m_last.y = y;
    m_last.labelText = text;

    QPainter& canvas = args.canvas;
    // A pinned label no longer sits at its quote's height, so no line is drawn for it. A short
    // line starts at x and is left out if x is not left of the label.
    if (arrow == BarrierArrowType::none && style.hasLine) {
        const double start = (!m_barrier->longLine() && x) ? *x : 0.0;
        if (start < label.left()) {
            paintHorizontalDashedLine(canvas, style.lineColor, label.left(), start, y);
            m_last.lineDrawn = true;
        }
    }
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (hasBackground) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(style.labelBackgroundColor);
        canvas.drawRoundedRect(label, 2, 2);
    }
    paintWithTextPainter(canvas, label.center(), layout);
    if (style.hasArrow && arrow != BarrierArrowType::none) {
        const QColor arrowColor = hasBackground ? style.labelBackgroundColor : style.color;
        const double arrowX = label.left() - style.arrowSize - 6;
        const double size = style.arrowSize;
        const bool up = arrow == BarrierArrowType::upward;
        // The strongest arrow is the one nearest the middle of the chart, and the others fade
        // towards the edge: upward ones go from y + 4 at full opacity to y - 4 at 0.32.
        const double offsets[3] = {up ? 4.0 : -4.0, 0.0, up ? -4.0 : 4.0};
        const double opacities[3] = {1.0, 0.64, 0.32};
        // Drops the label's background brush, which would otherwise fill the arrow paths.
        canvas.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            QColor shade = arrowColor;
            shade.setAlphaF(static_cast<float>(arrowColor.alphaF() * opacities[i]));
            QPen pen(shade, 1);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::MiterJoin);
            canvas.setPen(pen);
            canvas.drawPath(up ? getUpwardArrowPath(arrowX, y + offsets[i], size)
                               : getDownwardArrowPath(arrowX, y + offsets[i], size));
        }
    }
    canvas.restore();
}

void VerticalBarrierPainter::onPaint(const ChartPaintArgs& args) {
    if (!m_barrier->isOnRange() || !m_barrier->epoch())
        return;
    const auto* own = dynamic_cast<const VerticalBarrierStyle*>(m_barrier->style());
    const QColor color = own ? own->color : args.theme.verticalBarrierStyle().color;
    const double t = args.animationInfo.newTickProgress;
    const auto& previous = m_barrier->previousObject();
    Epoch epoch = *m_barrier->epoch();
    std::optional<double> y;
    const auto quote = m_barrier->quote();
    if (!previous) {
        if (quote)
            y = args.quoteToY(*quote);
    } else {
        // Here the epoch itself is blended and converted to x afterwards, while the horizontal
        // painter blends two x positions.
        if (previous->firstEpoch)
            epoch = static_cast<Epoch>(
                chartLerp(static_cast<double>(*previous->firstEpoch), static_cast<double>(epoch), t));
        if (previous->lowQuote && quote)
            y = args.quoteToY(chartLerp(*previous->lowQuote, *quote, t));
    }
    const double x = args.epochToX(epoch);
    const double top = (y && !m_barrier->longLine()) ? *y : 0.0;
    // The line stops 20 above the bottom edge: at height 300 it ends at 280.
    paintVerticalDashedLine(args.canvas, color, x, top, args.size.height() - 20);
}

} // namespace brakenvale::chart
