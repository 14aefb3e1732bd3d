/*
 * Assembles the chart widget from its inputs: the X axis, the main chart, one bottom chart per
 * non-overlay indicator, their labels and the drawing layer. Changes are collected rather than
 * applied at once: setInputs or the indicator store's signal marks a build as pending, and the
 * next frame runs it. The first build with a theme creates the axis and main chart; later ones
 * update them and match the labels and bottom charts to the store. m_applied keeps the inputs of
 * the last finished build, against which the next one detects a new theme, controller or data. The
 * frame clock is stopped when nothing needs it.
 */
#include "chart/entry/calyxo_chart.h"

#include "chart/drawings/drawing_tool_layer.h"

#include "chart/series/data_series.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace brakenvale::chart {

namespace {

// A null series or one of another type gives an empty tick list, so callers have the empty case to
// handle but no null.
AxisEntries chartEntriesOf(const Series* series) {
    if (const auto* candles = dynamic_cast<const DataSeries<Candle>*>(series))
        return candles->input();
    if (const auto* ticks = dynamic_cast<const DataSeries<Tick>*>(series))
        return ticks->input();
    return TickList();
}

// The front entry is taken as the earliest, so the entries must be in ascending order; an empty
// list has no epoch.
std::optional<Epoch> chartFirstEpoch(const AxisEntries& entries) {
    return std::visit(
        [](const auto& list) -> std::optional<Epoch> {
            if (list.empty())
                return std::nullopt;
            return list.front().epoch;
        },
        entries);
}

std::optional<Epoch> chartLastEpoch(const AxisEntries& entries) {
    return std::visit(
        [](const auto& list) -> std::optional<Epoch> {
            if (list.empty())
                return std::nullopt;
            return list.back().epoch;
        },
        entries);
}

// A binary search, so the epochs must ascend. Among 10, 20, 30 a search for 20 stops at index 1
// and matches, while one for 25 stops at index 2, finds 30 and answers false.
bool chartHoldsEpoch(const AxisEntries& entries, Epoch epoch) {
    return std::visit(
        [epoch](const auto& list) {
            std::size_t lo = 0;
            std::size_t hi = list.size();
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (list[mid].epoch < epoch)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // The bound is tested first, because lo equals the size when the list is empty or all
            // its epochs are smaller.
            return lo < list.size() && list[lo].epoch == epoch;
        },
        entries);
}

// The callbacks are registered and later removed under these names, so both sides must use the
// same ones.
const char* const kChartPanStart = "onScaleAndPanStart";
const char* const kChartScaleUpdate = "onScaleUpdate";
const char* const kChartPanUpdate = "onPanUpdate";
const char* const kChartPanEnd = "onScaleAndPanEnd";

} // namespace

// The part of the height given to bottom charts, growing by 0.125 with each one: before the cap
// one chart gets 0.35, two 0.475 and three 0.6.
double CalyxoChart::bottomShareFor(std::size_t bottomCount) {
    if (bottomCount == 0)
        return 0;
    const double share = 1 - (0.65 - static_cast<double>(bottomCount - 1) * 0.125);
    return std::min(share, kMaxBottomShare);
}

// The first build runs here and not on a frame, so with a theme in the inputs the children exist
// as soon as the constructor returns. Without a frame clock, later builds wait for rebuildNow().
CalyxoChart::CalyxoChart(ChartFrameClock* frameClock, ChartInputs inputs, QWidget* parent,
                         std::unique_ptr<ChartOneShotTimer> longPressTimer)
    : QWidget(parent), m_frameClock(frameClock), m_inputs(std::move(inputs)),
      m_longPressTimer(std::move(longPressTimer)), m_interactive(std::make_unique<InteractiveLayerController>()),
      m_behaviour(std::make_unique<InteractiveLayerMobileBehaviour>(m_interactive.get())) {
    if (m_frameClock)
        connect(m_frameClock, &ChartFrameClock::frame, this, &CalyxoChart::onFrame);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &CalyxoChart::onApplicationStateChanged);
    build();
}

// Order matters here: the gesture callbacks go first, while the model they are keyed by still
// exists, then the charts and then the axis.
CalyxoChart::~CalyxoChart() {
    if (m_gestures && m_axis)
        for (const char* op : {kChartPanStart, kChartScaleUpdate, kChartPanUpdate, kChartPanEnd})
            m_gestures->removeCallback(&m_axis->model(), op);
    // The children go before the axis model they point at.
    for (BottomChart* bottom : m_bottoms)
        delete bottom;
    m_bottoms.clear();
    delete m_main;
    m_main = nullptr;
    m_axis.reset();
    // The behaviour was given a raw pointer to the interactive controller, so it goes before that
    // controller does.
    m_behaviour.reset();
}

