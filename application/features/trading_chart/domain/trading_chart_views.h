#pragma once

#include "core/themes/theme_palette.h"
#include "features/trading_chart/domain/chart_binary_marks.h"
#include "features/trading_chart/domain/chart_order_guides.h"
#include "features/trading_chart/domain/ohlc_candle.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class TradingChartCubit;

// What the host of a trading chart hands it; none of it is changed by the chart.
struct TradingChartInputs {
    bool showZoomControls = true;
    bool showCrosshairTarget = true;
    ThemePalette palette{true};
    std::optional<double> orderGuidePrice{};
    std::optional<ChartOrderGuideKind> orderGuideKind{};
    std::optional<bool> orderGuideIsSell{};
    std::function<void(double price)> onOrderGuidePriceChanged;
    std::optional<bool> crosshairTargetEnabled{};
    bool showMovingAverage = false;
    QList<ChartPendingOrderGuide> pendingOrderGuides{};
    QList<ChartBinaryTradeSpan> binaryTradeSpans{};
    QList<ChartBinaryTradeResult> binaryTradeResults{};
    std::function<void(const QString& tradeId)> onBinaryResultDismissed;
    std::function<void(const std::optional<OhlcCandle>& candle)> onInspectedCandleChanged;
};

// The application's candle chart over one TradingChartCubit (which its host owns and keeps
// alive longer than the view). Layers drawn over it place themselves with its conversions and
// refresh on `overlaysTick` (every 64 ms while it has moving overlays, and every second).
class TradingChartView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setInputs(TradingChartInputs inputs) = 0;
    virtual const TradingChartInputs& inputs() const = 0;

    // None before the chart engine has attached itself.
    virtual std::optional<double> yFromPrice(double price) const = 0;
    virtual std::optional<double> priceFromY(double y) const = 0;
    virtual std::optional<double> xFromEpoch(qint64 epochMs) const = 0;
    virtual std::optional<qint64> epochFromX(double x) const = 0;
    // The live price the lines and overlays use: the state's live last, else the last close.
    virtual double livePrice() const = 0;

    // Puts a layer over the chart (under the zoom controls), sized with it; the view owns it.
    // Layers should let pointer events through (Qt::WA_TransparentForMouseEvents).
    virtual void addOverlayLayer(QWidget* layer) = 0;

Q_SIGNALS:
    void overlaysTick();
};

TradingChartView* createTradingChart(TradingChartCubit* cubit, TradingChartInputs inputs, QWidget* parent = nullptr);

// The legend of one candle: title (symbol · timeframe), O H L C and the change.
struct ChartLegendInputs {
    QString symbol{};
    QString timeframeLabel{};
    std::optional<OhlcCandle> candle{};
    int pipSize = 2;
    ThemePalette palette{true};
    bool showTitle = true;
    bool compact = false;
    std::function<void()> onBack;
    std::function<void()> onTitleTap;
};

class ChartLegendBarView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setInputs(ChartLegendInputs inputs) = 0;
};

ChartLegendBarView* createChartLegendBar(ChartLegendInputs inputs, QWidget* parent = nullptr);

// The timeframe picker (M1 … H4) of a chart.
class ChartTimeframeBarView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setCurrent(qint64 intervalMs) = 0;
    virtual void setDark(bool dark) = 0;

Q_SIGNALS:
    void selected(qint64 intervalMs);
};

ChartTimeframeBarView* createChartTimeframeBar(qint64 currentIntervalMs, bool dark, QWidget* parent = nullptr);

// The SELL and BUY price chips; a chip without an action is dimmed and inert.
struct ChartBuySellInputs {
    QString sellPriceText{};
    QString buyPriceText{};
    std::function<void()> onSell;
    std::function<void()> onBuy;
};

class ChartBuySellOverlayView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setInputs(ChartBuySellInputs inputs) = 0;
};

ChartBuySellOverlayView* createChartBuySellOverlay(ChartBuySellInputs inputs, QWidget* parent = nullptr);

// "M1" … "H4" for the listed timeframes; otherwise "H<hours>" for whole hours, else "M<minutes>".
QString chartTimeframeLabelFor(qint64 intervalMs);

// The India wall clock (UTC + 5:30, no daylight saving) of an instant.
struct ChartIstParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const ChartIstParts&) const = default;
};
ChartIstParts chartIstPartsFromEpochMs(qint64 epochMs);
// India time of an instant as "HH:mm:ss" (with " IST" when asked); "—" when none or not positive.
QString chartIstFormatHms(std::optional<qint64> epochMs, bool includeZoneLabel = false);
// The current India time with its zone label, e.g. "15:42:07 IST".
QString chartIstFormatNowClock();

} // namespace brakenvale
