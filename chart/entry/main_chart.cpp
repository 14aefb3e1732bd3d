/*
 * Feeds and paints the main price chart and the bottom indicator charts. Overlays and annotations
 * of a new build are matched by id with those of the previous one, follow the visible range of the
 * x axis and take part in the price range. Painting goes from the loading stripes through the
 * overlays to the annotations, whose blink is derived from the frame clock. The controller
 * handlers hold a weak pointer to the chart and share a snapshot of its price axis, which the
 * destructor fills so that quote conversions can outlive the widget.
 */
#include "chart/entry/main_chart.h"

#include "chart/helpers/paint_helpers.h"
#include "chart/series/data_series.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale::chart {

// Members are initialised in declaration order, and m_loading takes m_createdAt, so m_createdAt
// must stay declared before it in the class.
MainChart::MainChart(XAxisModel* xAxis, ChartFrameClock* frameClock, const ChartTheme* theme, YAxisConfig* yAxisConfig,
                     Inputs inputs, ChartDataList overlays, ChartDataList annotations, QWidget* parent)
    : BasicChart(xAxis, frameClock, theme, yAxisConfig, std::move(inputs), parent), m_overlays(std::move(overlays)),
      m_annotations(std::move(annotations)), m_clock(frameClock), m_createdAt(frameClock ? frameClock->nowMs() : 0),
      m_loading(m_createdAt), m_labelColumn(new QWidget(this)) {
    // Gives didUpdateChartData something to match against before setChartInputs has ever run.
    m_previousDataList = chartDataList();
    auto* column = new QVBoxLayout(m_labelColumn);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    // Ties the column widget to its layout's size hint, so it covers no more of the chart than its
    // labels need.
    column->setSizeConstraint(QLayout::SetFixedSize);
    if (frameClock) {
        // The annotations' blinking repaints every frame while there are annotations.
        connect(frameClock, &ChartFrameClock::frame, this, [this] {
            // Checked on each frame, so adding the first annotation starts the repaints and
            // removing the last one stops them without touching the connection.
            if (blinks() && isVisible())
                update();
        });
    }
}

// The snapshot has to be taken here, while the base class can still report its height, padding and
// bounds. Once this destructor has finished, the handlers can no longer ask the chart.
MainChart::~MainChart() {
    takeQuoteSnapshot();
}

// Writes into the existing object and doesn't allocate a new one, because the installed handlers
// hold their own pointer to it.
void MainChart::takeQuoteSnapshot() {
    m_quoteSnapshot->height = height();
    m_quoteSnapshot->padding = verticalPadding();
    m_quoteSnapshot->top = topBoundQuote();
    m_quoteSnapshot->bottom = bottomBoundQuote();
    m_quoteSnapshot->valid = true;
}

// A null main series is left out, so the first entry may be an overlay or an annotation. Don't
// take the front of the list for the main series.
ChartDataList MainChart::chartDataList() const {
    ChartDataList list;
    list.reserve(1 + m_overlays.size() + m_annotations.size());
    if (inputs().mainSeries)
        list.push_back(inputs().mainSeries);
    list.insert(list.end(), m_overlays.begin(), m_overlays.end());
    list.insert(list.end(), m_annotations.begin(), m_annotations.end());
    return list;
}

void MainChart::setChartInputs(Inputs inputs, ChartDataList overlays, ChartDataList annotations) {
    // The old list must be collected before the members are overwritten, as didUpdateChartData
    // searches it for predecessors. It is cleared at the end so that the replaced series aren't
    // kept alive by it.
    m_previousDataList = chartDataList();
    m_overlays = std::move(overlays);
    m_annotations = std::move(annotations);
    setInputs(std::move(inputs));
    m_previousDataList.clear();
}

void MainChart::setOverlayLabels(const std::vector<IndicatorLabel*>& labels) {
    auto* column = static_cast<QVBoxLayout*>(m_labelColumn->layout());
    // takeAt gives up ownership of the layout item, hence the delete. It destroys the item, not
    // the label widget inside it.
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    for (IndicatorLabel* label : labels) {
        label->setParent(m_labelColumn);
        column->addWidget(label, 0, Qt::AlignLeft);
        // Qt hides a widget when its parent changes, so a newly adopted label has to be shown
        // explicitly.
        label->show();
    }
    m_labelColumn->setVisible(!labels.empty());
    m_labelColumn->adjustSize();
    m_labelColumn->raise();
}

