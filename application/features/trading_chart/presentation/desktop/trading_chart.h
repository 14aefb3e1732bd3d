#pragma once

#include "chart/controller/chart_controller.h"
#include "chart/models/chart_models.h"
#include "chart/models/entry_list.h"
#include "chart/store/add_ons_repository.h"
#include "features/trading_chart/domain/trading_chart_state.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {

namespace chart {
class CalyxoChart;
class ChartFrameClock;
class ChartTheme;
class MAIndicatorConfig;
} // namespace chart

class TradingChartCubit;
class ChartCrosshairTargetOverlay;
class ChartZoomControls;
class ChartBinaryCandleCloseTimer;
class OrderGuideDragHandle;
class TradingChartFocusRing;

// The application's candle chart: the cubit's candles through the chart engine, with the price
// lines, the crosshair target, the order guide handle, the candle-close countdown and the zoom
// controls over it. A state is drawn once per event-loop turn however many arrived; the engine
// view is replaced only when the symbol or the interval changes.
class TradingChart final : public TradingChartView {
    Q_OBJECT
public:
    struct Options {
        chart::ChartFrameClock* frameClock = nullptr; // none: a 16 ms timer clock of its own
        std::function<qint64()> nowMs;                // UTC epoch milliseconds
    };

    TradingChart(TradingChartCubit* cubit, TradingChartInputs inputs, Options options, QWidget* parent = nullptr);
    ~TradingChart() override;

    void setInputs(TradingChartInputs inputs) override;
    const TradingChartInputs& inputs() const override { return m_inputs; }
    std::optional<double> yFromPrice(double price) const override;
    std::optional<double> priceFromY(double y) const override;
    std::optional<double> xFromEpoch(qint64 epochMs) const override;
    std::optional<qint64> epochFromX(double x) const override;
    double livePrice() const override;
    void addOverlayLayer(QWidget* layer) override;

    // Draws the current state now instead of at the next turn of the event loop.
    void rebuildNow();
    chart::CalyxoChart* engine() const { return m_engine; }
    chart::ChartController& controller() { return m_controller; }
    QString messageText() const;
    bool crosshairTargetEnabled() const { return m_targetOn; }
    std::optional<QPointF> crosshairPosition() const { return m_crosshairPosition; }
    std::optional<OhlcCandle> pinnedCandle() const { return m_pinned; }
    std::optional<OhlcCandle> hoveredCandle() const { return m_hovered; }
    ChartCrosshairTargetOverlay* crosshairOverlay() const { return m_crosshair; }
    ChartZoomControls* zoomControls() const { return m_zoom; }
    OrderGuideDragHandle* orderGuideHandle() const { return m_handle; }
    ChartBinaryCandleCloseTimer* countdown() const { return m_countdown; }
    bool overlayTickerRunning() const { return m_overlayTicker.isActive(); }
    int buildCount() const { return m_builds; }
    const QString& axisScaleKey() const { return m_axisKey; }
    chart::IndicatorRepository& indicatorStore() { return *m_indicators; }

    // The wheel rule of the chart (also used by its tests).
    void onPointerScrollZoom(QPointF position, double dx, double dy);
    bool isPointerOnChartPriceAxis(double x) const;
    void zoomIn();
    void zoomOut();
    void fitChart();
    void toggleCrosshairTarget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onState();
    void scheduleBuild();
    void build();
    void placeOverlays();
    // Shows the focus ring over everything while the chart has the keyboard, and hides it otherwise.
    void placeFocusRing();
    void syncMovingAverage();
    void syncOverlayTimer();
    bool needsOverlaySync() const;
    bool orderGuideDraggable() const;
    void scrollToLatestOnOpen();
    void watchEngineWidgets();
    void updateCrosshairPosition(QPointF position);
    void clearPinned();
    void notifyInspectedCandle();
    void onChartTap(QPointF position);
    void onOrderGuideDragY(double y);
    qint64 nowMs() const;

    QPointer<TradingChartCubit> m_cubit;
    TradingChartInputs m_inputs;
    Options m_options;
    std::unique_ptr<chart::ChartFrameClock> m_ownClock;
    chart::ChartFrameClock* m_clock = nullptr;
    chart::ChartController m_controller;
    std::unique_ptr<chart::IndicatorRepository> m_indicators;
    std::unique_ptr<chart::DrawingToolRepository> m_drawings;
    std::unique_ptr<chart::ChartTheme> m_theme;
    // The look before the last switch: the engine's parts may still point at it until they
    // have taken the new one.
    std::unique_ptr<chart::ChartTheme> m_retiredTheme;
    ThemePalette m_themePalette{}; // the theme m_theme was made for
    chart::CalyxoChart* m_engine = nullptr;
    QString m_engineKey;
    QLabel* m_message = nullptr;
    ChartCrosshairTargetOverlay* m_crosshair = nullptr;
    OrderGuideDragHandle* m_handle = nullptr;
    ChartBinaryCandleCloseTimer* m_countdown = nullptr;
    ChartZoomControls* m_zoom = nullptr;
    TradingChartFocusRing* m_focusRing = nullptr;
    QList<QPointer<QWidget>> m_layers;

    // What the last state said of the chart's subject; a copy of the state itself would share
    // its candles, and the holder's next live quote would then copy them whole.
    struct Shown {
        QString symbol{};
        qint64 timeframeMs = 0;
        bool isLoading = false;
    };
    Shown m_previous;
    bool m_hasPrevious = false;
    bool m_buildPending = false;
    int m_builds = 0;
    bool m_targetOn = false;
    std::optional<QPointF> m_crosshairPosition;
    std::optional<OhlcCandle> m_hovered;
    std::optional<OhlcCandle> m_pinned;
    std::optional<QPointF> m_pointerDown;
    // The candles of the last build are the holder's: read through drawnCandles().
    const OhlcCandles& drawnCandles() const;
    bool m_drewCandles = false;
    qint64 m_drawnGranularity = 0;
    // The engine's form of the drawn candles and the candle revision it was made for: a live quote
    // edits its end (the engine shares the rest with the list before).
    chart::CandleList m_chartCandles;
    std::optional<quint64> m_chartCandlesRevision;
    qint64 m_chartCandlesGranularity = 0;
    QString m_axisKey;
    chart::ChartAxisConfig m_axisConfig;
    std::shared_ptr<const chart::MAIndicatorConfig> m_movingAverage;
    QTimer m_overlayTicker;
    QTimer m_secondTicker;
    int m_scrollAttempts = 0;
};

} // namespace brakenvale