// Several calls before a frame end in one build with the last inputs. Until then m_applied still
// describes what is on screen.
void CalyxoChart::setInputs(ChartInputs inputs) {
    m_inputs = std::move(inputs);
    scheduleBuild();
}

// While the widget is hidden this does not start the clock; the request stays pending until
// showEvent looks at it again.
void CalyxoChart::scheduleBuild() {
    m_pendingBuild = true;
    updateFrameTimer();
}

// Lets a caller have a pending build at once instead of on the next frame; with none pending
// nothing is rebuilt.
void CalyxoChart::rebuildNow() {
    if (m_pendingBuild)
        build();
}

// The build goes first, so the resume step below finishes the animation and scrolls on the new
// data.
void CalyxoChart::onFrame() {
    if (m_pendingBuild)
        build();
    if (m_resumePending) {
        m_resumePending = false;
        if (m_main)
            m_main->completeCurrentTickAnimation();
        if (m_axis)
            m_axis->model().scrollToLastTick(false);
    }
    // The work above may have ended the need for frames or started an animation, so the clock is
    // judged afresh.
    updateFrameTimer();
}

void CalyxoChart::updateFrameTimer() {
    if (!m_frameClock)
        return;
    // Each reason to run requires a visible widget, and any one of them is enough.
    bool needed = isVisible() && (m_pendingBuild || m_resumePending);
    if (isVisible() && m_axis) {
        const XAxisModel& model = m_axis->model();
        // Following the current tick needs frames for as long as it lasts, even with no animation
        // running.
        needed = needed || model.viewingMode() == ViewingMode::followCurrentTick || model.isAnimating();
        needed = needed || (m_main && (m_main->isAnimating() || m_main->blinks()));
        for (const BottomChart* bottom : m_bottoms)
            needed = needed || bottom->isAnimating();
    }
    // The clock is touched only when its state has to change, so this may be called after every
    // event.
    if (needed && !m_frameClock->isRunning())
        m_frameClock->start();
    else if (!needed && m_frameClock->isRunning())
        m_frameClock->stop();
}

void CalyxoChart::onApplicationStateChanged(Qt::ApplicationState state) {
    // A user who had scrolled back into history keeps that view when the application becomes
    // active again.
    if (state != Qt::ApplicationActive || !m_isLastTickVisible)
        return;
    // Only noted here and carried out in onFrame, after any pending build.
    m_resumePending = true;
    updateFrameTimer();
}

void CalyxoChart::onVisibleAreaChanged(Epoch left, Epoch right) {
    if (m_inputs.onVisibleAreaChanged)
        m_inputs.onVisibleAreaChanged(left, right);
    // Compared with the data last built, as the inputs may already hold newer data. An empty
    // series leaves the flag as it was.
    if (const auto last = chartLastEpoch(chartEntriesOf(m_applied.mainSeries.get())))
        m_isLastTickVisible = right > *last;
}

// Finds the same object first, so that among equal configs the right one is meant, and falls back
// to sameAs for a store that has replaced its objects. -1 means not found or no store.
std::int64_t CalyxoChart::storeIndexOf(const IndicatorConfig& config) const {
    if (!m_listenedStore)
        return -1;
    const auto& items = m_listenedStore->items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == &config)
            return static_cast<std::int64_t>(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->sameAs(config))
            return static_cast<std::int64_t>(i);
    return -1;
}

void CalyxoChart::toggleHidden(const IndicatorConfig& config) {
    // The store as it is now: it may have changed since the label was built.
    const std::int64_t index = storeIndexOf(config);
    // The indicator may have been removed since its label was built, and then the click does
    // nothing.
    if (index < 0)
        return;
    const auto& hidden = m_listenedStore->hiddenStatus();
    // Writes to the store alone; the label and charts pick up the new status in a later build.
    m_listenedStore->updateHiddenStatus(!hidden[static_cast<std::size_t>(index)], index);
}

