/*
 * Maps the quote range of one series onto the widget's height and paints grid, data and labels
 * with that mapping. A rebuild takes the canvas size, updates the series for the visible epochs,
 * retargets the two bounds and then snapshots the axis; the order matters because each step reads
 * what the one before it left. Frames move the bounds and the new-tick slide, and their listeners
 * ask for repaints. Between rebuilds the mapping can therefore keep moving while the grid quotes
 * stay as last computed, until the settle build refreshes them.
 */
#include "chart/y_axis/basic_chart.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brakenvale::chart {

// Both bounds start resting on their targets, the configured initial quotes. The initialisers
// depend on the declaration order in the header: inputs first, then targets, then the bound
// controllers.
BasicChart::BasicChart(XAxisModel* xAxis, ChartFrameClock* frameClock, const ChartTheme* theme,
                       YAxisConfig* yAxisConfig, Inputs inputs, QWidget* parent)
    : QWidget(parent), m_xAxis(xAxis), m_frameClock(frameClock), m_theme(theme), m_yAxisConfig(yAxisConfig),
      m_inputs(std::move(inputs)), m_topTarget(m_inputs.chartConfig.axisConfig.initialTopQuote),
      m_bottomTarget(m_inputs.chartConfig.axisConfig.initialBottomQuote), m_topBound(m_topTarget),
      m_bottomBound(m_bottomTarget), m_newTick(0) {
    // Completion alone does not clear the flag; the value must also have reached 1, so a
    // controller resting at 0 still counts as animating.
    m_newTick.setListener([this] {
        m_isCurrentTickAnimating = !(m_newTick.isCompleted() && m_newTick.value() >= 1);
        update();
    });
    auto boundsMoved = [this] {
        // Once both bounds have settled, build once more so grid and labels use the final bounds.
        if (m_topBound.isCompleted() && m_bottomBound.isCompleted() && !m_settleRebuildDone) {
            // updateQuoteBoundTargets clears this flag when it sends a bound to a new target,
            // which arms one more build for the moment both come to rest.
            m_settleRebuildDone = true;
            setupYAxisModel();
        }
        update();
    };
    m_topBound.setListener(boundsMoved);
    m_bottomBound.setListener(boundsMoved);
    if (m_xAxis)
        connect(m_xAxis, &XAxisModel::changed, this, &BasicChart::rebuild);
    if (m_frameClock)
        connect(m_frameClock, &ChartFrameClock::frame, this, &BasicChart::onFrame);
}

BasicChart::~BasicChart() {
    m_isCurrentTickAnimating = false;
}

void BasicChart::setInputs(Inputs inputs) {
    // The old inputs stay alive until this method returns, so the new series can still take over
    // from the old one. That pairing has to come before rebuild, which updates the series for the
    // visible range.
    const Inputs old = std::exchange(m_inputs, std::move(inputs));
    didUpdateChartData(old);
    rebuild();
}

void BasicChart::setTheme(const ChartTheme* theme) {
    m_theme = theme;
    rebuild();
}

void BasicChart::onFrame(Epoch now) {
    // Frames leave the bounds and the slide untouched while the widget is hidden.
    if (!isVisible())
        return;
    m_newTick.tick(now);
    m_topBound.tick(now);
    m_bottomBound.tick(now);
}

double BasicChart::canvasHeight() const {
    // The canvas size is unset until a rebuild has run with a time axis; 200 stands in until then.
    return m_canvasSize ? m_canvasSize->height() : 200;
}

double BasicChart::verticalPadding() const {
    if (!m_canvasSize)
        return 0;
    const double h = m_canvasSize->height();
    // Written as a negation so that NaN also ends here. It keeps the clamp below valid too, since
    // its lower limit of 10 must not exceed h / 2: a height of 20 gives no padding.
    if (!(h / 2 > 10))
        return 0;
    // With the fraction at 0.05, a height of 400 gives 20 px, while a height of 100 would give 5
    // and is raised to 10.
    return std::clamp(m_verticalPaddingFraction * h, 10.0, h / 2);
}

// Linear map that puts the top bound at the padding and the bottom bound at the height less the
// padding. With height 400, padding 20 and bounds 110 and 100, quote 105 lands at 20 + 0.5 * 360 =
// 200. Quotes outside the bounds run on into the padding and beyond.
double BasicChart::chartQuoteToCanvasY(double quote) const {
    const double h = canvasHeight();
    const double p = verticalPadding();
    const double top = m_topBound.value();
    const double bottom = m_bottomBound.value();
    // Equal bounds would divide by zero, so every quote goes to mid-height.
    if (top - bottom == 0)
        return p + (h - 2 * p) / 2;
    return p + (1 - (quote - bottom) / (top - bottom)) * (h - 2 * p);
}

