#pragma once

#include "chart/helpers/chart_animation.h"
#include "chart/painters/chart_painters.h"
#include "chart/series/series.h"
#include "chart/x_axis/x_axis_model.h"
#include "chart/y_axis/y_axis_model.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

namespace brakenvale::chart {

// A chart area showing one series against a vertical price axis: the quote/y conversion, the
// animated bounds that follow the visible data, the padding, the quote grid with its labels and
// the slide of each new tick. The time direction belongs to the shared XAxisModel.
// One canvas widget; each of its layers is a cached picture redrawn only when its rule fires.
class BasicChart : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<Series> mainSeries;
        int pipSize = 4;
        double opacity = 1;
        ChartConfig chartConfig;
    };

    static constexpr Epoch kAnimationMs = 300;

    BasicChart(XAxisModel* xAxis, ChartFrameClock* frameClock, const ChartTheme* theme, YAxisConfig* yAxisConfig,
               Inputs inputs, QWidget* parent = nullptr);
    ~BasicChart() override;

    // A new set of inputs for the same chart area (the next build): pairs the series by id and
    // plays the new-tick animation.
    void setInputs(Inputs inputs);
    void setTheme(const ChartTheme* theme);
    const Inputs& inputs() const { return m_inputs; }

    double chartQuoteToCanvasY(double quote) const;
    double chartQuoteFromCanvasY(double y) const;
    double verticalPadding() const;
    double verticalPaddingFraction() const { return m_verticalPaddingFraction; }
    void completeCurrentTickAnimation();
    bool isCurrentTickAnimating() const { return m_isCurrentTickAnimating; }
    // The new-tick slide or a bound is still moving.
    bool isAnimating() const {
        return m_newTick.isAnimating() || m_topBound.isAnimating() || m_bottomBound.isAnimating();
    }
    double currentTickProgress() const;
    double topBoundQuote() const { return m_topBound.value(); }
    double bottomBoundQuote() const { return m_bottomBound.value(); }
    double topBoundQuoteTarget() const { return m_topTarget; }
    double bottomBoundQuoteTarget() const { return m_bottomTarget; }
    const std::optional<YAxisModel>& yAxisModel() const { return m_yAxisModel; }
    std::vector<double> calculateGridLineQuotes(const YAxisModel& model) const { return model.gridQuotes(); }

    // Widens (positive dy) or narrows the free space above and below the data, as a drag on the
    // price labels or the controller's vertical scale does.
    void scaleVertically(double dy);
    // Whether a global point lies on the price labels (the right 70 px of the area).
    bool isOnQuoteLabels(const QPointF& globalPoint) const;

    // The build: visible data, bound targets, axis snapshot and grid; then a repaint.
    void rebuild();

    int dataLayerPaints() const { return m_dataLayer.paintCount(); }
    int gridLayerPaints() const { return m_gridLineLayer.paintCount(); }
    int labelLayerPaints() const { return m_labelLayer.paintCount(); }

protected:
    virtual std::array<double, 2> getSeriesMinMaxValue() const;
    virtual void updateVisibleData();
    virtual void didUpdateChartData(const Inputs& oldInputs);
    // Layers drawn over the price labels' layer by charts built on this one.
    virtual void paintOverlayLayers(QPainter& canvas, const QSize& size);

    BaseChartDataPainter::Inputs dataPainterInputs() const;
    XAxisModel* xAxis() const { return m_xAxis; }
    const ChartTheme& theme() const { return *m_theme; }
    YAxisConfig* yAxisConfig() const { return m_yAxisConfig; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateQuoteBoundTargets();
    void setupYAxisModel();
    void playNewTickAnimation();
    void onFrame(Epoch now);
    double canvasHeight() const;

    QPointer<XAxisModel> m_xAxis;
    QPointer<ChartFrameClock> m_frameClock;
    const ChartTheme* m_theme;
    YAxisConfig* m_yAxisConfig;
    Inputs m_inputs;
    std::optional<QSizeF> m_canvasSize;
    double m_verticalPaddingFraction = 0.05;
    double m_topTarget;
    double m_bottomTarget;
    ChartAnimationController m_topBound;
    ChartAnimationController m_bottomBound;
    ChartAnimationController m_newTick;
    bool m_isCurrentTickAnimating = false;
    bool m_settleRebuildDone = true;
    std::optional<YAxisModel> m_yAxisModel;
    std::vector<double> m_gridQuotes;
    double m_labelWidth = 0;
    PainterLayer m_gridLineLayer;
    PainterLayer m_dataLayer;
    PainterLayer m_labelLayer;
};

} // namespace brakenvale::chart