// Entry 0 is the main chart and entry i + 1 the bottom chart i, the same order as the areas given
// to the axis in build().
std::vector<int> CalyxoChart::areaHeights(int available) const {
    std::vector<int> heights(1 + m_bottoms.size(), 0);
    int collapsed = 0;
    int shown = 0;
    for (const BottomChart* bottom : m_bottoms) {
        if (bottom->isCollapsed())
            collapsed += BottomChart::kCollapsedHeight;
        else
            ++shown;
    }
    // With no bottom chart open the share does not apply: the main chart takes all that the
    // collapsed headers leave.
    if (shown == 0) {
        heights[0] = std::max(0, available - collapsed);
        for (std::size_t i = 0; i < m_bottoms.size(); ++i)
            heights[i + 1] = BottomChart::kCollapsedHeight;
        return heights;
    }
    const int section = static_cast<int>(std::lround(m_bottomShare * available));
    // Collapsed headers are paid for out of the bottom section, and the open charts split the rest
    // evenly. The division drops a remainder: 285 between two gives 142 each. `shown` is above 0
    // here, and max() covers headers taller than the section.
    const int each = std::max(0, (section - collapsed) / shown);
    heights[0] = std::max(0, available - section);
    for (std::size_t i = 0; i < m_bottoms.size(); ++i)
        heights[i + 1] = m_bottoms[i]->isCollapsed() ? BottomChart::kCollapsedHeight : each;
    return heights;
}

// Every handler ends by judging the frame clock, as a gesture can change the viewing mode or start
// an animation that needs frames.
void CalyxoChart::registerGestureHandlers() {
    XAxisModel* model = &m_axis->model();
    m_gestures->registerCallback(model, kChartPanStart, ChartGestureKind::scaleAndPanStart,
                                 [this, model](const ChartGestureEvent& e) {
                                     model->onScaleAndPanStart();
                                     // Decided once at the start of the gesture: the chart whose
                                     // quote labels are under the pointer is the one scaled
                                     // vertically until the gesture ends. Elsewhere it stays null
                                     // and the drag just pans.
                                     m_verticalDrag = nullptr;
                                     std::vector<BasicChart*> charts(m_bottoms.begin(), m_bottoms.end());
                                     charts.insert(charts.begin(), m_main);
                                     for (BasicChart* chart : charts)
                                         if (chart && chart->isOnQuoteLabels(e.globalPosition))
                                             m_verticalDrag = chart;
                                     updateFrameTimer();
                                 });
    m_gestures->registerCallback(model, kChartScaleUpdate, ChartGestureKind::scaleUpdate,
                                 [this, model](const ChartGestureEvent& e) {
                                     model->onScaleUpdate(e.scale, e.localPosition.x());
                                     updateFrameTimer();
                                 });
    m_gestures->registerCallback(model, kChartPanUpdate, ChartGestureKind::panUpdate,
                                 [this, model](const ChartGestureEvent& e) {
                                     // A drag on the quote labels does both: its vertical part
                                     // scales that chart, its horizontal part still pans the
                                     // shared axis.
                                     if (m_verticalDrag)
                                         m_verticalDrag->scaleVertically(e.delta.y());
                                     model->onPanUpdate(e.delta.x());
                                     updateFrameTimer();
                                 });
    m_gestures->registerCallback(model, kChartPanEnd, ChartGestureKind::scaleAndPanEnd,
                                 [this, model](const ChartGestureEvent& e) {
                                     m_verticalDrag = nullptr;
                                     // The release velocity goes to the model, which may go on
                                     // moving after the finger has left.
                                     model->onScaleAndPanEnd(e.velocityX);
                                     updateFrameTimer();
                                 });
}

