#pragma once

#include "chart/controller/chart_controller.h"
#include "chart/entry/indicator_label.h"
#include "chart/entry/main_chart.h"
#include "chart/gestures/chart_gestures.h"
#include "chart/interaction/interactive_layer.h"
#include "chart/store/add_ons_repository.h"
#include "chart/x_axis/x_axis_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace brakenvale::chart {

class DrawingToolLayer;

// Everything the chart's owner hands the chart for one build. A value: the chart keeps no copy of
// the data beyond the series objects it is given, and never owns the series, the stores, the
// controller or the theme (all must outlive the chart or be replaced by the next inputs).
struct ChartInputs {
    // A CandleSeries or a line series of ticks.
    std::shared_ptr<Series> mainSeries;
    Epoch granularity = 60000;
    int pipSize = 4;
    ChartController* controller = nullptr;
    std::function<void(Epoch leftEpoch, Epoch rightEpoch)> onVisibleAreaChanged;
    const ChartTheme* theme = nullptr;
    ChartDataList annotations;
    ChartAxisConfig axisConfig;
    IndicatorRepository* indicatorStore = nullptr;
    DrawingToolRepository* drawingToolStore = nullptr;
    QString storeKey; // accepted, not used
    double opacity = 1;
    double verticalPaddingFraction = 0.05;
    CrosshairVariant crosshairVariant = CrosshairVariant::smallScreen;
};

// The chart's entry element: a main chart with its overlays, one bottom chart per non-overlay
// indicator, under one time axis with its gestures. New inputs and store changes are coalesced
// into one rebuild per frame, in which new series and annotations are paired with the previous
// ones by id. The frame clock runs only while the chart is shown and follows the live edge,
// animates or has a rebuild pending.
class CalyxoChart : public QWidget {
    Q_OBJECT
public:
    // The bottom section's share of the height never passes this, so the main chart keeps room.
    static constexpr double kMaxBottomShare = 0.8;

    CalyxoChart(ChartFrameClock* frameClock, ChartInputs inputs, QWidget* parent = nullptr,
                std::unique_ptr<ChartOneShotTimer> longPressTimer = nullptr);
    ~CalyxoChart() override;

    // The next inputs; applied at the next frame (several calls before it make one rebuild).
    void setInputs(ChartInputs inputs);
    // Applies pending inputs at once.
    void rebuildNow();
    bool hasPendingBuild() const { return m_pendingBuild; }
    int buildCount() const { return m_buildCount; }

    // 1 − (0.65 − (n − 1) × 0.125) for n bottom indicators, at most 0.8; 0 without any.
    static double bottomShareFor(std::size_t bottomCount);
    double bottomShare() const { return m_bottomShare; }
    bool isLastTickVisible() const { return m_isLastTickVisible; }

    XAxisModel& xAxis() { return m_axis->model(); }
    XAxisWidget* axisWidget() const { return m_axis.get(); }
    MainChart* mainChart() const { return m_main; }
    const std::vector<BottomChart*>& bottomCharts() const { return m_bottoms; }
    const std::vector<IndicatorLabel*>& overlayLabels() const { return m_overlayLabels; }
    // The drawings over the main chart; none without a drawing-tool store.
    DrawingToolLayer* drawingLayer() const;
    const std::vector<std::shared_ptr<const IndicatorConfig>>& bottomConfigs() const { return m_bottomConfigs; }
    ChartGestureManager* gestures() const { return m_gestures; }
    InteractiveLayerController* interactiveController() const { return m_interactive.get(); }

    // The application's state changed (connected to QGuiApplication::applicationStateChanged).
    void onApplicationStateChanged(Qt::ApplicationState state);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleBuild();
    void build();
    void onFrame();
    void updateFrameTimer();
    void onVisibleAreaChanged(Epoch left, Epoch right);
    void registerGestureHandlers();
    std::vector<int> areaHeights(int available) const;
    std::int64_t storeIndexOf(const IndicatorConfig& config) const;
    void toggleHidden(const IndicatorConfig& config);

    QPointer<ChartFrameClock> m_frameClock;
    ChartInputs m_inputs;
    ChartInputs m_applied;
    bool m_hasApplied = false;
    bool m_pendingBuild = true;
    int m_buildCount = 0;
    bool m_isLastTickVisible = false;
    bool m_resumePending = false;
    double m_bottomShare = 0;
    YAxisConfig m_yAxisConfig;
    std::unique_ptr<ChartOneShotTimer> m_longPressTimer;
    std::unique_ptr<XAxisWidget> m_axis;
    ChartGestureManager* m_gestures = nullptr;
    MainChart* m_main = nullptr;
    QPointer<DrawingToolLayer> m_drawingLayer;
    std::vector<BottomChart*> m_bottoms;
    std::vector<IndicatorLabel*> m_overlayLabels;
    std::vector<std::shared_ptr<const IndicatorConfig>> m_bottomConfigs;
    // The series each store item's configuration object built last time: the same object builds
    // the next one as its successor (a changed item is a new object, built from scratch).
    std::vector<std::pair<std::shared_ptr<const IndicatorConfig>, std::shared_ptr<Series>>> m_builtSeries;
    QPointer<IndicatorRepository> m_listenedStore;
    QMetaObject::Connection m_storeConnection;
    std::unique_ptr<InteractiveLayerController> m_interactive;
    std::unique_ptr<InteractiveLayerMobileBehaviour> m_behaviour;
    BasicChart* m_verticalDrag = nullptr;
};

} // namespace brakenvale::chart
