#pragma once

#include "chart/controller/chart_controller.h"
#include "chart/entry/indicator_label.h"
#include "chart/y_axis/basic_chart.h"

#include <QPointer>

#include <map>
#include <vector>

namespace brakenvale::chart {

// The upper chart area: the main series, the overlay series on its price axis, the annotations
// (each in its own layer, blinking), the loading stripes left of the first tick, and the handlers
// it installs into the chart controller. Overlays and annotations are paired with the previous
// build's by id, which carries their results and animations.
class MainChart : public BasicChart {
    Q_OBJECT
public:
    static constexpr Epoch kBlinkMs = 500;

    MainChart(XAxisModel* xAxis, ChartFrameClock* frameClock, const ChartTheme* theme, YAxisConfig* yAxisConfig,
              Inputs inputs, ChartDataList overlays, ChartDataList annotations, QWidget* parent = nullptr);
    ~MainChart() override;

    // The next build: new main series, overlays and annotations.
    void setChartInputs(Inputs inputs, ChartDataList overlays, ChartDataList annotations);
    // Fills the controller's ten slots with this chart's handlers.
    void installControllerHandlers(ChartController* controller);

    const ChartDataList& overlaySeries() const { return m_overlays; }
    const ChartDataList& annotations() const { return m_annotations; }
    // [main series, overlays..., annotations...]
    ChartDataList chartDataList() const;
    double blinkProgress() const;
    bool blinks() const { return !m_annotations.empty(); }
    // The overlay labels' column, top-left over the chart.
    QWidget* labelColumn() const { return m_labelColumn; }
    void setOverlayLabels(const std::vector<IndicatorLabel*>& labels);
    int overlayLayerPaints() const { return m_overlayLayer.paintCount(); }

protected:
    std::array<double, 2> getSeriesMinMaxValue() const override;
    void updateVisibleData() override;
    void didUpdateChartData(const Inputs& oldInputs) override;
    void paintOverlayLayers(QPainter& canvas, const QSize& size) override;

private:
    // The price axis as last seen, for the controller's quote conversions once the chart is gone.
    struct QuoteAxisSnapshot {
        double height = 0;
        double padding = 0;
        double top = 0;
        double bottom = 0;
        bool valid = false;
    };
    void takeQuoteSnapshot();

    std::shared_ptr<QuoteAxisSnapshot> m_quoteSnapshot = std::make_shared<QuoteAxisSnapshot>();
    ChartDataList m_overlays;
    ChartDataList m_annotations;
    ChartDataList m_previousDataList;
    QPointer<ChartFrameClock> m_clock;
    Epoch m_createdAt;
    PainterLayer m_overlayLayer;
    std::map<QString, PainterLayer> m_annotationLayers;
    LoadingAnimationArea m_loading;
    QWidget* m_labelColumn;
};

// A bottom chart: one indicator on a price axis of its own, with its label; hidden, it collapses
// to the label strip.
class BottomChart : public BasicChart {
    Q_OBJECT
public:
    static constexpr int kCollapsedHeight = 41; // the label (32) with 4 px above and below, the divider

    BottomChart(XAxisModel* xAxis, ChartFrameClock* frameClock, const ChartTheme* theme, YAxisConfig* yAxisConfig,
                Inputs inputs, IndicatorLabel::Inputs label, QWidget* parent = nullptr);
    void setBottomInputs(Inputs inputs, IndicatorLabel::Inputs label);
    IndicatorLabel* label() const { return m_label; }
    bool isCollapsed() const { return m_label->inputs().isHidden; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IndicatorLabel* m_label;
};

} // namespace brakenvale::chart