void CalyxoChart::build() {
    // Cleared before the work, so a change signalled during this build stays pending and gets a
    // build of its own.
    m_pendingBuild = false;
    ++m_buildCount;
    const ChartInputs& in = m_inputs;
    const ChartTheme* theme = in.theme;
    // Without a theme nothing is built and m_applied stays unchanged. The flag is already cleared,
    // so it takes another request to try again.
    if (!theme)
        return;

    // The connection follows the store: the old one is cut first, so a store no longer in use
    // cannot trigger builds.
    if (m_listenedStore != in.indicatorStore) {
        disconnect(m_storeConnection);
        m_listenedStore = in.indicatorStore;
        if (in.indicatorStore)
            m_storeConnection =
                connect(in.indicatorStore, &AddOnsRepositoryBase::changed, this, &CalyxoChart::scheduleBuild);
    }

    const AxisEntries entries = chartEntriesOf(in.mainSeries.get());
    // Converted once and shared by every indicator computed in this build.
    const IndicatorInput indicatorInput{
        std::visit([](const auto& list) { return ta::IndicatorEntries(list); }, entries), in.granularity};

    // The store's items: overlays (not hidden) for the main chart, the rest for bottom charts.
    struct BottomItem {
        std::shared_ptr<const IndicatorConfig> config;
        std::int64_t storeIndex;
        bool hidden;
        // Null when the indicator could not be computed; the bottom chart and its label are made
        // all the same.
        std::shared_ptr<Series> series;
    };
    struct OverlayItem {
        std::shared_ptr<const IndicatorConfig> config;
        std::int64_t storeIndex;
        bool hidden;
    };
    ChartDataList overlays;
    std::vector<OverlayItem> overlayItems;
    std::vector<BottomItem> bottomItems;
    m_bottomConfigs.clear();
    std::vector<std::pair<std::shared_ptr<const IndicatorConfig>, std::shared_ptr<Series>>> built;
    // Looks for the config by pointer, so an edited indicator that arrives as a new object is
    // computed afresh. The same object hands its former series to getSuccessorSeries.
    auto seriesOf = [&](const std::shared_ptr<const IndicatorConfig>& config) {
        const auto previous = std::find_if(m_builtSeries.begin(), m_builtSeries.end(),
                                           [&](const auto& entry) { return entry.first == config; });
        auto series = previous != m_builtSeries.end() && previous->second
                          ? config->getSuccessorSeries(indicatorInput, *previous->second)
                          : config->getSeries(indicatorInput);
        // A failed result is not kept, so the next build starts that indicator from getSeries
        // again.
        if (series.ok())
            built.emplace_back(config, series.value());
        return series;
    };
    if (m_listenedStore) {
        const auto& items = m_listenedStore->items();
        const auto& hidden = m_listenedStore->hiddenStatus();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& config = items[i];
            // A status list shorter than the item list counts the remaining items as shown.
            const bool isHidden = i < hidden.size() && hidden[i];
            if (config->isOverlay) {
                // A hidden overlay keeps its label, so that it can be shown again, but is not
                // computed. Bottom indicators are computed even when hidden.
                overlayItems.push_back(OverlayItem{config, static_cast<std::int64_t>(i), isHidden});
                if (!isHidden) {
                    auto series = seriesOf(config);
                    if (series.ok())
                        overlays.push_back(series.value());
                }
                continue;
            }
            m_bottomConfigs.push_back(config);
            auto series = seriesOf(config);
            bottomItems.push_back(
                BottomItem{config, static_cast<std::int64_t>(i), isHidden, series.ok() ? series.value() : nullptr});
        }
    }
    // Replaced after the loop because seriesOf reads the former list while it fills the new one.
    // Series of removed or hidden overlay indicators drop out here.
    m_builtSeries = std::move(built);
    m_bottomShare = bottomShareFor(m_bottomConfigs.size());

    // The epoch range of all chart data.
    ChartDataList all;
    // The range covers the main series, the bottom series and the annotations; overlays do not
    // widen it.
    if (in.mainSeries)
        all.push_back(in.mainSeries);
    for (const auto& item : bottomItems)
        if (item.series)
            all.push_back(item.series);
    all.insert(all.end(), in.annotations.begin(), in.annotations.end());
    const std::optional<Epoch> minEpoch = getMinEpoch(all);
    const std::optional<Epoch> maxEpoch = getMaxEpoch(all);

    const ChartConfig chartConfig{in.pipSize, in.granularity, in.axisConfig};
    XAxisWidget::Settings settings;
    settings.entries = entries;
    settings.minEpoch = minEpoch;
    settings.maxEpoch = maxEpoch;
    settings.pipSize = in.pipSize;
    settings.chartConfig = chartConfig;
    settings.onVisibleAreaChanged = [this](Epoch left, Epoch right) { onVisibleAreaChanged(left, right); };

    const bool first = !m_axis;
    // Compared by pointer, and only after the first build, because on that one every child is
    // created with the theme anyway.
    const bool themeChanged = !first && m_applied.theme != theme;
    if (first) {
        m_axis = std::make_unique<XAxisWidget>(m_frameClock, theme, &m_yAxisConfig, settings, this);
        // The widget may have been resized before the axis existed, when resizeEvent had nothing
        // to pass the size to.
        m_axis->setGeometry(rect());
        // The long-press timer is moved away here, which works once; this branch runs only while
        // there is no axis.
        m_gestures = new ChartGestureManager(m_axis.get(), std::move(m_longPressTimer));
        registerGestureHandlers();
        m_axis->setAreaHeightsProvider([this](int available) { return areaHeights(available); });
    } else {
        m_axis->updateSettings(settings);
        if (themeChanged)
            m_axis->setTheme(theme);
    }
    XAxisModel::Update range;
    range.minEpoch = minEpoch;
    range.maxEpoch = maxEpoch;
    // Done on both paths and before the main chart is made or updated, so that chart finds the
    // model with the new range.
    m_axis->model().update(range);

    const BasicChart::Inputs mainInputs{in.mainSeries, in.pipSize, in.opacity, chartConfig};
    if (!m_main) {
        m_main = new MainChart(&m_axis->model(), m_frameClock, theme, &m_yAxisConfig, mainInputs, overlays,
                               in.annotations, m_axis.get());
    } else {
        if (themeChanged)
            m_main->setTheme(theme);
        m_main->setChartInputs(mainInputs, overlays, in.annotations);
    }
    // A controller that stays the same keeps its handlers. `first` is needed because a null
    // controller would otherwise look unchanged and the call would be skipped.
    if (first || in.controller != m_applied.controller)
        m_main->installControllerHandlers(in.controller);
    if (in.drawingToolStore && !m_drawingLayer) {
        DrawingToolLayer::Inputs layer;
        layer.store = in.drawingToolStore;
        layer.xAxis = &m_axis->model();
        // The functions below ask the main chart when they are called, not now, so the layer
        // follows later changes of series and config. The layer is a child of that chart and goes
        // with it.
        MainChart* main = m_main;
        layer.quoteToY = [main](double quote) { return main->chartQuoteToCanvasY(quote); };
        layer.quoteFromY = [main](double y) { return main->chartQuoteFromCanvasY(y); };
        // Reads the theme of the last finished build, which is null until the first one has
        // reached its end.
        layer.theme = [this] { return m_applied.theme; };
        layer.chartConfig = [main] { return main->inputs().chartConfig; };
        layer.series = [main] { return dynamic_cast<const DataSeries<Tick>*>(main->inputs().mainSeries.get()); };
        layer.candles = [main] { return dynamic_cast<const DataSeries<Candle>*>(main->inputs().mainSeries.get()); };
        YAxisConfig* labels = &m_yAxisConfig;
        // Before any label width is known the column counts as 0 wide.
        layer.labelWidth = [labels] { return labels->labelWidth().value_or(0); };
        m_drawingLayer = new DrawingToolLayer(std::move(layer), m_main);
        m_drawingLayer->show();
        m_drawingLayer->raise();
    }
    // The drawings depend on the axis, quotes and theme just applied, so each build asks the layer
    // to paint again.
    if (m_drawingLayer)
        m_drawingLayer->update();

    // Overlay labels: every overlay item, hidden or not, in store order.
    while (m_overlayLabels.size() > overlayItems.size()) {
        // Hidden at once, because deleteLater waits for the event loop and the label would stay on
        // screen until then.
        m_overlayLabels.back()->hide();
        m_overlayLabels.back()->deleteLater();
        m_overlayLabels.pop_back();
    }
    for (std::size_t i = 0; i < overlayItems.size(); ++i) {
        const OverlayItem& item = overlayItems[i];
        // Neither move flag is set, as overlays are not reordered from their labels.
        IndicatorLabel::Inputs label{indicatorTitle(*item.config), false, false, item.hidden};
        if (i == m_overlayLabels.size())
            m_overlayLabels.push_back(new IndicatorLabel(theme, label, m_main->labelColumn()));
        IndicatorLabel* widget = m_overlayLabels[i];
        widget->setTheme(theme);
        widget->setInputs(label);
        // A reused label may have stood for another indicator. Without this, one click would
        // toggle that one too, and each build would add one more connection.
        disconnect(widget, nullptr, this, nullptr);
        connect(widget, &IndicatorLabel::toggleHidden, this, [this, config = item.config] { toggleHidden(*config); });
    }
    m_main->setOverlayLabels(m_overlayLabels);

    // Bottom charts, kept by position so each keeps its animations and results across builds.
    while (m_bottoms.size() > bottomItems.size()) {
        m_bottoms.back()->hide();
        m_bottoms.back()->deleteLater();
        m_bottoms.pop_back();
    }
    // From here m_bottoms holds at most m charts, and the loop creates those still lacking.
    const std::size_t m = bottomItems.size();
    for (std::size_t i = 0; i < m; ++i) {
        const BottomItem& item = bottomItems[i];
        // Each bottom chart uses its own indicator's pip size and a default axis config, not the
        // main chart's.
        const ChartConfig bottomConfig{item.config->pipSize, in.granularity, ChartAxisConfig{}};
        const BasicChart::Inputs bottomInputs{item.series, item.config->pipSize, 1, bottomConfig};
        // The flags say whether there is a neighbour above and below: with three charts the first
        // can go down, the middle one both ways and the last up. A lone chart can go neither way.
        const IndicatorLabel::Inputs label{indicatorTitle(*item.config), m >= 2 && i != 0, m >= 2 && i != m - 1,
                                           item.hidden};
        if (i == m_bottoms.size()) {
            m_bottoms.push_back(new BottomChart(&m_axis->model(), m_frameClock, theme, &m_yAxisConfig, bottomInputs,
                                                label, m_axis.get()));
        } else {
            if (themeChanged) {
                m_bottoms[i]->setTheme(theme);
                m_bottoms[i]->label()->setTheme(theme);
            }
            m_bottoms[i]->setBottomInputs(bottomInputs, label);
        }
        IndicatorLabel* widget = m_bottoms[i]->label();
        disconnect(widget, nullptr, this, nullptr);
        connect(widget, &IndicatorLabel::toggleHidden, this, [this, config = item.config] { toggleHidden(*config); });
        // Moves among the bottom configs only, even across overlay items in the store.
        const std::shared_ptr<const IndicatorConfig> self = item.config;
        // The shared pointers keep the configs alive for as long as the connection below holds
        // them.
        const std::shared_ptr<const IndicatorConfig> above = i > 0 ? bottomItems[i - 1].config : nullptr;
        const std::shared_ptr<const IndicatorConfig> below = i + 1 < m ? bottomItems[i + 1].config : nullptr;
        connect(widget, &IndicatorLabel::swap, this, [this, self, above, below](int offset) {
            // Only the sign of the offset matters: negative picks the chart above, anything else
            // the one below.
            const auto& neighbour = offset < 0 ? above : below;
            if (!neighbour || !m_listenedStore)
                return;
            // Indexes are looked up at the click, as the store may have changed. With a bottom
            // item at 0, an overlay at 1 and another bottom item at 2, moving the last one up
            // swaps 2 and 0 and leaves the overlay in place.
            const std::int64_t mine = storeIndexOf(*self);
            const std::int64_t theirs = storeIndexOf(*neighbour);
            if (mine >= 0 && theirs >= 0)
                m_listenedStore->swap(mine, theirs);
        });
    }
    // Main chart first, then the bottom charts, as areaHeights() counts them. It comes after both
    // lists are settled, so each area has its height entry.
    std::vector<QWidget*> areas{m_main};
    areas.insert(areas.end(), m_bottoms.begin(), m_bottoms.end());
    m_axis->setChartAreas(areas);

    // Replaced data (another symbol or interval): jump to the newest tick. A first load after an
    // empty series counts as replaced.
    if (m_hasApplied) {
        // m_applied still holds the former inputs here, which is why it is overwritten only
        // further down.
        const auto oldFirst = chartFirstEpoch(chartEntriesOf(m_applied.mainSeries.get()));
        const auto newFirst = chartFirstEpoch(entries);
        // Older history put in front of the same data keeps the view where it is.
        const bool prepended = oldFirst && newFirst && *newFirst < *oldFirst && chartHoldsEpoch(entries, *oldFirst);
        // If the old data began at 100, new data beginning at 40 and still holding 100 leaves the
        // view alone, while data beginning at 160 jumps to the newest tick. An empty new series
        // does not scroll.
        if (newFirst && oldFirst != newFirst && !prepended)
            m_axis->model().scrollToLastTick(false);
    }
    m_applied = in;
    m_hasApplied = true;
    updateFrameTimer();
}

// Picks up builds and resumes that were requested while the widget was hidden.
void CalyxoChart::showEvent(QShowEvent*) {
    updateFrameTimer();
}

void CalyxoChart::hideEvent(QHideEvent*) {
    // Stops the clock directly; pending flags are kept for the next showEvent.
    if (m_frameClock)
        m_frameClock->stop();
}

// There is no axis before a first build with a theme, and that build takes the current size
// itself.
void CalyxoChart::resizeEvent(QResizeEvent*) {
    if (m_axis)
        m_axis->setGeometry(rect());
}

// Null until a build has had a drawing store, and null again once the main chart has taken the
// layer down with it.
DrawingToolLayer* CalyxoChart::drawingLayer() const {
    return m_drawingLayer.data();
}

} // namespace brakenvale::chart