double MainChart::blinkProgress() const {
    // 500 ms forward and 500 ms back without end from the chart's start, through ease-in-out.
    const Epoch now = m_clock ? m_clock->nowMs() : m_createdAt;
    // Elapsed time folded into a 1000 ms period; the second modulo keeps it non-negative if the
    // clock reads earlier than the start. 300 ms elapsed gives phase 0.6 on the way up, 700 ms
    // gives (1000 - 700) / 500 = 0.6 on the way down, and -200 ms becomes 800, phase 0.4. Without
    // a clock the phase stays 0.
    const Epoch t = ((now - m_createdAt) % (2 * kBlinkMs) + 2 * kBlinkMs) % (2 * kBlinkMs);
    const double phase =
        t < kBlinkMs ? static_cast<double>(t) / kBlinkMs : static_cast<double>(2 * kBlinkMs - t) / kBlinkMs;
    return chartCurveValue(ChartCurve::easeInOut, phase);
}

// Returns {min, max} over the main series, overlays and annotations together, so the price range
// takes all three into account. A missing main series enters as NaN.
std::array<double, 2> MainChart::getSeriesMinMaxValue() const {
    const ChartDataList list = chartDataList();
    const double mainMin = inputs().mainSeries ? inputs().mainSeries->minValue() : std::nan("");
    const double mainMax = inputs().mainSeries ? inputs().mainSeries->maxValue() : std::nan("");
    return {safeMin(mainMin, getMinValue(list)), safeMax(mainMax, getMaxValue(list))};
}

void MainChart::updateVisibleData() {
    BasicChart::updateVisibleData();
    // Without an x axis there is no visible range to hand on, so overlays and annotations keep
    // their last one.
    if (!xAxis())
        return;
    const Epoch left = xAxis()->leftBoundEpoch();
    const Epoch right = xAxis()->rightBoundEpoch();
    for (const auto& item : m_overlays)
        item->update(left, right);
    for (const auto& item : m_annotations)
        item->update(left, right);
}

// An item that shares the main series' id is skipped. The others get the first entry of the
// previous list with the same id, or null if they are new. That list also contains the old main
// series, so a series that moves from main to overlay still finds its predecessor.
void MainChart::didUpdateChartData(const Inputs& oldInputs) {
    BasicChart::didUpdateChartData(oldInputs);
    const QString mainId = inputs().mainSeries ? inputs().mainSeries->id() : QString();
    auto pair = [&](const std::shared_ptr<ChartData>& item) {
        if (item->id() == mainId)
            return;
        const ChartData* previous = nullptr;
        for (const auto& old : m_previousDataList) {
            if (old->id() == item->id()) {
                previous = old.get();
                break;
            }
        }
        item->didUpdate(previous);
    };
    for (const auto& item : m_overlays)
        pair(item);
    for (const auto& item : m_annotations)
        pair(item);
}

void MainChart::paintOverlayLayers(QPainter& canvas, const QSize& size) {
    const Epoch now = xAxis() ? xAxis()->nowEpoch() : 0;
    // The loading stripes up to the first tick of the main series.
    double loadingRight = xAxis() && xAxis()->width() ? *xAxis()->width() : size.width();
    if (const auto* candles = dynamic_cast<const DataSeries<Candle>*>(inputs().mainSeries.get())) {
        if (!candles->input().empty() && xAxis())
            loadingRight = xAxis()->xFromEpoch(candles->input().front().epoch);
    } else if (const auto* ticks = dynamic_cast<const DataSeries<Tick>*>(inputs().mainSeries.get())) {
        if (!ticks->input().empty() && xAxis())
            loadingRight = xAxis()->xFromEpoch(ticks->input().front().epoch);
    }
    if (loadingRight > 0)
        m_loading.paint(canvas, QSizeF(size), now, loadingRight);

    BaseChartDataPainter::Inputs in = dataPainterInputs();
    in.seriesList = m_overlays;
    // Overlays don't blink: a fixed progress of 1 keeps the frame clock out of their painter's
    // inputs.
    in.animationInfo.blinkProgress = 1;
    m_overlayLayer.render(canvas, std::make_unique<BaseChartDataPainter>(in), size, devicePixelRatioF());

    // The same inputs are reused for the annotations, so the overlays must be taken out again;
    // each annotation goes to its painter separately.
    in.seriesList.clear();
    in.animationInfo.blinkProgress = blinkProgress();
    // Layers are carried over by annotation id, so each keeps its state between paints. Replacing
    // the map afterwards drops the layers of annotations that have gone.
    std::map<QString, PainterLayer> kept;
    for (const auto& annotation : m_annotations) {
        PainterLayer& layer = kept[annotation->id()];
        if (auto found = m_annotationLayers.find(annotation->id()); found != m_annotationLayers.end())
            layer = std::move(found->second);
        layer.render(canvas, std::make_unique<ChartPainter>(in, annotation), size, devicePixelRatioF());
    }
    m_annotationLayers = std::move(kept);
}