// Inverse of chartQuoteToCanvasY with the same bounds and padding: in its example, y 200 gives 110
// - 180 / 360 * 10 = 105. A change to one formula needs the matching change in the other.
double BasicChart::chartQuoteFromCanvasY(double y) const {
    const double h = canvasHeight();
    const double p = verticalPadding();
    const double top = m_topBound.value();
    const double bottom = m_bottomBound.value();
    if (top - bottom == 0)
        return top;
    return top - (y - p) / (h - 2 * p) * (top - bottom);
}

void BasicChart::completeCurrentTickAnimation() {
    m_newTick.setValue(1);
    m_isCurrentTickAnimating = false;
}

// The slide itself runs linearly, so the easing is applied here, on reading.
double BasicChart::currentTickProgress() const {
    return chartCurveValue(ChartCurve::easeOut, m_newTick.value());
}

// NaN stands for no data; updateQuoteBoundTargets then leaves bounds and targets as they are.
std::array<double, 2> BasicChart::getSeriesMinMaxValue() const {
    if (!m_inputs.mainSeries)
        return {std::nan(""), std::nan("")};
    return {m_inputs.mainSeries->minValue(), m_inputs.mainSeries->maxValue()};
}

void BasicChart::updateVisibleData() {
    if (m_inputs.mainSeries && m_xAxis)
        m_inputs.mainSeries->update(m_xAxis->leftBoundEpoch(), m_xAxis->rightBoundEpoch());
}

void BasicChart::didUpdateChartData(const Inputs& oldInputs) {
    // Only a series with the same id inherits from its predecessor; a different one keeps its own
    // state.
    if (m_inputs.mainSeries && oldInputs.mainSeries && m_inputs.mainSeries->id() == oldInputs.mainSeries->id())
        m_inputs.mainSeries->didUpdate(oldInputs.mainSeries.get());
    playNewTickAnimation();
}

void BasicChart::paintOverlayLayers(QPainter&, const QSize&) {}

void BasicChart::playNewTickAnimation() {
    // A tick that arrives during a slide lets it run on instead of restarting it from 0.
    if (m_isCurrentTickAnimating)
        return;
    const Epoch now = m_frameClock ? m_frameClock->nowMs() : 0;
    m_newTick.setValue(0);
    m_newTick.animateTo(1, now, kAnimationMs, ChartCurve::linear);
    m_isCurrentTickAnimating = true;
}

void BasicChart::updateQuoteBoundTargets() {
    auto [min, max] = getSeriesMinMaxValue();
    // A flat series would give a range of zero height, so 100 to 100 becomes 98 to 102. NaN is not
    // equal to itself and passes on to the next test.
    if (min == max) {
        min -= 2;
        max += 2;
    }
    if (std::isnan(min) || std::isnan(max))
        return;
    const Epoch now = m_frameClock ? m_frameClock->nowMs() : 0;
    // A range that does not overlap the old targets is jumped to, not animated: with targets 100
    // to 110, data at 120 to 130 snaps and the tick slide ends at once. Overlapping ranges glide
    // below.
    if (max < m_bottomTarget || min > m_topTarget) {
        m_topTarget = max;
        m_bottomTarget = min;
        m_topBound.setValue(max);
        m_bottomBound.setValue(min);
        completeCurrentTickAnimation();
        return;
    }
    // Compared with the target, not the moving value, so a rebuild in mid-animation with the same
    // range does not restart the glide.
    if (min != m_bottomTarget) {
        m_bottomTarget = min;
        m_settleRebuildDone = false;
        m_bottomBound.animateTo(min, now, kAnimationMs, ChartCurve::easeOut);
    }
    if (max != m_topTarget) {
        m_topTarget = max;
        m_settleRebuildDone = false;
        m_topBound.animateTo(max, now, kAnimationMs, ChartCurve::easeOut);
    }
}

void BasicChart::setupYAxisModel() {
    const double top = m_topBound.value();
    const double bottom = m_bottomBound.value();
    const double yTop = chartQuoteToCanvasY(top);
    const double yBottom = chartQuoteToCanvasY(bottom);
    YAxisModel model;
    // Quotes per pixel between the bounds: 110 to 100 over 360 px is about 0.028, which gives a
    // step of 1. Equal bounds make this 0 / 0; the step is then the list's last and the grid comes
    // out empty.
    model.gridInterval = quoteGridInterval((top - bottom) / (yBottom - yTop));
    model.topBoundQuote = top;
    model.bottomBoundQuote = bottom;
    model.canvasHeight = canvasHeight();
    model.topPadding = verticalPadding();
    model.bottomPadding = verticalPadding();
    m_yAxisModel = model;
    m_gridQuotes = calculateGridLineQuotes(model);
    m_labelWidth =
        m_gridQuotes.empty() ? 0 : labelWidth(m_theme->gridStyle().yLabelStyle, m_inputs.pipSize, m_gridQuotes.front());
    if (m_yAxisConfig)
        m_yAxisConfig->setLabelWidth(m_labelWidth + 16);
}

void BasicChart::rebuild() {
    // Without a time axis the earlier canvas size stays in place.
    if (m_xAxis)
        m_canvasSize = QSizeF(m_xAxis->width().value_or(width()), height());
    updateVisibleData();
    updateQuoteBoundTargets();
    setupYAxisModel();
    update();
}

