#pragma once

#include "features/chart_windows/presentation/chart_panel_quotes.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class ChartProQuickTradeBar;
class ChartProStatusBar;
class ChartProTradingHeader;
class LiveQuoteHolds;
class OrderMarketFeed;
class TradingChartCubit;
class TradingChartServices;

// The one reusable chart of the application: the candle chart of one symbol with its live
// price, in the plain layout (legend, timeframe bar and SELL/BUY chips floating over the chart)
// or the pro trading layout (header, quick trade bar, status bar with the India-time clock).
// It owns its chart state holder for as long as it lives, holds its symbol's live quotes once
// through the market watch's count (released once, when it goes), and feeds the market watch's
// quotes of its symbol into the chart, at most once per frame and only when they changed.
// It never talks to the network itself. A panel is fixed to its symbol and initial timeframe:
// a host that wants another builds another panel.
class CalyxoChartPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString symbol{};
        std::optional<QString> title{};
        qint64 initialTimeframeMs = 300'000;
        bool showTimeframeBar = true;
        std::optional<bool> showLegend{};
        std::optional<bool> showBuySellOverlay{};
        bool proTradingChrome = false;
        bool showZoomControls = true;
        bool showCrosshairTarget = true;
        std::optional<bool> crosshairTargetEnabled{};
        bool showMovingAverage = false;
        std::optional<double> orderGuidePrice{};
        std::optional<ChartOrderGuideKind> orderGuideKind{};
        std::optional<bool> orderGuideIsSell{};
        std::function<void(double)> onOrderGuidePriceChanged;
        QList<ChartPendingOrderGuide> pendingOrderGuides{};
        QList<ChartBinaryTradeSpan> binaryTradeSpans{};
        QList<ChartBinaryTradeResult> binaryTradeResults{};
        std::function<void(const QString&)> onBinaryResultDismissed;
        std::function<void()> onBack;
        std::function<void()> onSymbolTap;
        std::function<void(double)> onBuy;
        std::function<void(double)> onSell;
        std::function<void(qint64)> onTimeframeChanged;
        // Dark look of the application's theme (the plain layout follows it).
        bool appDark = false;
    };

    // The market watch and the holds are the signed-in session's: held weakly, as a window's
    // chart can outlive its session until the window closes.
    struct Services {
        TradingChartServices* charts = nullptr; // required
        // None: no market watch in this window (no subscription, no quote following).
        QPointer<OrderMarketFeed> marketWatch{};
        std::weak_ptr<LiveQuoteHolds> holds{};
    };

    CalyxoChartPanel(Options options, Services services, QWidget* parent = nullptr);
    ~CalyxoChartPanel() override;

    const QString& symbol() const { return m_symbol; }
    bool isLive() const { return m_live; }
    QString key() const;
    TradingChartCubit* cubit() const { return m_cubit.get(); }
    // The order guide and the pending guides change while the panel lives.
    void setOrderGuide(std::optional<double> price, std::optional<ChartOrderGuideKind> kind,
                       std::optional<bool> isSell);
    void setPendingOrderGuides(QList<ChartPendingOrderGuide> guides);
    const QList<ChartPendingOrderGuide>& pendingOrderGuides() const { return m_options.pendingOrderGuides; }
    void setTradeActions(std::function<void(double)> onBuy, std::function<void(double)> onSell);
    bool proDarkMode() const { return m_proDark; }
    // The application's theme for the plain layout (the pro chrome keeps its own switch).
    void setAppDark(bool dark);
    bool appDark() const { return m_options.appDark; }
    // The SELL and BUY prices as shown (bid, ask).
    std::pair<double, double> displayBidAsk() const;
    std::optional<OhlcCandle> legendCandle() const;
    int quoteApplications() const { return m_quoteApplications; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPlain();
    void buildPro();
    void attachBinaryOverlay();
    TradingChartInputs chartInputs() const;
    void subscribe();
    void scheduleQuoteApply();
    void applyQuote();
    // The market watch's prices of the symbol; false without a market watch or for a demo chart.
    bool readFollowedPrices(std::optional<ChartPanelPrices>& prices) const;
    void onChartState();
    void onMarketWatchChanged();
    void onHover(const std::optional<OhlcCandle>& candle);
    void selectTimeframe(qint64 intervalMs);
    void renderChrome();
    void placeFloating();
    std::optional<TradeMarketSnapshot> marketSnapshot() const;

    Options m_options;
    Services m_services;
    QString m_symbol;
    bool m_live = false;
    std::unique_ptr<TradingChartCubit> m_cubit;
    TradingChartView* m_chart = nullptr;
    std::optional<OhlcCandle> m_hover;
    bool m_proDark = false;
    bool m_quoteApplyScheduled = false;
    QStringList m_subscribed;
    std::optional<ChartPanelPrices> m_lastFollowed;
    bool m_wasLoading = false;
    int m_quoteApplications = 0;

    // Plain layout.
    QWidget* m_floating = nullptr;
    ChartLegendBarView* m_legend = nullptr;
    ChartTimeframeBarView* m_timeframes = nullptr;
    ChartBuySellOverlayView* m_chips = nullptr;
    // Pro layout.
    ChartProTradingHeader* m_header = nullptr;
    QWidget* m_chartArea = nullptr;
    ChartProQuickTradeBar* m_quickBar = nullptr;
    ChartProStatusBar* m_status = nullptr;
};

} // namespace brakenvale