// The controller may outlive the chart, so the handlers capture a QPointer and not this. After the
// chart is destroyed, commands do nothing and the axis queries return nullopt.
void MainChart::installControllerHandlers(ChartController* controller) {
    if (!controller)
        return;
    QPointer<MainChart> self(this);
    // Looks the axis up on each call, so no handler stores an axis pointer.
    auto axis = [self]() -> XAxisModel* { return self ? self->xAxis() : nullptr; };
    controller->scrollToLastTickHandler = [axis](bool animate) {
        if (XAxisModel* x = axis())
            x->scrollToLastTick(animate);
    };
    controller->completeTickAnimationHandler = [self] {
        if (self)
            self->completeCurrentTickAnimation();
    };
    controller->scaleHandler = [axis](double scale, std::optional<double> focalX) -> std::optional<double> {
        XAxisModel* x = axis();
        if (!x)
            return std::nullopt;
        if (focalX) {
            x->zoomAround(scale, *focalX);
        } else {
            // With no focal point the call imitates a gesture: a start, then one update with the
            // requested scale.
            x->onScaleAndPanStart();
            x->onScaleUpdate(scale, 0);
        }
        return x->msPerPx();
    };
    controller->scaleYHandler = [self](double value) {
        if (self)
            self->scaleVertically(value);
    };
    controller->dataFitHandler = [axis](bool enable) {
        if (XAxisModel* x = axis())
            enable ? x->enableDataFit() : x->disableDataFit();
    };
    controller->xFromEpochHandler = [axis](Epoch epoch) -> std::optional<double> {
        if (XAxisModel* x = axis())
            return x->xFromEpoch(epoch);
        return std::nullopt;
    };
    controller->epochFromXHandler = [axis](double px) -> std::optional<Epoch> {
        if (XAxisModel* x = axis())
            return x->epochFromX(px);
        return std::nullopt;
    };
    controller->msPerPxHandler = [axis]() -> std::optional<double> {
        if (XAxisModel* x = axis())
            return x->msPerPx();
        return std::nullopt;
    };
    // The two quote conversions keep working on the last known axis after the chart has gone.
    std::shared_ptr<const QuoteAxisSnapshot> last = m_quoteSnapshot;
    // Maps the top quote to the upper padding edge and the bottom quote to the lower one. With
    // height 300, padding 20 and bounds 100 to 110, quote 105 gives 20 + 0.5 * 260 = 150. A zero
    // quote range would divide by zero, so it yields the middle of the area.
    controller->yFromQuoteHandler = [self, last](double quote) -> std::optional<double> {
        if (self)
            return self->chartQuoteToCanvasY(quote);
        if (!last->valid)
            return std::nullopt;
        if (last->top - last->bottom == 0)
            return last->padding + (last->height - 2 * last->padding) / 2;
        return last->padding +
               (1 - (quote - last->bottom) / (last->top - last->bottom)) * (last->height - 2 * last->padding);
    };
    // The inverse of the mapping above: with the same numbers, y 150 gives 110 - 130 / 260 * 10 =
    // 105. On a zero range every y stands for the single quote.
    controller->quoteFromYHandler = [self, last](double y) -> std::optional<double> {
        if (self)
            return self->chartQuoteFromCanvasY(y);
        if (!last->valid)
            return std::nullopt;
        if (last->top - last->bottom == 0)
            return last->top;
        return last->top - (y - last->padding) / (last->height - 2 * last->padding) * (last->top - last->bottom);
    };
}

BottomChart::BottomChart(XAxisModel* xAxis, ChartFrameClock* frameClock, const ChartTheme* theme,
                         YAxisConfig* yAxisConfig, Inputs inputs, IndicatorLabel::Inputs label, QWidget* parent)
    : BasicChart(xAxis, frameClock, theme, yAxisConfig, std::move(inputs), parent),
      m_label(new IndicatorLabel(theme, std::move(label), this)) {
    m_label->move(4, 4);
}

void BottomChart::setBottomInputs(Inputs inputs, IndicatorLabel::Inputs label) {
    // The label goes first because isCollapsed reads its inputs; whatever setInputs triggers then
    // already sees the new hidden state.
    m_label->setInputs(std::move(label));
    setInputs(std::move(inputs));
}

void BottomChart::resizeEvent(QResizeEvent* event) {
    BasicChart::resizeEvent(event);
    m_label->move(4, 4);
    m_label->raise();
}

void BottomChart::paintEvent(QPaintEvent* event) {
    // A collapsed chart skips the base painting, leaving just the divider and the label, which is
    // a child widget and paints itself.
    if (!isCollapsed())
        BasicChart::paintEvent(event);
    // Created after the base paint has returned, since a widget can have only one active painter
    // at a time.
    QPainter canvas(this);
    canvas.setClipRect(rect());
    QPen divider(QColor::fromRgba(0xFF242828), 1);
    canvas.setPen(divider);
    // The half-pixel offset centres the 1 px pen on the bottom pixel row.
    canvas.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

} // namespace brakenvale::chart