void BasicChart::scaleVertically(double dy) {
    if (!m_canvasSize)
        return;
    const double h = m_canvasSize->height();
    if (h > 0 || std::isnan(h)) {
        // Starts from the padding in effect, including its 10 px minimum, so a drag continues from
        // what is on screen. Height 400, padding 20 and dy 40 give 60 / 400 = 0.15. The cap of
        // 0.49 keeps the two paddings from taking the full height.
        m_verticalPaddingFraction = std::clamp((verticalPadding() + dy) / h, 0.02, 0.49);
        rebuild();
    }
}

bool BasicChart::isOnQuoteLabels(const QPointF& globalPoint) const {
    const QPointF position = mapToGlobal(QPointF(0, 0));
    const double axisWidth = m_xAxis && m_xAxis->width() ? *m_xAxis->width() : width();
    // The x test is made in the area's own coordinates, so a chart placed anywhere in a window works.
    return globalPoint.x() - position.x() > axisWidth - 70 && globalPoint.y() > position.y() &&
           globalPoint.y() < position.y() + canvasHeight();
}

void BasicChart::resizeEvent(QResizeEvent*) {
    rebuild();
}

BaseChartDataPainter::Inputs BasicChart::dataPainterInputs() const {
    BaseChartDataPainter::Inputs in;
    in.chartConfig = m_inputs.chartConfig;
    in.theme = m_theme;
    // Painters live for one paint of this area, during which its time axis exists.
    const XAxisModel* axis = m_xAxis.data();
    in.epochToCanvasX = [axis](Epoch epoch) { return axis ? axis->xFromEpoch(epoch) : 0.0; };
    // The conversion with this paint's bounds and padding taken once: the same values as
    // chartQuoteToCanvasY for the whole paint, without re-reading them for every point.
    const double height = canvasHeight();
    const double padding = verticalPadding();
    const double top = m_topBound.value();
    const double bottom = m_bottomBound.value();
    in.quoteToCanvasY = [height, padding, top, bottom](double quote) {
        if (top - bottom == 0)
            return padding + (height - 2 * padding) / 2;
        return padding + (1 - (quote - bottom) / (top - bottom)) * (height - 2 * padding);
    };
    in.animationInfo = AnimationInfo{currentTickProgress(), 1};
    in.rightBoundEpoch = m_xAxis ? m_xAxis->rightBoundEpoch() : 0;
    in.leftBoundEpoch = m_xAxis ? m_xAxis->leftBoundEpoch() : 0;
    const double maxValue = m_inputs.mainSeries ? m_inputs.mainSeries->maxValue() : std::nan("");
    const double minValue = m_inputs.mainSeries ? m_inputs.mainSeries->minValue() : std::nan("");
    in.topY = std::isnan(maxValue) ? std::nan("") : chartQuoteToCanvasY(maxValue);
    in.bottomY = std::isnan(minValue) ? std::nan("") : chartQuoteToCanvasY(minValue);
    const double initialWidth = m_inputs.chartConfig.axisConfig.initialIntervalWidth;
    // Time per unit of width at the initial zoom: a granularity of 60000 over a width of 20 gives
    // 3000.
    in.chartScaleModel = ChartScaleModel{static_cast<double>(m_inputs.chartConfig.granularity) / initialWidth,
                                         m_inputs.chartConfig.granularity};
    in.yAxisConfig = m_yAxisConfig;
    return in;
}

void BasicChart::paintEvent(QPaintEvent*) {
    if (!m_yAxisModel)
        rebuild();
    QPainter canvas(this);
    const qreal ratio = devicePixelRatioF();
    const double top = m_topBound.value();
    const double bottom = m_bottomBound.value();
    const double padding = verticalPadding();
    // Reads the live bounds at each call, so painters cannot be compared through it. The bounds
    // and padding passed beside it are what shouldRepaint compares.
    const QuoteToY toY = [this](double quote) { return chartQuoteToCanvasY(quote); };
    m_gridLineLayer.render(canvas,
                           std::make_unique<YGridLinePainter>(m_gridQuotes, toY, m_theme->gridStyle(), m_labelWidth,
                                                              top, bottom, padding, padding),
                           size(), ratio);
    canvas.save();
    // Opacity applies to the data layer alone; the restore below brings grid labels and overlays
    // back to full strength.
    canvas.setOpacity(m_inputs.opacity);
    m_dataLayer.render(canvas, std::make_unique<ChartDataPainter>(dataPainterInputs(), m_inputs.mainSeries), size(),
                       ratio);
    canvas.restore();
    m_labelLayer.render(canvas,
                        std::make_unique<YGridLabelPainter>(m_inputs.pipSize, m_gridQuotes, toY, m_theme->gridStyle(),
                                                            top, bottom, padding, padding),
                        size(), ratio);
    paintOverlayLayers(canvas, size());
}

} // namespace brakenvale::chart
