#pragma once

#include "chart/theme/chart_theme.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QToolButton;

namespace brakenvale {

class PressedByKeys;

// The application's chart themes: the engine's light theme with the chart's candle colours, and
// its dark theme on black.
class CorvantisChartLightTheme final : public chart::ChartDefaultLightTheme {
public:
    chart::CandleStyle candleStyle() const override;
    // The axes' times and prices and the corner clock: the default's faint grey does not read on white.
    QColor gridTextColor() const override { return ThemePalette(false).role(VisualRole::chartLabel); }
};

class CorvantisChartDarkTheme final : public chart::ChartDefaultDarkTheme {
public:
    QColor backgroundColor() const override { return QColor(Qt::black); }
    // The axes' times and prices and the corner clock: the default's faint grey does not read on black.
    QColor gridTextColor() const override { return ThemePalette(true).role(VisualRole::chartLabel); }
};

// The legend of one candle. Stateless: it draws its inputs.
class ChartLegendBar final : public ChartLegendBarView {
    Q_OBJECT
public:
    explicit ChartLegendBar(ChartLegendInputs inputs, QWidget* parent = nullptr);
    void setInputs(ChartLegendInputs inputs) override;
    const ChartLegendInputs& inputs() const { return m_inputs; }

    // "+1.50 (+1.50%)"; empty without a candle or with an open of 0.
    static QString changeText(const std::optional<OhlcCandle>& candle, int pipSize);
    QString titleText() const;
    QRectF titleRect() const { return m_titleRect; }
    QRectF backRect() const { return m_backRect; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ChartLegendInputs m_inputs;
    QRectF m_titleRect;
    QRectF m_backRect;
};

// The trading chart's crosshair: two lines through the point, a dot, a price badge on the right
// edge and a time badge on the bottom edge. Ignores the pointer.
class ChartCrosshairTargetOverlay final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QPointF position{};
        QString priceLabel{};
        QString timeLabel{};
        ThemePalette palette{true};
    };
    explicit ChartCrosshairTargetOverlay(QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    QRectF priceBadgeRect() const;
    QRectF timeBadgeRect() const;

    // The price with that many decimals, or "—" for none or not a number.
    static QString formatPrice(std::optional<double> price, int decimals);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs m_inputs;
};

// The strip of zoom and navigation buttons over the chart.
class ChartZoomControls final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onZoomIn{};
        std::function<void()> onZoomOut{};
        std::function<void()> onFitChart{};
        std::function<void()> onScrollToLatest{};
        std::function<void()> onToggleCrosshairTarget{};
        bool crosshairTargetOn = false;
        ThemePalette palette{true};
    };
    explicit ChartZoomControls(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    // The buttons' tooltips in their order (for the view's tests and the gallery).
    QStringList buttonTips() const;
    QToolButton* buttonWithTip(const QString& tip) const;
    int dividerCount() const { return m_dividers; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    Inputs m_inputs;
    QList<QToolButton*> m_buttons;
    int m_dividers = 0;
};

// The timeframe picker: the current label with an arrow; a menu of M1 … H4 with a check mark.
class ChartTimeframeBar final : public ChartTimeframeBarView {
    Q_OBJECT
public:
    ChartTimeframeBar(qint64 currentMs, bool dark, QWidget* parent = nullptr);
    void setCurrent(qint64 intervalMs) override;
    void setDark(bool dark) override;
    qint64 current() const { return m_current; }
    QMenu* menu() const { return m_menu; }
    bool isMenuOpen() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fillMenu();
    void toggleMenu();

    qint64 m_current;
    bool m_dark;
    QMenu* m_menu;
    PressedByKeys* m_keys = nullptr;
};

// The SELL and BUY chips.
class ChartBuySellOverlay final : public ChartBuySellOverlayView {
    Q_OBJECT
public:
    explicit ChartBuySellOverlay(ChartBuySellInputs inputs, QWidget* parent = nullptr);
    void setInputs(ChartBuySellInputs inputs) override;
    QRect sellRect() const;
    QRect buyRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ChartBuySellInputs m_inputs;
};

// The candle-close countdown badge beside the forming candle.
class ChartBinaryCandleCloseTimer final : public QWidget {
    Q_OBJECT
public:
    explicit ChartBinaryCandleCloseTimer(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The handle on the order guide line: a band the height of a finger across the chart (short of
// the price axis) with a pill at its left end; vertical drags report the y.
class OrderGuideDragHandle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 32;
    explicit OrderGuideDragHandle(QWidget* parent = nullptr);
    // The guide's y (none hides the handle), the chart's size and the guide's colour.
    void place(std::optional<double> guideY, QSize chart, QColor color);
    std::function<void(double y)> onDragY;
    bool isDragging() const { return m_dragY.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutAt(double y);

    std::optional<double> m_guideY;
    std::optional<double> m_dragY;
    double m_pressGlobalY = 0;
    double m_pressDragY = 0;
    QSize m_chart;
    QColor m_color;
};

} // namespace brakenvale
