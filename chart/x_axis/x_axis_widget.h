#pragma once

#include "chart/helpers/chart_animation.h"
#include "chart/helpers/paint_helpers.h"
#include "chart/painters/chart_painters.h"
#include "chart/theme/chart_theme.h"
#include "chart/x_axis/x_axis_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace brakenvale::chart {

// The vertical time-grid lines and the India-time labels in the 24 px strip at the bottom.
class XGridPainter : public ChartLayerPainter {
public:
    XGridPainter(std::vector<double> xPositions, const ChartTheme* theme, std::vector<Epoch> gridTimestamps,
                 double msPerPx, const YAxisConfig* yAxisConfig);
    void paint(QPainter& canvas, const QSizeF& size) override;
    // Every rebuild of the axis makes new lists, so every rebuild repaints.
    bool shouldRepaint(const ChartLayerPainter&) const override { return true; }

private:
    std::vector<double> m_xPositions;
    const ChartTheme* m_theme;
    std::vector<Epoch> m_gridTimestamps;
    double m_msPerPx;
    const YAxisConfig* m_yAxisConfig;
};

// The current UTC time in the bottom-right corner, once a second.
class ChartUtcCornerClock : public QWidget {
    Q_OBJECT
public:
    ChartUtcCornerClock(XAxisModel::Clock clock, QColor background, QColor textColor, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    // One tick of the 1 s timer: forms the text again and repaints only when it changed.
    void tick();
    void setColors(QColor background, QColor textColor);
    int repaintRequests() const { return m_repaintRequests; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    XAxisModel::Clock m_clock;
    QColor m_background;
    QColor m_textColor;
    QString m_label;
    QTimer* m_timer;
    int m_repaintRequests = 0;
};

// The time axis under and behind the chart areas: owns the XAxisModel, drives it once per frame
// while shown (nothing runs while hidden), paints the time grid and lays out the chart areas with
// the label strip and the corner clock.
class XAxisWidget : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        AxisEntries entries = TickList();
        std::optional<Epoch> minEpoch;
        std::optional<Epoch> maxEpoch;
        int pipSize = 4;
        ChartConfig chartConfig;
        std::function<void(Epoch leftBound, Epoch rightBound)> onVisibleAreaChanged;
    };

    XAxisWidget(ChartFrameClock* frameClock, const ChartTheme* theme, YAxisConfig* yAxisConfig,
                const Settings& settings, QWidget* parent = nullptr);

    XAxisModel& model() { return *m_model; }
    const XAxisModel& model() const { return *m_model; }
    ChartUtcCornerClock& cornerClock() { return *m_clock; }
    // The chart areas stacked from top to bottom above the label strip.
    void addChartArea(QWidget* area, int stretch = 1);
    // Replaces the chart areas (top to bottom). With a heights provider, the areas take the heights
    // it gives for the available height (one per area) instead of their stretch shares.
    void setChartAreas(const std::vector<QWidget*>& areas);
    void setAreaHeightsProvider(std::function<std::vector<int>(int available)> provider);
    void relayout() { layoutChildren(); }
    // A rebuild with new settings: feeds the model the entries, granularity and tick offset.
    void updateSettings(const Settings& settings);
    void setTheme(const ChartTheme* theme);
    const PainterLayer& gridLayer() const { return m_gridLayer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layoutChildren();
    double clockWidth() const;

    QPointer<ChartFrameClock> m_frameClock;
    const ChartTheme* m_theme;
    YAxisConfig* m_yAxisConfig;
    Settings m_settings;
    std::unique_ptr<XAxisModel> m_model;
    ChartUtcCornerClock* m_clock;
    std::vector<std::pair<QPointer<QWidget>, int>> m_areas;
    std::function<std::vector<int>(int)> m_heightsProvider;
    PainterLayer m_gridLayer;
};

} // namespace brakenvale::chart
